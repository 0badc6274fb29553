// The pass-down handlers on Cassandra tables of the plain node: what each
// handler takes, the CQL the table then sends, and the rows Cassandra
// answers for it.

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/Passdown/COAggregationHandler.h"
#include "CassandraODBC/DataEngine/Passdown/COFilterHandler.h"
#include "CassandraODBC/DataEngine/Passdown/COOperationHandlerFactory.h"
#include "CassandraODBC/DataEngine/Passdown/COTopHandler.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExt/IAggregationHandler.h"
#include "SQLEngine/DSIExt/IBooleanExprHandler.h"
#include "SQLEngine/DSIExt/ITopHandler.h"
#include "SQLEngine/DSIExt/TableDefinition.h"
#include "tests/CassandraODBC/Live/DataEngineLiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using SQLEngine::SEComparisonType;
using Support::SharedPtr;

// Checks which conditions and aggregates the pass-down handlers take, by offering them one at a
// time and then comparing both the CQL text the table builds and the rows Cassandra returns for
// it. A test makes its table, opens it through the data engine, offers conditions to a handler
// bound to that table, and calls CreateResult before it reads the clause or scans. The handler
// changes the table it was given, so a case that needs a clean clause opens the table again. The
// handlers' return values are checked apart from the clause, because a condition can be sent and
// still be answered with false.
class PassdownLiveTest : public DataEngineLiveFixture
{
protected:
    CODataEngine& Engine() { return static_cast<CODataEngine&>(*m_engine); }

    // Creates the table afresh with its rows.
    void MakeTable(const std::string& name, const std::string& definition, const std::vector<std::string>& rows)
    {
        // The ASSERT macros return from the enclosing function, so this helper has to be void; a
        // failure here ends the helper, not the test that called it.
        CassandraClient* client = m_connection->GetClient();
        const std::string table = std::string(KEYSPACE) + "." + name;
        ASSERT_EQ("", Run(client, "DROP TABLE IF EXISTS " + table));
        ASSERT_EQ("", Run(client, "CREATE TABLE " + table + " " + definition));
        // Each row text carries its own column list and VALUES part, so a row may name its columns
        // in whatever order it likes.
        for (const std::string& row : rows)
        {
            ASSERT_EQ("", Run(client, "INSERT INTO " + table + " " + row));
        }
    }

    // Uses EXPECT rather than ASSERT because the method returns a value. A failed open is recorded
    // and the test goes on with a null pointer.
    SharedPtr<COTable> Open(const char16_t* name)
    {
        SharedPtr<SQLEngine::DSIExtResultSet> opened =
            Engine().OpenTable(orvel_wstring(u"Cassandra"), orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring(name),
                               SQLEngine::TABLE_OPEN_READ_ONLY);
        EXPECT_FALSE(opened.IsNull());
        // A second SharedPtr is made from the raw pointer while the first still holds the object,
        // which relies on the reference count living in the object itself.
        return SharedPtr<COTable>(static_cast<COTable*>(opened.Get()));
    }

    // Offers "column op literal" to the handler.
    bool Offer(COFilterHandler& handler, const SharedPtr<COTable>& table, uint16_t column, SEComparisonType op,
               SQLEngine::PSLiteralType literalType, const char* text)
    {
        // The handler is given a bare pointer to the literal, so the fixture owns it until the
        // test ends. Each literal has its own allocation, so growth of the vector does not move
        // those already handed out.
        m_literals.emplace_back(new SQLEngine::AELiteral(literalType, orvel_wstring::FromUtf8(text), false, false));
        SQLEngine::DSIExtColumnReference reference;
        reference.m_table = SharedPtr<SQLEngine::DSIExtResultSet>(table.Get());
        reference.m_columnIndex = static_cast<int16_t>(column);
        SQLEngine::DSIExtLiteralValue literal;
        literal.m_literal = m_literals.back().get();
        // True means the engine may drop the condition. False means the engine still evaluates it,
        // whether or not the handler also adds it to the CQL.
        return handler.PassdownSimpleComparison(reference, literal, op);
    }

