#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/ConnectionSettings.h"
#include "DSI/DSIConnection.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace CassandraODBC {

class COEnvironment;

// Connection properties the connection reads or sets, by the ODBC
// information type or attribute they answer.
constexpr int32_t CONN_PROPERTY_CONNECTION_DEAD = 20;
constexpr int32_t CONN_PROPERTY_DATA_SOURCE_READ_ONLY = 40;
constexpr int32_t CONN_PROPERTY_DATABASE_NAME = 22;
constexpr int32_t CONN_PROPERTY_LOGIN_TIMEOUT = 23;
constexpr int32_t CONN_PROPERTY_CREATE_TABLE = 34;
constexpr int32_t CONN_PROPERTY_DBMS_NAME = 41;
constexpr int32_t CONN_PROPERTY_DBMS_VER = 42;
constexpr int32_t CONN_PROPERTY_DROP_TABLE = 52;
constexpr int32_t CONN_PROPERTY_IDENTIFIER_CASE = 57;
constexpr int32_t CONN_PROPERTY_PARAM_ARRAY_ROW_COUNTS = 95;
constexpr int32_t CONN_PROPERTY_SCHEMA_TERM = 99;
constexpr int32_t CONN_PROPERTY_SERVER_NAME = 101;
constexpr int32_t CONN_PROPERTY_SQL92_GRANT = 159;
constexpr int32_t CONN_PROPERTY_SQL92_REVOKE = 161;
constexpr int32_t CONN_PROPERTY_TXN_CAPABLE = 136;
constexpr int32_t CONN_PROPERTY_USER_NAME = 139;

// The driver's connection: keeps the connection settings record and the
// connection log, reads every connection key at Connect and builds the
// client that reaches the cluster. Statements read it side by side;
// the ODBC layer gives connecting and changes the connection alone.
class COConnection : public DSI::DSIConnection
{
public:
    explicit COConnection(COEnvironment* environment);
    ~COConnection() override;

    void Connect(const DSI::DSIConnSettingsMap& settings) override;
    Support::AutoPtr<DSI::IStatement> CreateStatement() override;
    void Disconnect() override;
    Support::ILogger* GetLog() override;
    // SQL_ATTR_CONNECTION_DEAD is answered afresh at each read: dead
    // (SQL_CD_TRUE) when no node serves the session any more.
    Support::AutoPtr<Support::AttributeData> GetProperty(int32_t propertyId) override;
    // The one catalog is Cassandra (any case), current from the connect: a
    // keyspace's name set as the catalog would hide every table of the
    // connection, and an empty one would read back as no catalog.
    bool IsValidCatalog(const Support::orvel_wstring& catalog) override;
    // The main set-up dialog in connection mode, drawn on the terminal when
    // the application gave a window and the driver setting PromptOnTerminal
    // is "1"; false when the user cancels. Otherwise nothing is shown and
    // the settings stay as they are (true).
    static constexpr const char* PROMPT_ON_TERMINAL_SETTING = "PromptOnTerminal";
    bool PromptDialog(DSI::DSIConnSettingsMap& settings, void* parentWindow, int32_t completionMode,
                      bool isRequiredOnly) override;
    void UpdateConnectionSettings(const DSI::DSIConnSettingsMap& input,
                                  DSI::DSIConnSettingRequestMap& needed) override;

    // The settings dump, written at information level after a connect.
    void LogSettings(const Support::orvel_wstring& keyspace);
    // Logging that cannot write its file says so once, as a warning of the connect.
    void WarnOfUnwritableLog();

    // The keys read before the client connects (host, columns, consistency,
    // batches, authentication, TLS, query mode, load balancing, host
    // filters); returns DefaultKeyspace, empty when absent.
    Support::orvel_wstring ReadConnectKeys(const DSI::DSIConnSettingsMap& settings);
    // The keys that act on later queries only.
    void ReadQueryKeys(const DSI::DSIConnSettingsMap& settings);

    ConnectionSettings& GetSettings() noexcept { return m_settings; }
    CassandraClient* GetClient() const noexcept { return m_client.Get(); }

private:
    void SetConnectionProperties();
    // Logs the fall-back of a key's value (format takes the value) and posts
    // it as the warning 01S00 naming the key, the value and what is used.
    void Warn(const char16_t* key, uint64_t value, const char* used, const char* format);

    ConnectionSettings m_settings;
    // The escape-function and conversion masks (property id, value) the SQL
    // modes answer; CQL mode answers 0 for each.
    std::vector<std::pair<int32_t, uint32_t>> m_sqlLanguageProperties;
    Support::AutoPtr<CassandraClient> m_client;
    Support::AutoPtr<Support::ILogger> m_connectionLog;
};

} // namespace CassandraODBC
} // namespace Orvel
