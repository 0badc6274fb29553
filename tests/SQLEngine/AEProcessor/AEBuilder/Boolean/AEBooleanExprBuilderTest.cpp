/*
 * Checks what the conditions of SQL statements are built into, and which types their parameter
 * markers receive. Tree shapes are tested as text: a condition is wrapped in a fixed SELECT,
 * built, and its logged tree is compared line for line with the expected one. Properties that the
 * log does not spell out are read from nodes found in a prepared statement, or from the input
 * parameters that the engine's context holds after the statement is prepared, so the prepare call
 * has to come first. The last test goes past the SQL text and hands parse nodes made by hand
 * straight to the builders, to reach shapes that they must refuse.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.h"

#include <string>

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBetweenPredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEComparisonPredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEInPredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AELikePredicateBuilder.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;

// Adds to the shared fixture one helper that hides the statement around a condition, so that a
// test row holds nothing but the condition and its own subtree. The engine, and the Build,
// PrepareStatement and FindNodes helpers that the tests call, are inherited.
class AEBooleanExprBuilderTest : public AEBuilderTestFixture
{
protected:
    // The tree log of the condition of SELECT a FROM t WHERE <condition>,
    // indented from the condition's own level; errors as Build shows them.
    std::string Condition(const std::string& condition)
    {
        // The condition is appended last and unparenthesised, so a row may hold whatever can
        // follow WHERE.
        const std::string text = Build("SELECT a FROM t WHERE " + condition);
        // The frame that the log puts around the condition. The log indents four spaces a level
        // and the condition is a child of AESelect at the third level, hence the 12 columns cut
        // off below. Both strings mirror the SELECT above and must change together with it.
        const std::string prefix = "AEQuery\n    AEProject\n        AESelect\n            AETable: ks.t\n";
        // The select list hangs from AEProject, one level further out than the condition, and is
        // logged after it.
        const std::string suffix = "        AEValueList\n            AEColumn: \"ks\".\"t\".\"a\"\n";
        // rfind with position 0 can match only at the very start, so this asks whether the text
        // begins with the prefix. The size test keeps the subtraction for end from wrapping below
        // zero. Of the suffix only the length is used; its text is not compared.
        if ((0 != text.rfind(prefix, 0)) || (text.size() < prefix.size() + suffix.size()))
        {
            // A text without the frame, such as an error, is returned whole, which lets a row
            // expect "error: MultiExprsInSubQuery" directly.
            return text;
        }
        std::string result;
        size_t position = prefix.size();
        const size_t end = text.size() - suffix.size();
        while (position < end)
        {
            // Each logged line ends in a newline, the last one of the suffix included, so the
            // search finds one for every line of the condition.
            const size_t next = text.find('\n', position);
            // Copies the line without its indentation but with its newline. For 12 spaces followed
            // by AEAnd, the newline is at position + 17, so the count is 17 + 1 - 12 = 6: five
            // letters and the newline.
            result += text.substr(position + 12, next + 1 - position - 12);
            position = next + 1;
        }
        return result;
    }

};

// Negation takes two forms in these trees. NOT BETWEEN becomes an OR of the opposite comparisons,
// while NOT LIKE, NOT IN and IS NOT NULL keep the positive predicate under an AENot. So a NOT
// BETWEEN 10 AND 1 gives a < 10 OR a > 1, which holds for every number, since the bounds stay as
// written.
TEST_F(AEBooleanExprBuilderTest, ConditionsBecomeConnectivesOverPredicates)
{
    // Only a left-nested AND is turned round: (p AND q) AND r becomes r AND (p AND q), with the
    // innermost pair in its written order, and p AND (q AND r) stays as it is. Four terms written
    // as two pairs come out as the fourth, then the third, then the first pair. An OR of plain
    // comparisons stays left-nested, but the rows whose left operand is an AND show the two sides
    // of the OR exchanged. Operand order is part of the expectation, so a change of evaluation
    // order fails here.
    const struct
    {
        // Uses columns of table t; some rows read table w in a sub-query.
        const char* m_condition;
        // The condition's subtree, starting at column zero with four spaces a level and a newline
        // after each line, the last one included. An error row has no newline.
        const char* m_expected;
    } rows[] = {
        // AND chains become right-deep with the written order reversed; OR keeps its shape.
        {"a = 1 AND b = 'x' AND c = 2",
         "AEAnd\n"
         "    AEComparison: EQ\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"c\"\n"
         "        AEValueList\n"
         "            AELiteral: 2; Unsigned Integer Literal\n"
         "    AEAnd\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AELiteral: 1; Unsigned Integer Literal\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"b\"\n"
         "            AEValueList\n"
         "                AELiteral: x; Character String Literal\n"},
        {"(a = 1 AND b = 'x') AND (c = 2 AND a = 3)",
         "AEAnd\n"
         "    AEComparison: EQ\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AELiteral: 3; Unsigned Integer Literal\n"
         "    AEAnd\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"c\"\n"
         "            AEValueList\n"
         "                AELiteral: 2; Unsigned Integer Literal\n"
         "        AEAnd\n"
         "            AEComparison: EQ\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AEValueList\n"
         "                    AELiteral: 1; Unsigned Integer Literal\n"
         "            AEComparison: EQ\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"b\"\n"
         "                AEValueList\n"
         "                    AELiteral: x; Character String Literal\n"},
        {"a = 1 AND (b = 'x' AND c = 2)",
         "AEAnd\n"
         "    AEComparison: EQ\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AELiteral: 1; Unsigned Integer Literal\n"
         "    AEAnd\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"b\"\n"
         "            AEValueList\n"
         "                AELiteral: x; Character String Literal\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"c\"\n"
         "            AEValueList\n"
         "                AELiteral: 2; Unsigned Integer Literal\n"},
        {"(a = 1 AND b = 'x') OR (c = 2 AND a = 3)",
         "AEOr\n"
         "    AEAnd\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"c\"\n"
         "            AEValueList\n"
         "                AELiteral: 2; Unsigned Integer Literal\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AELiteral: 3; Unsigned Integer Literal\n"
         "    AEAnd\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AELiteral: 1; Unsigned Integer Literal\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"b\"\n"
         "            AEValueList\n"
         "                AELiteral: x; Character String Literal\n"},
        {"(a = 1 AND b = 'x') OR c = 2",
         "AEOr\n"
         "    AEComparison: EQ\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"c\"\n"
         "        AEValueList\n"
         "            AELiteral: 2; Unsigned Integer Literal\n"
         "    AEAnd\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AELiteral: 1; Unsigned Integer Literal\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"b\"\n"
         "            AEValueList\n"
         "                AELiteral: x; Character String Literal\n"},
        {"a = 1 OR b = 'x' OR c = 2",
         "AEOr\n"
         "    AEOr\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AELiteral: 1; Unsigned Integer Literal\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"b\"\n"
         "            AEValueList\n"
         "                AELiteral: x; Character String Literal\n"
         "    AEComparison: EQ\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"c\"\n"
         "        AEValueList\n"
         "            AELiteral: 2; Unsigned Integer Literal\n"},
        {"NOT (NOT a = 1)",
         "AENot\n"
         "    AENot\n"
         "        AEComparison: EQ\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AELiteral: 1; Unsigned Integer Literal\n"},
        // Comparisons of row values; the degree is not checked here.
        {"(a, c) <> (1, 2)",
         "AEComparison: NE\n"
         "    AEValueList\n"
         "        AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEColumn: \"ks\".\"t\".\"c\"\n"
         "    AEValueList\n"
         "        AELiteral: 1; Unsigned Integer Literal\n"
         "        AELiteral: 2; Unsigned Integer Literal\n"},
        {"a >= c AND a <= c",
         "AEAnd\n"
         "    AEComparison: GE\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"c\"\n"
         "    AEComparison: LE\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"c\"\n"},
        // BETWEEN: two comparisons over two copies of the tested value; the bounds are never swapped.
        {"a BETWEEN 1 AND 10",
         "AEAnd\n"
         "    AEComparison: GE\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AELiteral: 1; Unsigned Integer Literal\n"
         "    AEComparison: LE\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AELiteral: 10; Unsigned Integer Literal\n"},
        {"a NOT BETWEEN 10 AND 1",
         "AEOr\n"
         "    AEComparison: LT\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AELiteral: 10; Unsigned Integer Literal\n"
         "    AEComparison: GT\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AELiteral: 1; Unsigned Integer Literal\n"},
        // LIKE
        {"b LIKE 'a%'",
         "AELikePredicate\n"
         "    AEColumn: \"ks\".\"t\".\"b\"\n"
         "    AELiteral: a%; Character String Literal\n"},
        {"b LIKE 'a!%' ESCAPE '!'",
         "AELikePredicate\n"
         "    AEColumn: \"ks\".\"t\".\"b\"\n"
         "    AELiteral: a!%; Character String Literal\n"
         "    AELiteral: !; Character String Literal\n"},
        {"b NOT LIKE 'a%'",
         "AENot\n"
         "    AELikePredicate\n"
         "        AEColumn: \"ks\".\"t\".\"b\"\n"
         "        AELiteral: a%; Character String Literal\n"},
        // IN: a flat value list in the written order, or a one-column sub-query.
        {"a IN (3, 1, 2)",
         "AEInPredicate\n"
         "    AEValueList\n"
         "        AEColumn: \"ks\".\"t\".\"a\"\n"
         "    AEValueList\n"
         "        AELiteral: 3; Unsigned Integer Literal\n"
         "        AELiteral: 1; Unsigned Integer Literal\n"
         "        AELiteral: 2; Unsigned Integer Literal\n"},
        {"a NOT IN (1)",
         "AENot\n"
         "    AEInPredicate\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AELiteral: 1; Unsigned Integer Literal\n"},
        {"a IN (SELECT x FROM w)",
         "AEInPredicate\n"
         "    AEValueList\n"
         "        AEColumn: \"ks\".\"t\".\"a\"\n"
         "    AESubQuery: \n"
         "        AEProject\n"
         "            AETable: ks.w\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"w\".\"x\"\n"},
        {"a IN (SELECT x, y FROM w)", "error: MultiExprsInSubQuery"},
        // IS [NOT] NULL; a row is refused (its IS NOT NULL is not NOT(IS NULL)).
        {"a IS NULL",
         "AENullPredicate\n"
         "    AEValueList\n"
         "        AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"a IS NOT NULL",
         "AENot\n"
         "    AENullPredicate\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"(a, c) IS NULL", "error: RowConstructorNotSupported"},
        {"(a, c) IS NOT NULL", "error: RowConstructorNotSupported"},
        // Quantified comparisons and EXISTS.
        {"a > ALL (SELECT x FROM w)",
         "AEQuantifiedComparison: GT\n"
         "    AEValueList\n"
         "        AEColumn: \"ks\".\"t\".\"a\"\n"
         "    AESubQuery: \n"
         "        AEProject\n"
         "            AETable: ks.w\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"w\".\"x\"\n"},
        {"a = ANY (SELECT x FROM w)",
         "AEQuantifiedComparison: EQ\n"
         "    AEValueList\n"
         "        AEColumn: \"ks\".\"t\".\"a\"\n"
         "    AESubQuery: \n"
         "        AEProject\n"
         "            AETable: ks.w\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"w\".\"x\"\n"},
        {"a = ANY (SELECT x, y FROM w)", "error: MultiExprsInSubQuery"},
        {"EXISTS (SELECT x, y FROM w)",
         "AEExistsPredicate\n"
         "    AESubQuery: \n"
         "        AEProject\n"
         "            AETable: ks.w\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"w\".\"x\"\n"
         "                AEColumn: \"ks\".\"w\".\"y\"\n"},
    };
    // EXPECT_EQ does not stop the test, so one run reports every row that differs, each named by
    // its condition. The comparison is by content, because the right-hand side is a std::string.
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, Condition(row.m_condition)) << row.m_condition;
    }
}

// Covers what the logged tree leaves out. The log of a quantified comparison gives its operator
// but not whether ALL or ANY was written, so both would look alike there; the quantifier is read
// from the node instead.
TEST_F(AEBooleanExprBuilderTest, QuantifiersOperatorsAndCorrelation)
{
    const struct
    {
        const char16_t* m_sql;
        SEComparisonType m_operator;
        // Given by number: 0 is expected for ALL and 1 for ANY. Renumbering the enumeration would
        // break these rows.
        SEQuantifierType m_quantifier;
    } quantified[] = {
        {u"SELECT a FROM t WHERE a > ALL (SELECT x FROM w)", SE_COMP_GT, static_cast<SEQuantifierType>(0)},
        {u"SELECT a FROM t WHERE a = ANY (SELECT x FROM w)", SE_COMP_EQ, static_cast<SEQuantifierType>(1)},
        {u"SELECT a FROM t WHERE a <= ANY (SELECT x FROM w)", SE_COMP_LE, static_cast<SEQuantifierType>(1)},
    };
    for (const auto& row : quantified)
    {
        std::vector<AENode*> nodes = FindNodes(PrepareStatement(row.m_sql), AE_NT_QUANTIFIED_COMPARISON);
        // Stops the test before nodes[0] is read from an empty list. It also makes sure that the
        // comparison was built once only. Being fatal, it skips the remaining rows as well.
        ASSERT_EQ(1u, nodes.size());
        // The general node is narrowed in two steps, first to a boolean expression and then to the
        // quantified comparison; the search by node type makes both steps valid.
        AEQuantifiedComparison* node = nodes[0]->GetAsBooleanExpr()->GetAsQuantifiedComparison();
        EXPECT_EQ(row.m_operator, node->GetComparisonOp());
        EXPECT_EQ(row.m_quantifier, node->GetQuantifier());
    }
    // A sub-query operand is correlated when it reads a column of the
    // enclosing query; its name is empty.
    const struct
    {
        // Each statement holds exactly one sub-query, which the count below relies on. In the
        // correlated rows the inner WHERE names t, which is not in the inner FROM: u.a = t.a has
        // to be resolved in the enclosing query, whereas u.a = 1 stays inside.
        const char16_t* m_sql;
        bool m_isCorrelated;
    } correlation[] = {
        {u"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.a = t.a)", true},
        {u"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.a = 1)", false},
        {u"SELECT a FROM t WHERE a IN (SELECT x FROM w WHERE w.y = t.c)", true},
        {u"SELECT a FROM t WHERE a = ALL (SELECT x FROM w)", false},
    };
    for (const auto& row : correlation)
    {
        std::vector<AENode*> nodes = FindNodes(PrepareStatement(row.m_sql), AE_NT_SUBQUERY);
        ASSERT_EQ(1u, nodes.size());
        // A sub-query is a relational expression even when it is an operand of a condition, so the
        // narrowing goes through that branch and not through the boolean one.
        AESubQuery* subQuery = nodes[0]->GetAsRelationalExpr()->GetAsSubQuery();
        EXPECT_EQ(row.m_isCorrelated, subQuery->IsCorrelated());
        // An operand sub-query must not be marked as a derived table, whether it is correlated or
        // not.
        EXPECT_FALSE(subQuery->IsDerivedTable());
        EXPECT_EQ(orvel_wstring(u""), subQuery->GetCorrelationName());
    }
}

TEST_F(AEBooleanExprBuilderTest, AMarkerBuiltTwiceIsOneParameter)
{
    // BETWEEN builds its tested value into both comparisons.
    AENode* statement = PrepareStatement(u"SELECT a FROM t WHERE ? BETWEEN 1 AND ?");
    // Counts nodes in the tree. The first marker is the tested value and appears under both the GE
    // and the LE comparison, the second is the upper bound: 2 + 1 = 3.
    EXPECT_EQ(3u, FindNodes(statement, AE_NT_PARAMETER).size());
    // Counts the inputs of the statement, one for each question mark in the text. If the copy made
    // for the second comparison were registered too, there would be three values to supply for two
    // markers.
    EXPECT_EQ(2u, m_engine->GetContext()->GetInputParameters().size());
}

// A marker takes the type of the column it meets; beside literals only it
// takes a type that holds any number of the literal's kind (a decimal with a
// scale of its own for exact numbers), never the literal's own SMALLINT.
TEST_F(AEBooleanExprBuilderTest, MarkersBesideLiteralsHoldAnyNumberOfTheirKind)
{
    // The rows also show the column types they depend on: a is an integer, b a varchar and c a
    // double. In a list, the literal 3 counts as the open-scale decimal, which wins over a but
    // gives way to c. CAST(3 AS SMALLINT) is no literal and keeps its own type, so there the wider
    // a decides. Arithmetic shuts the column out: in c = ? * 2 the marker meets the 2 and not c.
    const struct
    {
        const char16_t* m_sql;
        const char* m_expected; // the first marker's type; "*" for a scale of its own
    } rows[] = {
        {u"SELECT a FROM t WHERE a IN (?, 3)", "SQL_INTEGER"},
        {u"SELECT a FROM t WHERE a IN (3, ?)", "SQL_INTEGER"},
        {u"SELECT a FROM t WHERE a = ? OR a = 3", "SQL_INTEGER"},
        // In arithmetic, beside a column or another marker, or negated: a
        // number of its own scale.
        {u"SELECT a FROM t WHERE a + ? = 1", "SQL_DECIMAL*"},
        {u"SELECT a FROM t WHERE a = ? - ?", "SQL_DECIMAL*"},
        {u"SELECT -? FROM t", "SQL_DECIMAL*"},
        // The column of a sub-query that ANY or IN tests a value with: the
        // value's type.
        {u"SELECT a FROM t WHERE c = ANY (SELECT ? FROM t)", "SQL_DOUBLE"},
        {u"SELECT a FROM t WHERE b IN (SELECT ? FROM t)", "SQL_VARCHAR"},
        {u"SELECT a FROM t WHERE c = ? * 2", "SQL_DECIMAL*"},
        {u"SELECT a FROM t WHERE c = ?", "SQL_DOUBLE"},
        {u"SELECT ? + 1 FROM t", "SQL_DECIMAL*"},
        {u"SELECT a FROM t WHERE ? * 2 = 5", "SQL_DECIMAL*"},
        {u"SELECT a FROM t WHERE ? = 2.5", "SQL_DECIMAL*"},
        {u"SELECT a FROM t WHERE ? IN (1, 2)", "SQL_DECIMAL*"},
        // Tested by a list, the widest comparable value of the list types it,
        // whatever the order; NULL types nothing.
        {u"SELECT a FROM t WHERE ? IN (3, c)", "SQL_DOUBLE"},
        {u"SELECT a FROM t WHERE (?) NOT IN (3, a, c)", "SQL_DOUBLE"},
        {u"SELECT a FROM t WHERE ? IN (NULL, a)", "SQL_INTEGER"},
        {u"SELECT a FROM t WHERE ? IN (CAST(3 AS SMALLINT), a)", "SQL_INTEGER"},
        {u"SELECT a FROM t WHERE ? IN (3, a)", "SQL_DECIMAL*"},
        {u"SELECT a FROM t WHERE ? IN (b, 'x')", "SQL_VARCHAR"},
        {u"SELECT a FROM t WHERE ? IN ('x', b)", "SQL_VARCHAR"},
        {u"SELECT a FROM t WHERE ? IN (SELECT c FROM t)", "SQL_DOUBLE"},
        {u"SELECT a FROM t WHERE ? = ANY (SELECT c FROM t)", "SQL_DOUBLE"},
        {u"SELECT CASE WHEN a = 1 THEN ? ELSE 0 END FROM t", "SQL_DECIMAL*"},
        {u"SELECT a FROM t WHERE b = ?", "SQL_VARCHAR"},
    };
    for (const auto& row : rows)
    {
        PrepareStatement(row.m_sql);
        // Fetched again after each prepare, so that the list belongs to the statement of this row.
        const std::vector<AEParameter*>& parameters = m_engine->GetContext()->GetInputParameters();
        // front() on an empty vector is undefined, so a statement that registered no parameter has
        // to end the test here.
        ASSERT_FALSE(parameters.empty()) << orvel_wstring(row.m_sql).ToAnsiString();
        // Only the first marker is checked; in a = ? - ? the second one is not looked at.
        const Support::SqlTypeMetadata* type = parameters.front()->GetMetadata();
        const std::string name =
            Support::SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(type->GetSqlType()).ToAnsiString();
        // The star is added only when the flag is set, so a row without a star also checks that
        // the scale is not left to the value. A plain decimal of fixed scale would give
        // SQL_DECIMAL and fail against SQL_DECIMAL*.
        EXPECT_EQ(row.m_expected, name + (type->m_isScaleOfValue ? "*" : ""))
            << orvel_wstring(row.m_sql).ToAnsiString();
    }
}

// A marker compared with text that is no table column's own value (an
// expression over literals or columns, a sub-query's or derived table's
// column made of one) takes at least the data store's text length (engine
// property 12; binary: 13); beside a table's column, through a sub-query or
// derived table too, it keeps the column's.
TEST_F(AEBooleanExprBuilderTest, MarkersBesideTextOfNoColumnTakeTheDataStoresTextLength)
{
    // Set before any statement is prepared, since the lengths are taken while markers are typed.
    // The two values differ from each other and from the 20 of column b, so a result shows which
    // source it came from.
    m_engine->SetProperty(12, Support::AttributeData::MakeNewUInt32AttributeData(300));
    m_engine->SetProperty(13, Support::AttributeData::MakeNewUInt32AttributeData(500));
    // All texts here are far shorter than 300, so the property decides the length and not the
    // text: SUBSTRING(b, 1, 3) gives 300, neither 3 nor 20. In a list with b, a bare literal such
    // as 'x' leaves the column's type and length alone, but a computed value such as LTRIM('a')
    // brings in both its wide type and the 300. A derived table makes no difference by itself;
    // what counts is whether its column comes from a table column or from an expression.
    const struct
    {
        const char16_t* m_sql;
        const char* m_expected; // the first marker's type and length
    } rows[] = {
        {u"SELECT a FROM t WHERE ? = 'a' || 'b'", "SQL_WVARCHAR/300"},
        {u"SELECT a FROM t WHERE ? = LTRIM('a')", "SQL_WVARCHAR/300"},
        {u"SELECT a FROM t WHERE ? IN (SELECT 'a' FROM t)", "SQL_WVARCHAR/300"},
        {u"SELECT a FROM t WHERE ? = (SELECT MAX('ab') FROM t)", "SQL_WVARCHAR/300"},
        {u"SELECT * FROM (SELECT 'a' AS e FROM t) x WHERE ? = x.e", "SQL_WVARCHAR/300"},
        {u"SELECT * FROM (SELECT 0x0A AS e FROM t) x WHERE ? = x.e", "SQL_VARBINARY/500"},
        {u"SELECT a FROM t WHERE ? = SUBSTRING(b, 1, 3)", "SQL_VARCHAR/300"},
        {u"SELECT a FROM t WHERE ? = LEFT(b, 2)", "SQL_VARCHAR/300"},
        {u"SELECT a FROM t WHERE ? IN (b, LTRIM('a'))", "SQL_WVARCHAR/300"},
        {u"SELECT a FROM t WHERE ? = b", "SQL_VARCHAR/20"},
        {u"SELECT a FROM t WHERE ? IN (b, 'x')", "SQL_VARCHAR/20"},
        {u"SELECT a FROM t WHERE ? IN (SELECT b FROM t)", "SQL_VARCHAR/20"},
        {u"SELECT * FROM (SELECT b AS e FROM t) x WHERE ? = x.e", "SQL_VARCHAR/20"},
    };
    Support::SqlDataTypeUtilities* utilities = Support::SqlDataTypeUtilities::GetInstance();
    for (const auto& row : rows)
    {
        PrepareStatement(row.m_sql);
        const std::vector<AEParameter*>& parameters = m_engine->GetContext()->GetInputParameters();
        ASSERT_FALSE(parameters.empty()) << orvel_wstring(row.m_sql).ToAnsiString();
        const Support::SqlTypeMetadata* type = parameters.front()->GetMetadata();
        // Type and length are joined into one string, so that a single comparison covers both and
        // a failure prints them together, as in SQL_VARCHAR/20.
        EXPECT_EQ(row.m_expected, utilities->GetSqlTypeName(type->GetSqlType()).ToAnsiString() + "/" +
                                      std::to_string(type->m_lengthOrIntervalPrecision))
            << orvel_wstring(row.m_sql).ToAnsiString();
    }
}

// A date or time compared with a number is a type mismatch naming both.
TEST_F(AEBooleanExprBuilderTest, DatesAndTimesComparedWithNumbersAreIncompatible)
{
    // The number appears as a literal and as a column, on either side of the operator, and with
    // equality as well as ordering, so the refusal cannot depend on the order of the operands.
    for (const char* condition : {"{ts '2024-01-02 03:04:05'} = 20240102", "a = {d '2024-01-02'}",
                                  "{t '03:04:05'} < a", "c > {ts '2024-01-02 03:04:05'}"})
    {
        const std::string text = Condition(condition);
        // Only the start of the message is compared: rfind returns 0 when the text begins with the
        // error's name and npos otherwise. The operand types that follow are left open. Condition
        // passes the message through uncut because it lacks the tree's frame.
        EXPECT_EQ(0u, text.rfind("error: IncompatibleBinaryOperandTypes", 0)) << condition << "\n" << text;
    }
}

// Two exceptions are told apart here. A tree that is wrong in itself gives
// SEInvalidParseTreeException; a node handed to a predicate builder made for another kind gives
// SEInvalidOperationException.
TEST_F(AEBooleanExprBuilderTest, MalformedConditionsAreRefused)
{
    // No statement is prepared in this test, so the context and the scope that the builders work
    // in are set up by hand, in this order.
    m_engine->CreateContext();
    AEQueryScope scope(m_engine.Get());
    scope.SetCurrentClause(AE_CLAUSE_WHERE);
    // UNIQUE and NOT NULL have no builder.
    for (PSNonTerminalType type : {PS_NT_UNIQUE, PS_NT_NOT_NULL, PS_NT_VALUE_LIST})
    {
        PSNonTerminalParseNode node(type);
        AEBooleanExprBuilder builder(&scope);
        EXPECT_THROW(builder.Build(&node), SEInvalidParseTreeException) << type;
    }
    // Connectives need their operands present.
    PSNullParseNode absent;
    // The nodes live on the stack and are linked by address, and the same null node serves as a
    // child of both connectives. It is declared before its parents and so outlives them.
    PSNonTerminalParseNode notNode(PS_NT_NOT);
    notNode.AddChild(&absent);
    // One builder is used for both connectives, so a throw from the first call must leave it able
    // to take the next node.
    AEBooleanExprBuilder builder(&scope);
    EXPECT_THROW(builder.Build(&notNode), SEInvalidParseTreeException);
    PSNonTerminalParseNode andNode(PS_NT_AND);
    // The AND gets a single child, and that one is the null node, so it lacks a usable operand on
    // either side.
    andNode.AddChild(&absent);
    EXPECT_THROW(builder.Build(&andNode), SEInvalidParseTreeException);
    // The predicate builders refuse a node of another kind when used directly.
    PSNonTerminalParseNode like(PS_NT_LIKE);
    AEBetweenPredicateBuilder between(&scope);
    EXPECT_THROW(between.Build(&like), SEInvalidOperationException);
    AEInPredicateBuilder in(&scope);
    EXPECT_THROW(in.Build(&like), SEInvalidOperationException);
    PSNonTerminalParseNode betweenNode(PS_NT_BETWEEN);
    AELikePredicateBuilder likeBuilder(&scope);
    EXPECT_THROW(likeBuilder.Build(&betweenNode), SEInvalidOperationException);
    // The kind is right this time, but the node has no children, so the complaint is about the
    // tree and no longer about the operation. The same builder has already thrown once above.
    EXPECT_THROW(between.Build(&betweenNode), SEInvalidParseTreeException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
