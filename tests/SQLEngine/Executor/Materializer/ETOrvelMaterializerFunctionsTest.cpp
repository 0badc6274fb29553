/*
 * Runs SQL functions through the engine over the rows of table t and checks each result against
 * SQLite, a fixed text or a statistical bound. Scalar items go through Engine, which returns one
 * cell per row. Aggregates are materialized and driven by hand in Aggregate, which returns a
 * single text. Both turn an engine error into text that starts with "!", so a failing function
 * shows up as a mismatch or can be tested for by name. The RAND tests run whole queries instead,
 * with the optimizer flag off and on, because there the number of draws per row is what matters.
 */
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::ErrorException;
using Support::SharedPtr;

// Scalar and aggregate functions through the materializer and the function
// factories, over the rows of t, held against SQLite where it has the
// function and against the calendar where it has not.
class ETOrvelMaterializerFunctionsTest : public MaterializerTestFixture
{
protected:
    // The item's rows, or one cell "!" and the error's text.
    std::vector<std::string> Engine(const std::string& item)
    {
        try
        {
            return EvaluateValue(item);
        }
        catch (const ErrorException& error)
        {
            // A failure in any row replaces the whole result with one cell, so the row counts the
            // tests check differ from t's five rows and the message can print the error.
            return {"!" + ErrorText(error)};
        }
    }

    // The aggregate of the select list over every row of t (one group), or
    // "!" and the error's text.
    std::string Aggregate(const std::string& item)
    {
        try
        {
            Prepare("SELECT " + item + " FROM t");
            // The table node must exist before the aggregate is materialized and must be the one
            // moved below: Update takes no row, so the argument's columns can only come from the
            // table's current position.
            MaterializeTable();
            AEValueExpr* value = FindNodes(m_statement, AE_NT_AGGR_FUNCTION).at(0)->GetAsValueExpr();
            SharedPtr<ETValueExpr> node = m_materializer->MaterializeValueExpr(value);
            // A borrowed pointer: node keeps the ownership and has to outlive the loop.
            ETAggregateFn* aggregate = dynamic_cast<ETAggregateFn*>(node.Get());
            if (nullptr == aggregate)
            {
                return "!not an aggregate";
            }
            ETDataRequest request(value->GetMetadata(), false);
            request.SetMaxSize(-1);
            m_table->Open(0);
            // Open and Reset come before the first Update, and each successful Move is followed by
            // one Update. The result is read after the last row, while the aggregate is still
            // open.
            aggregate->Open();
            aggregate->Reset();
            while (m_table->Move(ETMoveRequest()))
            {
                aggregate->Update();
            }
            request.GetData()->SetNull(false);
            aggregate->RetrieveData(request);
            aggregate->Close();
            m_table->Close();
            return ETreeTest::ValueText(*request.GetData());
        }
        catch (const ErrorException& error)
        {
            return "!" + ErrorText(error);
        }
    }

    // An aggregate without GROUP BY gives exactly one row with one column, so the first cell
    // exists even when no row has a value.
    std::string SqliteAggregate(const std::string& item)
    {
        return m_oracle.Query("SELECT " + item + " FROM t").at(0).at(0);
    }
};

