#pragma once

#include <string>

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_krb5.h>

namespace Orvel {
namespace Support {

// The GSSAPI functions and Kerberos object identifiers that the credential
// classes use, bound at run time: the driver never links the GSSAPI library,
// so it loads on machines without Kerberos and fails only when integrated
// security is used there.
class GssApi
{
public:
    // MIT Kerberos' GSSAPI library.
    static const char DEFAULT_LIBRARY_NAME[];

    // The functions of the named library, bound on first use. The library
    // stays loaded for the life of the process. Raises SupportException
    // "GSSAPILoadFailed" with the loader's text when the library or one of its
    // functions cannot be found; a later call tries again.
    static const GssApi& Load(const std::string& libraryName);

    // The library's text for a major status and, when not 0, the Kerberos
    // minor status ("major text: minor text"); "Status Code: " and the major
    // status as an unsigned decimal number when the library has no text.
    std::string GetStatusText(OM_uint32 majorStatus, OM_uint32 minorStatus) const;

    // The printable form of a name. Returns false (and leaves text alone)
    // when the library cannot display it; status receives the failure.
    bool DisplayName(gss_name_t name, std::string& text, OM_uint32& majorStatus,
                     OM_uint32& minorStatus) const;

    decltype(&::gss_acquire_cred) m_acquireCred = nullptr;
    decltype(&::gss_release_cred) m_releaseCred = nullptr;
    decltype(&::gss_inquire_cred) m_inquireCred = nullptr;
    decltype(&::gss_import_name) m_importName = nullptr;
    decltype(&::gss_display_name) m_displayName = nullptr;
    decltype(&::gss_release_name) m_releaseName = nullptr;
    decltype(&::gss_init_sec_context) m_initSecContext = nullptr;
    decltype(&::gss_accept_sec_context) m_acceptSecContext = nullptr;
    decltype(&::gss_inquire_context) m_inquireContext = nullptr;
    decltype(&::gss_delete_sec_context) m_deleteSecContext = nullptr;
    decltype(&::gss_display_status) m_displayStatus = nullptr;
    decltype(&::gss_release_buffer) m_releaseBuffer = nullptr;

    // gss_mech_krb5, GSS_KRB5_NT_PRINCIPAL_NAME, GSS_C_NT_HOSTBASED_SERVICE.
    gss_OID m_mechKrb5 = GSS_C_NO_OID;
    gss_OID m_principalNameType = GSS_C_NO_OID;
    gss_OID m_hostBasedServiceNameType = GSS_C_NO_OID;

private:
    GssApi() = default;
    GssApi(const GssApi&) = delete;
    GssApi& operator=(const GssApi&) = delete;

    void AppendStatusText(OM_uint32 status, int statusType, std::string& text) const;
};

// Owner of a name made by the library; releases it when it goes.
class GssName
{
public:
    explicit GssName(const GssApi& api) : m_api(&api) {}
    ~GssName();
    GssName(const GssName&) = delete;
    GssName& operator=(const GssName&) = delete;

    gss_name_t Get() const noexcept { return m_name; }
    // Where the library writes a new name; the previous one must be released first.
    gss_name_t* GetAddress() noexcept { return &m_name; }

private:
    const GssApi* m_api;
    gss_name_t m_name = GSS_C_NO_NAME;
};

// Owner of a buffer that the library allocated (tokens, texts).
class GssBuffer
{
public:
    explicit GssBuffer(const GssApi& api) : m_api(&api) {}
    ~GssBuffer();
    GssBuffer(const GssBuffer&) = delete;
    GssBuffer& operator=(const GssBuffer&) = delete;

    gss_buffer_t Get() noexcept { return &m_buffer; }
    size_t GetLength() const noexcept { return m_buffer.length; }
    const void* GetData() const noexcept { return m_buffer.value; }

private:
    const GssApi* m_api;
    gss_buffer_desc m_buffer = GSS_C_EMPTY_BUFFER;
};

} // namespace Support
} // namespace Orvel
