/*
 * Carries the basic data source settings from the configuration into plain text fields and back
 * again, with the checks that guard the way back. Initialize comes first because it also seeds the
 * pending key password and its remember flag, which SaveFields later reads from the same
 * configuration. Accept tests the required fields before SaveFields writes anything, so a missing
 * value leaves the configuration as it was.
 */
#include "CassandraODBC/Setup/COMainDialogFields.h"

#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "DriverSupport/DSStringResources.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace CassandraODBC {

using Support::orvel_wstring;

namespace {

// Null becomes an empty text first, so callers can test the result with IsEmpty alone. " 9042 "
// gives "9042" and a text of blanks gives "".
orvel_wstring Trimmed(const orvel_wstring& text)
{
    orvel_wstring result = text.IsNull() ? orvel_wstring(u"") : text;
    result.TrimLeft();
    result.TrimRight();
    return result;
}

[[noreturn]] void ThrowRequiredValueMissing(const char16_t* key)
{
    throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                  orvel_wstring(u"DSRequiredValueMissing"), {orvel_wstring(key)});
}

} // namespace

COMainDialogFields COMainDialogFields::Initialize(CODSNConfiguration& configuration)
{
    COMainDialogFields fields;
    fields.m_dsn = configuration.GetDSN();
    fields.m_description = configuration.GetDescription();
    fields.m_defaultKeyspace = configuration.GetDefaultKeyspace();
    fields.m_host = configuration.GetHost();
    fields.m_port = configuration.GetPort();
    fields.m_uid = configuration.GetUID();
    // The stored password is not carried over. For a connection prompt SaveFields passes this
    // field to SetPWD even when it is empty, so a password to be kept must be put here before
    // saving.
    fields.m_password = orvel_wstring(u"");
    fields.m_authMechIndex = GetAuthMechIndex(configuration.GetAuthMech());
    const orvel_wstring& keyPassword = configuration.GetSSLUserKeyPWD();
    configuration.SetPendingKeyPassword(keyPassword);
    configuration.SetRememberKeyPassword(orvel_wstring(keyPassword.IsEmpty() ? u"0" : u"1"));
    return fields;
}

int32_t COMainDialogFields::GetAuthMechIndex(const orvel_wstring& value)
{
    try
    {
        // The unsigned cast folds the range check into one comparison: -1 becomes 4294967295,
        // fails the test against 1 and selects 0, as 2 does.
        const uint32_t index =
            static_cast<uint32_t>(Support::NumberConverter::ConvertWStringToInt32(value, true));
        return (index <= 1) ? static_cast<int32_t>(index) : 0;
    }
    catch (const Support::ErrorException&)
    {
        return 0;
    }
}

bool COMainDialogFields::IsOkEnabled(const CODSNConfiguration& configuration) const
{
    // Accept repeats these three conditions one by one so that it can name the key, so a change
    // here belongs there too.
    return !Trimmed(m_host).IsEmpty() && !Trimmed(m_port).IsEmpty() &&
           (!configuration.IsDSNSetup() || !Trimmed(m_dsn).IsEmpty());
}

void COMainDialogFields::SaveFields(CODSNConfiguration& configuration) const
{
    configuration.SetDefaultKeyspace(Trimmed(m_defaultKeyspace));
    configuration.SetDescription(Trimmed(m_description));
    configuration.SetHost(Trimmed(m_host));
    configuration.SetPort(Trimmed(m_port));
    configuration.SetUID(Trimmed(m_uid));
    configuration.SetAuthMech(Support::NumberConverter::ConvertInt32ToWString(m_authMechIndex));
    if (DriverSupport::DS_REQUEST_CONNECTION_PROMPT == configuration.GetRequestKind())
    {
        // A password is taken as typed.
        configuration.SetPWD(m_password.IsNull() ? orvel_wstring(u"") : m_password);
    }
    // Only the exact text "1" counts as remembered; with anything else an empty text replaces the
    // stored key password.
    const bool remember = (configuration.GetRememberKeyPassword() == orvel_wstring(u"1"));
    configuration.SetSSLUserKeyPWD(remember ? configuration.GetPendingKeyPassword() : orvel_wstring(u""));
}

void COMainDialogFields::Accept(CODSNConfiguration& configuration) const
{
    if (Trimmed(m_host).IsEmpty())
    {
        ThrowRequiredValueMissing(CODSNConfiguration::HOST_KEY);
    }
    if (Trimmed(m_port).IsEmpty())
    {
        ThrowRequiredValueMissing(CODSNConfiguration::PORT_KEY);
    }
    if (configuration.IsDSNSetup() && Trimmed(m_dsn).IsEmpty())
    {
        ThrowRequiredValueMissing(CODSNConfiguration::DSN_KEY);
    }
    SaveFields(configuration);
    configuration.SetDSN(Trimmed(m_dsn));
}

} // namespace CassandraODBC
} // namespace Orvel