// Where the dialects differ, the SQLite side spells out the expected rule. LENGTH ignores trailing
// blanks, hence rtrim. LOCATE with a start searches the tail and adds the 2 skipped characters
// back: in 'abcabc' from 3 the tail is 'cabc', 'c' is at 1, and the answer is 3. ABS keeps
// negative values of c away from SQRT, and ABS(c) + 1 keeps zero away from the logarithms too.
TEST_F(ETOrvelMaterializerFunctionsTest, ScalarFunctionsMatchSqlite)
{
    // Engine item, SQLite item.
    const std::pair<const char*, const char*> items[] = {
        {"ASCII(b)", "unicode(b)"},
        {"CHAR(a + 64)", "CASE WHEN a + 64 BETWEEN 0 AND 255 THEN char(a + 64) END"},
        {"CONCAT(b, 'x')", "b || 'x'"},
        {"INSERT(b, 2, 1, 'XY')", "substr(b, 1, 1) || 'XY' || substr(b, 3)"},
        {"LCASE(UCASE(b))", "lower(b)"},
        {"LOWER(b)", "lower(b)"},
        {"UCASE(b)", "upper(b)"},
        {"UPPER(b)", "upper(b)"},
        {"LEFT(b, 2)", "substr(b, 1, 2)"},
        {"RIGHT(b, 2)", "CASE WHEN length(b) < 2 THEN b ELSE substr(b, -2) END"},
        {"LENGTH(b)", "length(rtrim(b))"},
        {"LOCATE('b', b)", "instr(b, 'b')"},
        {"LOCATE('c', CONCAT(b, b), 3)",
         "CASE WHEN instr(substr(b || b, 3), 'c') = 0 THEN 0 ELSE instr(substr(b || b, 3), 'c') + 2 END"},
        {"LTRIM(CONCAT(' ', b))", "ltrim(' ' || b)"},
        {"RTRIM(CONCAT(b, '  '))", "rtrim(b || '  ')"},
        {"REPEAT(b, 2)", "b || b"},
        {"REPLACE(b, 'b', 'XY')", "replace(b, 'b', 'XY')"},
        {"SUBSTRING(b, 2, 2)", "substr(b, 2, 2)"},
        {"SUBSTRING(b, 2)", "substr(b, 2)"},
        {"ABS(a)", "abs(a)"},
        {"ABS(c)", "abs(c)"},
        {"SIGN(a)", "sign(a)"},
        {"SIGN(c)", "sign(c)"},
        {"MOD(a, 5)", "a % 5"},
        {"ROUND(c, 0)", "round(c, 0)"},
        {"TRUNCATE(c, 0)", "trunc(c)"},
        {"FLOOR(c)", "floor(c)"},
        {"CEILING(c)", "ceil(c)"},
        {"SQRT(ABS(c))", "sqrt(abs(c))"},
        {"POWER(c, 2)", "c * c"},
        {"EXP(c)", "exp(c)"},
        {"LOG(ABS(c) + 1)", "ln(abs(c) + 1)"},
        {"LOG10(ABS(c) + 1)", "log10(abs(c) + 1)"},
        {"SIN(c)", "sin(c)"},
        {"COS(c)", "cos(c)"},
        {"TAN(c)", "tan(c)"},
        {"COT(c)", "1 / tan(c)"},
        {"ATAN(c)", "atan(c)"},
        {"ATAN2(c, 2)", "atan2(c, 2)"},
        {"ASIN(c / 10)", "asin(c / 10)"},
        {"ACOS(c / 10)", "acos(c / 10)"},
        {"DEGREES(c)", "degrees(c)"},
        {"RADIANS(c)", "radians(c)"},
        {"PI()", "pi()"},
        {"IFNULL(a, 0)", "ifnull(a, 0)"},
        {"IFNULL(b, 'none')", "ifnull(b, 'none')"},
    };
    for (const auto& item : items)
    {
        const std::vector<std::string> engine = Engine(item.first);
        const std::vector<std::string> sqlite = SqliteValue(item.second);
        // This must stop the test before the loop, which indexes the SQLite rows by the engine's
        // row count.
        ASSERT_EQ(sqlite.size(), engine.size()) << item.first << ": " << engine.at(0);
        for (size_t i = 0; i < engine.size(); ++i)
        {
            EXPECT_TRUE(SameCell(engine[i], sqlite[i]))
                << item.first << " row " << i << ": engine " << engine[i] << ", SQLite " << sqlite[i];
        }
    }
}

