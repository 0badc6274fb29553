#pragma once

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSIResults.h"
#include "SQLEngine/DSIExt/DSIExtCustomAggregateFn.h"
#include "SQLEngine/DSIExt/DSIExtCustomScalarFn.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/DSIExt/DSIExtSimpleResultSet.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/EncodingType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// One column of a test table: its name, ODBC SQL type, length, nullability
// (0, 1 or 2 for unknown) and, when set, the encoding of its data.
struct TestColumn
{
    Support::orvel_wstring m_name;
    int16_t m_sqlType;
    uint32_t m_length;
    int32_t m_nullable;
    Support::EncodingType m_encoding = Support::ENC_UNSET;
};

// An index of a test table: its name, whether it is the primary key and
// unique, its type and its key columns (table column number, sort order).
struct TestIndexDefinition
{
    Support::orvel_wstring m_name;
    bool m_isPrimaryKey;
    bool m_isUnique;
    int16_t m_type;
    std::vector<std::pair<uint16_t, int32_t>> m_keyColumns;
};

// A table of the test store: catalog, schema and name (each may be NULL),
// its columns, whether opening it fails (with the error key given) and
// whether the data store lists it but cannot find it; its indexes and row
// count.
struct TestTableDefinition
{
    Support::orvel_wstring m_catalog;
    Support::orvel_wstring m_schema;
    Support::orvel_wstring m_name;
    std::vector<TestColumn> m_columns;
    bool m_failsToOpen = false;
    bool m_isMissing = false;
    Support::orvel_wstring m_openErrorKey = Support::orvel_wstring(u"COExecutionFailed");
    std::vector<TestIndexDefinition> m_indexes = {};
    bool m_hasRowCount = true;
    int64_t m_rowCount = 0;
    // Rows the table reads, one text cell per column in the column's own type
    // (a null pointer is NULL); when given, they also set the row count.
    std::vector<std::vector<const char*>> m_rows = {};
};

// An index description over a test table's columns.
class TestIndex : public DSIExtIndexMetadata
{
public:
    TestIndex(const TestIndexDefinition& definition, DSI::IColumns& tableColumns);

    Support::orvel_wstring GetName() override { return m_definition.m_name; }
    const Support::AutoVector<DSIExtIndexColumn>& GetColumns() override { return m_columns; }
    int16_t GetIndexType() override { return m_definition.m_type; }
    bool IsPrimaryKey() override { return m_definition.m_isPrimaryKey; }
    bool IsUnique() override { return m_definition.m_isUnique; }

private:
    TestIndexDefinition m_definition;
    Support::AutoVector<DSIExtIndexColumn> m_columns;
};

// A table without rows: only its name and columns matter to the catalogs.
class TestTable : public DSIExtSimpleResultSet
{
public:
    explicit TestTable(const TestTableDefinition& definition);

    // The current row's cell of the definition's rows; false without rows.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    bool CopiesCellsOnly() const noexcept override { return true; }
    bool HasRowCount() override { return m_definition.m_hasRowCount; }
    IIndexMetadataList* GetIndexMetadataList() override { return &m_indexes; }
    int64_t GetRowCount() override { return m_rowCount; }
    DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(Support::orvel_wstring& name) override { name = m_definition.m_catalog; }
    void GetSchemaName(Support::orvel_wstring& name) override { name = m_definition.m_schema; }
    void GetTableName(Support::orvel_wstring& name) override { name = m_definition.m_name; }
    // Another table of the same name: the rows are the definition's.
    bool ScansSameRowsAs(DSIExtResultSet& other) override
    {
        const TestTable* table = dynamic_cast<const TestTable*>(&other);
        return (nullptr != table) && (this != table) && (m_definition.m_catalog == table->m_definition.m_catalog) &&
               (m_definition.m_schema == table->m_definition.m_schema) &&
               (m_definition.m_name == table->m_definition.m_name);
    }

    // Rows the table answers (MoveToNextRow) and the calls seen.
    int64_t m_rowCount = 0;
    int32_t m_closeCount = 0;
    int32_t m_resetCount = 0;

protected:
    void DoCloseCursor() override
    {
        ++m_closeCount;
        m_row = -1;
    }
    void DoReset() override
    {
        ++m_resetCount;
        m_row = -1;
    }
    bool MoveToNextRow() override { return ++m_row < m_rowCount; }

private:
    TestTableDefinition m_definition;
    DSI::DSIResultSetColumns m_columns;
    DSIExtIndexMetadataList m_indexes;
    int64_t m_row = -1;
};

// A procedure of the test store: its parameters, result sets (each a test
// table's columns) and whether it has a return value.
class TestProcedure : public DSIExtProcedure
{
public:
    TestProcedure(std::vector<DSIExtProcedureParameter> parameters,
                  const std::vector<std::vector<TestColumn>>& resultColumns, bool hasReturnValue);

    std::vector<DSIExtProcedureParameter>* GetParameters() override { return &m_parameters; }
    void GetProcedureName(Support::orvel_wstring& name) override { name = Support::orvel_wstring(u"p"); }
    DSI::IResults* GetResults() override { return &m_results; }
    bool HasReturnValue() override { return m_hasReturnValue; }

private:
    std::vector<DSIExtProcedureParameter> m_parameters;
    DSI::DSIResults m_results;
    bool m_hasReturnValue;
};

// A procedure the test store lists: its names, the procedure (null: the
// store cannot open it) and the error key opening raises, when set.
struct TestProcedureEntry
{
    Support::orvel_wstring m_catalog;
    Support::orvel_wstring m_schema;
    Support::orvel_wstring m_name;
    Support::SharedPtr<DSIExtProcedure> m_procedure;
    Support::orvel_wstring m_openErrorKey = Support::orvel_wstring();
};

