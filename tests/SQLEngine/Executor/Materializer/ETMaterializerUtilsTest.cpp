#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/ETree/ETNodeType.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownFilter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::AutoVector;
using Support::SharedPtr;

class ETMaterializerUtilsTest : public MaterializerTestFixture
{
protected:
    // The filters of the WHERE condition of the prepared statement.
    AutoVector<IPushDownFilter> Filters(const std::string& sql)
    {
        Prepare(sql);
        AutoVector<IPushDownFilter> filters;
        ETMaterializerUtils::AddConjunctFilters(WhereCondition(), filters);
        return filters;
    }

    std::string Text(AENode* node) { return (nullptr == node) ? "none" : LogText(node); }

    // The relations a column of the tree names, by their log strings, in
    // pre-order.
    static std::vector<AENode*> ColumnRelations(AENode* root)
    {
        std::vector<AENode*> relations;
        for (AENode* column : FindNodes(root, AE_NT_COLUMN))
        {
            relations.push_back(column->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
        }
        return relations;
    }
};

TEST_F(ETMaterializerUtilsTest, ConjunctsBecomeFiltersAndTheUnmarkedOnesTheResidual)
{
    AutoVector<IPushDownFilter> filters = Filters("SELECT a FROM t WHERE a > 0 AND (c > 0 AND b IS NULL)");
    ASSERT_EQ(3u, filters.size());
    EXPECT_EQ(AE_NT_COMPARISON, filters[0]->GetFilter()->GetNodeType());
    EXPECT_EQ(AE_NT_COMPARISON, filters[1]->GetFilter()->GetNodeType());
    EXPECT_EQ(AE_NT_NULL_PREDICATE, filters[2]->GetFilter()->GetNodeType());
    EXPECT_EQ(1u, Filters("SELECT a FROM t WHERE a > 0 OR c > 0").size());

    filters = Filters("SELECT a FROM t WHERE a > 0 AND (c > 0 AND b IS NULL)");
    ETPushDownContainer container;
    container.AddFilters(std::vector<IPushDownFilter*>(filters.begin(), filters.end()));
    // Nothing marked: a copy of the whole condition, never the condition.
    AutoPtr<AEBooleanExpr> residual =
        ETMaterializerUtils::BuildResidualCondition(WhereCondition(), &container);
    ASSERT_FALSE(residual.IsNull());
    EXPECT_NE(WhereCondition(), residual.Get());
    EXPECT_EQ(Text(WhereCondition()), Text(residual.Get()));
    // The middle conjunct decided below: the other two remain.
    filters[1]->SetPassedDown();
    residual = ETMaterializerUtils::BuildResidualCondition(WhereCondition(), &container);
    ASSERT_EQ(AE_NT_AND, residual->GetNodeType());
    EXPECT_EQ(AE_NT_COMPARISON, residual->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_NULL_PREDICATE, residual->GetChild(1)->GetNodeType());
    // Everything decided below: no residual.
    filters[0]->SetPassedDown();
    filters[2]->SetPassedDown();
    EXPECT_TRUE(ETMaterializerUtils::BuildResidualCondition(WhereCondition(), &container).IsNull());
}

TEST_F(ETMaterializerUtilsTest, TheResidualIsMaterializedAndKeptByTheStatement)
{
    AutoVector<IPushDownFilter> filters = Filters("SELECT a FROM t WHERE a > 0 AND (c > 0 AND b IS NULL)");
    ETPushDownContainer container;
    container.AddFilters(std::vector<IPushDownFilter*>(filters.begin(), filters.end()));
    MaterializeTable();
    const auto residual = [&]() {
        return ETMaterializerUtils::MaterializeResidualCondition(m_materializer.Get(), WhereCondition(),
                                                                 filters, &container, "Test");
    };
    // Nothing decided below: the condition itself, linked to its node.
    AutoPtr<ETBooleanExpr> node = residual();
    ASSERT_FALSE(node.IsNull());
    EXPECT_EQ(node.Get(), WhereCondition()->GetExecutionNode());
    // Part decided: the rest, as a copy whose nodes are the new node's.
    filters[0]->SetPassedDown();
    node = residual();
    ASSERT_FALSE(node.IsNull());
    EXPECT_EQ(ET_NT_AND, node->GetNodeType());
    EXPECT_NE(node.Get(), WhereCondition()->GetExecutionNode());
    // ... which only a statement run can keep.
    m_context->SetCurrentStatement(nullptr);
    try
    {
        residual();
        ADD_FAILURE() << "a residual without a statement to keep it";
    }
    catch (const Support::ErrorException& error)
    {
        EXPECT_EQ("error: InvalidOperation [Test]", ErrorText(error));
    }
    // Everything decided below: nothing left to evaluate.
    filters[1]->SetPassedDown();
    filters[2]->SetPassedDown();
    EXPECT_TRUE(residual().IsNull());
}

TEST_F(ETMaterializerUtilsTest, ContainersPassOuterReferencesUpToTheScopeThatHoldsThem)
{
    Prepare("SELECT t.a FROM t, u, w");
    std::vector<AENode*> tables = FindNodes(m_statement, AE_NT_TABLE);
    ASSERT_EQ(3u, tables.size());
    AERelationalExpr* t = tables[0]->GetAsRelationalExpr();
    AERelationalExpr* u = tables[1]->GetAsRelationalExpr();
    AERelationalExpr* w = tables[2]->GetAsRelationalExpr();
    ETPushDownContainer top;
    ETPushDownContainer join(&top);
    join.AddLocalRelation(t);
    join.AddLocalRelation(u);
    ETPushDownContainer operand(&join);
    operand.AddOuterReference(u);
    operand.AddOuterReference(w);
    EXPECT_EQ((std::set<AERelationalExpr*>{u, w}), operand.GetOuterReferences());
    // The join's own relation stops there; the other climbs on.
    EXPECT_EQ((std::set<AERelationalExpr*>{w}), join.GetOuterReferences());
    EXPECT_EQ((std::set<AERelationalExpr*>{w}), top.GetOuterReferences());

    EXPECT_THROW(operand.AddOuterReference(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(operand.AddFilter(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(ETPushDownFilter(nullptr), SEInvalidArgumentException);
    std::vector<AESortSpec> sort;
    EXPECT_THROW(operand.SetSort(nullptr), SEInvalidArgumentException);
    operand.SetSort(&sort);
    EXPECT_EQ(&sort, operand.GetSort());
    EXPECT_THROW(operand.SetSort(&sort), SEInvalidOperationException);
}

TEST_F(ETMaterializerUtilsTest, AClonedSubQueryKeepsItsOuterReferences)
{
    Prepare("SELECT a FROM t WHERE EXISTS (SELECT d FROM u WHERE u.a = t.a)");
    AEBooleanExpr* exists = WhereCondition();
    AutoPtr<AEBooleanExpr> clone = ETMaterializerUtils::CloneBooleanExpr(exists);
    const std::vector<AENode*> original = ColumnRelations(exists);
    const std::vector<AENode*> copied = ColumnRelations(clone.Get());
    ASSERT_EQ(original.size(), copied.size());
    std::vector<AENode*> cloneRelations;
    for (AETreeWalker walker(clone.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_TABLE == node->GetNodeType())
        {
            cloneRelations.push_back(node);
        }
    }
    AENode* outerTable = FindNodes(m_statement, AE_NT_TABLE).at(0);
    for (size_t i = 0; i < copied.size(); ++i)
    {
        if (original[i] == outerTable)
        {
            EXPECT_EQ(outerTable, copied[i]) << i;
        }
        else
        {
            EXPECT_NE(original[i], copied[i]) << i;
            EXPECT_NE(cloneRelations.end(),
                      std::find(cloneRelations.begin(), cloneRelations.end(), copied[i]));
        }
    }
}

TEST_F(ETMaterializerUtilsTest, AFilterOnADerivedTableIsRewrittenInItsTerms)
{
    Prepare("SELECT x FROM (SELECT a + 1 AS x, b FROM t) s WHERE s.x > 2 AND s.b IS NULL AND 1 = 1");
    AutoVector<IPushDownFilter> filters;
    ETMaterializerUtils::AddConjunctFilters(WhereCondition(), filters);
    ASSERT_EQ(3u, filters.size());
    ETPushDownContainer outer;
    outer.AddFilters(std::vector<IPushDownFilter*>(filters.begin(), filters.end()));
    AESubQuery* derived =
        FindNodes(m_statement, AE_NT_SUBQUERY).at(0)->GetAsRelationalExpr()->GetAsSubQuery();
    ETPushDownContainer inner(&outer);
    AutoVector<IPushDownFilter> wrappers;
    ETMaterializerUtils::PushDownThroughSubquery(m_statement, derived, &outer, inner, wrappers);
    ASSERT_EQ(3u, inner.GetFilters().size());
    ASSERT_EQ(2u, wrappers.size());
    // The builder puts the constant conjunct first. The derived table's
    // column is its select item, over the table inside.
    IPushDownFilter* rewritten = inner.GetFilters()[1];

    EXPECT_EQ(1u, FindNodes(rewritten->GetFilter(), AE_NT_ADD).size());
    for (AENode* relation : ColumnRelations(rewritten->GetFilter()))
    {
        EXPECT_EQ(AE_NT_TABLE, relation->GetNodeType());
    }
    // A conjunct that does not read the derived table passes as it is.
    EXPECT_EQ(filters[0], inner.GetFilters()[0]);
    // Deciding the rewritten conjunct decides the outer one.
    rewritten->SetPassedDown();
    EXPECT_TRUE(filters[1]->IsPassedDown());
    EXPECT_FALSE(filters[2]->IsPassedDown());

    // A UNION receives no filter.
    Prepare("SELECT a FROM (SELECT a FROM t UNION SELECT a FROM u) s WHERE s.a > 2");
    AutoVector<IPushDownFilter> unionFilters;
    ETMaterializerUtils::AddConjunctFilters(WhereCondition(), unionFilters);
    ETPushDownContainer unionOuter;
    unionOuter.AddFilters(std::vector<IPushDownFilter*>(unionFilters.begin(), unionFilters.end()));
    ETPushDownContainer unionInner(&unionOuter);
    AutoVector<IPushDownFilter> unionWrappers;
    ETMaterializerUtils::PushDownThroughSubquery(
        m_statement, FindNodes(m_statement, AE_NT_SUBQUERY).at(0)->GetAsRelationalExpr()->GetAsSubQuery(),
        &unionOuter, unionInner, unionWrappers);
    EXPECT_TRUE(unionInner.GetFilters().empty());
}

// A value is the same for every row when it reads no column and calls no
// function whose answer may change between calls (the time of day, a random
// number) or that a data store defines.
TEST_F(ETMaterializerUtilsTest, RowIndependentValuesReadNoRowAndCallNoChangingFunction)
{
    const std::pair<const char*, bool> cases[] = {
        {"'abc'", true},
        {"? + 1", true},
        {"CAST('12' AS INTEGER)", true},
        {"{fn CONVERT(1.5, SQL_VARCHAR)}", true},
        {"UPPER('abc')", true},
        {"'ab' || 'c'", true},
        {"{fn LENGTH({fn CONCAT('ab', ?)})}", true},
        {"UPPER(b)", false},
        {"CAST(a AS VARCHAR(10))", false},
        {"{fn CONCAT('ab', b)}", false},
        {"{fn RAND()}", false},
        {"{fn NOW()}", false},
        {"CURRENT_TIMESTAMP", false},
        {"{fn CURDATE()}", false},
        {"{fn DAYOFMONTH({fn CURDATE()})}", false},
    };
    for (const auto& item : cases)
    {
        Prepare(std::string("SELECT a FROM t WHERE b <> ") + item.first);
        AEValueExpr* value = WhereCondition()->GetChild(1)->GetChild(0)->GetAsValueExpr();
        EXPECT_EQ(item.second, ETMaterializerUtils::IsRowIndependent(value)) << item.first;
    }
}

// An IN list is one flat node, however long: a sorted set when no element
// reads the row, the equalities otherwise.
TEST_F(ETMaterializerUtilsTest, AnInListBecomesOneFlatPredicate)
{
    struct Case
    {
        const char* m_condition;
        bool m_usesSet;
    };
    const Case cases[] = {
        {"a IN (1)", true},
        {"a IN (1, 2, 3)", true},
        {"a IN (1, ?, 3 + 4, NULL)", true},
        {"a IN (1, a)", false},
    };
    for (const Case& item : cases)
    {
        Prepare(std::string("SELECT a FROM t WHERE ") + item.m_condition);
        MaterializeTable();
        AutoPtr<ETBooleanExpr> in = m_materializer->MaterializeBooleanExpr(WhereCondition());
        ASSERT_EQ(ET_NT_IN_LIST_PREDICATE, in->GetNodeType()) << item.m_condition;
        EXPECT_EQ(ET_NT_VALUE_LIST, in->GetChild(1)->GetNodeType()) << item.m_condition;
        EXPECT_EQ(item.m_usesSet, static_cast<ETInListPredicate*>(in.Get())->UsesSet()) << item.m_condition;
    }

    // A long list of literals goes from the parser to the set as texts, with
    // no node per value; a value of another kind makes it nodes.
    std::string literals;
    std::string negatives;
    for (int i = 0; i < 100; ++i)
    {
        literals += std::to_string(i) + ", ";
        negatives += "-" + std::to_string(i) + ", ";
    }
    const struct
    {
        std::string m_condition;
        AENodeType m_list;
        bool m_usesSet;
        uint64_t m_elements;
    } longCases[] = {
        {"a IN (" + literals + "NULL, 7E0)", AE_NT_LITERAL_LIST, true, 0},
        {"a NOT IN (" + literals + "1.5)", AE_NT_LITERAL_LIST, true, 0},
        {"a IN (" + literals + "?)", AE_NT_VALUE_LIST, true, 101},
        {"a IN (" + literals + "a)", AE_NT_VALUE_LIST, false, 101},
        {"a IN (" + negatives + "NULL)", AE_NT_LITERAL_LIST, true, 0},
        {"a IN (" + literals + negatives + "-(7), - 2.5, -1E3, 4)", AE_NT_LITERAL_LIST, true, 0},
        {"c NOT IN (" + negatives + "-1.5)", AE_NT_LITERAL_LIST, true, 0},
        {"a IN (" + negatives + "-(-7), -(-(-(2.5))), - -4, 6)", AE_NT_LITERAL_LIST, true, 0},
        {"a IN (" + negatives + "-(1 + 2))", AE_NT_VALUE_LIST, true, 101},
        {"a IN (" + negatives + "-a)", AE_NT_VALUE_LIST, false, 101},
    };
    for (const auto& item : longCases)
    {
        const std::string head = item.m_condition.substr(0, 10);
        Prepare("SELECT a FROM t WHERE " + item.m_condition);
        MaterializeTable();
        AENode* predicate = FindNodes(m_statement, AE_NT_IN_PREDICATE).at(0);
        EXPECT_EQ(item.m_list, predicate->GetChild(1)->GetNodeType()) << head;
        AutoPtr<ETBooleanExpr> in = m_materializer->MaterializeBooleanExpr(predicate->GetAsBooleanExpr());
        ASSERT_EQ(ET_NT_IN_LIST_PREDICATE, in->GetNodeType()) << head;
        EXPECT_EQ(item.m_elements, in->GetChild(1)->GetChildCount()) << head;
        EXPECT_EQ(item.m_usesSet, static_cast<ETInListPredicate*>(in.Get())->UsesSet()) << head;
        if (std::string::npos == item.m_condition.find('?'))
        {
            EXPECT_EQ(SqliteCondition(item.m_condition), EvaluateCondition(item.m_condition)) << head;
        }
    }
}

// A list of integers, short or long, compares with a signed integer column
// as BIGINT where the literals' types would make it DECIMAL, however its
// negative values are written; a value BIGINT does not hold, or one that is
// not an integer, keeps the type the literals make, and so do lists the
// literals' types already compare as integers. Each answers as SQLite does.
TEST_F(ETMaterializerUtilsTest, ListsOfIntegersCompareAsBigint)
{
    // Small values keep the type the list makes without them; large ones
    // (unsigned BIGINT literals) make it DECIMAL.
    std::string small;
    std::string large;
    for (int i = 0; i < 100; ++i)
    {
        small += std::to_string(i) + ", ";
        large += std::to_string(100000 + i) + ", ";
    }
    const struct
    {
        std::string m_condition;
        int16_t m_type;
        int16_t m_typeWithLarge;
    } cases[] = {
        {"a IN (12, -7)", SQL_INTEGER, SQL_BIGINT},
        {"a IN (70000, 3)", SQL_BIGINT, SQL_BIGINT},
        {"a IN (NULL, -7, -(9223372036854775807))", SQL_BIGINT, SQL_BIGINT},
        {"a NOT IN (9223372036854775807, 3)", SQL_BIGINT, SQL_BIGINT},
        {"a IN (-(-7), - -5, -(-(-(8))), -(- - -3), 30)", SQL_INTEGER, SQL_BIGINT},
        {"a IN (-(-9223372036854775807), 10)", SQL_BIGINT, SQL_BIGINT},
        {"a IN (-(-70000), 10)", SQL_BIGINT, SQL_BIGINT},
        {"a IN (9223372036854775808, 1)", SQL_DECIMAL, SQL_DECIMAL},
        {"a IN (1.5, 12)", SQL_DECIMAL, SQL_DECIMAL},
        {"a NOT IN (-7.0)", SQL_DECIMAL, SQL_DECIMAL},
        {"a IN (-(-1.5), 20)", SQL_DECIMAL, SQL_DECIMAL},
        {"c IN (-3, 10)", SQL_DOUBLE, SQL_DOUBLE},
        {"c IN (-(-3), 10)", SQL_DOUBLE, SQL_DOUBLE},
    };
    for (const std::string& padding : {std::string(), small, large})
    {
        for (const auto& item : cases)
        {
            std::string condition = item.m_condition;
            condition.insert(condition.find('(') + 1, padding);
            const std::string tail = condition.substr((condition.size() > 50) ? condition.size() - 50 : 0);
            Prepare("SELECT a FROM t WHERE " + condition);
            AENode* predicate = FindNodes(m_statement, AE_NT_IN_PREDICATE).at(0);
            ASSERT_EQ(padding.empty() ? AE_NT_VALUE_LIST : AE_NT_LITERAL_LIST,
                      predicate->GetChild(1)->GetNodeType())
                << tail;
            EXPECT_EQ((padding == large) ? item.m_typeWithLarge : item.m_type,
                      predicate->GetAsBooleanExpr()->GetMetadata()->GetSqlType())
                << tail;
            EXPECT_EQ(SqliteCondition(condition), EvaluateCondition(condition)) << tail;
        }
    }
}

TEST_F(ETMaterializerUtilsTest, ArgumentsAreConvertedToTheTypesTheirFunctionExpects)
{
    // LEFT expects an INTEGER count: the small literal count is converted.
    Prepare("SELECT LEFT(b, 2) FROM t");
    MaterializeTable();
    AEScalarFn* left = FindNodes(m_statement, AE_NT_SCALAR_FN).at(0)->GetAsValueExpr()->GetAsScalarFn();
    AutoPtr<ETValueList> arguments = ETMaterializerUtils::MaterializeArgumentList(
        m_materializer.Get(), left->GetArguments(), left->GetArgumentMetadata());
    ASSERT_EQ(2u, arguments->GetChildCount());
    EXPECT_EQ(ET_NT_CONVERT, arguments->GetChild(1)->GetNodeType());
    // Items beyond the expected types pass unconverted.
    AutoVector<Support::SqlTypeMetadata> none;
    arguments =
        ETMaterializerUtils::MaterializeArgumentList(m_materializer.Get(), left->GetArguments(), none);
    EXPECT_EQ(ET_NT_COLUMN_REF, arguments->GetChild(0)->GetNodeType());
    EXPECT_EQ(ET_NT_LITERAL, arguments->GetChild(1)->GetNodeType());
}

TEST_F(ETMaterializerUtilsTest, RelationalOperandsAreConvertedOnlyWhereAColumnDiffers)
{
    Prepare("SELECT a FROM t");
    MaterializeTable();
    AERelationalExpr* table = FindNodes(m_statement, AE_NT_TABLE).at(0)->GetAsRelationalExpr();
    std::vector<Support::SqlTypeMetadata*> targets;
    for (uint16_t i = 0; i < table->GetColumnCount(); ++i)
    {
        targets.push_back(table->GetColumn(i)->GetMetadata());
    }
    ETRelationalExpr* scan = m_table.Get();
    ETMaterializerUtils::ConvertRelationalOperand(targets, table, m_table, nullptr);
    EXPECT_EQ(scan, m_table.Get());
    AutoPtr<Support::SqlTypeMetadata> bigint =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BIGINT, false, 0);
    targets[0] = bigint.Get();
    ETMaterializerUtils::ConvertRelationalOperand(targets, table, m_table, nullptr);
    EXPECT_EQ(ET_NT_RELATIONAL_CONVERT, m_table->GetNodeType());
}

TEST_F(ETMaterializerUtilsTest, ARelationIsFoundThroughJoinsAndSelections)
{
    Prepare("SELECT t.a FROM t, u WHERE t.a = u.a");
    std::vector<AENode*> tables = FindNodes(m_statement, AE_NT_TABLE);
    ASSERT_EQ(2u, tables.size());
    Support::AutoVector<ETRelationalExpr> nodes;
    for (AENode* table : tables)
    {
        AutoPtr<ETRelationalExpr> node =
            m_materializer->MaterializeRelationalExpr(table->GetAsRelationalExpr(), nullptr);
        nodes.push_back(node.Detach());
    }
    AENode* select = FindNodes(m_statement, AE_NT_SELECT).at(0);
    uint16_t offset = 0;
    EXPECT_TRUE(ETMaterializerUtils::FindRelationOffset(select, nodes[1], offset));
    EXPECT_EQ(3u, offset);
    offset = 0;
    EXPECT_TRUE(ETMaterializerUtils::FindRelationOffset(select, nodes[0], offset));
    EXPECT_EQ(0u, offset);
    // Not through a projection.
    offset = 0;
    EXPECT_FALSE(ETMaterializerUtils::FindRelationOffset(FindNodes(m_statement, AE_NT_PROJECT).at(0),
                                                         nodes[1], offset));
    EXPECT_EQ(0u, offset);
}

// u's ON conjunct stays in a selection under the join, which the indexed
// join reads into an indexed result: u's columns read that result, and so a
// value cached over them follows its moves; t's row comes from t's own node.
TEST_F(ETMaterializerUtilsTest, ARelationReadThroughAnIndexedResultMovesWithIt)
{
    m_isOptimized = true;
    SetEngineText(1, u"Y");
    AutoPtr<ETStatement> statement = MaterializeQuery(
        "SELECT u.d FROM t JOIN u ON t.a = u.a AND u.d IS NOT NULL WHERE (SELECT MAX(x) FROM w) > 0");
    AERelationalExpr* t = nullptr;
    AERelationalExpr* u = nullptr;
    for (AENode* table : FindNodes(m_statement, AE_NT_TABLE))
    {
        if ("AETable: ks.t\n" == LogText(table))
        {
            t = table->GetAsRelationalExpr();
        }
        else if ("AETable: ks.u\n" == LogText(table))
        {
            u = table->GetAsRelationalExpr();
        }
    }
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, u);
    AENode* selection = u->GetParent();
    ASSERT_EQ(AE_NT_SELECT, selection->GetNodeType());
    ETRelationalExpr* indexed = selection->GetAsRelationalExpr()->GetExecutionNode();
    ASSERT_EQ(ET_NT_INDEXED_RESULT, indexed->GetNodeType());
    EXPECT_NE(indexed, u->GetExecutionNode());
    EXPECT_EQ(indexed, ETMaterializerUtils::ResolveRowSource(u));
    EXPECT_EQ(t->GetExecutionNode(), ETMaterializerUtils::ResolveRowSource(t));

    // With plain joins the outer relation moves by itself; the filtered
    // inner one is replayed from the cache its rows were copied into.
    SetEngineText(1, u"N");
    statement = MaterializeQuery("SELECT u.d FROM t JOIN u ON t.a = u.a AND u.d IS NOT NULL");
    for (AENode* table : FindNodes(m_statement, AE_NT_TABLE))
    {
        AERelationalExpr* relation = table->GetAsRelationalExpr();
        if ("AETable: ks.u\n" == LogText(table))
        {
            ETRelationalExpr* cache = relation->GetParent()->GetAsRelationalExpr()->GetExecutionNode();
            ASSERT_EQ(ET_NT_RELATIONAL_CACHE, cache->GetNodeType());
            EXPECT_EQ(cache, ETMaterializerUtils::ResolveRowSource(relation));
            continue;
        }
        EXPECT_EQ(relation->GetExecutionNode(), ETMaterializerUtils::ResolveRowSource(relation))
            << LogText(table);
    }
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