TEST_F(ETOrvelMaterializerFunctionsTest, DateTimeAndSystemFunctions)
{
    // Expected values worth tracing: 2024-03-01 is day 31 + 29 + 1 = 61. Days of the week count
    // from Sunday as 1, so a Thursday is 5. 2024-01-07 is a Sunday and opens week 2, while
    // 2021-01-03 still belongs to ISO week 53 of 2020. The hour difference is 25 h 45 min 45 s,
    // cut to 25 whole hours.
    const std::pair<const char*, const char*> items[] = {
        {"YEAR({d '2024-02-29'})", "2024"},
        {"MONTH({d '2024-02-29'})", "2"},
        {"DAYOFMONTH({d '2024-02-29'})", "29"},
        {"DAYOFYEAR({d '2024-03-01'})", "61"},
        {"DAYOFWEEK({d '2024-02-29'})", "5"},
        {"QUARTER({d '2024-08-01'})", "3"},
        {"WEEK({d '2024-01-07'})", "2"},
        {"WEEK_ISO({d '2021-01-03'})", "53"},
        {"HOUR({ts '2024-02-29 13:14:15'})", "13"},
        {"MINUTE({ts '2024-02-29 13:14:15'})", "14"},
        {"SECOND({ts '2024-02-29 13:14:15'})", "15"},
        {"DAYNAME({d '2024-02-29'})", "Thursday"},
        {"MONTHNAME({d '2024-02-29'})", "February"},
        {"EXTRACT(YEAR FROM {ts '2024-02-29 13:14:15'})", "2024"},
        {"EXTRACT(MINUTE FROM {ts '2024-02-29 13:14:15'})", "14"},
        {"TIMESTAMPADD(SQL_TSI_DAY, 1, {ts '2024-02-29 13:14:15'})", "2024-03-01 13:14:15"},
        {"TIMESTAMPDIFF(SQL_TSI_HOUR, {ts '2024-02-29 13:14:15'}, {ts '2024-03-01 15:00:00'})", "25"},
        {"SOUNDEX('Robert')", "R163"},
        {"SPACE(3)", "   "},
        {"LENGTH(SPACE(4))", "0"},
        {"YEAR(CURDATE()) > 2000", nullptr},
    };
    for (const auto& item : items)
    {
        // Leaves before the comparison below, where a null character pointer must not be compared
        // with a string.
        if (nullptr == item.second)
        {
            continue;
        }
        const std::vector<std::string> engine = Engine(item.first);
        ASSERT_FALSE(engine.empty()) << item.first;
        EXPECT_EQ(item.second, engine.at(0)) << item.first;
    }
    // The clock: one value for every row.
    const std::vector<std::string> now = Engine("NOW()");
    ASSERT_EQ(5u, now.size());
    EXPECT_NE("NULL", now[0]);
    EXPECT_EQ(now[0], now[4]);
    // Shows that a null cell does read "NULL"; otherwise the inequality checks around it would
    // prove nothing.
    EXPECT_EQ("NULL", Engine("NULL").at(0));
    for (const char* clock : {"CURRENT_TIMESTAMP(3)", "CURRENT_TIME(0)", "CURRENT_DATE()", "RAND(7)"})
    {
        const std::vector<std::string> values = Engine(clock);
        ASSERT_EQ(5u, values.size()) << clock << ": " << values.at(0);
        EXPECT_NE("NULL", values[0]) << clock;
        EXPECT_EQ(values[0], values[4]) << clock;
    }
    // RAND without a seed draws anew for every row.
    const std::vector<std::string> random = Engine("RAND()");
    ASSERT_EQ(5u, random.size());
    // Two different values among the five draws are enough; the draws need not all differ.
    EXPECT_LT(1u, std::set<std::string>(random.begin(), random.end()).size());
    // RAND with a seed gives the same value in every execution.
    EXPECT_EQ(Engine("RAND(7)").at(0), Engine("RAND(7)").at(0));
}

// A derived table's column drawn with RAND is one value per row, however
// often the query reads it: read twice, filtered, or joined on. Each
// query runs 20 times over t's 5 rows (a wrong row passes by chance with at
// most one half each time).
TEST_F(ETOrvelMaterializerFunctionsTest, RandInADerivedColumnIsOneValuePerRow)
{
    // Each query returns two cells that are equal only if x was drawn once. In the filtered one x
    // is 0 or 1, so a second draw after the filter could show 1 beside the constant 0. In the
    // joins FLOOR(2 * RAND()) * 2 + 1 is 1 or 3, values to be matched with u.a, and a redraw could
    // show 3 beside a joined 1.
    const char* queries[] = {
        "SELECT d.x, d.x FROM (SELECT RAND() AS x FROM t) d",
        "SELECT d.x, d.x + 0 FROM (SELECT RAND() AS x, a FROM t) d WHERE d.a IS NOT NULL",
        "SELECT d.x, 0 FROM (SELECT FLOOR(2 * RAND()) AS x FROM t) d WHERE d.x = 0",
        "SELECT e.x, e.y FROM (SELECT d.x, d.x AS y FROM (SELECT RAND() AS x FROM t) d) e",
        "SELECT d.x, u.a FROM (SELECT FLOOR(2 * RAND()) * 2 + 1 AS x FROM t) d JOIN u ON u.a = d.x",
        "SELECT d.x, u.a FROM u JOIN (SELECT FLOOR(2 * RAND()) * 2 + 1 AS x FROM t) d ON u.a = d.x",
    };
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        for (const char* sql : queries)
        {
            for (int run = 0; run < 20; ++run)
            {
                for (const std::vector<std::string>& row : RunQuery(sql))
                {
                    ASSERT_EQ(2u, row.size()) << sql;
                    ASSERT_EQ(row[0], row[1]) << sql << (optimized ? " optimized" : "");
                }
            }
        }
    }
}

