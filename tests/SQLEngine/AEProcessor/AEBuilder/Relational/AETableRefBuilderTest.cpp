#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefBuilder.h"

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEJoinedTableBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

class AETableRefBuilderTest : public AEBuilderTestFixture
{
protected:
    // The FROM tree of "SELECT * FROM <from>", as the statement's log shows
    // it between the projection and its list.
    std::string From(const std::string& from)
    {
        const std::string text = Build("SELECT * FROM " + from);
        const size_t start = text.find("AEProject\n");
        const size_t end = text.find("\n        AEValueList\n");
        if ((std::string::npos == start) || (std::string::npos == end))
        {
            return text;
        }
        return text.substr(start + 10, end + 1 - start - 10);
    }
};

TEST_F(AETableRefBuilderTest, TableNamesOpenTheDataStoresTables)
{
    const struct
    {
        const char* m_from;
        const char* m_expected;
    } rows[] = {
        {"t", "        AETable: ks.t\n"},
        {"ks.t", "        AETable: ks.t\n"},
        {"other.t", "        AETable: other.t\n"},
        {"t AS x", "        AETable: x\n"},
        {"nosuch", "error: TableOrViewNotFound [nosuch]"},
        // Without schemas the one qualifier names a catalog.
        {"k.nosuch", "error: TableOrViewNotFound [k..nosuch]"},
        {"c.s.t", "error: SchemaNotSupported"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, From(row.m_from)) << row.m_from;
    }
    EXPECT_EQ(TABLE_OPEN_READ_ONLY, m_engine->m_lastOpenType);

    // With schemas, an unqualified schema takes the current catalog.
    SetConnectionText(99, u"schema");
    EXPECT_EQ("error: TableOrViewNotFound [ks.k.nosuch]", From("k.nosuch"));
    // Without catalogs a qualifier cannot name one.
    SetConnectionText(99, u"");
    SetConnectionText(9, u"N");
    EXPECT_EQ("error: SchemaNotSupported", From("other.t"));
}

// The store matches names as they come: the engine settles their case, an
// unquoted name's by SQL_IDENTIFIER_CASE, a quoted one's by
// SQL_QUOTED_IDENTIFIER_CASE (the store's tables are ks.t and ks.u).
TEST_F(AETableRefBuilderTest, NamesReachTheStoreInTheCaseTheConnectionKeeps)
{
    const struct
    {
        uint16_t m_identifierCase;
        uint16_t m_quotedIdentifierCase;
        const char* m_from;
        const char* m_expected;
    } rows[] = {
        // Mixed and sensitive: as written.
        {4, 3, "T", "error: TableOrViewNotFound [T]"},
        {3, 3, "t", "        AETable: ks.t\n"},
        // Lower: unquoted names fold, quoted ones stay.
        {2, 3, "T", "        AETable: ks.t\n"},
        {2, 3, "KS.U", "        AETable: ks.u\n"},
        {2, 3, "\"T\"", "error: TableOrViewNotFound [T]"},
        {2, 3, "\"t\"", "        AETable: ks.t\n"},
        {2, 3, "\"KS\".t", "error: TableOrViewNotFound [KS..t]"},
        // Upper folds too; a folded name that finds nothing falls back to
        // the name as written, and is reported as written; a quoted name
        // follows its own setting.
        {1, 3, "t", "        AETable: ks.t\n"},
        {1, 3, "x", "error: TableOrViewNotFound [x]"},
        {2, 2, "\"T\"", "        AETable: ks.t\n"},
    };
    for (const auto& row : rows)
    {
        SetIdentifierCase(row.m_identifierCase);
        m_connection->SetProperty(
            98, Support::AttributeData::MakeNewUInt16AttributeData(row.m_quotedIdentifierCase));
        EXPECT_EQ(row.m_expected, From(row.m_from))
            << row.m_from << " with identifier cases " << row.m_identifierCase << ", "
            << row.m_quotedIdentifierCase;
    }
}

