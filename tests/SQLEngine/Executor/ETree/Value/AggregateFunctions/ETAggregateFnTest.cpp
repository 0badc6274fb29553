/*
 * Drives single aggregate nodes by hand. A Rig puts an aggregate over a column of literal rows; a
 * test sets the column's row index, calls Update for that row and reads the result back as text.
 * The node pulls its value from the column during Update, so the index has to be set first. The
 * tests pin down which class and function type a form reports, how the running state behaves
 * across reads, Reset and Close, and at which call an error appears.
 */
#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// Members are initialised in declaration order, and the column and node are built from
// m_operandType, so the types must stay declared above them.
struct Rig
{
    Rig(const std::string& function, const std::string& type, const std::vector<const char*>& rows,
        const std::string& resultType)
        : m_operandType(MakeType(type)), m_resultType(MakeType(resultType)),
          m_column(new GroupColumn(*m_operandType, rows)),
          m_node(MakeAggregate(function, SharedPtr<ETValueExpr>(m_column), m_operandType.Get()))
    {}

    void UpdateAll()
    {
        // Leaves m_row equal to the row count, so a further Update needs the index set again.
        for (m_column->m_row = 0; m_column->m_row < m_column->GetRowCount(); ++m_column->m_row)
        {
            m_node->Update();
        }
    }

    std::string Read()
    {
        // The null flag is cleared before the read, so a NULL result can only come from the node.
        // RetrieveData must return false, as it returns true while part of a value is still to be
        // fetched.
        ETDataRequest request(m_resultType.Get(), false);
        request.GetData()->SetNull(false);
        EXPECT_FALSE(m_node->RetrieveData(request));
        return ValueText(*request.GetData());
    }

    AutoPtr<SqlTypeMetadata> m_operandType;
    AutoPtr<SqlTypeMetadata> m_resultType;
    // Owned through the shared pointer handed to MakeAggregate, so it is usable only while m_node
    // lives.
    GroupColumn* m_column;
    SharedPtr<ETAggregateFn> m_node;
};

class AggregateVisitor : public ETNodeVisitor
{
public:
    void VisitAggregateFn(ETAggregateFn* node) override { m_visited = node; }
    ETAggregateFn* m_visited = nullptr;
};

TEST(ETAggregateFnTest, DescribesItself)
{
    // The operand type picks the class as well as the function: intervals that end in seconds have
    // their own SUM and AVG classes, and MIN over characters has one apart from MIN over numbers.
    CheckForms({
        {"COUNT", "VARCHAR", "ETCountAggrFn", SE_FUNCT_COUNT},
        {"SUM", "INTEGER", "ETSumAggrFn", SE_FUNCT_SUM},
        {"SUM", "DAY TO SECOND", "ETSumIntervalSecondAggrFn", SE_FUNCT_SUM},
        {"AVG", "DECIMAL", "ETAvgAggrFn", SE_FUNCT_AVG},
        {"AVG", "SECOND", "ETAvgIntervalSecondAggrFn", SE_FUNCT_AVG},
        {"MAX", "DATE", "ETMaxAggrFn", SE_FUNCT_MAX},
        {"MIN", "UBIGINT", "ETMinAggrFn", SE_FUNCT_MIN},
        {"MIN", "WCHAR", "ETExtremeCharAggrFn", SE_FUNCT_MIN},
    });
    Rig sum("SUM", "INTEGER", {}, "DOUBLE");
    EXPECT_FALSE(sum.m_node->IsRelationalExpr());
    ASSERT_EQ(1u, sum.m_node->GetChildCount());
    EXPECT_EQ(sum.m_column, sum.m_node->GetChild(0));
    AggregateVisitor visitor;
    sum.m_node->Accept(&visitor);
    EXPECT_EQ(sum.m_node.Get(), visitor.m_visited);
}

TEST(ETAggregateFnTest, ResultIsReadAgainUntilResetOrClose)
{
    Rig rig("SUM", "INTEGER", {"1", "2"}, "DOUBLE");
    rig.m_node->Open();
    EXPECT_TRUE(rig.m_column->IsOpen());
    EXPECT_TRUE(rig.m_node->IsOpen());
    rig.m_node->Reset();
    rig.m_column->m_row = 0;
    rig.m_node->Update();
    EXPECT_EQ("1", rig.Read()); // between two rows: the rows so far
    rig.m_column->m_row = 1;
    rig.m_node->Update();
    EXPECT_EQ("3", rig.Read());
    EXPECT_EQ("3", rig.Read());
    rig.m_node->Reset();
    EXPECT_EQ("NULL", rig.Read());
    EXPECT_EQ(2, rig.m_column->m_retrievals); // Reset does not reach the operand
    // Fills the state with 3 again after the Reset, so that the NULL read below shows that Close
    // discards it.
    rig.UpdateAll();
    rig.m_node->Close();
    EXPECT_FALSE(rig.m_column->IsOpen());
    EXPECT_EQ("NULL", rig.Read());

    // A count over nothing is 0 and not NULL, so a closed COUNT reads 0 where the closed SUM reads
    // NULL.
    Rig count("COUNT", "INTEGER", {"1", "2"}, "BIGINT");
    count.UpdateAll();
    count.m_node->Close();
    EXPECT_EQ("0", count.Read());
}

TEST(ETAggregateFnTest, FailuresLeaveTheState)
{
    // A leading-precision failure is raised at every read, and the record
    // is still written.
    Rig day("SUM", "DAY(2)", {"60", "50"}, "DAY(2)");
    // 60 + 50 = 110 needs three leading digits where DAY(2) allows two. The updates run outside
    // Outcome, so the error has to come from Read.
    day.UpdateAll();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ("!LeadingPrecisionExceeded", Outcome([&]() { return day.Read(); }));
    }
}

TEST(ETAggregateFnTest, LongOperandsAreCountedFromTheirPrefix)
{
    const std::string longText(10000, 'x');
    Rig rig("COUNT", "LONGVARCHAR", {longText.c_str(), longText.c_str(), nullptr}, "BIGINT");
    rig.UpdateAll();
    EXPECT_EQ("2", rig.Read());
}

TEST(ETAggregateFnTest, NullMetadataIsRefused)
{
    // "made" is returned only if nothing is thrown, and then the comparison fails.
    EXPECT_EQ("!InvalidArgument", Outcome([]() {
                  MakeAggregate("COUNT", SharedPtr<ETValueExpr>(new TestValue()), nullptr);
                  return std::string("made");
              }));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
