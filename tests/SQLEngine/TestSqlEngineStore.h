#pragma once

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"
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

// A table of the test store: catalog, schema and name (each may be NULL),
// its columns, whether opening it fails and whether the data store lists it
// but cannot find it.
struct TestTableDefinition
{
    Support::orvel_wstring m_catalog;
    Support::orvel_wstring m_schema;
    Support::orvel_wstring m_name;
    std::vector<TestColumn> m_columns;
    bool m_failsToOpen = false;
    bool m_isMissing = false;
};

// A table without rows: only its name and columns matter to the catalogs.
class TestTable : public DSIExtSimpleResultSet
{
public:
    explicit TestTable(const TestTableDefinition& definition);

    bool RetrieveData(uint16_t, Support::SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override { return m_rowCount; }
    DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(Support::orvel_wstring& name) override { name = m_definition.m_catalog; }
    void GetSchemaName(Support::orvel_wstring& name) override { name = m_definition.m_schema; }
    void GetTableName(Support::orvel_wstring& name) override { name = m_definition.m_name; }

    // Rows the table answers (MoveToNextRow) and the calls seen.
    int64_t m_rowCount = 0;
    int32_t m_closeCount = 0;
    int32_t m_resetCount = 0;

protected:
    void DoCloseCursor() override { ++m_closeCount; }
    void DoReset() override { ++m_resetCount; }
    bool MoveToNextRow() override { return ++m_row < m_rowCount; }

private:
    TestTableDefinition m_definition;
    DSI::DSIResultSetColumns m_columns;
    int64_t m_row = -1;
};

// Names the tables of a list in list order.
class TestMetadataHelper : public DSIExtMetadataHelper
{
public:
    explicit TestMetadataHelper(std::vector<std::array<Support::orvel_wstring, 3>> tables)
        : m_tables(std::move(tables))
    {}

    bool GetNextProcedure(Support::orvel_wstring&, Support::orvel_wstring&, Support::orvel_wstring&) override
    {
        return false;
    }
    bool GetNextTable(Support::orvel_wstring& catalogName, Support::orvel_wstring& schemaName,
                      Support::orvel_wstring& tableName) override;

private:
    std::vector<std::array<Support::orvel_wstring, 3>> m_tables;
    size_t m_next = 0;
};

// A data engine over a list of table definitions; the engine's default
// catalog sources serve every catalog call unless a source factory is set.
class TestSqlDataEngine : public DSIExtSqlDataEngine
{
public:
    typedef std::function<Support::AutoPtr<DSI::DSIMetadataSource>(int32_t tableId,
                                                                   const DSI::DSIMetadataRestrictions&)>
        SourceFactory;

    // Stands in for the builder: the statement tree of a parsed text.
    typedef std::function<Support::AutoPtr<AEStatement>(PSParseNode* root)> StatementBuilder;

    explicit TestSqlDataEngine(DSI::IStatement* statement) : DSIExtSqlDataEngine(statement, true) {}

    StatementBuilder m_builder;

protected:
    Support::AutoPtr<AEStatement> BuildStatement(PSParseNode* root, const Support::orvel_wstring& sqlText) override
    {
        return m_builder ? m_builder(root) : DSIExtSqlDataEngine::BuildStatement(root, sqlText);
    }

public:

    Support::AutoPtr<DSI::DSIMetadataSource>
    MakeNewMetadataTable(int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions,
                         const Support::orvel_wstring&, const Support::orvel_wstring&, bool) override
    {
        return m_sourceFactory ? m_sourceFactory(tableId, restrictions)
                               : Support::AutoPtr<DSI::DSIMetadataSource>();
    }
    // Exact names; a table marked to fail throws ErrorException, a missing
    // one is not found.
    Support::SharedPtr<DSIExtResultSet> OpenTable(const Support::orvel_wstring& catalogName,
                                                  const Support::orvel_wstring& schemaName,
                                                  const Support::orvel_wstring& tableName,
                                                  int32_t openType) override;
    Support::AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper() override;
    // The maker's factory when one is set, else the engine's (none).
    Support::AutoPtr<DSIExtOperationHandlerFactory> CreateOperationHandlerFactory() override
    {
        return m_handlerFactoryMaker ? m_handlerFactoryMaker()
                                     : DSIExtSqlDataEngine::CreateOperationHandlerFactory();
    }

    std::vector<TestTableDefinition> m_tables;
    bool m_hasMetadataHelper = true;
    SourceFactory m_sourceFactory;
    std::function<Support::AutoPtr<DSIExtOperationHandlerFactory>()> m_handlerFactoryMaker;
    int32_t m_openCount = 0;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
