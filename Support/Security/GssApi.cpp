/*
 * Loads a GSSAPI library by name, fills a table of function pointers and object identifiers from
 * it, and turns status codes and names into text through that table. Load publishes a table only
 * when every symbol was found, and a published table is never freed, so the name and buffer owners
 * can keep a plain pointer to it. Those owners release through the same library that allocated for
 * them.
 */
#include "Support/Security/GssApi.h"

#include <cstring>
#include <map>
#include <mutex>

#include <dlfcn.h>

#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

const char GssApi::DEFAULT_LIBRARY_NAME[] = "libgssapi_krb5.so.2";

namespace {

// Libraries bound so far, by name. Never destroyed: credentials may be in use
// on other threads while the process exits.
std::mutex& GetLoadLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::map<std::string, const GssApi*>& GetLoadedLibraries()
{
    static std::map<std::string, const GssApi*>* libraries = new std::map<std::string, const GssApi*>;
    return *libraries;
}

[[noreturn]] void RaiseLoadFailed(const std::string& reason)
{
    throw SupportException(SupportError::GSSAPILoadFailed, {orvel_wstring::FromUtf8(reason)});
}

template <typename Function> void Bind(void* library, const char* name, Function& function)
{
    void* symbol = dlsym(library, name);
    if (nullptr == symbol)
    {
        // Read straight after the failed lookup, because a later dl call could replace the
        // loader's text. The symbol's name stands in when there is none.
        const char* reason = dlerror();
        RaiseLoadFailed((nullptr != reason) ? reason : name);
    }
    static_assert(sizeof(function) == sizeof(symbol), "function and data pointers differ in size");
    // Copies the pointer's bytes because standard C++ does not guarantee a cast from an object
    // pointer to a function pointer; the assertion above keeps the sizes equal.
    memcpy(&function, &symbol, sizeof(function));
}

// The library exports its object identifiers as variables holding a gss_OID.
gss_OID BindOid(void* library, const char* name)
{
    // dlsym gives the address of the library's variable, so one dereference yields the gss_OID
    // itself.
    gss_OID* variable = nullptr;
    Bind(library, name, variable);
    return *variable;
}

} // namespace

const GssApi& GssApi::Load(const std::string& libraryName)
{
    // Held through loading and binding as well as the lookup, so two threads asking first for the
    // same name cannot both build a table.
    std::lock_guard<std::mutex> guard(GetLoadLock());
    std::map<std::string, const GssApi*>& libraries = GetLoadedLibraries();
    auto found = libraries.find(libraryName);
    if (found != libraries.end())
    {
        return *found->second;
    }

    // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols out of the lookup for libraries loaded afterwards.
    void* library = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (nullptr == library)
    {
        const char* reason = dlerror();
        RaiseLoadFailed((nullptr != reason) ? reason : libraryName);
    }

    GssApi* api = new GssApi;
    try
    {
        Bind(library, "gss_acquire_cred", api->m_acquireCred);
        Bind(library, "gss_release_cred", api->m_releaseCred);
        Bind(library, "gss_inquire_cred", api->m_inquireCred);
        Bind(library, "gss_import_name", api->m_importName);
        Bind(library, "gss_display_name", api->m_displayName);
        Bind(library, "gss_release_name", api->m_releaseName);
        Bind(library, "gss_init_sec_context", api->m_initSecContext);
        Bind(library, "gss_accept_sec_context", api->m_acceptSecContext);
        Bind(library, "gss_inquire_context", api->m_inquireContext);
        Bind(library, "gss_delete_sec_context", api->m_deleteSecContext);
        Bind(library, "gss_display_status", api->m_displayStatus);
        Bind(library, "gss_release_buffer", api->m_releaseBuffer);
        api->m_mechKrb5 = BindOid(library, "gss_mech_krb5");
        api->m_principalNameType = BindOid(library, "GSS_KRB5_NT_PRINCIPAL_NAME");
        api->m_hostBasedServiceNameType = BindOid(library, "GSS_C_NT_HOSTBASED_SERVICE");
    }
    catch (...)
    {
        // Nothing has been entered in the map yet, so dropping the partial table and the library
        // reference lets a later call start afresh.
        delete api;
        dlclose(library);
        throw;
    }
    // The library stays loaded: handles it made may outlive any owner of ours.
    libraries[libraryName] = api;
    return *api;
}

void GssApi::AppendStatusText(OM_uint32 status, int statusType, std::string& text) const
{
    // One status may have several texts. Zero asks for the first, and the library leaves a
    // non-zero value here while more remain.
    OM_uint32 messageContext = 0;
    do
    {
        OM_uint32 minor = 0;
        // A new owner for each pass, so each message is released before the next is fetched.
        GssBuffer message(*this);
        const OM_uint32 major = m_displayStatus(&minor, status, statusType,
                                                (GSS_C_MECH_CODE == statusType) ? m_mechKrb5 : GSS_C_NO_OID,
                                                &messageContext, message.Get());
        if (GSS_ERROR(major))
        {
            // Texts gathered by earlier passes stay in the result.
            return;
        }
        if (0 != message.GetLength())
        {
            if (!text.empty())
            {
                // Major texts "A" and "B" followed by minor text "C" give "A; B: C".
                text += (GSS_C_MECH_CODE == statusType) ? ": " : "; ";
            }
            text.append(static_cast<const char*>(message.GetData()), message.GetLength());
        }
    } while (0 != messageContext);
}

std::string GssApi::GetStatusText(OM_uint32 majorStatus, OM_uint32 minorStatus) const
{
    std::string text;
    AppendStatusText(majorStatus, GSS_C_GSS_CODE, text);
    // Minor text is added only behind a major text; with no major text the numeric form below is
    // used, for example "Status Code: 851968".
    if (!text.empty() && (0 != minorStatus))
    {
        AppendStatusText(minorStatus, GSS_C_MECH_CODE, text);
    }
    if (text.empty())
    {
        text = "Status Code: " + std::to_string(majorStatus);
    }
    return text;
}

bool GssApi::DisplayName(gss_name_t name, std::string& text, OM_uint32& majorStatus,
                         OM_uint32& minorStatus) const
{
    GssBuffer display(*this);
    minorStatus = 0;
    majorStatus = m_displayName(&minorStatus, name, display.Get(), nullptr);
    if (GSS_ERROR(majorStatus))
    {
        return false;
    }
    // Copied by length, since a GSSAPI buffer need not end in a terminator.
    text.assign(static_cast<const char*>(display.GetData()), display.GetLength());
    return true;
}

GssName::~GssName()
{
    if (GSS_C_NO_NAME != m_name)
    {
        OM_uint32 minor = 0;
        m_api->m_releaseName(&minor, &m_name);
    }
}

GssBuffer::~GssBuffer()
{
    // An untouched buffer has a null value and needs no release call.
    if (nullptr != m_buffer.value)
    {
        OM_uint32 minor = 0;
        m_api->m_releaseBuffer(&minor, &m_buffer);
    }
}

} // namespace Support
} // namespace Orvel