// Names the tables of a list in list order.
class TestMetadataHelper : public DSIExtMetadataHelper
{
public:
    explicit TestMetadataHelper(std::vector<std::array<Support::orvel_wstring, 3>> tables,
                                std::vector<std::array<Support::orvel_wstring, 3>> procedures = {})
        : m_tables(std::move(tables)), m_procedures(std::move(procedures))
    {}

    // A procedure named "fail" raises (once) instead of being named.
    bool GetNextProcedure(Support::orvel_wstring& catalogName, Support::orvel_wstring& schemaName,
                          Support::orvel_wstring& procedureName) override;
    bool GetNextTable(Support::orvel_wstring& catalogName, Support::orvel_wstring& schemaName,
                      Support::orvel_wstring& tableName) override;

private:
    std::vector<std::array<Support::orvel_wstring, 3>> m_tables;
    std::vector<std::array<Support::orvel_wstring, 3>> m_procedures;
    size_t m_next = 0;
    size_t m_nextProcedure = 0;
};

// A data engine over a list of table definitions; the engine's default
// catalog sources serve every catalog call unless a source factory is set.
class TestSqlDataEngine : public DSIExtSqlDataEngine
{
public:
    typedef std::function<Support::AutoPtr<DSI::DSIMetadataSource>(int32_t tableId,
                                                                   const DSI::DSIMetadataRestrictions&)>
        SourceFactory;

    // A canned statement tree in place of the one the builder makes.
    typedef std::function<Support::AutoPtr<AEStatement>(PSParseNode* root)> StatementBuilder;

    explicit TestSqlDataEngine(DSI::IStatement* statement) : DSIExtSqlDataEngine(statement, true) {}

    StatementBuilder m_builder;

protected:
    Support::AutoPtr<AEStatement> BuildStatement(PSParseNode* root) override
    {
        return m_builder ? m_builder(root) : DSIExtSqlDataEngine::BuildStatement(root);
    }

    // Without result factories when m_makesResultFactories is false, so that
    // a test makes them itself for statements the engine refuses to run.
    Support::AutoPtr<DSI::IQueryExecutor>
    CreateQueryExecutor(Support::AutoPtr<AEStatements> statements) override;

public:
    bool m_makesResultFactories = true;

    Support::AutoPtr<DSI::DSIMetadataSource>
    MakeNewMetadataTable(int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions,
                         const Support::orvel_wstring&, const Support::orvel_wstring&, bool) override
    {
        return m_sourceFactory ? m_sourceFactory(tableId, restrictions)
                               : Support::AutoPtr<DSI::DSIMetadataSource>();
    }
    // Exact names (a NULL name equals an empty one); a table marked to fail
    // throws ErrorException, a missing one is not found. The open type of
    // the last call is kept.
    Support::SharedPtr<DSIExtResultSet> OpenTable(const Support::orvel_wstring& catalogName,
                                                  const Support::orvel_wstring& schemaName,
                                                  const Support::orvel_wstring& tableName,
                                                  int32_t openType) override;
    Support::AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper() override;
    // Exact names; an entry with an error key raises it.
    Support::SharedPtr<DSIExtProcedure> OpenProcedure(const Support::orvel_wstring& catalogName,
                                                      const Support::orvel_wstring& schemaName,
                                                      const Support::orvel_wstring& procedureName) override;
    // Also the keys of m_notFoundKeys.
    bool IsTableNotFoundError(const Support::ErrorException& error) override;
    // The maker's factory when one is set, else the engine's (none).
    Support::AutoPtr<DSIExtOperationHandlerFactory> CreateOperationHandlerFactory() override
    {
        return m_handlerFactoryMaker ? m_handlerFactoryMaker()
                                     : DSIExtSqlDataEngine::CreateOperationHandlerFactory();
    }
    // The makers' functions when they are set, else the engine's (none).
    Support::SharedPtr<DSIExtCustomScalarFn> OpenCustomScalarFn(const Support::orvel_wstring& name,
                                                                uint64_t argumentCount) override
    {
        return m_customScalarFnMaker ? m_customScalarFnMaker(name, argumentCount)
                                     : DSIExtSqlDataEngine::OpenCustomScalarFn(name, argumentCount);
    }
    Support::SharedPtr<DSIExtCustomAggregateFn> OpenCustomAggregateFn(const Support::orvel_wstring& name,
                                                                      int32_t setQuantifier,
                                                                      uint64_t argumentCount) override
    {
        return m_customAggregateFnMaker
                   ? m_customAggregateFnMaker(name, setQuantifier, argumentCount)
                   : DSIExtSqlDataEngine::OpenCustomAggregateFn(name, setQuantifier, argumentCount);
    }

    std::vector<TestTableDefinition> m_tables;
    std::vector<TestProcedureEntry> m_procedures;
    std::vector<Support::orvel_wstring> m_notFoundKeys;
    bool m_hasMetadataHelper = true;
    SourceFactory m_sourceFactory;
    std::function<Support::AutoPtr<DSIExtOperationHandlerFactory>()> m_handlerFactoryMaker;
    std::function<Support::SharedPtr<DSIExtCustomScalarFn>(const Support::orvel_wstring&, uint64_t)>
        m_customScalarFnMaker;
    std::function<Support::SharedPtr<DSIExtCustomAggregateFn>(const Support::orvel_wstring&, int32_t, uint64_t)>
        m_customAggregateFnMaker;
    // When set, opens the tables it answers for (a non-null result) in place
    // of the store's own table.
    std::function<Support::SharedPtr<DSIExtResultSet>(const TestTableDefinition&)> m_tableMaker;
    int32_t m_openCount = 0;
    int32_t m_lastOpenType = -1;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