    // The table's SELECT after the keyspace's name.
    static std::string Clause(COTable& table)
    {
        const std::string text = table.BuildSelectText();
        // Looks for the first dot after FROM, so a dot in the select list does no harm: FROM
        // "ks"."t" WHERE ... gives "t" WHERE ... with its opening quote. If FROM or the dot is not
        // found, npos + 1 wraps to 0 and the whole text is returned, which shows up in the failed
        // comparison.
        const size_t from = text.find(" FROM ");
        return text.substr(text.find('.', from) + 1);
    }

    std::vector<std::unique_ptr<SQLEngine::AELiteral>> m_literals;
};

TEST_F(PassdownLiveTest, KeyAndIndexedConditionsAreSentAndClusteringOnesAlsoStayWithTheEngine)
{
    // Rows a and b are the ones meant to come back. Each other row breaks one condition: c has c2
    // = 9, d has c1 = 2, e has w = 'y' and f has k = 2.
    MakeTable("pd_filtered", "(k int, c1 int, c2 int, v text, w text, PRIMARY KEY (k, c1, c2))",
              {"(k, c1, c2, v, w) VALUES (1, 1, 4, 'a', 'x')", "(k, c1, c2, v, w) VALUES (1, 1, 5, 'b', 'x')",
               "(k, c1, c2, v, w) VALUES (1, 1, 9, 'c', 'x')", "(k, c1, c2, v, w) VALUES (1, 2, 5, 'd', 'x')",
               "(k, c1, c2, v, w) VALUES (1, 1, 6, 'e', 'y')", "(k, c1, c2, v, w) VALUES (2, 1, 5, 'f', 'x')"});
    ASSERT_EQ("", Run(m_connection->GetClient(),
                      "CREATE INDEX IF NOT EXISTS pd_filtered_w ON " + std::string(KEYSPACE) + ".pd_filtered (w)"));
    // The index builds in the background: queries on it fail until it is ready.
    std::string indexQuery = "x";
    // Run returns an error text, empty on success, so the initial "x" only lets the loop start. It
    // gives up after 100 tries with 100 ms between them, about ten seconds.
    for (int attempt = 0; (attempt < 100) && !indexQuery.empty(); ++attempt)
    {
        indexQuery = Run(m_connection->GetClient(),
                         "SELECT k FROM " + std::string(KEYSPACE) + ".pd_filtered WHERE w = 'x'");
        if (!indexQuery.empty())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_EQ("", indexQuery);
    SharedPtr<COTable> table = Open(u"pd_filtered");
    COFilterHandler handler(table, nullptr);
    EXPECT_TRUE(Offer(handler, table, 0, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_USINT, "1"));
    // A second equality on the key is refused; the first stays.
    EXPECT_FALSE(Offer(handler, table, 0, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_USINT, "2"));
    // Refused in the return value only: the clause below does contain this condition, as it does
    // the first two on c2.
    EXPECT_FALSE(Offer(handler, table, 1, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_USINT, "1"));
    EXPECT_FALSE(Offer(handler, table, 2, SQLEngine::SE_COMP_GT, SQLEngine::PS_LT_USINT, "3"));
    EXPECT_FALSE(Offer(handler, table, 2, SQLEngine::SE_COMP_LT, SQLEngine::PS_LT_USINT, "9"));
    // A second lower bound is not sent, and the clause keeps c2 > 3. Row a, with c2 = 4, therefore
    // still comes back from the scan, and it is left to the engine to drop it.
    EXPECT_FALSE(Offer(handler, table, 2, SQLEngine::SE_COMP_GT, SQLEngine::PS_LT_USINT, "4"));
    EXPECT_FALSE(Offer(handler, table, 2, SQLEngine::SE_COMP_NE, SQLEngine::PS_LT_USINT, "6"));
    EXPECT_TRUE(Offer(handler, table, 4, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_CHARSTR, "x"));
    EXPECT_FALSE(Offer(handler, table, 4, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_CHARSTR, "y"));
    EXPECT_FALSE(Offer(handler, table, 4, SQLEngine::SE_COMP_GT, SQLEngine::PS_LT_CHARSTR, "a"));
    // Column v is neither a key nor indexed, so its equality is not sent, unlike the one on w.
    EXPECT_FALSE(Offer(handler, table, 3, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_CHARSTR, "a"));
    // A value Cassandra would refuse for the column's type stays with the engine.
    EXPECT_FALSE(Offer(handler, table, 0, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_DECIMAL, "1.5"));
    ASSERT_FALSE(handler.CreateResult().IsNull());
    table->SetDataNeeded(3, true);
    // The order is not that of the offers: the partition key comes first, then the indexed column,
    // then the clustering columns, although w was offered after c1 and c2.
    EXPECT_EQ("\"pd_filtered\" WHERE ( \"k\" = 1 ) AND ( \"w\" = 'x' ) AND ( \"c1\" = 1 ) AND ( \"c2\" > 3 ) "
              "AND ( \"c2\" < 9 ) ALLOW FILTERING",
              Clause(*table));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ScanText(*table, {3}));
}

