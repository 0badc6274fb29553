/*
 * Checks how a SELECT list turns into the value list under the projection: stars spread into
 * columns, aliased and unnamed expressions get a rename node, and bad prefixes or ungrouped
 * columns end in an error. The test hands a statement to SelectList, which builds it through the
 * fixture and cuts the printed tree down to the projection list. Errors come back as text by the
 * same path, so one table of expected strings covers both outcomes.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AESelectListBuilder.h"

#include <gtest/gtest.h>

#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

class AESelectListBuilderTest : public AEBuilderTestFixture
{
protected:
    // The projection list of the statement's log.
    std::string SelectList(const std::string& sql)
    {
        const std::string text = Build(sql);
        // The newline and exactly eight spaces pin the match to the list two levels below the
        // root, so a sub-query's more deeply indented list is passed over. The marker is 21
        // characters long, hence the offset below. An error text has no marker and is returned
        // whole.
        const size_t start = text.find("\n        AEValueList\n");
        return (std::string::npos == start) ? text : text.substr(start + 21);
    }
};

TEST_F(AESelectListBuilderTest, ItemsStarsAndAliases)
{
    // In the row with a + c, that sum takes EXPR_1, b keeps its own name and uses up no number,
    // the sub-query takes EXPR_2, and the -a inside it starts again at EXPR_1. In the row with
    // other.t x, the alias replaces the table name, so the prefix other.t no longer matches.
    const struct
    {
        const char* m_sql;
        const char* m_expected;
    } rows[] = {
        // A star lists the first table's columns, then the second's.
        {"SELECT * FROM t, u", "            AEColumn: \"ks\".\"t\".\"a\"\n"
                               "            AEColumn: \"ks\".\"t\".\"b\"\n"
                               "            AEColumn: \"ks\".\"t\".\"c\"\n"
                               "            AEColumn: \"ks\".\"u\".\"a\"\n"
                               "            AEColumn: \"ks\".\"u\".\"d\"\n"},
        {"SELECT u.*, 1 FROM t, u", "            AEColumn: \"ks\".\"u\".\"a\"\n"
                                    "            AEColumn: \"ks\".\"u\".\"d\"\n"
                                    "            AERename: EXPR_1\n"
                                    "                AELiteral: 1; Unsigned Integer Literal\n"},
        {"SELECT ks.t.*, other.t.* FROM t, other.t x", "error: InvalidColumnPrefix [other..t]"},
        {"SELECT x.* FROM t x", "            AEColumn: \"x\".\"a\"\n"
                                "            AEColumn: \"x\".\"b\"\n"
                                "            AEColumn: \"x\".\"c\"\n"},
        {"SELECT u.* FROM t", "error: InvalidColumnPrefix [u]"},
        // A bare star over no table.
        {"SELECT *", "error: InvalidArgument"},
        // Aliases rename; unnamed values are named per query level.
        {"SELECT a AS b, a FROM t", "            AERename: b\n"
                                    "                AEColumn: \"ks\".\"t\".\"a\"\n"
                                    "            AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"SELECT a + c, b, (SELECT -a FROM u) FROM t",
         "            AERename: EXPR_1\n"
         "                AEAdd\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                    AEColumn: \"ks\".\"t\".\"c\"\n"
         "            AEColumn: \"ks\".\"t\".\"b\"\n"
         "            AERename: EXPR_2\n"
         "                AEValueSubQuery\n"
         "                    AEProject\n"
         "                        AETable: ks.u\n"
         "                        AEValueList\n"
         "                            AERename: EXPR_1\n"
         "                                AENegate\n"
         "                                    AEColumn: \"ks\".\"u\".\"a\"\n"},
        // Aggregates mixed with plain columns of the same query.
        {"SELECT a, COUNT(*) FROM t", "error: NonGroupingColInSelList [a]"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, SelectList(row.m_sql)) << row.m_sql;
    }
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
