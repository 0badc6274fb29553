/*
 * Checks value nodes of the expression tree: searched and simple CASE, DEFAULT, COUNT(*), column
 * references and scalar sub-queries. A test builds a node over small fake operands, calls
 * RetrieveData with a request and compares what the request then holds, mostly through Text. A
 * request is reused within a test, so a result must be read before the next retrieval replaces it.
 * Sub-queries are opened before they are read, because one that is not correlated computes its
 * value at that point. The two fixtures share the free helper functions but no state.
 */
#include <cstring>
#include <sqlext.h>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"
#include "SQLEngine/Executor/ETree/Value/ETSearchedCase.h"
#include "SQLEngine/Executor/ETree/Value/ETSimpleCase.h"
#include "SQLEngine/Executor/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/Executor/ETree/Value/ETValueSubQuery.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"
#include "tests/SQLEngine/Executor/TemporaryTable/FakeRelation.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;
using FakeRelation = Test::FakeRelation;

// The caller owns the returned type and must keep it alive while a request or node refers to it,
// since those are handed the bare pointer.
AutoPtr<SqlTypeMetadata> VarcharType()
{
    AutoPtr<SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 0);
    type->SetLengthOrIntervalPrecision(20);
    return type;
}

// The text a request holds; "NULL" for NULL.
std::string Text(const ETDataRequest& request)
{
    // The null flag is tested before the buffer is touched. The length comes from the data, so no
    // terminator is needed, and the bytes are copied, so the string outlives the next retrieval.
    const Support::SqlData* data = request.GetData();
    return data->IsNull() ? "NULL"
                          : std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength());
}

SharedPtr<ETValueExpr> Value(const char* text)
{
    return SharedPtr<ETValueExpr>(new TestText(text));
}

// The condition's truth value is fixed by the test, so ET_UNKNOWN can be given directly without
// building a comparison that yields it.
SharedPtr<ETValueExpr> When(ETBoolean condition, const char* result)
{
    return SharedPtr<ETValueExpr>(
        new ETSearchedWhenClause(AutoPtr<ETBooleanExpr>(new TestCondition(condition)), Value(result)));
}

// Keeps the order of the arguments, which matters because CASE takes the first clause that
// matches.
AutoPtr<ETValueList> List(std::initializer_list<SharedPtr<ETValueExpr>> values)
{
    AutoPtr<ETValueList> list(new ETValueList());
    for (const SharedPtr<ETValueExpr>& value : values)
    {
        list->AddElement(value);
    }
    return list;
}

class ETValueNodesTest : public ::testing::Test
{
protected:
    // m_type must stay declared before m_request: members are initialized in declaration order,
    // and the request is built from this pointer.
    AutoPtr<SqlTypeMetadata> m_type = VarcharType();
    ETDataRequest m_request{m_type.Get(), false};

    void SetUp() override { m_request.SetMaxSize(-1); }
};

TEST_F(ETValueNodesTest, SearchedCaseTakesTheFirstTrueClauseElseTheElse)
{
    // An unknown condition does not select its clause, so the ELSE value is read.
    ETSearchedCase unknownPasses(List({When(ET_UNKNOWN, "1")}), Value("2"));
    unknownPasses.RetrieveData(m_request);
    EXPECT_EQ("2", Text(m_request));

    ETSearchedCase firstWins(List({When(ET_FALSE, "a"), When(ET_TRUE, "b"), When(ET_TRUE, "c")}), Value("d"));
    firstWins.RetrieveData(m_request);
    EXPECT_EQ("b", Text(m_request));

    // An absent ELSE is replaced by a NULL node instead of being left out, so child 1 still exists
    // and child 2 is the first index refused.
    ETSearchedCase withoutElse(List({When(ET_FALSE, "a")}), SharedPtr<ETValueExpr>());
    withoutElse.RetrieveData(m_request);
    EXPECT_EQ("NULL", Text(m_request));
    EXPECT_EQ(ET_NT_NULL, withoutElse.GetChild(1)->GetNodeType());
    EXPECT_THROW(withoutElse.GetChild(2), SEInvalidOperationException);

    // Only WHEN clauses stand in the list.
    EXPECT_THROW(ETSearchedCase(List({Value("x")}), Value("y")), SEInvalidArgumentException);
    // A WHEN clause without a result expression is refused at construction.
    EXPECT_THROW(ETSimpleWhenClause(Value("x"), SharedPtr<ETValueExpr>()), SEInvalidArgumentException);
}

