#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/RequestControl.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraClient;

// The driver's data engine: prepares statement text through the SQL engine
// or as CQL by the connection's QueryMode (SQL with a CQL fall-back by
// default), opens tables for the engine and answers the catalog functions.
// Its schema cache lives as long as the engine and only grows (a prepared
// statement planned again reads it anew), and so does
// what it knows of the server's partitioner; each table's secondary indexes
// are read once per prepared text, not at every execution.
class CODataEngine : public SQLEngine::DSIExtSqlDataEngine
{
public:
    explicit CODataEngine(DSI::IStatement* statement);
    ~CODataEngine() override;

    Support::AutoPtr<DSI::IQueryExecutor> Prepare(Support::orvel_wstring sqlText) override;
    // Applies to the next Prepare only: the ODBC layer marks every direct
    // execution before it prepares.
    void SetDirectExecution() override;
    Support::AutoPtr<DSI::DSIMetadataSource>
    MakeNewMetadataTable(int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions,
                         const Support::orvel_wstring& patternEscape,
                         const Support::orvel_wstring& identifierQuote, bool metadataId) override;
    // A COTable, or null when there is no such table.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> OpenTable(const Support::orvel_wstring& catalogName,
                                                             const Support::orvel_wstring& schemaName,
                                                             const Support::orvel_wstring& tableName,
                                                             int32_t openType) override;
    // Without OpenTable's second try of the names lower-cased.
    Support::SharedPtr<SQLEngine::DSIExtResultSet>
    OpenTableByExactName(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                         const Support::orvel_wstring& tableName, int32_t openType) override;
    // From the schema the engine holds, read again when it lacks the table.
    std::vector<Support::orvel_wstring>
    FindTablesIgnoringCase(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                           const Support::orvel_wstring& tableName) override;
    // The cluster's keyspaces, read again.
    std::vector<Support::orvel_wstring> FindSchemasIgnoringCase(const Support::orvel_wstring& catalogName,
                                                                const Support::orvel_wstring& schemaName) override;
    // CREATE TABLE and DROP TABLE sent as CQL, the schema name as the
    // keyspace; DROP TABLE names the table its names found. A collection
    // virtual table is not dropped ("CODropVirtualNoSupported").
    void CreateTable(Support::SharedPtr<SQLEngine::TableSpecification> table) override;
    void DropTable(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                   const Support::orvel_wstring& tableName) override;
    Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> CreateMetadataHelper() override;
    // The engine's behaviour with the driver's CREATE TABLE column factory.
    Support::AutoPtr<SQLEngine::DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider() override;
    // The driver's pass-down handlers (COOperationHandlerFactory).
    Support::AutoPtr<SQLEngine::DSIExtOperationHandlerFactory> CreateOperationHandlerFactory() override;
    // Also the driver's own: no keyspace ("CONullKeyspace"), a table without
    // a partition key ("CONoPrimaryKeys") and a column of a type the driver
    // cannot present ("COUnsupportedType").
    bool IsTableNotFoundError(const Support::ErrorException& error) override;

    // A table a SQL plan read: its cache key, keyspace and signature.
    struct PlannedTable
    {
        std::string m_key;
        std::string m_keyspace;
        std::string m_signature;
    };
    typedef std::vector<PlannedTable> PlannedTables;
    // Plans the SQL text again from the server's present schema (the
    // engine's cache read anew) into tables; the text is kept. A failure
    // caused by a table of the previous plan that changed is reported as
    // "COTableChanged" naming that table, in the failure's state.
    Support::AutoPtr<DSI::IQueryExecutor> Replan(std::string& text, const PlannedTables& previous,
                                                 PlannedTables& tables);
    // The first of the tables whose schema differs now, or is gone; null
    // when none.
    const PlannedTable* FindChangedTable(const PlannedTables& tables);
    // A failure a plan of an older schema meets: the server knows no table of
    // the id sent ("Unknown CF") or no such column, a value is not of the type
    // the plan reads, a table without keys in the session's snapshot (taken
    // while it was made anew), or "COTableChanged".
    static bool IsStalePlanFailure(const Support::ErrorException& failure);
    // "COTableChanged" naming the table and the cause's text, in the state.
    [[noreturn]] void ThrowTableChanged(Support::DiagState state, const std::string& tableKey,
                                        Support::ErrorException cause) const;
    // A table's scan failed so while the rows were read: the next execution
    // of the statement's plan awaits the change (see COReplanningExecutor).
    void MarkStalePlan() noexcept;
    bool TakeStalePlanMark() noexcept;

    CassandraTableMap& GetSchemaCache() noexcept { return m_schemaCache; }
    CassandraClient* GetClient() const noexcept { return m_client; }
    const ConnectionSettings* GetSettings() const noexcept { return m_settings; }
    void SetPassdownContext(uint64_t context) noexcept { m_passdownContext = context; }
    uint64_t GetPassdownContext() const noexcept { return m_passdownContext; }
    // The statement's warning listener (for the TOP pass-down's reading of a
    // parameter); null when it has none.
    Support::IWarningListener* GetWarningListener() const;
    // The statement's time-out and cancel; NULL for a statement of another driver class.
    RequestControl* GetRequestControl() const noexcept { return m_requestControl; }
    // Asked of the server on first use.
    bool IsByteOrderedPartitioner() const;
    // Column name to index name of the table's secondary indexes, asked of the
    // server on the table's first use since the last Prepare.
    const std::map<Support::orvel_wstring, Support::orvel_wstring>&
    GetIndexedColumns(const Support::orvel_wstring& keyspace, const Support::orvel_wstring& table);
    // The indexed columns whose index may find by = more than the equal
    // values (see CassandraClient::GetIndexedColumns); read with them.
    const std::set<Support::orvel_wstring>& GetInexactIndexedColumns(const Support::orvel_wstring& keyspace,
                                                                     const Support::orvel_wstring& table);