TEST_F(PassdownLiveTest, ACompositePartitionKeyIsSentOnlyWhole)
{
    MakeTable("pd_composite", "(k1 int, k2 text, v int, PRIMARY KEY ((k1, k2)))",
              {"(k1, k2, v) VALUES (1, 'it''s', 10)", "(k1, k2, v) VALUES (1, 'b', 20)"});
    SharedPtr<COTable> table = Open(u"pd_composite");
    COFilterHandler handler(table, nullptr);
    // False because k2 is still open. The condition is remembered all the same, and the offer on
    // k2 completes the key, so both go into the clause.
    EXPECT_FALSE(Offer(handler, table, 0, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_USINT, "1"));
    EXPECT_TRUE(Offer(handler, table, 1, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_CHARSTR, "it's"));
    ASSERT_FALSE(handler.CreateResult().IsNull());
    table->SetDataNeeded(2, true);
    // The quote inside the text value is doubled for CQL, so it's becomes 'it''s' and finds the
    // row with v = 10.
    EXPECT_EQ("\"pd_composite\" WHERE ( \"k1\" = 1 ) AND ( \"k2\" = 'it''s' ) ALLOW FILTERING", Clause(*table));
    EXPECT_EQ((std::vector<std::string>{"10"}), ScanText(*table, {2}));

    // The key alone is not enough: nothing is sent.
    SharedPtr<COTable> other = Open(u"pd_composite");
    COFilterHandler partial(other, nullptr);
    EXPECT_FALSE(Offer(partial, other, 0, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_USINT, "1"));
    EXPECT_TRUE(partial.CreateResult().IsNull());
    EXPECT_EQ("\"pd_composite\"", Clause(*other));
}

TEST_F(PassdownLiveTest, TypedValuesAreSentInFormsCassandraMatches)
{
    // The typed columns are clustering columns, so equalities on them can follow the partition
    // key. They are offered in key order from u to ip; b is left out.
    MakeTable("pd_typed",
              "(k int, u uuid, ts timestamp, d date, ip inet, b boolean, v int, "
              "PRIMARY KEY (k, u, ts, d, ip, b))",
              {"(k, u, ts, d, ip, b, v) VALUES (1, 5b6a5e84-0d2b-11ef-8000-000000000001, "
               "'2024-02-29 10:11:12.500+0000', '2024-02-29', '10.0.0.1', true, 42)"});
    SharedPtr<COTable> table = Open(u"pd_typed");
    COFilterHandler handler(table, nullptr);
    EXPECT_TRUE(Offer(handler, table, 0, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_USINT, "1"));
    // The results of these four offers are not checked here; the clause shows whether the values
    // were sent, and in what form.
    Offer(handler, table, 1, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_GUID, "5B6A5E84-0D2B-11EF-8000-000000000001");
    Offer(handler, table, 2, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_TIMESTAMP, "2024-02-29 10:11:12.5");
    Offer(handler, table, 3, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_DATE, "2024-02-29");
    Offer(handler, table, 4, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_CHARSTR, "10.0.0.1");
    ASSERT_FALSE(handler.CreateResult().IsNull());
    table->SetDataNeeded(6, true);
    // The uuid goes out unquoted and in lower case, and the timestamp's .5 becomes .500 with an
    // explicit +0000, so the session's time zone cannot shift it.
    EXPECT_EQ("\"pd_typed\" WHERE ( \"k\" = 1 ) AND ( \"u\" = 5b6a5e84-0d2b-11ef-8000-000000000001 ) AND "
              "( \"ts\" = '2024-02-29 10:11:12.500+0000' ) AND ( \"d\" = '2024-02-29' ) AND "
              "( \"ip\" = '10.0.0.1' ) ALLOW FILTERING",
              Clause(*table));
    EXPECT_EQ((std::vector<std::string>{"42"}), ScanText(*table, {6}));
}

