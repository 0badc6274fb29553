/*
 * Checks when the base TOP handler hands a row count to the data store. A recording handler notes
 * each count and gives back the table it received, so a test can tell a count that was passed down
 * from one that was not. Limits come from literals, from a column, or from parameters bound to raw
 * bytes of a chosen SQL type. An unsuitable bound value or a column yields a null result without
 * an exception, while a percentage or a non-numeric literal throws.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtAbstractTopHandler.h"
#include "Support/NumberConversionException.h"
#include "tests/SQLEngine/DSIExt/PassdownTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace PassdownTest {
namespace {

// Records the row counts it is given and answers its table.
class RecordingTopHandler : public DSIExtAbstractTopHandler
{
public:
    RecordingTopHandler() : DSIExtAbstractTopHandler(nullptr) {}

    // Returning the same table lets the test compare addresses and see that Passdown hands on both
    // the operand's table and this method's answer unchanged.
    SharedPtr<DSIExtResultSet> PassdownTopN(SharedPtr<DSIExtResultSet> table, uint64_t rowCount) override
    {
        m_rowCounts.push_back(rowCount);
        return table;
    }
    SharedPtr<DSIExtResultSet> PassdownTopNPercent(SharedPtr<DSIExtResultSet>, uint64_t) override
    {
        ADD_FAILURE() << "the base never passes a percentage";
        return SharedPtr<DSIExtResultSet>();
    }

    // Stays empty when PassdownTopN was not called, which a null result alone would not prove.
    std::vector<uint64_t> m_rowCounts;
};

class DSIExtAbstractTopHandlerTest : public PassdownTestFixture
{
protected:
    AutoPtr<AETop> Top(SharedPtr<AEValueExpr> rowLimit, bool isPercent = false)
    {
        return AutoPtr<AETop>(
            new AETop(AutoPtr<AERelationalExpr>(MakeTable().Detach()), rowLimit, isPercent));
    }

    // A parameter bound to a value of the type (bytes kept by the test).
    SharedPtr<AEValueExpr> Bound(int16_t sqlType, bool isUnsigned, const void* value, uint32_t length)
    {
        SharedPtr<AEValueExpr> parameter = Param(1);
        AutoPtr<Support::SqlTypeMetadata> type =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned,
                                                                                   false);
        // Detach() gives up the AutoPtr's ownership, so the metadata now belongs to the parameter.
        parameter->GetAsParameter()->SetMetadata(type.Detach());
        parameter->GetAsParameter()->SetInputData(value, length);
        return parameter;
    }
};

TEST_F(DSIExtAbstractTopHandlerTest, LiteralsAndReadableWholeNumbersArePassedDown)
{
    const int16_t smallint = 7;
    const uint64_t unsignedBig = 12;
    const int64_t big = 9;
    // Bound with length 2, which leaves out the terminating zero.
    const char text[] = "15";
    struct Case
    {
        const char* m_name;
        std::function<SharedPtr<AEValueExpr>()> m_limit;
        std::vector<uint64_t> m_rowCounts;
    };
    // The functions capture the locals above by reference and run inside this test, so the bound
    // bytes are still alive when Passdown reads them. Each call builds a new limit node.
    const std::vector<Case> cases = {
        {"TOP 5", [&] { return Number(u"5"); }, {5}},
        {"SMALLINT 7", [&] { return Bound(SQL_SMALLINT, false, &smallint, sizeof(smallint)); }, {7}},
        {"unsigned BIGINT 12",
         [&] { return Bound(SQL_BIGINT, true, &unsignedBig, sizeof(unsignedBig)); },
         {12}},
        {"BIGINT 9", [&] { return Bound(SQL_BIGINT, false, &big, sizeof(big)); }, {9}},
        {"VARCHAR '15'", [&] { return Bound(SQL_VARCHAR, false, text, 2); }, {15}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        RecordingTopHandler handler;
        AutoPtr<AETop> top = Top(test.m_limit());
        SharedPtr<DSIExtResultSet> result = handler.Passdown(top.Get());
        EXPECT_EQ(top->GetOperand()->GetAsTable()->GetTable().Get(), result.Get());
        EXPECT_EQ(test.m_rowCounts, handler.m_rowCounts);
    }
}

TEST_F(DSIExtAbstractTopHandlerTest, CountsThatAreNotWholeUnsignedNumbersAreNotPassedDown)
{
    const double fraction = 2.5;
    // Converted carelessly to the unsigned 64-bit row count, -1 would become 18446744073709551615.
    const int32_t negative = -1;
    const int32_t seven = 7;
    const int16_t shortValue = 3;
    const char words[] = "ten";
    // Declared outside the cases because the column limit refers to this table while Passdown
    // runs.
    AutoPtr<AETable> other = MakeTable(u"u");
    struct Case
    {
        const char* m_name;
        std::function<SharedPtr<AEValueExpr>()> m_limit;
    };
    // Each of these must give a null result and no recorded count, with no exception.
    const std::vector<Case> cases = {
        {"NULL", [&] { return Bound(SQL_INTEGER, false, nullptr, 0); }},
        {"DOUBLE 2.5", [&] { return Bound(SQL_DOUBLE, false, &fraction, sizeof(fraction)); }},
        {"INTEGER -1", [&] { return Bound(SQL_INTEGER, false, &negative, sizeof(negative)); }},
        {"VARCHAR 'ten'", [&] { return Bound(SQL_VARCHAR, false, words, 3); }},
        // A value of another width than its type is refused, never over-read.
        {"INTEGER of 2 bytes", [&] { return Bound(SQL_INTEGER, false, &shortValue, sizeof(shortValue)); }},
        {"unsigned BIGINT of 4 bytes", [&] { return Bound(SQL_BIGINT, true, &seven, sizeof(seven)); }},
        {"a column", [&] { return Col(other.Get(), 0); }},
        {"unreadable during pass-down",
         [&] {
             // INTEGER 7 has the right width and is not negative, so the flag set next is the only
             // reason for refusing it.
             SharedPtr<AEValueExpr> parameter = Bound(SQL_INTEGER, false, &seven, sizeof(seven));
             parameter->GetAsParameter()->SetPassdownInProgress(true);
             return parameter;
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        RecordingTopHandler handler;
        AutoPtr<AETop> top = Top(test.m_limit());
        EXPECT_TRUE(handler.Passdown(top.Get()).IsNull());
        EXPECT_TRUE(handler.m_rowCounts.empty());
    }
}

TEST_F(DSIExtAbstractTopHandlerTest, PercentAndNonNumericLiteralsAreErrors)
{
    RecordingTopHandler handler;
    AutoPtr<AETop> percent = Top(Number(u"5"), true);
    // A percentage is an error and not a quiet refusal, so callers must not offer such a node
    // here.
    EXPECT_THROW(handler.Passdown(percent.Get()), SEInvalidOperationException);
    AutoPtr<AETop> text = Top(Text(u"'x'"));
    // A literal that is no number throws, unlike the bound text 'ten' above, which is only
    // refused.
    EXPECT_THROW(handler.Passdown(text.Get()), Support::NumberConversionException);
    EXPECT_TRUE(handler.m_rowCounts.empty());
}

} // namespace
} // namespace PassdownTest
} // namespace SQLEngine
} // namespace Orvel
