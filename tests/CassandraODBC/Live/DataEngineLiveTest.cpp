// The data engine and the pass-through executor against the plain test node,
// below the ODBC layer: what an application cannot reach through it.

#include <algorithm>
#include <string>
#include <vector>

#include <sql.h>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "CassandraODBC/DataEngine/COTable.h"
#include "CassandraODBC/DataEngine/CQLQueryExecutor.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IDataEngine.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "DSI/IStatement.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "tests/CassandraODBC/Live/DataEngineLiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using DataEngineLiveTest = DataEngineLiveFixture;

TEST_F(DataEngineLiveTest, AClosedResultAnswersNoRowAndTheNextExecutionReadsAgain)
{
    // The text goes to Cassandra as it stands (the SQL engine would run it
    // otherwise).
    ASSERT_NO_FATAL_FAILURE(Open({{"QueryMode", "1"}}));
    Support::AutoPtr<DSI::IQueryExecutor> executor =
        m_engine->Prepare(orvel_wstring(u"SELECT keyspace_name FROM system_schema.keyspaces"));
    executor->Execute(nullptr, nullptr, nullptr, nullptr);
    DSI::IResult* result = CurrentResult(*executor);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(DSI::RESULT_TYPE_RESULT_SET, result->GetResultType());
    ASSERT_TRUE(result->Move(DSI::DIRECTION_NEXT, 0));
    result->CloseCursor();
    // The rows are gone with the cursor: no row, nothing read from freed memory.
    EXPECT_FALSE(result->Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_FALSE(result->Move(DSI::DIRECTION_NEXT, 0));

    executor->Execute(nullptr, nullptr, nullptr, nullptr);
    result = CurrentResult(*executor);
    ASSERT_NE(nullptr, result);
    int rows = 0;
    while (result->Move(DSI::DIRECTION_NEXT, 0))
    {
        ++rows;
    }
    EXPECT_GT(rows, 3);
}

// The names of the schema keyspace's own tables (fixed by the server: other
// tests running beside this one create keyspaces, never these) in CQL mode,
// moved to row by row, each row's first cell as its bytes; after the last
// row the result moves no more.
std::vector<std::string> SchemaTableNamesRowByRow(DSI::IDataEngine& engine)
{
    Support::AutoPtr<DSI::IQueryExecutor> executor = engine.Prepare(orvel_wstring(
        u"SELECT table_name FROM system_schema.tables WHERE keyspace_name = 'system_schema'"));
    executor->Execute(nullptr, nullptr, nullptr, nullptr);
    DSI::IResult* result = executor->GetResults()->GetCurrentResult();
    std::vector<std::string> names;
    if (nullptr == result)
    {
        ADD_FAILURE() << "no result";
        return names;
    }
    Support::AutoPtr<Support::SqlData> cell = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
        result->GetSelectColumns()->GetColumn(0)->GetMetadata());
    while (result->Move(DSI::DIRECTION_NEXT, 0))
    {
        result->RetrieveData(0, cell.Get(), 0, -1);
        names.emplace_back(static_cast<const char*>(cell->GetBuffer()), cell->GetLength());
    }
    EXPECT_FALSE(result->Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_FALSE(result->Move(DSI::DIRECTION_NEXT, 0));
    return names;
}

TEST_F(DataEngineLiveTest, RowsReadOneByOneAcrossPagesAsFromOnePage)
{
    // Pages of one and two rows (the page's last row, then the next page's
    // first) give the rows of one unpaged result, in order.
    ASSERT_NO_FATAL_FAILURE(Open({{"QueryMode", "1"}, {"EnablePaging", "0"}}));
    const std::vector<std::string> whole = SchemaTableNamesRowByRow(*m_engine);
    ASSERT_GT(whole.size(), 3u);
    for (const char* rowsPerPage : {"1", "2"})
    {
        SCOPED_TRACE(rowsPerPage);
        ASSERT_NO_FATAL_FAILURE(Open({{"QueryMode", "1"}, {"RowsPerPage", rowsPerPage}}));
        EXPECT_EQ(whole, SchemaTableNamesRowByRow(*m_engine));
    }
}

// Text, blob and list cells given whole (PeekData) are, row after row and
// across pages, the cells a holder read gives: values, empty values, NULL,
// lists and sets of int short and long, lists of text.
TEST_F(DataEngineLiveTest, CellsGivenWholeAsTheHolderReadsThemAcrossPages)
{
    ASSERT_NO_FATAL_FAILURE(Open({{"QueryMode", "1"}}));
    CassandraClient* client = m_connection->GetClient();
    const std::string table = std::string(KEYSPACE) + ".peeked_cells";
    ASSERT_EQ("", Run(client, "CREATE TABLE IF NOT EXISTS " + table +
                                  " (k int PRIMARY KEY, t text, b blob, l list<int>, s set<int>, w list<text>)"));
    ASSERT_EQ("", Run(client, "TRUNCATE " + table));
    const char* const rows[] = {
        "(1, 'h\xC3\xA9llo', 0x0102, [1, -20, 300000], {7}, ['x', 'y'])",
        "(2, '', 0x, [2147483647, -2147483648], {}, [])",
        "(3, null, null, null, null, null)",
        "(4, 'a longer text than the others, with more words in it', 0xff, [1, 2, 3, 4, 5, 6, 7, 8, 9], "
        "{-1, 0, 1}, ['abcd', 'wxyz'])",
    };
    for (const char* row : rows)
    {
        ASSERT_EQ("", Run(client, "INSERT INTO " + table + " (k, t, b, l, s, w) VALUES " + row));
    }
    for (const char* rowsPerPage : {"1", "3", "100"})
    {
        SCOPED_TRACE(rowsPerPage);
        ASSERT_NO_FATAL_FAILURE(Open({{"QueryMode", "1"}, {"RowsPerPage", rowsPerPage}}));
        Support::AutoPtr<DSI::IQueryExecutor> executor =
            m_engine->Prepare(orvel_wstring::FromUtf8("SELECT k, t, b, l, s, w FROM " + table));
        executor->Execute(nullptr, nullptr, nullptr, nullptr);
        DSI::IResult* result = CurrentResult(*executor);
        ASSERT_NE(nullptr, result);
        std::vector<std::string> keys;
        while (result->Move(DSI::DIRECTION_NEXT, 0))
        {
            // The first peek of a row asks for its cells, the later ones read them kept.
            for (uint16_t peek = 0; peek < 10; ++peek)
            {
                const uint16_t column = 1 + peek % 5;
                Support::SqlTypeMetadata* metadata = result->GetSelectColumns()->GetColumn(column)->GetMetadata();
                const void* bytes = nullptr;
                int64_t size = 0;
                const bool peeked = result->PeekData(column, *metadata, bytes, size);
                Support::AutoPtr<Support::SqlData> cell =
                    Support::SqlDataFactory::GetInstance()->MakeNewSqlData(metadata);
                EXPECT_FALSE(result->RetrieveData(column, cell.Get(), 0, -1));
                // A list of text is read into the holder only, unless NULL (text of
                // four bytes is no int).
                ASSERT_EQ((5 != column) || cell->IsNull(), peeked) << column;
                if (!peeked)
                {
                    continue;
                }
                ASSERT_EQ(cell->IsNull(), size < 0) << column;
                if (0 <= size)
                {
                    EXPECT_EQ(std::string(static_cast<const char*>(cell->GetBuffer()), cell->GetLength()),
                              std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)))
                        << column;
                }
            }
            Support::AutoPtr<Support::SqlData> key = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
                result->GetSelectColumns()->GetColumn(0)->GetMetadata());
            result->RetrieveData(0, key.Get(), 0, -1);
            keys.push_back(std::to_string(*static_cast<const int32_t*>(key->GetBuffer())));
        }
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4"}), keys);
    }
}

