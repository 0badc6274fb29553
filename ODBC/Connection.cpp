#include "ODBC/Connection.h"

#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/AttributeKeyMaps.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/Environment.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/Security/ICredentials.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// The message source lives as long as the data store's driver: the
// diagnostics keep the plain pointer.
IMessageSource* GetMessageSource(DSI::IConnection& connection)
{
    return connection.GetMessageSource().Get();
}

} // namespace

Connection::Connection(Environment& environment, AutoPtr<DSI::IConnection> dataStoreConnection,
                       AutoPtr<ICredentials> credentials)
    : m_environment(environment), m_dataStoreConnection(std::move(dataStoreConnection)),
      m_credentials(std::move(credentials)), m_log(m_dataStoreConnection->GetLog()),
      m_diagnostics(GetMessageSource(*m_dataStoreConnection), orvel_wstring(u""), orvel_wstring(u"")),
      m_handle(0)
{
    m_diagnostics.SetOdbcVersion(environment.GetDiagnostics().GetOdbcVersion());
    m_attributes.reset(new ConnectionAttributes(*this, m_diagnostics));
}

Connection::~Connection() {}

AttributeData* Connection::GetInfo(uint16_t infoType)
{
    int32_t key = 0;
    DSI::IEnvironment* environment = m_environment.GetDataStoreEnvironment();
    if (AttributeKeyMaps::FindDriverInfoKey(infoType, key))
    {
        return environment->GetParentDriver()->GetProperty(key);
    }
    if (AttributeKeyMaps::FindEnvironmentInfoKey(infoType, key))
    {
        return environment->GetProperty(key);
    }
    if (AttributeKeyMaps::FindConnectionInfoKey(infoType, key))
    {
        AttributeData* value = m_dataStoreConnection->GetProperty(key);
        if (nullptr != value)
        {
            return value;
        }
    }
    throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidGetInfoField"),
                         {NumberConverter::ConvertUInt16ToWString(infoType)});
}

bool Connection::HasOpenTransaction()
{
    return false;
}

SQLRETURN Connection::SQLEndTran(SQLSMALLINT, SQLSMALLINT)
{
    return SQL_SUCCESS;
}

} // namespace ODBC
} // namespace Orvel