TEST_F(PassdownLiveTest, CountStarIsCountedByCassandraWithTheTableConditions)
{
    MakeTable("pd_counted", "(k int, c int, PRIMARY KEY (k, c))",
              {"(k, c) VALUES (1, 1)", "(k, c) VALUES (1, 2)", "(k, c) VALUES (2, 1)"});
    COOperationHandlerFactory factory(m_connection->GetClient(), nullptr, &Engine());
    SharedPtr<COTable> table = Open(u"pd_counted");
    COAggregationHandler handler(table, m_connection->GetClient(), nullptr);
    EXPECT_TRUE(handler.PassdownCountStar(SQLEngine::SE_FUNCT_COUNT_STAR));
    SQLEngine::AELiteral one(SQLEngine::PS_LT_USINT, orvel_wstring(u"1"), false, false);
    // SUM(1) adds one for each row, so it can be answered from the same row count as COUNT(*).
    EXPECT_TRUE(handler.PassdownAggregateFunctionOnLiteral(SQLEngine::SE_FUNCT_SUM, &one, false));
    // COUNT(DISTINCT 1) is not the row count.
    EXPECT_FALSE(handler.PassdownAggregateFunctionOnLiteral(SQLEngine::SE_FUNCT_COUNT, &one, true));
    EXPECT_FALSE(handler.PassdownAggregateFunctionOnColumn(SQLEngine::SE_FUNCT_COUNT, 0, false));
    EXPECT_FALSE(handler.PassdownGroupingColumn(1));
    SharedPtr<SQLEngine::DSIExtResultSet> count = handler.CreateResult();
    ASSERT_FALSE(count.IsNull());
    // One column for each aggregate taken, COUNT(*) and SUM(1); the refused ones add none.
    ASSERT_EQ(2, count->GetSelectColumns()->GetColumnCount());
    // Neither a filter nor a TOP over a count.
    EXPECT_TRUE(factory.CreateFilterHandler(count).IsNull());
    EXPECT_TRUE(factory.CreateTopHandler(count).IsNull());
    EXPECT_EQ((std::vector<std::string>{"3|3"}), ScanText(*count, {0, 1}));
    // Reset, the count answers again.
    count->Reset();
    EXPECT_EQ((std::vector<std::string>{"3|3"}), ScanText(*count, {0, 1}));

    // With the table's conditions; a SUM of no rows is NULL where COUNT is 0.
    for (const char* key : {"1", "3"})
    {
        SharedPtr<COTable> filtered = Open(u"pd_counted");
        COFilterHandler filter(filtered, nullptr);
        EXPECT_TRUE(Offer(filter, filtered, 0, SQLEngine::SE_COMP_EQ, SQLEngine::PS_LT_USINT, key));
        ASSERT_FALSE(filter.CreateResult().IsNull());
        // The limit must not reach the count: the expected text has no LIMIT, and key 1 still
        // counts both of its rows.
        filtered->AddLimit(1);
        EXPECT_EQ("SELECT COUNT(*) FROM \"" + std::string(KEYSPACE) + "\".\"pd_counted\" WHERE ( \"k\" = " + key +
                      " ) ALLOW FILTERING",
                  filtered->BuildCountText());
        COAggregationHandler counting(filtered, m_connection->GetClient(), nullptr);
        EXPECT_TRUE(counting.PassdownCountStar(SQLEngine::SE_FUNCT_COUNT_STAR));
        EXPECT_TRUE(
            counting.PassdownAggregateFunctionOnLiteral(SQLEngine::SE_FUNCT_SUM, &one, false));
        SharedPtr<SQLEngine::DSIExtResultSet> result = counting.CreateResult();
        ASSERT_FALSE(result.IsNull());
        // Key 1 has two rows, giving 2|2, and key 3 has none, giving 0|NULL. Wrapping "1" in
        // std::string compares the characters instead of the pointers.
        EXPECT_EQ((std::vector<std::string>{std::string("1") == key ? "2|2" : "0|NULL"}), ScanText(*result, {0, 1}));
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
