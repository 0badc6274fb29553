/*
 * Checks how a query scope resolves column names, tracks outer references and collects sort
 * specifications, aggregates and grouping expressions. The name tests go through Check, which
 * builds whole statements and compares the tree log or error text. The others drive a scope by
 * hand: BuildSelect first builds the FROM clause into it and then the select items, which the test
 * passes to the scope as aggregates or grouping expressions. The current clause is the shared
 * state that decides most outcomes, so the order of the SetCurrentClause calls is part of what is
 * tested.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSParser.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;

// One statement and the full text that Build must return for it, be it a tree log or an "error: "
// line.
struct NameRow
{
    const char* m_sql;
    const char* m_expected;
};

class AEQueryScopeTest : public AEBuilderTestFixture
{
protected:
    void Check(const std::vector<NameRow>& rows)
    {
        for (const NameRow& row : rows)
        {
            // The SQL text is added to a failure, since the rows share this one line. A failed row
            // does not stop the rows after it.
            EXPECT_EQ(row.m_expected, Build(row.m_sql)) << row.m_sql;
        }
    }

    // The FROM clause of "SELECT <values> FROM <from>" built in a root scope,
    // and the select items built as values in the select-list clause.
    void BuildSelect(const std::string& sql, AEQueryScope& scope)
    {
        // The parse tree, the tables and the values go into members because the tests use the
        // values after this method returns. Child 3 of the statement is the FROM clause and child
        // 2 the select list.
        m_parsed = PSParser::ParseStatement(m_connection.Get(), orvel_wstring::FromUtf8(sql), false);
        AETableRefListBuilder from(&scope);
        // The tables have to be in the scope before a select item is built, or its column names
        // would find nothing to bind to.
        m_from = from.Build(m_parsed->GetRoot()->GetChild(3));
        scope.SetCurrentClause(AE_CLAUSE_SELECT_LIST);
        PSParseNode* list = m_parsed->GetRoot()->GetChild(2);
        m_values.clear();
        for (uint64_t i = 0; i < list->GetChildCount(); ++i)
        {
            AEValueExprBuilder builder(&scope);
            // Child 0 of a select item is its expression. The values keep the order of the select
            // list, so m_values[1] is the second item.
            m_values.push_back(builder.Build(list->GetChild(i)->GetChild(0)));
        }
    }

    void TearDown() override
    {
        // Released in the reverse order of their making: values, tables, parse tree, and only then
        // the engine and connection of the base fixture.
        m_values.clear();
        m_from.Reset();
        m_parsed.Reset();
        AEBuilderTestFixture::TearDown();
    }

    AutoPtr<PSParseResult> m_parsed;
    AutoPtr<AERelationalExpr> m_from;
    std::vector<SharedPtr<AEValueExpr>> m_values;
};

TEST_F(AEQueryScopeTest, ColumnsResolveAgainstTheTablesOfTheirQuery)
{
    // The log shows the names of the table definition, not those of the query: A and T.B come out
    // as "a" and "b". With two qualifiers the first is the catalog, and the empty schema part
    // stays visible in the error, so zz.t.a is reported as zz..t.a.
    Check({
        {"SELECT A, T.B, ks.t.c FROM t", "AEQuery\n"
                                         "    AEProject\n"
                                         "        AETable: ks.t\n"
                                         "        AEValueList\n"
                                         "            AEColumn: \"ks\".\"t\".\"a\"\n"
                                         "            AEColumn: \"ks\".\"t\".\"b\"\n"
                                         "            AEColumn: \"ks\".\"t\".\"c\"\n"},
        {"SELECT t.a FROM t, u", "AEQuery\n"
                                 "    AEProject\n"
                                 "        AECrossJoin\n"
                                 "            AETable: ks.t\n"
                                 "            AETable: ks.u\n"
                                 "        AEValueList\n"
                                 "            AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"SELECT other.t.e FROM other.t", "AEQuery\n"
                                          "    AEProject\n"
                                          "        AETable: other.t\n"
                                          "        AEValueList\n"
                                          "            AEColumn: \"other\".\"t\".\"e\"\n"},
        // Not found, ambiguous, and multi-part names that bind to nothing.
        {"SELECT zz FROM t", "error: ColumnNotFound [zz]"},
        {"SELECT a FROM t, u", "error: NonUniqueColRef [a]"},
        {"SELECT t.zz FROM t", "error: MultiPartColNameNotBound [t.zz]"},
        {"SELECT x.a FROM t", "error: MultiPartColNameNotBound [x.a]"},
        {"SELECT zz.t.a FROM t", "error: MultiPartColNameNotBound [zz..t.a]"},
        {"SELECT ks.t.e FROM other.t", "error: MultiPartColNameNotBound [ks..t.e]"},
        // A correlation name hides the table name.
        {"SELECT t.a FROM t x", "error: MultiPartColNameNotBound [t.a]"},
        // A derived table sees no table of its own FROM clause.
        {"SELECT * FROM t, (SELECT d FROM u WHERE d = b) x", "error: ColumnNotFound [b]"},
        {"SELECT * FROM t, (SELECT d FROM u WHERE u.a = t.a) x", "error: MultiPartColNameNotBound [t.a]"},
    });
}

TEST_F(AEQueryScopeTest, CaseSensitiveIdentifiersCompareExactly)
{
    // Under 3 the statement "SELECT k, K FROM dup" yields two different columns, while A no longer
    // finds a and T no longer finds t.
    SetIdentifierCase(3);
    Check({
        {"SELECT A FROM t", "error: ColumnNotFound [A]"},
        {"SELECT T.a FROM t", "error: MultiPartColNameNotBound [T.a]"},
        {"SELECT k, K FROM dup", "AEQuery\n"
                                 "    AEProject\n"
                                 "        AETable: ks.dup\n"
                                 "        AEValueList\n"
                                 "            AEColumn: \"ks\".\"dup\".\"k\"\n"
                                 "            AEColumn: \"ks\".\"dup\".\"K\"\n"},
    });
}

// Columns that differ only in case are distinct: a quoted reference names its
// own, an unquoted one its lower-case form, else the only one equal to it
// ignoring case.
TEST_F(AEQueryScopeTest, ColumnsThatDifferOnlyInCase)
{
    // In dup both k and K without quotes give the lower-case column, and only "K" in quotes
    // reaches the other. For the columns Dup and DUP neither is the lower-case form dup and both
    // match when case is ignored, so the unquoted name is ambiguous.
    SetIdentifierCase(2);
    Check({
        {"SELECT k, K, \"K\", \"k\" FROM dup", "AEQuery\n"
                                               "    AEProject\n"
                                               "        AETable: ks.dup\n"
                                               "        AEValueList\n"
                                               "            AEColumn: \"ks\".\"dup\".\"k\"\n"
                                               "            AEColumn: \"ks\".\"dup\".\"k\"\n"
                                               "            AEColumn: \"ks\".\"dup\".\"K\"\n"
                                               "            AEColumn: \"ks\".\"dup\".\"k\"\n"},
        {"SELECT \"A\" FROM t", "error: ColumnNotFound [A]"},
        {"SELECT x FROM (SELECT a AS \"X\", b AS \"x\" FROM t) d",
         "AEQuery\n"
         "    AEProject\n"
         "        AESubQuery: d\n"
         "            AEProject\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AERename: X\n"
         "                        AEColumn: \"ks\".\"t\".\"a\"\n"
         "                    AERename: x\n"
         "                        AEColumn: \"ks\".\"t\".\"b\"\n"
         "        AEValueList\n"
         "            AEColumn: \"d\".\"x\"\n"},
        {"SELECT dup FROM (SELECT a AS \"Dup\", b AS \"DUP\" FROM t) d", "error: NonUniqueColRef [dup]"},
        {"SELECT d.Dup FROM (SELECT a AS \"Dup\", b AS \"DUP\" FROM t) d", "error: NonUniqueColRef [d.Dup]"},
    });
}

TEST_F(AEQueryScopeTest, TablesEnteredMustHaveDistinctNames)
{
    // A correlation name counts as the table's name, so "t, u t" clashes just as "t, t" does,
    // while the same table may be entered twice as x and y. The position in NoColumnNameSpecified
    // counts from one: the unnamed column of noname is number 2.
    Check({
        {"SELECT * FROM t, t", "error: TableOrCorNameNotUnique [t]"},
        {"SELECT * FROM t, u t", "error: TableOrCorNameNotUnique [t]"},
        {"SELECT * FROM noname", "error: NoColumnNameSpecified [2|noname]"},
        {"SELECT x.a, y.a FROM t x, t y", "AEQuery\n"
                                          "    AEProject\n"
                                          "        AECrossJoin\n"
                                          "            AETable: x\n"
                                          "            AETable: y\n"
                                          "        AEValueList\n"
                                          "            AEColumn: \"x\".\"a\"\n"
                                          "            AEColumn: \"y\".\"a\"\n"},
    });
}

TEST_F(AEQueryScopeTest, OuterReferencesResolveInEnclosingQueries)
{
    // The tree is built here instead of through Build because the test needs the nodes themselves;
    // the log text does not tell whether a column is an outer reference.
    m_engine->CreateContext();
    AutoPtr<PSParseResult> parsed = PSParser::ParseStatement(
        m_connection.Get(),
        orvel_wstring(u"SELECT (SELECT d FROM u WHERE u.a = t.a), (SELECT d FROM u) FROM t"), false);
    AutoPtr<AEStatement> statement = BuildAEStatement(parsed->GetRoot(), m_engine.Get());
    std::vector<AEValueSubQuery*> subQueries;
    std::vector<AEColumn*> columns;
    AETreeWalker walker(statement.Get());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VALUE_SUBQUERY == node->GetNodeType())
        {
            // The static cast relies on the node type tested just before. The walker visits in
            // pre-order, so subQueries[0] is the first select item.
            subQueries.push_back(static_cast<AEValueSubQuery*>(node->GetAsValueExpr()));
        }
        else if (AE_NT_COLUMN == node->GetNodeType())
        {
            columns.push_back(node->GetAsValueExpr()->GetAsColumn());
        }
    }
    // An ASSERT, because the lines below index into the vector and would run past its end if a
    // sub-query were not found.
    ASSERT_EQ(2u, subQueries.size());
    EXPECT_TRUE(subQueries[0]->IsCorrelated());
    EXPECT_FALSE(subQueries[1]->IsCorrelated());
    // u.a and t.a of the condition, d twice: only t.a is an outer reference,
    // found in the scope of the outer query.
    ASSERT_EQ(4u, columns.size());
    EXPECT_FALSE(columns[0]->IsOuterReference());
    EXPECT_TRUE(columns[1]->IsOuterReference());
    // u.a belongs to the scope of the sub-query and t.a to that of the outer query, so the two
    // scopes must differ.
    EXPECT_NE(columns[0]->GetQueryScope(), columns[1]->GetQueryScope());

    // A derived table reaches a query that encloses its whole query.
    EXPECT_NE(
        std::string::npos,
        Build("SELECT (SELECT x.d FROM (SELECT d FROM u WHERE u.a = t.a) x) FROM t").find("AESubQuery: x"));
}

TEST_F(AEQueryScopeTest, ResolutionRules)
{
    m_engine->CreateContext();
    AEQueryScope root(m_engine.Get());
    BuildSelect("SELECT a FROM t", root);
    // A scope made from another scope is its child. It reports the clause its parent is in, here
    // the select list that BuildSelect left set; the root has no parent to ask and throws.
    AEQueryScope child(&root);
    EXPECT_EQ(AE_CLAUSE_SELECT_LIST, child.GetParentClause());
    EXPECT_THROW(root.GetParentClause(), SEInvalidOperationException);

    // A schema part without a table part binds to nothing, tables unseen.
    AEColumnName name{orvel_wstring(), orvel_wstring(u"ks"), orvel_wstring(), orvel_wstring(u"a")};
    AEColumnInfo info;
    try
    {
        root.ResolveColumn(name, info);
        // Reached only when no exception came; FAIL also leaves the test, so the later steps do
        // not run on a wrong footing.
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"MultiPartColNameNotBound"), error.GetMessageKey());
    }

    // The child finds the column in its parent: an outer reference.
    child.SetCurrentClause(AE_CLAUSE_WHERE);
    AEColumnInfo outer;
    child.ResolveColumn(AEColumnName{orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"b")},
                        outer);
    EXPECT_TRUE(outer.m_isOuterReference);
    // The column information names the scope that owns the table, not the one that asked. Only the
    // asking scope is marked as having an outer reference.
    EXPECT_EQ(&root, outer.m_queryScope);
    EXPECT_TRUE(child.HasOuterReference());
    EXPECT_FALSE(root.HasOuterReference());

    // GROUP BY sees only its own query; a sub-query of GROUP BY may not
    // reach outward.
    child.SetCurrentClause(AE_CLAUSE_GROUP_BY);
    // b exists in the parent and was found a moment ago from WHERE; in GROUP BY the search stops
    // at the child, and FindColumn answers false instead of throwing.
    EXPECT_FALSE(child.FindColumn(
        AEColumnName{orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"b")}, info));
    child.SetCurrentClause(AE_CLAUSE_WHERE);
    // Now the child may search outward again, but the parent it reaches is itself in GROUP BY, and
    // that is an error rather than a name not found.
    root.SetCurrentClause(AE_CLAUSE_GROUP_BY);
    try
    {
        child.FindColumn(AEColumnName{orvel_wstring(), orvel_wstring(), orvel_wstring(), orvel_wstring(u"b")},
                         info);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"AggrFnAndSubQueryInGroupBy"), error.GetMessageKey());
    }

    // Generated names count per scope.
    EXPECT_EQ(orvel_wstring(u"EXPR_1"), root.GenerateColumnName());
    EXPECT_EQ(orvel_wstring(u"EXPR_2"), root.GenerateColumnName());
    // The child starts at 1 although its parent has already handed out two names.
    EXPECT_EQ(orvel_wstring(u"EXPR_1"), child.GenerateColumnName());
}

TEST_F(AEQueryScopeTest, SortSpecificationsAndOrderByNode)
{
    m_engine->CreateContext();
    AEQueryScope scope(m_engine.Get());
    // Taking before anything was set is refused, and so is a null node or a null specification.
    // None of these refused calls leaves anything behind, since the valid specification below is
    // still accepted.
    EXPECT_THROW(scope.TakeSortSpec(), SEInvalidOperationException);
    EXPECT_THROW(scope.SetOrderByNode(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(scope.SetSortSpec(AutoPtr<std::vector<AESortSpec>>()), SEInvalidArgumentException);
    scope.SetSortSpec(AutoPtr<std::vector<AESortSpec>>(new std::vector<AESortSpec>{{0, true}}));
    // While one specification is pending a second is refused, even an empty one. Taking hands the
    // pending one over and leaves the scope without any, so the next take throws.
    EXPECT_THROW(scope.SetSortSpec(AutoPtr<std::vector<AESortSpec>>(new std::vector<AESortSpec>())),
                 SEInvalidOperationException);
    EXPECT_EQ(1u, scope.TakeSortSpec()->size());
    EXPECT_THROW(scope.TakeSortSpec(), SEInvalidOperationException);

    // A pending ORDER BY also marks the block as sorted, so that its limit
    // goes to the sort.
    PSNonTerminalParseNode sortList(PS_NT_SORT_SPECIFICATION_LIST);
    // The node lives on the test's stack, and the scope hands back the very same pointer.
    PSParseNode* node = &sortList;
    EXPECT_FALSE(scope.GetQueryBlockInfo().HasOrderBy());
    scope.SetOrderByNode(node);
    EXPECT_TRUE(scope.GetQueryBlockInfo().HasOrderBy());
    EXPECT_EQ(node, scope.GetOrderByNode());
}

TEST_F(AEQueryScopeTest, EqualAggregatesAreComputedOnce)
{
    m_engine->CreateContext();
    AEQueryScope scope(m_engine.Get());
    // Gives m_values[0] to m_values[4]: SUM(a), SUM(a + 1), SUM(a - 1), SUM(a) again and COUNT(*).
    BuildSelect("SELECT SUM(a), SUM(a + 1), SUM(a - 1), SUM(a), COUNT(*) FROM t", scope);
    // HAVING goes first because the scope refuses a HAVING aggregate once the select list has
    // begun.
    scope.SetCurrentClause(AE_CLAUSE_HAVING);
    SharedPtr<AEProxyColumn> first = scope.AddAggregate(m_values[0]);
    scope.SetCurrentClause(AE_CLAUSE_SELECT_LIST);
    std::vector<uint16_t> numbers;
    for (size_t i = 1; i < m_values.size(); ++i)
    {
        numbers.push_back(scope.AddAggregate(m_values[i])->GetColumnNum());
    }
    // SUM(a) again reuses entry 0; expressions differing by their operator
    // stay apart.
    EXPECT_EQ(0, first->GetColumnNum());
    // In call order: SUM(a + 1) becomes entry 1, SUM(a - 1) entry 2, the repeated SUM(a) finds
    // entry 0, and COUNT(*) becomes entry 3.
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 0, 3}), numbers);
    // One proxy column for each of the five calls, although they share four entries.
    EXPECT_EQ(5u, scope.GetProxyColumns().size());
    // Clause order: no HAVING aggregate after the select list.
    scope.SetCurrentClause(AE_CLAUSE_HAVING);
    EXPECT_THROW(scope.AddAggregate(m_values[1]), SELogicErrorException);
    scope.SetCurrentClause(AE_CLAUSE_ORDER_BY);
    // SUM(a + 1) is already entry 1, so ORDER BY adds nothing and the list taken below still has
    // four children. Taking it empties the scope, and a second take throws.
    scope.AddAggregate(m_values[1]);
    EXPECT_FALSE(scope.GetQueryBlockInfo().IsProjectionNeeded());
    AutoPtr<AEValueList> list = scope.TakeAggrList();
    EXPECT_EQ(4u, list->GetNumChildren());
    EXPECT_THROW(scope.TakeAggrList(), SEInvalidOperationException);
}

TEST_F(AEQueryScopeTest, EqualGroupingExpressionsMergeWhenTheEngineSaysSo)
{
    for (const char16_t* merge : {u"Y", u"N"})
    {
        // Set before the context and the scope are made. Each pass has its own scope, so the
        // grouping expressions of one do not count in the other.
        SetEngineText(5, merge);
        m_engine->CreateContext();
        AEQueryScope scope(m_engine.Get());
        BuildSelect("SELECT a, a, b FROM t", scope);
        scope.SetCurrentClause(AE_CLAUSE_GROUP_BY);
        EXPECT_FALSE(scope.AddGroupingExpr(m_values[0]).IsNull());
        // AddGroupingExpr returns null when the expression was merged into an equal one, so with
        // "Y" the second a gives null and with "N" it gets an entry of its own.
        const bool isRepeatAdded = !scope.AddGroupingExpr(m_values[1]).IsNull();
        EXPECT_FALSE(scope.AddGroupingExpr(m_values[2]).IsNull());
        EXPECT_EQ(orvel_wstring(u"N") == orvel_wstring(merge), isRepeatAdded);
        EXPECT_EQ(isRepeatAdded ? 3 : 2, scope.GetQueryBlockInfo().GetGroupingCount());
        // A repeat of a grouping expression elsewhere finds its entry.
        SharedPtr<AEProxyColumn> found = scope.FindGroupingExpr(m_values[2].Get());
        ASSERT_FALSE(found.IsNull());
        // With "N" the entries are a, a, b and b is number 2; with "Y" they are a, b and b is
        // number 1.
        EXPECT_EQ(isRepeatAdded ? 2 : 1, found->GetColumnNum());
        // Grouping expressions come before every aggregate.
        scope.SetCurrentClause(AE_CLAUSE_SELECT_LIST);
        // The plain column b stands in for an aggregate here; what matters is that the aggregate
        // list has begun. The grouping expression is then added to the block information directly.
        scope.AddAggregate(m_values[2]);
        EXPECT_THROW(scope.GetQueryBlockInfo().AddGroupingExpr(m_values[0]), SELogicErrorException);
    }
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