TEST_F(ETValueNodesTest, PlaceholdersAndCountStar)
{
    ETDefault byDefault;
    // The flag is cleared first so that the last check can show that ETDefault leaves the data
    // alone and reports itself through the request's default mark.
    m_request.GetData()->SetNull(false);
    EXPECT_FALSE(byDefault.RetrieveData(m_request));
    EXPECT_TRUE(m_request.IsDefault());
    EXPECT_FALSE(m_request.GetData()->IsNull());

    ETDataRequest count;
    count.SetType(SQL_BIGINT);
    ETCountStarAggrFn countStar;
    // With no Update after Reset the count is 0, not NULL.
    countStar.Reset();
    countStar.RetrieveData(count);
    int64_t value = -1;
    std::memcpy(&value, count.GetData()->GetBuffer(), sizeof(value));
    EXPECT_EQ(0, value);
    countStar.Update();
    countStar.Update();
    // A holder that last carried NULL reads the count, never NULL.
    count.GetData()->SetNull(true);
    countStar.RetrieveData(count);
    EXPECT_FALSE(count.GetData()->IsNull());
    std::memcpy(&value, count.GetData()->GetBuffer(), sizeof(value));
    EXPECT_EQ(2, value);
    EXPECT_THROW(countStar.GetChild(0), SEInvalidOperationException);
}

TEST_F(ETValueNodesTest, ColumnReferencesReadTheRelationsCurrentRow)
{
    // Declared before the column reference, which is given its address, so that it is destroyed
    // after it.
    FakeRelation relation(0);
    relation.AddRow({{false, "k"}, {false, "first"}});
    relation.AddRow({{false, "l"}, {true, ""}});
    ETColumnRef column(&relation, 1);
    EXPECT_EQ(&column, column.GetAsColumnRef());
    column.RetrieveData(m_request);
    EXPECT_EQ("first", Text(m_request));
    // The column looks up the current row at each retrieval, so moving the relation is enough to
    // change its value. Row 1 has its null flag set, hence NULL.
    relation.SetCurrentRow(1);
    column.RetrieveData(m_request);
    EXPECT_EQ("NULL", Text(m_request));
    EXPECT_THROW(ETColumnRef(nullptr, 0), SEInvalidArgumentException);
}

// A sub-query over the fake relation's rows, column 0.
class FakeSubQuery : public FakeRelation
{
public:
    FakeSubQuery() : FakeRelation(0) {}

    void Open(uint32_t type) override
    {
        // Opening also rewinds, so a reopened sub-query starts again at row 0.
        FakeRelation::Open(type);
        m_next = 0;
    }
    // Rewinds without reopening, so the same rows can be walked again.
    void Reset() override { m_next = 0; }
    bool DoMove(const ETMoveRequest&) override
    {
        // The move request is ignored and each call steps one row forward. With two rows the calls
        // select row 0, then row 1, then return false and leave row 1 current.
        if (m_next >= static_cast<size_t>(GetRowCount()))
        {
            return false;
        }
        SetCurrentRow(m_next++);
        return true;
    }

    // Index of the row the next successful move selects; it equals the row count once the rows are
    // used up.
    size_t m_next = 0;
};