TEST_F(DataEngineLiveTest, DirectExecutionMarksOnlyTheNextPreparation)
{
    // The counter update is CQL's own.
    ASSERT_NO_FATAL_FAILURE(Open({{"QueryMode", "1"}}));
    CassandraClient* client = m_connection->GetClient();
    ASSERT_EQ("", Run(client, std::string("CREATE TABLE IF NOT EXISTS ") + KEYSPACE +
                                  ".counted (k int PRIMARY KEY, n counter)"));
    ASSERT_EQ("", Run(client, std::string("TRUNCATE ") + KEYSPACE + ".counted"));
    m_engine->SetDirectExecution();
    Support::AutoPtr<DSI::IQueryExecutor> direct =
        m_engine->Prepare(orvel_wstring(u"SELECT release_version FROM system.local"));
    // A preparation after the direct one only prepares: the update runs at
    // its executions, not before.
    Support::AutoPtr<DSI::IQueryExecutor> prepared = m_engine->Prepare(
        orvel_wstring::FromUtf8(std::string("UPDATE ") + KEYSPACE + ".counted SET n = n + 1 WHERE k = 1"));
    const std::string count = std::string("SELECT n FROM ") + KEYSPACE + ".counted WHERE k = 1";
    CQLQueryContext context(client->GetSession());
    client->ExecuteText(count, context);
    EXPECT_EQ(0u, cass_result_row_count(context.m_result.Get()));
    prepared->Execute(nullptr, nullptr, nullptr, nullptr);
    prepared->Execute(nullptr, nullptr, nullptr, nullptr);
    client->ExecuteText(count, context);
    IteratorHolder rows(cass_iterator_from_result(context.m_result.Get()));
    ASSERT_TRUE(cass_iterator_next(rows.Get()));
    cass_int64_t n = 0;
    cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(rows.Get()), 0), &n);
    EXPECT_EQ(2, n);
}