TEST_F(AETableRefBuilderTest, FromClausesBecomeJoinTrees)
{
    const struct
    {
        const char* m_from;
        const char* m_expected;
    } rows[] = {
        // Comma lists are left-deep cross joins in written order.
        {"t, u, w", "        AECrossJoin\n"
                    "            AECrossJoin\n"
                    "                AETable: ks.t\n"
                    "                AETable: ks.u\n"
                    "            AETable: ks.w\n"},
        {"t CROSS JOIN u", "        AECrossJoin\n"
                           "            AETable: ks.t\n"
                           "            AETable: ks.u\n"},
        {"t JOIN u ON t.a = u.a", "        AEJoin: AE_INNER_JOIN\n"
                                  "            AETable: ks.t\n"
                                  "            AETable: ks.u\n"
                                  "            AEComparison: EQ\n"
                                  "                AEValueList\n"
                                  "                    AEColumn: \"ks\".\"t\".\"a\"\n"
                                  "                AEValueList\n"
                                  "                    AEColumn: \"ks\".\"u\".\"a\"\n"},
        {"t LEFT JOIN u ON t.a = u.a RIGHT JOIN w ON x = d FULL JOIN t z ON z.a = y",
         "        AEJoin: AE_FULL_OUTER_JOIN\n"
         "            AEJoin: AE_RIGHT_OUTER_JOIN\n"
         "                AEJoin: AE_LEFT_OUTER_JOIN\n"
         "                    AETable: ks.t\n"
         "                    AETable: ks.u\n"
         "                    AEComparison: EQ\n"
         "                        AEValueList\n"
         "                            AEColumn: \"ks\".\"t\".\"a\"\n"
         "                        AEValueList\n"
         "                            AEColumn: \"ks\".\"u\".\"a\"\n"
         "                AETable: ks.w\n"
         "                AEComparison: EQ\n"
         "                    AEValueList\n"
         "                        AEColumn: \"ks\".\"w\".\"x\"\n"
         "                    AEValueList\n"
         "                        AEColumn: \"ks\".\"u\".\"d\"\n"
         "            AETable: z\n"
         "            AEComparison: EQ\n"
         "                AEValueList\n"
         "                    AEColumn: \"z\".\"a\"\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"w\".\"y\"\n"},
        // An ON condition sees only the operands of its own join.
        {"w, t LEFT OUTER JOIN u ON t.a = w.x", "error: MultiPartColNameNotBound [w.x]"},
        {"w, t JOIN u ON t.a = y", "error: ColumnNotFound [y]"},
        {"t JOIN u ON SUM(t.a) = 1", "error: AggrFunctionInOn"},
        // Correlation names and derived tables.
        {"t x, t y", "        AECrossJoin\n"
                     "            AETable: x\n"
                     "            AETable: y\n"},
        {"t, t", "error: TableOrCorNameNotUnique [t]"},
        {"t x JOIN t x ON x.a = 1", "error: TableOrCorNameNotUnique [x]"},
        {"(SELECT a FROM t) AS d (c)", "        AESubQuery: d\n"
                                       "            AEProject\n"
                                       "                AETable: ks.t\n"
                                       "                AEValueList\n"
                                       "                    AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"(SELECT a FROM t) AS d (c, e)", "error: CorrelationSpecInvalidNumColumns [d|1|2]"},
        {"t x (p, q)", "error: CorrelationSpecInvalidNumColumns [x|3|2]"},
        {"u x (p, q)", "        AETable: x\n"},
        {"(SELECT a, b FROM t) AS d (c, c)", "error: CorrelationSpecNonUniqueColumns [d|c]"},
        {"(SELECT a, a FROM t) AS d", "error: DuplicatedColumnName [a|d]"},
        {"(SELECT a + c FROM t) AS d", "        AESubQuery: d\n"
                                       "            AEProject\n"
                                       "                AETable: ks.t\n"
                                       "                AEValueList\n"
                                       "                    AERename: EXPR_1\n"
                                       "                        AEAdd\n"
                                       "                            AEColumn: \"ks\".\"t\".\"a\"\n"
                                       "                            AEColumn: \"ks\".\"t\".\"c\"\n"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, From(row.m_from)) << row.m_from;
    }
    // The ODBC escape builds the same tree as the join written plainly.
    EXPECT_EQ(From("t LEFT OUTER JOIN u ON t.a = u.a"), From("{oj t LEFT OUTER JOIN u ON t.a = u.a}"));
    // The derived column list renames what the outer query sees.
    EXPECT_EQ("AEQuery\n"
              "    AEProject\n"
              "        AESubQuery: d\n"
              "            AEProject\n"
              "                AETable: ks.t\n"
              "                AEValueList\n"
              "                    AEColumn: \"ks\".\"t\".\"a\"\n"
              "        AEValueList\n"
              "            AEColumn: \"d\".\"c\"\n",
              Build("SELECT c FROM (SELECT a FROM t) AS d (c)"));
    EXPECT_EQ("error: ColumnNotFound [a]", Build("SELECT a FROM (SELECT a FROM t) AS d (c)"));
    // A join inside a sub-query reaches the outer query from its ON condition.
    EXPECT_EQ(std::string::npos, Build("SELECT (SELECT MAX(d) FROM u JOIN w ON w.x = t.a) FROM t").find("error"));
    EXPECT_EQ(std::string::npos, Build("SELECT (SELECT d FROM u JOIN w ON w.x = t.a) FROM t").find("error"));
}

TEST_F(AETableRefBuilderTest, NullScopesAndUnknownJoinsAreRefused)
{
    EXPECT_THROW(AETableRefBuilder(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(AETableRefListBuilder(nullptr), SEInvalidArgumentException);
    EXPECT_EQ(AE_RIGHT_OUTER_JOIN, AEJoinedTableBuilder::GetJoinType(PS_NT_OUTER_JOIN));
    EXPECT_THROW(AEJoinedTableBuilder::GetJoinType(PS_NT_CROSS_JOIN), SEInvalidArgumentException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