// Open: BETWEEN and NULLIF read their tested value twice, so a value drawn
// with RAND is drawn twice (FLOOR(3 * RAND()) BETWEEN 1 AND 1 keeps 4/9 of
// the rows, not 1/3; NULLIF(FLOOR(2 * RAND()), 0) is 0 for a quarter of
// them). Over 625 rows: NULLIF is never 0, and BETWEEN keeps 170 to 245
// (about 6 standard deviations around 208; twice drawn keeps about 278).
TEST_F(ETOrvelMaterializerFunctionsTest, DISABLED_RandIsDrawnOnceInBetweenAndNullif)
{
    const std::string rows = "FROM t a, t b, t c, u d WHERE ";
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        // Drawn once, no row can count: a 0 becomes NULL, and NULL = 0 is not true, while a 1
        // stays 1. Drawn twice, a 1 in the test and a 0 in the result give 1/2 * 1/2, a quarter of
        // the rows.
        EXPECT_EQ("0", RunQuery("SELECT COUNT(*) " + rows + "NULLIF(FLOOR(2 * RAND()), 0) = 0").at(0).at(0));
        // The value is 0, 1 or 2. One draw passes both bounds only as 1, about 625 / 3 = 208 rows.
        // Separate draws pass each bound with 2/3, together 4/9 or about 278 rows, which is above
        // the upper limit.
        const int kept =
            std::stoi(RunQuery("SELECT COUNT(*) " + rows + "FLOOR(3 * RAND()) BETWEEN 1 AND 1").at(0).at(0));
        EXPECT_LE(170, kept);
        EXPECT_GE(245, kept);
    }
}

TEST_F(ETOrvelMaterializerFunctionsTest, FunctionErrorsReachTheCaller)
{
    // A position of 0 means the text starts with the error's name; whatever follows the name is
    // left open. One value of c outside the function's domain is enough, since the error replaces
    // all rows.
    EXPECT_EQ(0u, Engine("SQRT(c)").at(0).find("!error: ScalarFnDomainError")) << Engine("SQRT(c)").at(0);
    EXPECT_EQ(0u, Engine("LOG(c)").at(0).find("!error: ScalarFnDomainError")) << Engine("LOG(c)").at(0);
}

TEST_F(ETOrvelMaterializerFunctionsTest, AggregatesMatchSqlite)
{
    // SQLite's AVG is floating point even over integers, so AVG(a) is 9 / 4 = 2.25 and the engine
    // may not cut it to 2.
    const std::pair<const char*, const char*> items[] = {
        {"COUNT(a)", "COUNT(a)"},
        {"COUNT(b)", "COUNT(b)"},
        {"COUNT(DISTINCT b)", "COUNT(DISTINCT b)"},
        {"SUM(a)", "SUM(a)"},
        {"SUM(DISTINCT a)", "SUM(DISTINCT a)"},
        {"AVG(c)", "AVG(c)"},
        {"AVG(a)", "AVG(a)"},
        {"MIN(a)", "MIN(a)"},
        {"MAX(c)", "MAX(c)"},
        {"MIN(b)", "MIN(b)"},
        {"MAX(b)", "MAX(b)"},
        {"SUM(a * c)", "SUM(a * c)"},
    };
    for (const auto& item : items)
    {
        const std::string engine = Aggregate(item.first);
        const std::string sqlite = SqliteAggregate(item.second);
        EXPECT_TRUE(SameCell(engine, sqlite)) << item.first << ": engine " << engine << ", SQLite " << sqlite;
    }
    // SQLite has no standard deviation: a = 1, -7, 12, 3 has the mean 2.25.
    EXPECT_TRUE(SameCell(Aggregate("VAR_POP(a)"), "45.6875")) << Aggregate("VAR_POP(a)");
    // The squared deviations 1.5625, 85.5625, 95.0625 and 0.5625 add up to 182.75. VAR_POP divides
    // by the 4 values, VAR by 3; the row without a value counts in neither.
    EXPECT_TRUE(SameCell(Aggregate("VAR(a)"), "60.916666666666664")) << Aggregate("VAR(a)");
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