// Two references to one table scan the same rows only under the same
// conditions, unlimited, neither scanned yet; a collection's table and
// another table never do.
TEST_F(DataEngineLiveTest, ReferencesToOneTableTellWhetherTheyScanTheSameRows)
{
    CassandraClient* client = m_connection->GetClient();
    const std::string table = std::string(KEYSPACE) + ".same_rows";
    ASSERT_EQ("", Run(client, "CREATE TABLE IF NOT EXISTS " + table + " (k int PRIMARY KEY, v text, l list<int>)"));
    ASSERT_EQ("", Run(client, "CREATE TABLE IF NOT EXISTS " + table + "_other (k int PRIMARY KEY, v text)"));
    CODataEngine& engine = static_cast<CODataEngine&>(*m_engine);
    const auto open = [&](const char16_t* name) {
        Support::SharedPtr<SQLEngine::DSIExtResultSet> opened = engine.OpenTable(
            orvel_wstring(), orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring(name), SQLEngine::TABLE_OPEN_READ_ONLY);
        EXPECT_FALSE(opened.IsNull());
        return opened;
    };
    Support::SharedPtr<SQLEngine::DSIExtResultSet> a = open(u"same_rows");
    Support::SharedPtr<SQLEngine::DSIExtResultSet> b = open(u"same_rows");
    ASSERT_FALSE(a.IsNull() || b.IsNull());
    COTable& left = static_cast<COTable&>(*a);
    COTable& right = static_cast<COTable&>(*b);
    EXPECT_TRUE(left.ScansSameRowsAs(right));
    EXPECT_FALSE(left.ScansSameRowsAs(left));
    EXPECT_FALSE(left.ScansSameRowsAs(*open(u"same_rows_other")));
    EXPECT_FALSE(left.ScansSameRowsAs(*open(u"same_rows_vt_l")));
    left.AddFilter("( \"k\" = 1 )");
    EXPECT_FALSE(left.ScansSameRowsAs(right));
    right.AddFilter("( \"k\" = 1 )");
    EXPECT_TRUE(right.ScansSameRowsAs(left));
    right.AddFilter("( \"v\" = 'x' )");
    EXPECT_FALSE(left.ScansSameRowsAs(right));
    right.ClearFilter();
    right.AddFilter("( \"k\" = 1 )");
    right.AddLimit(5);
    EXPECT_FALSE(left.ScansSameRowsAs(right));
    Support::SharedPtr<SQLEngine::DSIExtResultSet> c = open(u"same_rows");
    Support::SharedPtr<SQLEngine::DSIExtResultSet> d = open(u"same_rows");
    ASSERT_FALSE(c.IsNull() || d.IsNull());
    ScanText(*c, {0});
    EXPECT_FALSE(c->ScansSameRowsAs(*d));
}

