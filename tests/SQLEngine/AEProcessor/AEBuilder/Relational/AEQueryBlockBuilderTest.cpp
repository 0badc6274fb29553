/*
 * Checks how a SELECT becomes a stack of relational nodes, with tables at the bottom, then
 * filters, aggregation, projection, DISTINCT and finally sort or limit. The large table compares
 * complete tree dumps or error texts. Dumps leave out sort keys and the link between grouping keys
 * and select-list positions, so two further tests prepare a statement and read these from the
 * AESort and AEAggregate nodes. The last two tests drive the builders directly with hand-made
 * scopes and parse nodes to check what they refuse.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEQueryBlockBuilder.h"

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEBuilder/AESortKeyListBuilder.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;

// Adds nothing to the shared fixture and only gives these tests their own suite name. The queries
// rely on the fixture's tables t (a, b, c), u (a, d) and w (x), whose unqualified names resolve
// into catalog ks.
class AEQueryBlockBuilderTest : public AEBuilderTestFixture
{};

// An AEAggregate prints its input, then its output columns, then its grouping list. Output columns
// hold the grouping keys first and the aggregates after them. For SELECT a, COUNT(*) FROM t GROUP
// BY a, column 0 is a and column 1 is the count. Nodes above the aggregation can reach only these
// columns, through AEProxyColumn, which prints a plain column by name and anything else by index,
// as in "column #1". A WHERE condition sits below and so still shows AEColumn, while a HAVING
// condition shows proxies.
TEST_F(AEQueryBlockBuilderTest, ClausesBecomeAChainOfRelationalNodes)
{
    // Above a grouping, an expression is matched against the keys as a whole before its parts are
    // looked at. With GROUP BY a + c, the expression (a + c) * 2 finds a + c as column 0 and
    // multiplies the proxy. In a * 2 no part equals the key, so the search ends at the bare column
    // and reports [a]. Equal aggregates share one column: SUM(c), MAX(c), SUM(c) gives two
    // aggregate columns, and the third select item points back at column 0.
    const struct
    {
        // An integer alone in GROUP BY or ORDER BY is a one-based position, so 0 and anything past
        // the select list are out of range. The rows with 32769 and 70000 go beyond what signed
        // and unsigned 16-bit numbers hold, and they must give the same range error instead of
        // wrapping to some other position. An integer inside a larger expression is an ordinary
        // value: ORDER BY 1 + 1 is refused as a constant, not read as position 2.
        const char* m_sql;
        // Either the whole dump, indented four spaces a level, or "error: " with the error's name
        // and, for some errors, its arguments in brackets. Generated names count the unnamed
        // columns, not the positions: in SELECT a, COUNT(*) the second column is EXPR_1. A
        // sub-query starts again at EXPR_1. AESort prints no keys and AETop prints no count, so a
        // dump alone does not show either; AETopNSort does print its limit.
        const char* m_expected;
    } rows[] = {
        // Clause order: WHERE below the aggregation, HAVING above it, the projection on top.
        {"SELECT 1",
         "AEQuery\n"
         "    AEProject\n"
         "        AEDummyTable\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AELiteral: 1; Unsigned Integer Literal\n"},
        {"SELECT a FROM t WHERE c > 1 GROUP BY a HAVING COUNT(*) > 1",
         "AEQuery\n"
         "    AEProject\n"
         "        AESelect\n"
         "            AEAggregate\n"
         "                AESelect\n"
         "                    AETable: ks.t\n"
         "                    AEComparison: GT\n"
         "                        AEValueList\n"
         "                            AEColumn: \"ks\".\"t\".\"c\"\n"
         "                        AEValueList\n"
         "                            AELiteral: 1; Unsigned Integer Literal\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                    AECountStarAggrFunction\n"
         "                AEValueList\n"
         "                    AEProxyColumn: a\n"
         "            AEComparison: GT\n"
         "                AEValueList\n"
         "                    AEProxyColumn: AEAggregate - column #1\n"
         "                AEValueList\n"
         "                    AELiteral: 1; Unsigned Integer Literal\n"
         "        AEValueList\n"
         "            AEProxyColumn: a\n"},
        // Grouping expressions and aggregates become proxies of the aggregation's columns.
        {"SELECT a, COUNT(*) FROM t GROUP BY a",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AECountStarAggrFunction\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "        AEValueList\n"
         "            AEProxyColumn: a\n"
         "            AERename: EXPR_1\n"
         "                AEProxyColumn: AEAggregate - column #1\n"},
        {"SELECT COUNT(*) + 1 FROM t",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AECountStarAggrFunction\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEAdd\n"
         "                    AEProxyColumn: AEAggregate - column #0\n"
         "                    AELiteral: 1; Unsigned Integer Literal\n"},
        {"SELECT (a + c) * 2 FROM t GROUP BY a + c",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEAdd\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                    AEColumn: \"ks\".\"t\".\"c\"\n"
         "            AEValueList\n"
         "                AEProxyColumn: AEAggregate - column #0\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEMultiply\n"
         "                    AEProxyColumn: AEAggregate - column #0\n"
         "                    AELiteral: 2; Approximate Numeric Literal\n"},
        {"SELECT SUM(c), MAX(c), SUM(c) FROM t",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEAggrFunction: SUM ALL\n"
         "                    AEColumn: \"ks\".\"t\".\"c\"\n"
         "                AEAggrFunction: MAX ALL\n"
         "                    AEColumn: \"ks\".\"t\".\"c\"\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEProxyColumn: AEAggregate - column #0\n"
         "            AERename: EXPR_2\n"
         "                AEProxyColumn: AEAggregate - column #1\n"
         "            AERename: EXPR_3\n"
         "                AEProxyColumn: AEAggregate - column #0\n"},
        {"SELECT a, b FROM t GROUP BY a", "error: NonGroupingColInSelList [b]"},
        {"SELECT a * 2 FROM t GROUP BY a + c", "error: NonGroupingColInSelList [a]"},
        {"SELECT a, COUNT(*) FROM t", "error: NonGroupingColInSelList [a]"},
        // A parameter is a value like a literal.
        {"SELECT ?, COUNT(*) FROM t",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AECountStarAggrFunction\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEParameter\n"
         "            AERename: EXPR_2\n"
         "                AEProxyColumn: AEAggregate - column #0\n"},
        // GROUP BY keys: positions name select-list expressions; merging of equal keys.
        {"SELECT a FROM t GROUP BY 1",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "        AEValueList\n"
         "            AEProxyColumn: a\n"},
        {"SELECT a, COUNT(*) FROM t GROUP BY 2", "error: AggrFnAndSubQueryInGroupBy"},
        {"SELECT * FROM t GROUP BY 1", "error: GroupByPositionNumberWithStar"},
        {"SELECT a FROM t GROUP BY a, a",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "        AEValueList\n"
         "            AEProxyColumn: a\n"},
        {"SELECT a FROM t GROUP BY 0", "error: GroupByPositionNumberOutOfRange"},
        {"SELECT a FROM t GROUP BY 2", "error: GroupByPositionNumberOutOfRange"},
        {"SELECT a FROM t GROUP BY 70000", "error: GroupByPositionNumberOutOfRange"},
        {"SELECT a FROM t GROUP BY 'k'", "error: ExprInGroupByNotRowBased"},
        {"SELECT a FROM t GROUP BY ?", "error: DynParamNotAllowed [GROUP BY]"},
        {"SELECT a FROM t GROUP BY COUNT(*)", "error: AggrFnAndSubQueryInGroupBy"},
        // HAVING without GROUP BY makes one group.
        {"SELECT 1 FROM t HAVING 1 = 0",
         "AEQuery\n"
         "    AEProject\n"
         "        AESelect\n"
         "            AEAggregate\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "            AEComparison: EQ\n"
         "                AEValueList\n"
         "                    AELiteral: 1; Unsigned Integer Literal\n"
         "                AEValueList\n"
         "                    AELiteral: 0; Unsigned Integer Literal\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AELiteral: 1; Unsigned Integer Literal\n"},
        {"SELECT a FROM t HAVING 1 = 0", "error: NonGroupingColInSelList [a]"},
        {"SELECT COUNT(*) FROM t HAVING a > 1", "error: NonGroupingColInSelList [a]"},
        // References of sub-queries to a grouped enclosing query.
        {"SELECT a FROM t GROUP BY a HAVING (SELECT COUNT(*) FROM u WHERE u.a = t.a) > 0",
         "AEQuery\n"
         "    AEProject\n"
         "        AESelect\n"
         "            AEAggregate\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AEValueList\n"
         "                    AEProxyColumn: a\n"
         "            AEComparison: GT\n"
         "                AEValueList\n"
         "                    AEValueSubQuery\n"
         "                        AEProject\n"
         "                            AEAggregate\n"
         "                                AESelect\n"
         "                                    AETable: ks.u\n"
         "                                    AEComparison: EQ\n"
         "                                        AEValueList\n"
         "                                            AEColumn: \"ks\".\"u\".\"a\"\n"
         "                                        AEValueList\n"
         "                                            AEProxyColumn: a\n"
         "                                AEValueList\n"
         "                                    AECountStarAggrFunction\n"
         "                            AEValueList\n"
         "                                AERename: EXPR_1\n"
         "                                    AEProxyColumn: AEAggregate - column #0\n"
         "                AEValueList\n"
         "                    AELiteral: 0; Unsigned Integer Literal\n"
         "        AEValueList\n"
         "            AEProxyColumn: a\n"},
        {"SELECT a FROM t GROUP BY a HAVING (SELECT COUNT(*) FROM u WHERE u.a = t.b) > 0", "error: NonGroupingColInSelList [b]"},
        {"SELECT (SELECT SUM(t.c) FROM u) FROM t GROUP BY t.a",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AEAggrFunction: SUM ALL\n"
         "                    AEColumn: \"ks\".\"t\".\"c\"\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEValueSubQuery\n"
         "                    AEProject\n"
         "                        AETable: ks.u\n"
         "                        AEValueList\n"
         "                            AERename: EXPR_1\n"
         "                                AEProxyColumn: AEAggregate - column #1\n"},
        {"SELECT (SELECT d FROM u WHERE u.a IN (t.a, 1)) FROM t GROUP BY a",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEValueSubQuery\n"
         "                    AEProject\n"
         "                        AESelect\n"
         "                            AETable: ks.u\n"
         "                            AEInPredicate\n"
         "                                AEValueList\n"
         "                                    AEColumn: \"ks\".\"u\".\"a\"\n"
         "                                AEValueList\n"
         "                                    AEProxyColumn: a\n"
         "                                    AELiteral: 1; Unsigned Integer Literal\n"
         "                        AEValueList\n"
         "                            AEColumn: \"ks\".\"u\".\"d\"\n"},
        {"SELECT (SELECT d FROM u WHERE u.a IN (t.b, 1)) FROM t GROUP BY a", "error: NonGroupingColInSelList [b]"},
        {"SELECT (SELECT MAX(d) FROM u JOIN w ON w.x = t.b) FROM t GROUP BY a", "error: NonGroupingColInSelList [b]"},
        // A raw outer column read before the query turns out to aggregate.
        {"SELECT (SELECT t.b FROM u), COUNT(*) FROM t", "error: NonGroupingColInSelList [b]"},
        {"SELECT (SELECT t.b FROM w), (SELECT SUM(t.c) FROM u) FROM t", "error: NonGroupingColInSelList [b]"},
        {"SELECT (SELECT t.b FROM u) FROM t HAVING 1 = 1", "error: NonGroupingColInSelList [b]"},
        // ORDER BY is treated like the select list by the grouped tests.
        {"SELECT MAX(a) FROM t ORDER BY MAX(a) + (SELECT COUNT(*) FROM u WHERE u.a = t.b)", "error: NonGroupingColInSelList [b]"},
        {"SELECT a FROM t GROUP BY a ORDER BY a + (SELECT COUNT(*) FROM u WHERE u.a = t.b)", "error: NonGroupingColInSelList [b]"},
        {"SELECT a FROM t GROUP BY a ORDER BY a + (SELECT COUNT(*) FROM u WHERE u.a = t.a)",
         "AEQuery\n"
         "    AESort\n"
         "        AEProject\n"
         "            AEAggregate\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AEValueList\n"
         "                    AEProxyColumn: a\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "                AERename: EXPR_1\n"
         "                    AEAdd\n"
         "                        AEProxyColumn: a\n"
         "                        AEValueSubQuery\n"
         "                            AEProject\n"
         "                                AEAggregate\n"
         "                                    AESelect\n"
         "                                        AETable: ks.u\n"
         "                                        AEComparison: EQ\n"
         "                                            AEValueList\n"
         "                                                AEColumn: \"ks\".\"u\".\"a\"\n"
         "                                            AEValueList\n"
         "                                                AEProxyColumn: a\n"
         "                                    AEValueList\n"
         "                                        AECountStarAggrFunction\n"
         "                                AEValueList\n"
         "                                    AERename: EXPR_1\n"
         "                                        AEProxyColumn: AEAggregate - column #0\n"},
        // ORDER BY keys: select-list names, aliases and positions, or hidden columns.
        {"SELECT a AS x FROM t ORDER BY x DESC",
         "AEQuery\n"
         "    AESort\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AERename: x\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"SELECT a, b FROM t ORDER BY 2, a",
         "AEQuery\n"
         "    AESort\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AEColumn: \"ks\".\"t\".\"b\"\n"},
        {"SELECT a FROM t ORDER BY c",
         "AEQuery\n"
         "    AESort\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AEColumn: \"ks\".\"t\".\"c\"\n"},
        {"SELECT a FROM t ORDER BY a + 1",
         "AEQuery\n"
         "    AESort\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AERename: EXPR_1\n"
         "                    AEAdd\n"
         "                        AEColumn: \"ks\".\"t\".\"a\"\n"
         "                        AELiteral: 1; Unsigned Integer Literal\n"},
        {"SELECT a + 1 FROM t ORDER BY a + 1",
         "AEQuery\n"
         "    AESort\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AERename: EXPR_1\n"
         "                    AEAdd\n"
         "                        AEColumn: \"ks\".\"t\".\"a\"\n"
         "                        AELiteral: 1; Unsigned Integer Literal\n"},
        {"SELECT a FROM t GROUP BY a ORDER BY SUM(c)",
         "AEQuery\n"
         "    AESort\n"
         "        AEProject\n"
         "            AEAggregate\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                    AEAggrFunction: SUM ALL\n"
         "                        AEColumn: \"ks\".\"t\".\"c\"\n"
         "                AEValueList\n"
         "                    AEProxyColumn: a\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "                AERename: EXPR_1\n"
         "                    AEProxyColumn: AEAggregate - column #1\n"},
        {"SELECT a FROM t GROUP BY a ORDER BY b", "error: NonGroupingColInSelList [b]"},
        {"SELECT a, b FROM t ORDER BY 0", "error: OrderByPositionNumberOutOfRange"},
        {"SELECT a, b FROM t ORDER BY 3", "error: OrderByPositionNumberOutOfRange"},
        {"SELECT a, b FROM t ORDER BY 70000", "error: OrderByPositionNumberOutOfRange"},
        {"SELECT a FROM t ORDER BY 32769", "error: OrderByPositionNumberOutOfRange"},
        {"SELECT a FROM t ORDER BY 'abc'", "error: ConstantOrderByExpression"},
        {"SELECT a FROM t ORDER BY 1 + 1", "error: ConstantOrderByExpression"},
        {"SELECT a FROM t ORDER BY NOW()", "error: ConstantOrderByExpression"},
        // RAND is drawn per row: a sort key like a column expression.
        {"SELECT a FROM t ORDER BY RAND()",
         "AEQuery\n"
         "    AESort\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AERename: EXPR_1\n"
         "                    AEScalarFn: RAND\n"},
        {"SELECT a FROM t ORDER BY ?", "error: DynParamNotAllowed [ORDER BY]"},
        {"SELECT a AS x, b AS x FROM t ORDER BY x", "error: NonUniqueColRef [x]"},
        {"SELECT DISTINCT a FROM t ORDER BY b", "error: OrderByExprNotInSelectDistinct"},
        {"SELECT DISTINCT a FROM t ORDER BY a",
         "AEQuery\n"
         "    AESort\n"
         "        AEDistinct\n"
         "            AEProject\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"SELECT a FROM t UNION SELECT a FROM u ORDER BY c", "error: OrderByExprNotInSelectList"},
        // TOP and DISTINCT; a statement ORDER BY takes the limit into its sort.
        {"SELECT TOP 5 a FROM t",
         "AEQuery\n"
         "    AETop\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"SELECT DISTINCT TOP 5 a FROM t",
         "AEQuery\n"
         "    AETop\n"
         "        AEDistinct\n"
         "            AEProject\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"SELECT TOP 5 a FROM t ORDER BY a",
         "AEQuery\n"
         "    AETopNSort\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AELiteral: 5; Unsigned Integer Literal\n"},
        {"SELECT a + 1, b FROM t",
         "AEQuery\n"
         "    AEProject\n"
         "        AETable: ks.t\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEAdd\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                    AELiteral: 1; Unsigned Integer Literal\n"
         "            AEColumn: \"ks\".\"t\".\"b\"\n"},
    };
    // Sub-query rows depend on when the enclosing query is known to be grouped. In SELECT (SELECT
    // t.b FROM u), COUNT(*) FROM t, the sub-query reads t.b while nothing has yet made the outer
    // query aggregate; COUNT(*) does so afterwards, and the earlier reference must then be
    // rejected. An aggregate inside a sub-query can have the same effect: SUM(t.c) uses only an
    // outer column, so it is computed by the outer AEAggregate, and the sub-query merely reads a
    // proxy of it.
    for (const auto& row : rows)
    {
        // Node order in the dumps carries meaning. In SELECT DISTINCT TOP 5 the AETop stands above
        // AEDistinct, so the limit counts rows left after duplicates are removed. A sort stands
        // above the projection and can use only projected columns, which is why ORDER BY c adds c
        // to the project list. DISTINCT cannot accept such an extra column, because it would
        // change which rows count as duplicates; hence ORDER BY b fails there while ORDER BY a
        // passes.
        EXPECT_EQ(row.m_expected, Build(row.m_sql)) << row.m_sql;
    }
}

// Covers what the dumps leave out: which column each sort key uses and in which direction. A spec
// holds a zero-based column index and true for ascending, so ORDER BY 2, a over the select list a,
// b becomes {1, true}, {0, true}.
TEST_F(AEQueryBlockBuilderTest, SortSpecificationsNameSelectListColumns)
{
    // Names match output columns, not operands inside them. In SELECT SUM(a) ... ORDER BY a DESC
    // the only visible column is the sum, so a is appended as hidden column 1 and the spec is {1,
    // false}. In SELECT a, MAX(a) ... ORDER BY a the key is not ambiguous and uses column 0.
    const struct
    {
        const char16_t* m_sql;
        // Listed in the order the keys are written, since the first key decides and later ones
        // only break ties.
        std::vector<AESortSpec> m_specs;
        // Counts the select list as written, without hidden sort columns. For ORDER BY c, a + 1
        // DESC over SELECT a, the project yields three columns, c at 1 and a + 1 at 2, but the
        // count remains 1.
        uint16_t m_visibleCount;
    } rows[] = {
        {u"SELECT a AS x FROM t ORDER BY x DESC", {{0, false}}, 1},
        {u"SELECT a, b FROM t ORDER BY 2, a", {{1, true}, {0, true}}, 2},
        // Keys not in the select list are hidden columns after the visible ones.
        {u"SELECT a FROM t ORDER BY c, a + 1 DESC", {{1, true}, {2, false}}, 1},
        {u"SELECT a + 1 FROM t ORDER BY a + 1", {{0, true}}, 1},
        {u"SELECT a FROM t GROUP BY a ORDER BY SUM(c) DESC, a", {{1, false}, {0, true}}, 1},
        // An aggregate is no column named after its operand.
        {u"SELECT a, MAX(a) FROM t GROUP BY a ORDER BY a", {{0, true}}, 2},
        {u"SELECT SUM(a) FROM t GROUP BY a ORDER BY a DESC", {{1, false}}, 1},
        {u"SELECT TOP 2 a, b FROM t ORDER BY b DESC", {{1, false}}, 2},
        {u"SELECT a FROM t UNION SELECT a FROM u ORDER BY 1 DESC", {{0, false}}, 1},
    };
    for (const auto& row : rows)
    {
        // The first child of the AEQuery root is the topmost relational node, which is the sort
        // whenever the statement has an ORDER BY.
        AENode* sort = PrepareStatement(row.m_sql)->GetChild(0);
        // Guards the unchecked cast below, which would be undefined behaviour on another node
        // type. Both kinds are accepted because SELECT TOP 2 ... ORDER BY gives a top-N sort,
        // which is read through AESort as well. Being an ASSERT, a failure ends the test and skips
        // the remaining rows.
        ASSERT_TRUE((AE_NT_SORT == sort->GetNodeType()) || (AE_NT_TOP_N_SORT == sort->GetNodeType()));
        AESort* sortNode = static_cast<AESort*>(sort->GetAsRelationalExpr());
        // Compares the complete list, so a missing, extra or reordered key fails as well as a
        // wrong index or direction.
        EXPECT_EQ(row.m_specs, sortNode->GetSortSpecs());
        // A sort that counted its hidden columns here would fail the rows with visible count 1 and
        // a key outside the select list.
        EXPECT_EQ(row.m_visibleCount, sortNode->GetSelectListColumnCount());
    }
}

// Keys written as positions keep a record of the select-list column they came from, while keys
// written as expressions do not. In GROUP BY a, 2, 1 the key a is at index 0 and gets no entry,
// although a is also the third select item. Position 2 is at index 1 and names a + 1, zero-based
// column 1. Position 1 is at index 2 and names b, column 0. That gives {1, 1} and {2, 0}.
TEST_F(AEQueryBlockBuilderTest, PositionalGroupingKeysAreMapped)
{
    std::vector<AENode*> nodes =
        FindNodes(PrepareStatement(u"SELECT b, a + 1 AS n, a FROM t GROUP BY a, 2, 1"), AE_NT_AGGREGATE);
    // One query block with GROUP BY must yield exactly one aggregation, and the next line indexes
    // the result.
    ASSERT_EQ(1u, nodes.size());
    AEAggregate* aggregate = nodes[0]->GetAsRelationalExpr()->GetAsAggregate();
    // Grouping-list index -> select-list position, for keys written as positions.
    const std::map<uint64_t, uint64_t> expected = {{1, 1}, {2, 0}};
    // Both sides of the map are zero-based, unlike the positions in the SQL text.
    EXPECT_EQ(expected, aggregate->GetGroupingPositions());
    // All three keys differ, so none is merged. Equal keys do collapse, as GROUP BY a, a shows in
    // the table above, and the map's indexes refer to this list.
    EXPECT_EQ(3u, aggregate->GetGroupingList()->GetNumChildren());
}

// Uses the sort key builder on its own, to check its call order and its argument checks.
TEST_F(AEQueryBlockBuilderTest, SortSpecificationsAreTakenOnce)
{
    m_engine->CreateContext();
    // Scope and select list are locals handed over by address, so they are declared before the
    // builder and outlive it.
    AEQueryScope scope(m_engine.Get());
    AEValueList selectList;
    AESortKeyListBuilder builder(&scope, &selectList);
    // Nothing has been built yet, so there are no specs to hand out, and the builder throws
    // instead of returning an empty list.
    EXPECT_THROW(builder.TakeSortSpecs(), SEInvalidOperationException);
    // A select list is required because names and positions in ORDER BY are looked up in it and
    // hidden columns are added to it.
    EXPECT_THROW(AESortKeyListBuilder(&scope, nullptr), SEInvalidArgumentException);
    // A GROUP BY list is the wrong kind of node for a builder of sort keys, and this one is empty
    // too.
    PSNonTerminalParseNode wrong(PS_NT_GROUPBY_EXPRESSION_LIST);
    EXPECT_THROW(builder.Build(&wrong), SEInvalidParseTreeException);
}

// Both failures are reported as exceptions: a missing scope by the constructor, a bad tree by
// Build.
TEST_F(AEQueryBlockBuilderTest, MalformedSpecificationsAreRefused)
{
    // The context is created before the scope, which is constructed on the engine.
    m_engine->CreateContext();
    EXPECT_THROW(AEQueryBlockBuilder(nullptr), SEInvalidArgumentException);
    AEQueryScope scope(m_engine.Get());
    AEQueryBlockBuilder builder(&scope);
    // A select node of the right kind but without children, so the builder must notice the missing
    // clauses before it reads them.
    PSNonTerminalParseNode select(PS_NT_SELECT_STATEMENT);
    EXPECT_THROW(builder.Build(&select), SEInvalidParseTreeException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
