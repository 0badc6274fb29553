/*
 * Checks what a ConversionResult carries and how it reaches the caller. RaiseAsDiagnostic either
 * posts a warning to a listener or throws an ErrorException, so the tests observe it through
 * RecordingWarningListener and RaiseError. The tables compare the shared constants behind the Get
 * accessors with literals, then the heap copies from the New functions with those constants. The
 * collector test covers the hand-over of a posted result to its taker.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"

using namespace Orvel::Support;

namespace {

// The fields stand in the order of PostWarning's parameters, because the braces in push_back fill
// them by position. The key is held by value, so it stays readable after the call that passed it
// by reference has ended.
struct RecordedWarning
{
    DiagState State;
    int32_t ComponentId;
    orvel_wstring Key;
    int64_t Row;
    int32_t Column;
};

class RecordingWarningListener : public IWarningListener
{
public:
    void PostWarning(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey, int64_t rowNumber,
                     int32_t columnNumber) override
    {
        Warnings.push_back({diagState, componentId, messageKey, rowNumber, columnNumber});
    }
    std::vector<RecordedWarning> Warnings;
};

// Returns the exception that the result raises, so that callers can inspect it with ordinary
// checks. An error must not also post a warning, hence the check in the handler. RaiseAsDiagnostic
// takes the column before the row, the reverse of PostWarning, and this helper keeps the column
// first.
ErrorException RaiseError(const ConversionResult& result, int16_t column, int64_t row)
{
    RecordingWarningListener listener;
    try
    {
        result.RaiseAsDiagnostic(&listener, column, row);
    }
    catch (const ErrorException& e)
    {
        EXPECT_TRUE(listener.Warnings.empty());
        return e;
    }
    // The fatal ASSERT forms only work in functions that return void, so a non-fatal failure is
    // recorded here and a placeholder exception is returned to satisfy the signature.
    ADD_FAILURE() << "no exception";
    return ErrorException(u"none");
}

} // namespace

TEST(ConversionResultTest, CollectorKeepsTheLastPostedResult)
{
    ConversionResultCollector collector;
    // An empty collector answers with null instead of an error.
    EXPECT_EQ(nullptr, collector.TakeResult());
    collector.PostResult(ConversionResult::GetStrRightTrunc());
    collector.PostResult(ConversionResult::GetFractionalTrunc(1));
    // Taking passes ownership to the caller, so AutoPtr must delete the result. It also empties
    // the collector, which is why the second take below gives null.
    AutoPtr<ConversionResult> result(collector.TakeResult());
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(orvel_wstring(u"FractionalTrunc"), result->MessageKey);
    EXPECT_EQ(1, result->FractionalTruncationInfo);
    EXPECT_EQ(CONV_INFO_UNSPECIFIED, result->OverflowInfo);
    EXPECT_EQ(nullptr, collector.TakeResult());
}

TEST(ConversionResultTest, ConstantsCarryTheirKeyComponentCodeAndInfos)
{
    struct Row
    {
        const ConversionResult& Result;
        const char16_t* Key;
        int32_t Component;
        int32_t Code;
        int32_t Overflow;
        int32_t Fraction;
        uint8_t Flag;
    };
    // An info of 2 means unspecified, so only the getters with an argument show another number.
    // The code does not identify a result by itself: IntervalFieldOverflow and
    // InvalidLeadingPrecision both carry 10 and differ in their keys. NullIndPtrNotSupplied is the
    // one row with component 1 and the flag set.
    const Row rows[] = {
        {ConversionResult::GetConvLogicError(), u"ConvLogicError", 3, 0, 2, 2, 0},
        {ConversionResult::GetInvalidDatetimeFormat(), u"InvalidDatetimeFormat", 3, 1, 2, 2, 0},
        {ConversionResult::GetInvalidDatetimeValue(), u"InvalidDatetimeValue", 3, 2, 2, 2, 0},
        {ConversionResult::GetDatetimeFieldOverflow(), u"DatetimeFieldOverflow", 3, 3, 2, 2, 0},
        {ConversionResult::GetConvInvalidData(), u"ConvInvalidData", 3, 4, 2, 2, 0},
        {ConversionResult::GetNumericValOutOfRange(1), u"NumericValOutOfRange", 3, 5, 1, 2, 0},
        {ConversionResult::GetInvalidMultiFieldIntervalConversion(), u"InvalidMultiFieldIntervalConversion", 3, 6,
         2, 2, 0},
        {ConversionResult::GetStrRightTrunc(), u"StrRightTrunc", 3, 7, 2, 2, 0},
        {ConversionResult::GetStrRightTruncErr(), u"StrRightTruncErr", 3, 8, 2, 2, 0},
        {ConversionResult::GetFractionalTrunc(0), u"FractionalTrunc", 3, 9, 2, 0, 0},
        {ConversionResult::GetIntervalFieldOverflow(0), u"IntervalFieldOverflow", 3, 10, 0, 2, 0},
        {ConversionResult::GetInvalidLeadingPrecision(), u"InvalidLeadingPrecision", 3, 10, 2, 2, 0},
        {ConversionResult::GetInvalidCharValForCast(), u"InvalidCharValForCast", 3, 11, 2, 2, 0},
        {ConversionResult::GetOutOfMemoryError(), u"OutOfMemoryError", 3, 12, 2, 2, 0},
        {ConversionResult::GetNullIndPtrNotSupplied(), u"NullIndPtrNotSupplied", 1, 13, 2, 2, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(orvel_wstring(row.Key).ToUtf8String());
        EXPECT_EQ(orvel_wstring(row.Key), row.Result.MessageKey);
        EXPECT_EQ(row.Component, row.Result.ComponentID);
        EXPECT_EQ(row.Code, row.Result.ConversionResultCode);
        EXPECT_EQ(row.Overflow, row.Result.OverflowInfo);
        EXPECT_EQ(row.Fraction, row.Result.FractionalTruncationInfo);
        EXPECT_EQ(row.Flag, row.Result.Flag);
        EXPECT_EQ(nullptr, row.Result.CustomState);
    }
}

TEST(ConversionResultTest, InfoOutsideZeroToTwoIsAnInvalidArgument)
{
    // EXPECT_THROW would discard the exception, and here its key and its parameter, the name of
    // the rejected argument, have to be read.
    try
    {
        ConversionResult::GetFractionalTrunc(3);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(orvel_wstring(u"InvalidArgumentParam"), e.GetMessageKey());
        ASSERT_EQ(1u, e.GetMessageParameters().size());
        EXPECT_EQ(orvel_wstring(u"in_fractionalTruncationInfo"), e.GetMessageParameters()[0]);
    }
    // The values -1 and 3 lie directly outside the accepted range 0 to 2, one on each side.
    EXPECT_THROW(ConversionResult::GetNumericValOutOfRange(-1), ErrorException);
    EXPECT_THROW(ConversionResult::GetIntervalFieldOverflow(3), ErrorException);
}

TEST(ConversionResultTest, WarningsArePostedWithTheirStatesAndPosition)
{
    RecordingWarningListener listener;
    // The column comes first in this call: 2 is the column and 7 the row.
    ConversionResult::GetStrRightTrunc().RaiseAsDiagnostic(&listener, 2, 7);
    ConversionResult::GetFractionalTrunc(1).RaiseAsDiagnostic(&listener, 3, 0);
    // This has to stop the test when it fails, because the lines below index both entries.
    ASSERT_EQ(2u, listener.Warnings.size());
    EXPECT_EQ(DIAG_01004, listener.Warnings[0].State);
    EXPECT_EQ(orvel_wstring(u"StrRightTrunc"), listener.Warnings[0].Key);
    EXPECT_EQ(7, listener.Warnings[0].Row);
    EXPECT_EQ(2, listener.Warnings[0].Column);
    EXPECT_EQ(DIAG_01S07, listener.Warnings[1].State);
    EXPECT_EQ(3, listener.Warnings[1].ComponentId);
}

TEST(ConversionResultTest, ErrorsRaiseTheirStates)
{
    struct Row
    {
        const ConversionResult& Result;
        DiagState State;
    };
    // Holds the results that throw with their own key and without parameters. The two truncation
    // warnings post instead of throwing, NumericValOutOfRange adds parameters, and
    // NullIndPtrNotSupplied is raised under another key, so those are tested separately.
    const Row rows[] = {
        {ConversionResult::GetConvLogicError(), DIAG_HY000},
        {ConversionResult::GetInvalidDatetimeFormat(), DIAG_22007},
        {ConversionResult::GetInvalidDatetimeValue(), DIAG_22007},
        {ConversionResult::GetDatetimeFieldOverflow(), DIAG_22008},
        {ConversionResult::GetConvInvalidData(), DIAG_HY000},
        {ConversionResult::GetInvalidMultiFieldIntervalConversion(), DIAG_07006},
        {ConversionResult::GetStrRightTruncErr(), DIAG_22001},
        {ConversionResult::GetIntervalFieldOverflow(2), DIAG_22015},
        {ConversionResult::GetInvalidLeadingPrecision(), DIAG_22015},
        {ConversionResult::GetInvalidCharValForCast(), DIAG_22018},
        {ConversionResult::GetOutOfMemoryError(), DIAG_HY013},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Result.MessageKey.ToUtf8String());
        // Column and row get different numbers so that swapping them anywhere on the way would be
        // noticed.
        ErrorException e = RaiseError(row.Result, 4, 9);
        EXPECT_EQ(row.State, e.GetDiagState());
        EXPECT_EQ(row.Result.MessageKey, e.GetMessageKey());
        EXPECT_EQ(3, e.GetComponentId());
        EXPECT_EQ(9, e.GetRowNumber());
        EXPECT_EQ(4, e.GetColumnNumber());
        EXPECT_FALSE(e.HasParameters());
    }
}

TEST(ConversionResultTest, OutOfRangeNamesColumnAndRowOrUnknown)
{
    // The message parameters are the column and then the row, and a position of 0 counts as
    // unknown. Column 3 with row 0 therefore gives "3" and "Unknown"; the custom result below
    // reverses the case with column 0 and row 12.
    ErrorException e = RaiseError(ConversionResult::GetNumericValOutOfRange(0), 3, 0);
    EXPECT_EQ(DIAG_22003, e.GetDiagState());
    ASSERT_EQ(2u, e.GetMessageParameters().size());
    EXPECT_EQ(orvel_wstring(u"3"), e.GetMessageParameters()[0]);
    EXPECT_EQ(orvel_wstring(u"Unknown"), e.GetMessageParameters()[1]);

    // A text as third argument sets a custom state in place of a result code. The key alone must
    // still bring in the column and row parameters.
    ConversionResult custom(u"NumericValOutOfRange", 101, "42X01");
    ErrorException c = RaiseError(custom, 0, 12);
    EXPECT_EQ("42X01", c.GetCustomState());
    EXPECT_EQ(101, c.GetComponentId());
    ASSERT_EQ(2u, c.GetMessageParameters().size());
    EXPECT_EQ(orvel_wstring(u"Unknown"), c.GetMessageParameters()[0]);
    EXPECT_EQ(orvel_wstring(u"12"), c.GetMessageParameters()[1]);
}

TEST(ConversionResultTest, NullIndicatorAndReservedCodesAreAlgorithmErrors)
{
    // The raised exception drops the position: column 1 and row 1 are passed in, yet both come
    // back as -1.
    ErrorException e = RaiseError(ConversionResult::GetNullIndPtrNotSupplied(), 1, 1);
    EXPECT_EQ(orvel_wstring(u"DataConvAlgorithmError"), e.GetMessageKey());
    EXPECT_EQ(DIAG_HY000, e.GetDiagState());
    EXPECT_EQ(-1, e.GetRowNumber());
    EXPECT_EQ(-1, e.GetColumnNumber());
    // The result's own key, "Whatever", is replaced by the algorithm error's key. The temporary
    // lives until the end of this full expression, so the reference inside RaiseError stays valid.
    ErrorException r = RaiseError(ConversionResult(u"Whatever", 3, CONV_RESERVED), 1, 1);
    EXPECT_EQ(orvel_wstring(u"DataConvAlgorithmError"), r.GetMessageKey());
}

// What a converter returns is a heap copy its caller deletes, never a constant.
TEST(ConversionResultTest, NewResultsAreOwnedCopiesOfTheConstants)
{
    struct Row
    {
        // A plain function pointer without parameters lets one loop call every maker. Makers that
        // need an info value are wrapped in lambdas, which must not capture anything or they would
        // not convert to this type.
        ConversionResult* (*Make)();
        const ConversionResult& Constant;
    };
    const Row rows[] = {
        {[] { return ConversionResult::NewNumericValOutOfRange(1); },
         ConversionResult::GetNumericValOutOfRange(1)},
        {[] { return ConversionResult::NewFractionalTrunc(0); }, ConversionResult::GetFractionalTrunc(0)},
        {[] { return ConversionResult::NewIntervalFieldOverflow(2); },
         ConversionResult::GetIntervalFieldOverflow(2)},
        {&ConversionResult::NewInvalidDatetimeValue, ConversionResult::GetInvalidDatetimeValue()},
        {&ConversionResult::NewDatetimeFieldOverflow, ConversionResult::GetDatetimeFieldOverflow()},
        {&ConversionResult::NewStrRightTrunc, ConversionResult::GetStrRightTrunc()},
        {&ConversionResult::NewStrRightTruncErr, ConversionResult::GetStrRightTruncErr()},
        {&ConversionResult::NewInvalidLeadingPrecision, ConversionResult::GetInvalidLeadingPrecision()},
        {&ConversionResult::NewInvalidCharValForCast, ConversionResult::GetInvalidCharValForCast()},
        {&ConversionResult::NewInvalidMultiFieldIntervalConversion,
         ConversionResult::GetInvalidMultiFieldIntervalConversion()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Constant.MessageKey.ToUtf8String());
        AutoPtr<ConversionResult> copy(row.Make());
        ASSERT_FALSE(copy.IsNull());
        // Equal contents are not enough: the AutoPtr deletes what it holds, so a maker that
        // returned the constant's own address would have the shared object destroyed.
        EXPECT_NE(&row.Constant, copy.Get());
        EXPECT_EQ(row.Constant.MessageKey, copy->MessageKey);
        EXPECT_EQ(row.Constant.ComponentID, copy->ComponentID);
        EXPECT_EQ(row.Constant.ConversionResultCode, copy->ConversionResultCode);
        EXPECT_EQ(row.Constant.OverflowInfo, copy->OverflowInfo);
        EXPECT_EQ(row.Constant.FractionalTruncationInfo, copy->FractionalTruncationInfo);
        EXPECT_EQ(row.Constant.Flag, copy->Flag);
    }
    // The temporary AutoPtr frees the copy at the end of the statement, after the field has been
    // compared.
    EXPECT_EQ(1, AutoPtr<ConversionResult>(ConversionResult::NewNumericValOutOfRange(1))->OverflowInfo);
    // The makers check the info range as the getters do, and 5 is outside it.
    EXPECT_THROW(ConversionResult::NewFractionalTrunc(5), ErrorException);
}
