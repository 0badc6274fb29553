/*
 * Stands in for a connection to a data store without a server: the settings decide whether it
 * opens, and flags set by a test make the next statement or transaction fail.
 * UpdateConnectionSettings asks for what is missing, and Connect checks and keeps the settings.
 * Connect may also set property 136, which decides whether the transaction calls are just counted
 * here or go to the base class first.
 */
#include "tests/DSI/TestDataStore/TestConnection.h"

#include "DSI/DSIException.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/TestDataStore/TestStatement.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::orvel_wstring;

namespace {

// A missing key counts as not equal: the && stops before found, still null then, is read.
bool IsSetTo(const DSIConnSettingsMap& settings, const char16_t* key, const char16_t* value)
{
    const Support::Variant* found = nullptr;
    return DSIConnection::FindSetting(orvel_wstring(key), settings, found) &&
           (orvel_wstring(value) == found->m_text);
}

} // namespace

void TestConnection::Connect(const DSIConnSettingsMap& settings)
{
    // Counts attempts, so a refused connection is counted too.
    ++m_connectCount;
    if (IsSetTo(settings, u"Host", u"unreachable"))
    {
        throw Support::ErrorException(Support::DIAG_08001, Support::COMPONENT_ID_ODBC,
                                      orvel_wstring(u"UnableToEstConn"), {orvel_wstring(u"{[Host]}")});
    }
    if (IsSetTo(settings, u"PWD", u"wrong"))
    {
        throw Support::ErrorException(Support::DIAG_28000, Support::COMPONENT_ID_ODBC,
                                      orvel_wstring(u"CredentialMissing"), {orvel_wstring(u"{[PWD]}")});
    }
    // The refusals above come first, so they leave the settings of an earlier Connect in place.
    m_connectionSettings = settings;
    GetRequiredSetting(orvel_wstring(u"Host"), m_connectionSettings);
    if (IsSetTo(settings, u"Transactions", u"1"))
    {
        // SQL_TC_ALL: a connection string can ask for a store with transactions.
        SetProperty(136, Support::AttributeData::MakeNewUInt16AttributeData(2));
    }
    // Set last: an exception on the way leaves the flag as it was.
    m_isConnected = true;
}

Support::AutoPtr<IStatement> TestConnection::CreateStatement()
{
    TestStatement* statement = new TestStatement(this);
    // The failure flag moves to this one statement and is cleared, so the statement after it is
    // normal again.
    statement->m_isOutOfMemory = m_failNextStatement;
    m_failNextStatement = false;
    return Support::AutoPtr<IStatement>(statement);
}

void TestConnection::UpdateConnectionSettings(const DSIConnSettingsMap& input,
                                              DSIConnSettingRequestMap& needed)
{
    VerifyRequiredSetting(orvel_wstring(u"Host"), input, needed);
    if (m_areCredentialsRequired)
    {
        VerifyRequiredSetting(orvel_wstring(u"UID"), input, needed);
        VerifyRequiredSetting(orvel_wstring(u"PWD"), input, needed);
    }
    VerifyOptionalSetting(orvel_wstring(u"LOCALE"), input, needed);
    const Support::Variant* port = nullptr;
    // A port already in the input wins; 9042 is supplied only when the key is absent.
    if (m_isPortSupplied && !FindSetting(orvel_wstring(u"PORT"), input, port))
    {
        needed[orvel_wstring(u"PORT")].reset(new ConnectionSettingRequest(
            orvel_wstring(u"Port"), {Support::Variant(u"9042")}, ConnectionSettingRequest::SUPPLIED));
    }
}

bool TestConnection::HasTransactions()
{
    // Any value but 0 counts as having transactions, such as the 2 that Connect stores.
    return 0 != GetProperty(136)->GetUInt16Value();
}

void TestConnection::BeginTransaction()
{
    if (!HasTransactions())
    {
        DSIConnection::BeginTransaction();
    }
    // Counted before the planned failure, so a begin that fails this way still raises the count;
    // the flag is cleared before the throw, so the next begin succeeds.
    ++m_beginCount;
    if (m_failNextBegin)
    {
        m_failNextBegin = false;
        throw DSIException(orvel_wstring(u"FuncNotSupported"));
    }
}

void TestConnection::Commit()
{
    if (!HasTransactions())
    {
        DSIConnection::Commit();
    }
    ++m_commitCount;
}

void TestConnection::Rollback()
{
    if (!HasTransactions())
    {
        DSIConnection::Rollback();
    }
    ++m_rollbackCount;
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