private:
    Support::SharedPtr<SQLEngine::DSIExtResultSet> OpenNamedTable(const Support::orvel_wstring& catalogName,
                                                                  const Support::orvel_wstring& schemaName,
                                                                  const Support::orvel_wstring& tableName,
                                                                  int32_t openType, bool isExactName);
    // The executor takes the text; a notice is posted at its every execution.
    Support::AutoPtr<DSI::IQueryExecutor> PrepareCql(std::string& text, bool isPrepared,
                                                     const Support::ErrorException* notice = nullptr);
    // Whether the failure is SQL's "no such column" for a collection column
    // of a table the plan opened: SQL reads a collection as a table of its
    // own, while the application wrote the CQL column (l = l + [1]).
    bool IsCollectionColumnRefusal(const Support::ErrorException& failure) const;
    // A statement SQL refused for a value's type or a function it does not
    // know holds no other value SQL refuses (an overflow is SQL's error,
    // never sent to be wrapped by CQL): the values it assigns are read as
    // SQL reads them, and a refusal of one leaves by exception.
    void ReadValuesBeforeFallBack(std::string& text);
    // The SQL engine's plan of the text, each table it opens noted in tables.
    Support::AutoPtr<DSI::IQueryExecutor> PlanSql(std::string& text, bool isTextKept, PlannedTables& tables);

    CassandraTableMap m_schemaCache;
    CassandraClient* m_client;
    const ConnectionSettings* m_settings;
    RequestControl* m_requestControl;
    uint64_t m_passdownContext;
    bool m_isPrepared;
    // Where OpenNamedTable notes the tables a plan opens; null but while one is made.
    PlannedTables* m_plannedTables = nullptr;
    bool m_isPlanStale = false;
    // The cache keys of the tables SQL opened while it prepared the text.
    std::vector<std::string> m_openedTables;
    // Handed to every table opened: true after a fall-back to CQL and for
    // catalog calls, false while the SQL engine prepares.
    bool m_isCqlFallback;
    // By (keyspace, table).
    struct TableIndexes
    {
        std::map<Support::orvel_wstring, Support::orvel_wstring> m_columns;
        std::set<Support::orvel_wstring> m_inexactColumns;
    };
    const TableIndexes& GetIndexes(const Support::orvel_wstring& keyspace, const Support::orvel_wstring& table);

    // By (keyspace, table).
    std::map<std::pair<Support::orvel_wstring, Support::orvel_wstring>, TableIndexes> m_indexCache;
};

} // namespace CassandraODBC
} // namespace Orvel