TEST_F(ETValueNodesTest, ScalarSubQueriesGiveNullForNoRowAndRefuseASecondRow)
{
    // The node takes ownership through the AutoPtr. The raw pointers in this test are kept only to
    // add or change rows and must not be deleted here.
    FakeSubQuery* empty = new FakeSubQuery();
    ETValueSubQuery none(AutoPtr<ETRelationalExpr>(empty), m_type.Get(), false);
    none.Open();
    none.RetrieveData(m_request);
    EXPECT_EQ("NULL", Text(m_request));

    FakeSubQuery* two = new FakeSubQuery();
    // The two rows are equal on purpose: the number of rows is what counts, not whether their
    // values differ. The error comes from Open, before any retrieval.
    two->AddRow({{false, "same"}});
    two->AddRow({{false, "same"}});
    ETValueSubQuery twoRows(AutoPtr<ETRelationalExpr>(two), m_type.Get(), false);
    try
    {
        twoRows.Open();
        ADD_FAILURE() << "no error";
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(u"InvalidValueSubQuery", error.GetMessageKey().ToStdWString());
        // SQLSTATE 21000 is the standard's cardinality violation.
        EXPECT_EQ(Support::DIAG_21000, error.GetDiagState());
    }

    // Not correlated: computed once at Open; correlated: read afresh.
    FakeSubQuery* one = new FakeSubQuery();
    one->AddRow({{false, "old"}});
    ETValueSubQuery once(AutoPtr<ETRelationalExpr>(one), m_type.Get(), false);
    once.Open();
    // Changed after Open, so reading "old" shows that the value was stored and the row is not read
    // again.
    one->GetRow(0)[0].m_bytes = "new";
    once.RetrieveData(m_request);
    EXPECT_EQ("old", Text(m_request));

    FakeSubQuery* outer = new FakeSubQuery();
    outer->AddRow({{false, "old"}});
    ETValueSubQuery correlated(AutoPtr<ETRelationalExpr>(outer), m_type.Get(), true);
    // The mark is already set by constructing the correlated node, before Open.
    EXPECT_TRUE(outer->IsRetainCachesMarked());
    correlated.Open();
    outer->GetRow(0)[0].m_bytes = "new";
    correlated.RetrieveData(m_request);
    EXPECT_EQ("new", Text(m_request));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

// Holds its own request and types, and adds the INTEGER type by which operand and WHEN values are
// compared.
class ETSimpleCaseTest : public ::testing::Test
{
protected:
    // The value is stored as the raw bytes of a 32-bit integer, matching the SQL_INTEGER
    // comparison type.
    static SharedPtr<ETValueExpr> Int(int32_t value)
    {
        return SharedPtr<ETValueExpr>(new TestValue(TestValue::BytesOf(value)));
    }

    // CASE operand WHEN values[i] THEN results[i] ... ELSE elseValue END, compared as INTEGER.
    AutoPtr<ETSimpleCase> Case(SharedPtr<ETValueExpr> operand,
                               const std::vector<SharedPtr<ETValueExpr>>& values,
                               const std::vector<const char*>& results, const char* elseValue)
    {
        // results must have at least as many entries as values, since both are read with the same
        // index. Types and collations get one entry per WHEN, and the collations stay empty. The
        // types are bare pointers to m_integer, so a node must not outlive the fixture.
        AutoPtr<ETValueList> clauses(new ETValueList());
        std::vector<Support::SqlTypeMetadata*> types;
        std::vector<SharedPtr<DSI::ICollation>> collations;
        for (size_t i = 0; i < values.size(); ++i)
        {
            clauses->AddElement(SharedPtr<ETValueExpr>(new ETSimpleWhenClause(values[i], Value(results[i]))));
            types.push_back(m_integer.Get());
            collations.emplace_back();
        }
        // A null elseValue becomes an empty pointer, meaning no ELSE, and is not passed to Value
        // as text.
        return AutoPtr<ETSimpleCase>(new ETSimpleCase(
            operand, std::move(clauses), (nullptr == elseValue) ? SharedPtr<ETValueExpr>() : Value(elseValue),
            nullptr, nullptr, false, m_integer.Get(), types, collations));
    }

    std::string Read(ETSimpleCase& node)
    {
        node.RetrieveData(m_request);
        return Text(m_request);
    }

    AutoPtr<Support::SqlTypeMetadata> m_integer =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0);
    AutoPtr<Support::SqlTypeMetadata> m_text = VarcharType();
    ETDataRequest m_request{m_text.Get(), false};
    void SetUp() override { m_request.SetMaxSize(-1); }
};

TEST_F(ETSimpleCaseTest, TheFirstEqualWhenWinsAndWhenNullTakesANullOperand)
{
    // The raw pointer gives access to the retrieval counter, while the shared pointer owns the
    // operand.
    TestValue* operand = new TestValue(TestValue::BytesOf(int32_t(2)));
    SharedPtr<ETValueExpr> shared(operand);
    AutoPtr<ETSimpleCase> node = Case(shared, {Int(1), Int(2), Int(2)}, {"a", "b", "c"}, "z");
    // Operand 2 fails against 1 and equals the second value, so "b" wins and the later equal value
    // is not chosen.
    EXPECT_EQ("b", Read(*node));
    // The operand is read once per retrieval, however many WHEN values.
    const int reads = operand->m_retrievals;
    EXPECT_EQ("b", Read(*node));
    EXPECT_EQ(reads + 1, operand->m_retrievals);

    AutoPtr<ETSimpleCase> none = Case(Int(7), {Int(1)}, {"a"}, nullptr);
    EXPECT_EQ("NULL", Read(*none));

    // Under SQL's = a comparison with NULL is unknown, but here WHEN NULL matches a NULL operand
    // and gives "1". The operand 3 below does not match it and falls to the ELSE value "2".
    SharedPtr<ETValueExpr> null(new ETNull());
    AutoPtr<ETSimpleCase> whenNull = Case(SharedPtr<ETValueExpr>(new TestValue()), {null}, {"1"}, "2");
    EXPECT_EQ("1", Read(*whenNull));
    AutoPtr<ETSimpleCase> notNull = Case(Int(3), {SharedPtr<ETValueExpr>(new ETNull())}, {"1"}, "2");
    EXPECT_EQ("2", Read(*notNull));
    // A simple CASE reports the node type of a searched CASE, so the type alone does not tell the
    // two apart.
    EXPECT_EQ(ET_NT_SEARCHED_CASE, notNull->GetNodeType());
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