TEST_F(DataEngineLiveTest, TablesScanTheColumnsTheEngineNeeds)
{
    CassandraClient* client = m_connection->GetClient();
    const std::string table = std::string(KEYSPACE) + ".scanned";
    ASSERT_EQ("", Run(client, "CREATE TABLE IF NOT EXISTS " + table +
                                  " (k int, c int, v text, l list<int>, PRIMARY KEY (k, c))"));
    ASSERT_EQ("", Run(client, "TRUNCATE " + table));
    ASSERT_EQ("", Run(client, "INSERT INTO " + table + " (k, c, v, l) VALUES (1, 1, 'a', [10, 20])"));
    ASSERT_EQ("", Run(client, "INSERT INTO " + table + " (k, c, v) VALUES (1, 2, 'b')"));
    ASSERT_EQ("", Run(client, "INSERT INTO " + table + " (k, c, v, l) VALUES (2, 1, 'c', [30])"));
    CODataEngine& engine = static_cast<CODataEngine&>(*m_engine);

    Support::SharedPtr<SQLEngine::DSIExtResultSet> opened =
        engine.OpenTable(orvel_wstring(u"cassandra"), orvel_wstring::FromUtf8(KEYSPACE),
                         orvel_wstring(u"scanned"), SQLEngine::TABLE_OPEN_READ_ONLY);
    ASSERT_FALSE(opened.IsNull());
    COTable& scanned = static_cast<COTable&>(*opened);
    orvel_wstring name;
    scanned.GetTableName(name);
    EXPECT_EQ(u"scanned", name.ToStdWString());
    scanned.GetSchemaName(name);
    EXPECT_EQ(orvel_wstring::FromUtf8(KEYSPACE).ToStdWString(), name.ToStdWString());
    EXPECT_FALSE(scanned.IsVirtualTable());
    // The list is a table of its own in the SQL modes.
    ASSERT_EQ(3, scanned.GetSelectColumns()->GetColumnCount());
    std::vector<orvel_wstring> partitionKeys;
    std::vector<orvel_wstring> clusteringKeys;
    scanned.GetKeyColumns(partitionKeys, clusteringKeys);
    ASSERT_EQ(1u, partitionKeys.size());
    EXPECT_EQ(u"k", partitionKeys[0].ToStdWString());
    ASSERT_EQ(1u, clusteringKeys.size());

    // Nothing needed: the first column still makes a SELECT.
    EXPECT_EQ("SELECT \"k\" FROM \"" + std::string(KEYSPACE) + "\".\"scanned\"", scanned.BuildSelectText());
    scanned.SetDataNeeded(2, true);
    scanned.AddFilter("( \"k\" = 1 )");
    scanned.AddFilter("( \"c\" > 0 )");
    scanned.AddLimit(10);
    EXPECT_EQ("SELECT \"v\" FROM \"" + std::string(KEYSPACE) +
                  "\".\"scanned\" WHERE ( \"k\" = 1 ) AND ( \"c\" > 0 ) LIMIT 10 ALLOW FILTERING",
              scanned.BuildSelectText());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ScanText(scanned, {2}));
    // Closed, the same text runs again; cleared, every row comes back.
    scanned.CloseCursor();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ScanText(scanned, {2}));
    scanned.CloseCursor();
    scanned.ClearFilter();
    std::vector<std::string> all = ScanText(scanned, {2});
    std::sort(all.begin(), all.end());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), all);

    // The list's virtual table: a row per element, none for a row without.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> openedList =
        engine.OpenTable(orvel_wstring(), orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring(u"scanned_vt_l"),
                         SQLEngine::TABLE_OPEN_READ_ONLY);
    ASSERT_FALSE(openedList.IsNull());
    COTable& list = static_cast<COTable&>(*openedList);
    EXPECT_TRUE(list.IsVirtualTable());
    orvel_wstring base;
    list.GetBaseTableName(base);
    EXPECT_EQ(u"scanned", base.ToStdWString());
    ASSERT_EQ(4, list.GetSelectColumns()->GetColumnCount());
    for (uint16_t column = 0; column < 4; ++column)
    {
        list.SetDataNeeded(column, true);
    }
    std::vector<std::string> elements = ScanText(list, {0, 1, 2, 3});
    std::sort(elements.begin(), elements.end());
    EXPECT_EQ((std::vector<std::string>{"1|1|0|10", "1|1|1|20", "2|1|0|30"}), elements);
    std::vector<std::pair<orvel_wstring, orvel_wstring>> virtualTables;
    client->ReadSchema(engine.GetSchemaCache(), orvel_wstring(), orvel_wstring());
    COTable::ListVirtualTables(orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring(u"SCANNED"),
                               engine.GetSchemaCache(), virtualTables);
    ASSERT_EQ(1u, virtualTables.size());
    EXPECT_EQ(u"scanned_vt_l", virtualTables[0].second.ToStdWString());

    EXPECT_TRUE(engine
                    .OpenTable(orvel_wstring(u"Other"), orvel_wstring::FromUtf8(KEYSPACE),
                               orvel_wstring(u"scanned"), SQLEngine::TABLE_OPEN_READ_ONLY)
                    .IsNull());
    EXPECT_TRUE(engine
                    .OpenTable(orvel_wstring(), orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring(u"missing"),
                               SQLEngine::TABLE_OPEN_READ_ONLY)
                    .IsNull());
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
