/*
 * Checks how set operations and VALUES lists become algebra trees, and which column types come out
 * of them. Some tests run SQL through the fixture's Build and compare the dumped tree or error
 * text. Others prepare a statement, pick its union or sub-query nodes out with FindNodes, and read
 * types or flags from them directly. The type tests look at a union twice, as prepared and again
 * in a clone that stands for the copy an execution runs. A last test hands bare parse nodes to the
 * builders, because SQL text would not produce such nodes.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AESetOperationBuilder.h"

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableConstructorListBuilder.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;

// Adds to the shared fixture a way to prepare a statement inside a loop over rows, so that one
// refused statement does not end the loop.
class AESetOperationBuilderTest : public AEBuilderTestFixture
{
protected:
    // The prepared statement's tree; null, and a failure, where it is refused.
    AENode* PrepareOrFail(const char16_t* sql)
    {
        // Without this catch, the exception would leave the test body and the rows after the
        // refused one would never run.
        try
        {
            return PrepareStatement(sql);
        }
        catch (const Support::ErrorException& error)
        {
            // ADD_FAILURE is not fatal and does not return, so the null result has to tell the
            // caller to skip the row. Callers must test for it before searching the tree.
            ADD_FAILURE() << ErrorText(error);
            return nullptr;
        }
    }
};

// Each row is compared as a whole string, so indentation (four spaces a level), child order and
// the final newline all count. A change in how any node prints itself shows up here even if the
// tree is built as before.
TEST_F(AESetOperationBuilderTest, SetOperationsAndValuesLists)
{
    // The VALUES rows fix the shape of the union tree: neighbours are paired, then the pairs are
    // paired, and an odd one out is carried up to the next round. Three rows give (1 2) 3. Five
    // rows give ((1 2) (3 4)) 5, where a plain chain would give (((1 2) 3) 4) 5. UNION written in
    // SQL is not rebalanced this way and keeps the nesting of its parse tree.
    const struct
    {
        const char* m_sql;
        // Either the full dump of the tree or a line starting with "error: ", which names the
        // error and lists its parameters in brackets, separated by bars.
        // UNION|SQL_INTEGER|SQL_TYPE_DATE, for instance, gives the operation, then the left and
        // the right column's type.
        const char* m_expected;
    } rows[] = {
        // UNION [ALL] after the operands' columns are checked.
        {"SELECT a FROM t UNION ALL SELECT x FROM w",
         "AEQuery\n"
         "    AEUnion\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEProject\n"
         "            AETable: ks.w\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"w\".\"x\"\n"},
        {"SELECT a FROM t UNION SELECT x FROM w",
         "AEQuery\n"
         "    AEUnion\n"
         "        AEProject\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEProject\n"
         "            AETable: ks.w\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"w\".\"x\"\n"},
        // EXCEPT and INTERSECT, which the engine does not run, are refused by name
        // before their operands are looked at.
        {"SELECT a FROM t EXCEPT ALL SELECT x FROM w", "error: FeatureNotSupported [EXCEPT]"},
        {"SELECT a FROM t EXCEPT SELECT a, d FROM u", "error: FeatureNotSupported [EXCEPT]"},
        {"SELECT a FROM t INTERSECT SELECT x FROM w", "error: FeatureNotSupported [INTERSECT]"},
        {"SELECT a FROM t INTERSECT ALL (SELECT nothing FROM w)", "error: FeatureNotSupported [INTERSECT]"},
        {"SELECT a, b FROM t UNION SELECT a FROM u", "error: InvalidNumberColumnsSet [UNION]"},
        {"SELECT a FROM t UNION SELECT {d '2020-01-02'} FROM w", "error: IncompatibleSetColumnTypes [UNION|SQL_INTEGER|SQL_TYPE_DATE]"},
        // Nesting follows the parse tree; a statement ORDER BY sorts the whole.
        {"SELECT a FROM t UNION SELECT a FROM u UNION SELECT x FROM w ORDER BY 1",
         "AEQuery\n"
         "    AESort\n"
         "        AEUnion\n"
         "            AEUnion\n"
         "                AEProject\n"
         "                    AETable: ks.t\n"
         "                    AEValueList\n"
         "                        AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AEProject\n"
         "                    AETable: ks.u\n"
         "                    AEValueList\n"
         "                        AEColumn: \"ks\".\"u\".\"a\"\n"
         "            AEProject\n"
         "                AETable: ks.w\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"w\".\"x\"\n"},
        // The right operand is a sibling: it does not see the left operand's tables.
        {"SELECT a FROM t UNION SELECT t.a FROM u", "error: MultiPartColNameNotBound [t.a]"},
        {"SELECT a FROM t UNION SELECT a FROM u ORDER BY a",
         "AEQuery\n"
         "    AESort\n"
         "        AEUnion\n"
         "            AEProject\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEProject\n"
         "                AETable: ks.u\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"u\".\"a\"\n"},
        {"SELECT a FROM t UNION SELECT t.a FROM u ORDER BY a", "error: MultiPartColNameNotBound [t.a]"},
        {"SELECT a FROM t WHERE a IN (SELECT x FROM w UNION SELECT t.c FROM u)",
         "AEQuery\n"
         "    AEProject\n"
         "        AESelect\n"
         "            AETable: ks.t\n"
         "            AEInPredicate\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AESubQuery: \n"
         "                    AEUnion\n"
         "                        AEProject\n"
         "                            AETable: ks.w\n"
         "                            AEValueList\n"
         "                                AEColumn: \"ks\".\"w\".\"x\"\n"
         "                        AEProject\n"
         "                            AETable: ks.u\n"
         "                            AEValueList\n"
         "                                AEColumn: \"ks\".\"t\".\"c\"\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"},
        // VALUES rows, united by UNION ALL; rows of different lengths are refused.
        {"VALUES (1, 'a')",
         "AEQuery\n"
         "    AETableConstructor\n"
         "        AEValueList\n"
         "            AELiteral: 1; Unsigned Integer Literal\n"
         "            AELiteral: a; Character String Literal\n"},
        {"VALUES (1), (2), (3)",
         "AEQuery\n"
         "    AEUnion\n"
         "        AEUnion\n"
         "            AETableConstructor\n"
         "                AEValueList\n"
         "                    AELiteral: 1; Unsigned Integer Literal\n"
         "            AETableConstructor\n"
         "                AEValueList\n"
         "                    AELiteral: 2; Unsigned Integer Literal\n"
         "        AETableConstructor\n"
         "            AEValueList\n"
         "                AELiteral: 3; Unsigned Integer Literal\n"},
        {"VALUES (1), (2), (3), (4), (5)",
         "AEQuery\n"
         "    AEUnion\n"
         "        AEUnion\n"
         "            AEUnion\n"
         "                AETableConstructor\n"
         "                    AEValueList\n"
         "                        AELiteral: 1; Unsigned Integer Literal\n"
         "                AETableConstructor\n"
         "                    AEValueList\n"
         "                        AELiteral: 2; Unsigned Integer Literal\n"
         "            AEUnion\n"
         "                AETableConstructor\n"
         "                    AEValueList\n"
         "                        AELiteral: 3; Unsigned Integer Literal\n"
         "                AETableConstructor\n"
         "                    AEValueList\n"
         "                        AELiteral: 4; Unsigned Integer Literal\n"
         "        AETableConstructor\n"
         "            AEValueList\n"
         "                AELiteral: 5; Unsigned Integer Literal\n"},
        {"VALUES (1, 2), (3)", "error: InvalidNumberColumnsSet [VALUES]"},
        {"VALUES (1), (2, 3)", "error: InvalidNumberColumnsSet [VALUES]"},
        {"SELECT a FROM t WHERE a IN (VALUES (1), (2))",
         "AEQuery\n"
         "    AEProject\n"
         "        AESelect\n"
         "            AETable: ks.t\n"
         "            AEInPredicate\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AESubQuery: \n"
         "                    AEUnion\n"
         "                        AETableConstructor\n"
         "                            AEValueList\n"
         "                                AELiteral: 1; Unsigned Integer Literal\n"
         "                        AETableConstructor\n"
         "                            AEValueList\n"
         "                                AELiteral: 2; Unsigned Integer Literal\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"},
    };
    for (const auto& row : rows)
    {
        // Build reports a refused statement as text, so error rows and tree rows share this one
        // comparison. The SQL is added to the message because the table has no row names.
        EXPECT_EQ(row.m_expected, Build(row.m_sql)) << row.m_sql;
    }
}

// A parameter that is a set operation's column, typed by nothing where it
// stands, takes its type from the other operand's column: beside a number, a
// number of its own scale into which any binding reads (the copy made for
// each execution unites the bound type); beside text, that text. Parameters
// on both sides of a column are left to the place of the set operation.
TEST_F(AESetOperationBuilderTest, AParameterColumnTakesTheOtherOperandsColumnType)
{
    // Take the two rows that select ? beside the VARCHAR column b. Both prepare the parameter and
    // the column as VARCHAR. Bound as WVARCHAR, the executed copy's column widens to WVARCHAR;
    // bound as INTEGER, it stays VARCHAR. Beside the INTEGER column a the parameter becomes
    // DECIMAL, and the column is DECIMAL in both trees whatever the binding.
    const struct
    {
        const char16_t* m_sql;
        int16_t m_bound; // the SQL type every parameter is bound with
        std::vector<int16_t> m_parameters; // the parameters' types, as prepared
        // This can differ from the parameter's own type: a DECIMAL parameter beside the DOUBLE
        // column c makes a DOUBLE column.
        int16_t m_column; // the first column's type, as prepared
        int16_t m_executed; // and in the copy an execution runs
    } rows[] = {
        {u"SELECT ? FROM t UNION ALL SELECT a FROM u", SQL_WVARCHAR, {SQL_DECIMAL}, SQL_DECIMAL, SQL_DECIMAL},
        {u"SELECT ? FROM t UNION SELECT a FROM u", SQL_INTEGER, {SQL_DECIMAL}, SQL_DECIMAL, SQL_DECIMAL},
        {u"SELECT c FROM t UNION SELECT ? AS p FROM w", SQL_WVARCHAR, {SQL_DECIMAL}, SQL_DOUBLE, SQL_DOUBLE},
        {u"SELECT ? FROM t UNION SELECT c FROM t", SQL_DOUBLE, {SQL_DECIMAL}, SQL_DOUBLE, SQL_DOUBLE},
        {u"SELECT ? FROM t UNION ALL SELECT b FROM t", SQL_WVARCHAR, {SQL_VARCHAR}, SQL_VARCHAR, SQL_WVARCHAR},
        {u"SELECT ? FROM t UNION ALL SELECT b FROM t", SQL_INTEGER, {SQL_VARCHAR}, SQL_VARCHAR, SQL_VARCHAR},
        {u"SELECT ?, a FROM t UNION SELECT b, ? FROM t", SQL_WVARCHAR, {SQL_VARCHAR, SQL_DECIMAL}, SQL_VARCHAR,
         SQL_WVARCHAR},
        // Nested: the parameters of the inner set operation's column too.
        {u"SELECT ? FROM t UNION SELECT ? FROM u UNION SELECT x FROM w", SQL_WVARCHAR, {SQL_DECIMAL, SQL_DECIMAL},
         SQL_DECIMAL, SQL_DECIMAL},
        {u"SELECT a FROM t UNION SELECT ? FROM u UNION SELECT ? FROM w", SQL_WVARCHAR, {SQL_DECIMAL, SQL_DECIMAL},
         SQL_DECIMAL, SQL_DECIMAL},
        {u"SELECT x FROM (SELECT ? AS x FROM t UNION ALL SELECT b FROM t) q", SQL_INTEGER, {SQL_VARCHAR},
         SQL_VARCHAR, SQL_VARCHAR},
        // A searched CASE that only hands parameters back, as they are.
        {u"SELECT CASE WHEN a > 0 THEN ? ELSE ? END FROM t UNION SELECT a FROM u", SQL_WVARCHAR,
         {SQL_DECIMAL, SQL_DECIMAL}, SQL_DECIMAL, SQL_DECIMAL},
    };
    for (const auto& row : rows)
    {
        // The bound type belongs in the trace because the same SQL appears in two rows that differ
        // only in their binding.
        SCOPED_TRACE(orvel_wstring(row.m_sql).ToUtf8String() + ", bound " + std::to_string(row.m_bound));
        AENode* statement = PrepareOrFail(row.m_sql);
        if (nullptr == statement)
        {
            // PrepareOrFail has already recorded the failure, so the row is only skipped.
            continue;
        }
        // Types are matched by position, so the row must list them in the order FindNodes returns
        // the parameters. In "SELECT ?, a ... UNION SELECT b, ?" the first stands beside b and is
        // VARCHAR, the second beside a and is DECIMAL.
        std::vector<AENode*> parameters = FindNodes(statement, AE_NT_PARAMETER);
        // The loop below indexes both vectors with one counter, so a difference in size has to
        // stop the test here.
        ASSERT_EQ(row.m_parameters.size(), parameters.size());
        std::vector<AENode*> unions = FindNodes(statement, AE_NT_UNION);
        ASSERT_FALSE(unions.empty());
        // A borrowed pointer into the prepared tree. The checks on it come before any binding is
        // taken, since they are about the types as prepared.
        AERelationalExpr* prepared = unions.front()->GetAsRelationalExpr();
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            EXPECT_EQ(row.m_parameters[i], parameters[i]->GetAsValueExpr()->GetMetadata()->GetSqlType()) << i;
        }
        EXPECT_EQ(row.m_column, prepared->GetColumn(0)->GetMetadata()->GetSqlType());
        // Every parameter gets its binding before the tree is cloned, because the clone is where
        // the bound types are united with the other operand's column. Cloning first would test an
        // unbound statement.
        for (AENode* parameter : parameters)
        {
            parameter->GetAsValueExpr()->GetAsParameter()->TakeBinding(
                Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(row.m_bound, false, 0));
        }
        // Uniting the types can fail while the copy is made. Catching that here charges the
        // failure to this row and lets the remaining rows run.
        try
        {
            // The clone belongs to this test, and the AutoPtr releases it at the end of the block.
            AutoPtr<AENode> executed(prepared->Clone());
            EXPECT_EQ(row.m_executed, executed->GetAsRelationalExpr()->GetColumn(0)->GetMetadata()->GetSqlType());
        }
        catch (const Support::ErrorException& error)
        {
            ADD_FAILURE() << ErrorText(error);
        }
    }
}

// A NULL that is a set operation's column (named or not, also a column of an
// inner set operation that only NULLs make) has no type of its own: the
// column takes the other operand's type, in the copy each execution runs
// too, as a CASE's NULL branch does.
TEST_F(AESetOperationBuilderTest, ANullColumnTakesTheOtherOperandsColumnType)
{
    // In the row "SELECT NULL AS n, c ... UNION ALL SELECT c, NULL" each operand types one column
    // for the other, so both are DOUBLE. Two NULLs with nothing beside them end as WVARCHAR, yet
    // the same pair nested next to x gives INTEGER: the inner union's fallback type must not count
    // as a real one.
    const struct
    {
        const char16_t* m_sql;
        // One entry for each column of the union, expected alike in the prepared tree and in its
        // clone.
        std::vector<int16_t> m_columns;
    } rows[] = {
        {u"SELECT NULL FROM t UNION ALL SELECT a FROM u", {SQL_INTEGER}},
        {u"SELECT a FROM u UNION SELECT NULL FROM t", {SQL_INTEGER}},
        {u"SELECT NULL AS n, c FROM t UNION ALL SELECT c, NULL FROM t", {SQL_DOUBLE, SQL_DOUBLE}},
        {u"SELECT NULL FROM t UNION SELECT NULL FROM u UNION SELECT x FROM w", {SQL_INTEGER}},
        {u"SELECT x FROM w UNION ALL SELECT NULL FROM t UNION ALL SELECT NULL FROM u", {SQL_INTEGER}},
        {u"SELECT NULL FROM t UNION SELECT b FROM t", {SQL_VARCHAR}},
        {u"SELECT NULL FROM t UNION SELECT NULL FROM u", {SQL_WVARCHAR}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(orvel_wstring(row.m_sql).ToUtf8String());
        AENode* statement = PrepareOrFail(row.m_sql);
        if (nullptr == statement)
        {
            continue;
        }
        std::vector<AENode*> unions = FindNodes(statement, AE_NT_UNION);
        ASSERT_FALSE(unions.empty());
        AERelationalExpr* prepared = unions.front()->GetAsRelationalExpr();
        // Nothing is bound first, as these statements have no parameters; the clone has to find
        // the NULL columns' types again by itself.
        AutoPtr<AENode> executed(prepared->Clone());
        // Guards the indexing of m_columns in the loop below.
        ASSERT_EQ(row.m_columns.size(), prepared->GetColumnCount());
        for (uint16_t i = 0; i < prepared->GetColumnCount(); ++i)
        {
            EXPECT_EQ(row.m_columns[i], prepared->GetColumn(i)->GetMetadata()->GetSqlType()) << i;
            EXPECT_EQ(row.m_columns[i], executed->GetAsRelationalExpr()->GetColumn(i)->GetMetadata()->GetSqlType())
                << i;
        }
    }
}

// A set operation has to pass on an outer reference found in one of its operands, so that the
// sub-query around it counts as correlated.
TEST_F(AESetOperationBuilderTest, AnOperandsOuterReferenceCorrelatesTheSubQuery)
{
    // In the first two rows t.c can only come from the outer query's t, as the operand reads from
    // u. In the last row the unqualified a is found in u itself, which hides the outer t.a, so
    // nothing reaches outwards.
    for (const auto& row : {std::make_pair(u"SELECT a FROM t WHERE a IN (SELECT x FROM w UNION SELECT t.c FROM u)", true),
                            std::make_pair(u"SELECT a FROM t WHERE a IN (SELECT a FROM w UNION ALL SELECT t.c FROM u)", true),
                            std::make_pair(u"SELECT a FROM t WHERE a IN (SELECT x FROM w UNION SELECT a FROM u)", false)})
    {
        // PrepareStatement is called directly, so a refusal throws and ends the test and no null
        // tree reaches FindNodes.
        std::vector<AENode*> nodes = FindNodes(PrepareStatement(row.first), AE_NT_SUBQUERY);
        ASSERT_EQ(1u, nodes.size());
        EXPECT_EQ(row.second, nodes[0]->GetAsRelationalExpr()->GetAsSubQuery()->IsCorrelated());
    }
}

// Works on the pairing of VALUES rows at a size where the tree's height matters. 5000 rows shrink
// to 2500, 1250, 625, 313 and so on down to 1 in 13 rounds, so the unions stand 13 levels high,
// against 4999 for a chain.
TEST_F(AESetOperationBuilderTest, LongValuesListsStayWithinTheDepthBound)
{
    // A chain of one union per row would stand thousands of levels high.
    std::string sql = "VALUES (0)";
    // Starts at 1 because row 0 is already in the string; the values run from 0 to 4999, each
    // equal to its position.
    for (int i = 1; i < 5000; ++i)
    {
        sql += ", (" + std::to_string(i) + ")";
    }
    const std::string text = Build(sql);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test that does not scan the long dump. A refused statement yields error text and fails here,
    // and the message is cut to 200 characters to keep it readable.
    ASSERT_EQ(0u, text.rfind("AEQuery\n    AEUnion\n", 0)) << text.substr(0, 200);
    // The rows keep their order.
    EXPECT_LT(text.find("AELiteral: 0;"), text.find("AELiteral: 1;"));
    // The semicolon closes the number, so a search for "AELiteral: 1;" does not stop at 10 or
    // 1000. The two comparisons take the first and the last pair of the list.
    EXPECT_LT(text.find("AELiteral: 4998;"), text.find("AELiteral: 4999;"));
}

// The constructors refuse a null scope at once, while a node of the right type but without
// children is refused only when Build reads it.
TEST_F(AESetOperationBuilderTest, MalformedNodesAreRefused)
{
    // No SQL is parsed or prepared in this test, so it creates the engine's context itself before
    // making a scope on the engine.
    m_engine->CreateContext();
    EXPECT_THROW(AESetOperationBuilder(nullptr, true), SEInvalidArgumentException);
    EXPECT_THROW(AETableConstructorListBuilder(nullptr), SEInvalidArgumentException);
    // Declared ahead of the builders that hold its address, so it is destroyed after them.
    AEQueryScope scope(m_engine.Get());
    AESetOperationBuilder setOperation(&scope, true);
    // Has the type the builder expects but neither operand.
    PSNonTerminalParseNode unionNode(PS_NT_UNION);
    EXPECT_THROW(setOperation.Build(&unionNode), SEInvalidParseTreeException);
    AETableConstructorListBuilder values(&scope);
    // A list without rows leaves nothing to build a table constructor or a union from, so it is an
    // error and not an empty result.
    PSNonTerminalParseNode rows(PS_NT_TABLE_VALUE_LIST);
    EXPECT_THROW(values.Build(&rows), SEInvalidParseTreeException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
