/*
 * Checks how single SQL value expressions become typed tree nodes, and which clauses refuse an
 * aggregate. Rows go through the fixture's BuildValue, which yields the printed tree or an error
 * text, so success and refusal are both compared as strings. The print does not name SQL types
 * such as SQL_SMALLINT, so TypeOf reads them from the node's metadata in a callback. The clause is
 * an argument of BuildValue, which lets one expression be tried in several places; two full
 * statements at the end cover aggregates under a real WHERE clause.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

class AEValueExprBuilderTest : public AEBuilderTestFixture
{
protected:
    // The SQL type and signedness of a built value.
    std::pair<int16_t, bool> TypeOf(const std::string& value, const char* from = "t")
    {
        // The pair has a defined value from the start, so the return value is defined even if the
        // callback has not written it.
        std::pair<int16_t, bool> type(0, false);
        // Both values are copied out inside the callback, so no pointer to the node is kept after
        // the call.
        const std::string text = BuildValue(value, from, AE_CLAUSE_SELECT_LIST, [&](AEValueExpr* built) {
            type = {built->GetMetadata()->m_sqlType, built->GetMetadata()->m_isUnsigned};
        });
        // A failed build is reported here with its text, but the method still returns, because
        // EXPECT_EQ does not stop the test. A literal that itself contained the word error would
        // trip this check too.
        EXPECT_EQ(std::string::npos, text.find("error")) << text;
        return type;
    }
};

TEST_F(AEValueExprBuilderTest, ValuesBuildIntoTypedNodes)
{
    // -5 keeps the literal 5 under AENegate but marks it signed, while +5 leaves no node for the
    // sign and stays unsigned. Concatenation with || gives the same AEAdd node as the plus sign.
    // COUNT(a), written without a quantifier, prints as ALL.
    const struct
    {
        const char* m_value;
        const char* m_expected;
    } rows[] = {
        {"-5", "AENegate\n    AELiteral: 5; Signed Integer Literal\n"},
        {"+5", "AELiteral: 5; Unsigned Integer Literal\n"},
        {"-a", "AENegate\n    AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"'a' || 'b'",
         "AEAdd\n    AELiteral: a; Character String Literal\n    AELiteral: b; Character String Literal\n"},
        {"a - c", "AESubtract\n    AEColumn: \"ks\".\"t\".\"a\"\n    AEColumn: \"ks\".\"t\".\"c\"\n"},
        {"COUNT(*)", "AECountStarAggrFunction\n"},
        {"COUNT(a)", "AEAggrFunction: COUNT ALL\n    AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"COUNT(DISTINCT a)", "AEAggrFunction: COUNT DISTINCT\n    AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"MAX(ALL b)", "AEAggrFunction: MAX ALL\n    AEColumn: \"ks\".\"t\".\"b\"\n"},
        {"?", "AEParameter\n"},
        // A parameter operand types itself from its complete parent.
        // The parameter holds any exact number; the literal joins it as one.
        {"? + 1", "AEAdd\n    AEParameter\n    AELiteral: 1; Decimal Numeric Literal\n"},
        {"c * ?", "AEMultiply\n    AEColumn: \"ks\".\"t\".\"c\"\n    AEParameter\n"},
        {"NULL", "AENull\n"},
        {"{d '2020-01-01'}", "AELiteral: 2020-01-01; Date Literal\n"},
        {"INTERVAL '1' DAY", "AEIntervalLiteral: 1; Day Interval\n"},
        {"1.5", "AELiteral: 1.5; Decimal Numeric Literal\n"},
        {"(SELECT d FROM u)", "AEValueSubQuery\n"
                              "    AEProject\n"
                              "        AETable: ks.u\n"
                              "        AEValueList\n"
                              "            AEColumn: \"ks\".\"u\".\"d\"\n"},
        // Nesting, shapes and search conditions that are no values.
        {"SUM(MAX(a))", "error: NestedAggrFunctionNotAllowed"},
        {"SUM((SELECT a FROM u))", "error: NestedAggrFunctionNotAllowed"},
        {"(SELECT a, d FROM u)", "error: MultiExprsInSubQuery"},
        {"a = 1", "error: FeatureNotSupported [A search condition used as a value]"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, BuildValue(row.m_value)) << row.m_value;
    }
}

TEST_F(AEValueExprBuilderTest, SignsTypeLiteralsAsSigned)
{
    // The second half of the pair is m_isUnsigned, so false means signed: 5 and -5 are both
    // SQL_SMALLINT and differ just in that flag. The cast gives make_pair the int16_t that TypeOf
    // returns; without it the pair would hold an int and be another type.
    EXPECT_EQ(std::make_pair(int16_t(SQL_SMALLINT), false), TypeOf("-5"));
    EXPECT_EQ(std::make_pair(int16_t(SQL_SMALLINT), true), TypeOf("5"));
    EXPECT_EQ(std::make_pair(int16_t(SQL_BIGINT), false), TypeOf("COUNT(*)"));
    // A Unicode application's character literals are wide.
    EXPECT_EQ(SQL_WCHAR, TypeOf("'x'").first);
}

TEST_F(AEValueExprBuilderTest, AggregatesStandOnlyWhereTheClauseAllows)
{
    // The clause picks the outcome: SUM(a) has its own error in WHERE and in GROUP BY, a more
    // general one in TOP, and builds normally in HAVING.
    const struct
    {
        const char* m_value;
        AEClause m_clause;
        const char* m_expected;
    } rows[] = {
        {"SUM(a)", AE_CLAUSE_WHERE, "error: AggrFunctionInWhere"},
        {"SUM(1)", AE_CLAUSE_FROM, "error: AggrFunctionInOn"},
        {"SUM(a)", AE_CLAUSE_GROUP_BY, "error: AggrFnAndSubQueryInGroupBy"},
        {"SUM(a)", AE_CLAUSE_HAVING, "AEAggrFunction: SUM ALL\n    AEColumn: \"ks\".\"t\".\"a\"\n"},
        // COUNT(*) is placed as every other aggregate.
        {"COUNT(*)", AE_CLAUSE_WHERE, "error: AggrFunctionInWhere"},
        {"COUNT(*)", AE_CLAUSE_GROUP_BY, "error: AggrFnAndSubQueryInGroupBy"},
        {"COUNT(*)", AE_CLAUSE_ORDER_BY, "AECountStarAggrFunction\n"},
        // A row count, SET value or VALUES row takes no aggregate.
        {"SUM(a)", AE_CLAUSE_TOP, "error: AggrFunctionNotInSelListOrHaving"},
        {"COUNT(*)", AE_CLAUSE_TOP, "error: AggrFunctionNotInSelListOrHaving"},
    };
    for (const auto& row : rows)
    {
        // The same value appears in several rows, so the clause is printed as well to identify the
        // one that failed.
        EXPECT_EQ(row.m_expected, BuildValue(row.m_value, "t", row.m_clause))
            << row.m_value << " " << row.m_clause;
    }
    // An aggregate over the outer query's columns, inside a sub-query of the
    // outer WHERE clause.
    EXPECT_EQ("error: AggrFunctionNotInSelListOrHaving",
              Build("SELECT a FROM t WHERE (SELECT SUM(t.a) FROM u) > 1"));
    // Directly in WHERE the aggregate gets the clause's own error, unlike the sub-query case
    // above, where SUM(t.a) stands in an inner select list and gets the general one.
    EXPECT_EQ("error: AggrFunctionInWhere", Build("SELECT a FROM t WHERE SUM(a) > 1"));
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
