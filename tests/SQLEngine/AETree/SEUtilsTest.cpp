/*
 * Checks the lookups that turn numeric codes into error information and into names, and the
 * exceptions built from that information. Most lookups are probed with known values and then with
 * values just outside their range, which must raise an invalid-argument exception. The error table
 * is also walked from end to end, because a code finds its row by position. Expected values stand
 * in local row tables, so a new case is usually one more row.
 */
#include "SQLEngine/AETree/SEUtils.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::orvel_wstring;

TEST(SEUtilsTest, ErrorCodesGiveTheirStateAndKey)
{
    const struct
    {
        int32_t m_code;
        Support::DiagState m_state;
        const char* m_key;
    } rows[] = {
        {InvalidNumberParameters, Support::DIAG_07002, "InvalidNumberParameters"},
        {InvalidOpDriverReadOnly, Support::DIAG_42000, "InvalidOpDriverReadOnly"},
        {TableOrViewNotFound, Support::DIAG_42S02, "TableOrViewNotFound"},
        {InvalidDataEngineProp, Support::DIAG_HY000, "InvalidDataEngineProp"},
        {FeatureNotSupported, Support::DIAG_HYC00, "FeatureNotSupported"},
    };
    for (const auto& row : rows)
    {
        // Information made from a code alone has no position, so row and column both read -1.
        const Support::SupportErrorInfo info = SEUtils::MakeErrorInfo(row.m_code);
        EXPECT_EQ(row.m_state, info.GetDiagState()) << row.m_key;
        EXPECT_EQ(orvel_wstring::FromAscii(row.m_key), info.GetMessageKey());
        EXPECT_EQ(-1, info.GetRowNumber());
        EXPECT_EQ(-1, info.GetColumnNumber());
    }
    // Every row of the table sits at its code.
    for (int32_t code = 0; code < SE_SQL_ERROR_COUNT; ++code)
    {
        // The assertion stops the test on a null entry, because the next line reads through the
        // pointer. A row out of order would answer with another row's code.
        ASSERT_NE(nullptr, FindSESqlErrorTableEntry(code));
        EXPECT_EQ(code, FindSESqlErrorTableEntry(code)->m_code);
    }
    // The probes are one below the first code, one past the last, and the lowest integer. Each
    // must raise and not index outside the table.
    for (int32_t code : {-1, SE_SQL_ERROR_COUNT, INT32_MIN})
    {
        EXPECT_THROW(SEUtils::MakeErrorInfo(code), SEInvalidArgumentException) << code;
    }
}

TEST(SEUtilsTest, ExceptionsCarryTheirComponentAndState)
{
    // SQL errors report the engine's component and the state of their code. The argument and
    // operation exceptions below report the support component instead, so a handler can tell the
    // two kinds apart.
    const SESqlErrorException sqlError(SEUtils::MakeErrorInfo(TableOrViewNotFound), {orvel_wstring(u"t")});
    EXPECT_EQ(Support::COMPONENT_ID_SQLENGINE, sqlError.GetComponentId());
    EXPECT_EQ(Support::DIAG_42S02, sqlError.GetDiagState());
    EXPECT_EQ(1u, sqlError.GetMessageParameters().size());

    const SEInvalidArgumentException argument("Method", "Unit", 12);
    EXPECT_EQ(Support::COMPONENT_ID_SUPPORT, argument.GetComponentId());
    EXPECT_EQ(Support::DIAG_HY000, argument.GetDiagState());
    EXPECT_EQ(orvel_wstring(u"InvalidArgument"), argument.GetMessageKey());

    const SEInvalidOperationException operation("SetOperand", "Unit", 3);
    EXPECT_EQ(Support::COMPONENT_ID_SUPPORT, operation.GetComponentId());
    // The constructor's arguments become message parameters in order: the method is at 0 and the
    // number 3 is at 2, as text.
    EXPECT_EQ(orvel_wstring(u"SetOperand"), operation.GetMessageParameters().at(0));
    EXPECT_EQ(orvel_wstring(u"3"), operation.GetMessageParameters().at(2));
}

TEST(SEUtilsTest, NamesOfFunctionsAndOperators)
{
    // The rows aim at places where numbering slips easily: LOCATE2 comes before LOCATE3 but
    // SUBSTRING3 before SUBSTRING2, 30 is a gap inside the range, and 75 is the last valid id. The
    // digit at the end is part of the name.
    const struct
    {
        ScalarFnId m_id;
        const char16_t* m_name; // null: raises
    } scalars[] = {
        {0, u"ASCII"},       {7, u"LOCATE2"},     {8, u"LOCATE3"},
        {16, u"SUBSTRING3"}, {17, u"SUBSTRING2"}, {25, u"CURRENT_TIMESTAMP1"},
        {29, u"DAYOFYEAR"},  {30, nullptr},       {31, u"HOUR"},
        {60, u"RAND0"},      {61, u"RAND1"},      {75, u"UPPER"},
        {76, nullptr},       {-1, nullptr},
    };
    for (const auto& row : scalars)
    {
        if (nullptr == row.m_name)
        {
            EXPECT_THROW(SEUtils::GetScalarFnName(row.m_id), SEInvalidArgumentException) << row.m_id;
        }
        else
        {
            EXPECT_EQ(orvel_wstring(row.m_name), SEUtils::GetScalarFnName(row.m_id)) << row.m_id;
        }
    }
    EXPECT_EQ(orvel_wstring(u"MAX"), SEUtils::GetAggregateFunctionName(SE_FUNCT_MAX));
    EXPECT_EQ(orvel_wstring(u"MIN"), SEUtils::GetAggregateFunctionName(SE_FUNCT_MIN));
    EXPECT_EQ(orvel_wstring(u"VAR_POP"), SEUtils::GetAggregateFunctionName(SE_FUNCT_VAR_POP));
    // COUNT_STAR is a kind with a constant of its own, yet it has no name here and raises like the
    // out-of-range values -1 and 10.
    for (int32_t kind : {int32_t(SE_FUNCT_COUNT_STAR), -1, 10})
    {
        EXPECT_THROW(SEUtils::GetAggregateFunctionName(kind), SEInvalidArgumentException) << kind;
    }
    EXPECT_EQ(orvel_wstring(u"division"), SEUtils::GetArithmeticOperatorName(SE_ARITH_DIVISION));
    // Each operator lookup is probed on both sides. The first refused value is 5 for arithmetic
    // operators and 6 for comparisons, so adding an operator moves these limits.
    EXPECT_THROW(SEUtils::GetArithmeticOperatorName(5), SEInvalidArgumentException);
    EXPECT_THROW(SEUtils::GetArithmeticOperatorName(-1), SEInvalidArgumentException);
    EXPECT_EQ(orvel_wstring(u"GE"), SEUtils::GetComparisonOperatorName(SE_COMP_GE));
    EXPECT_THROW(SEUtils::GetComparisonOperatorName(6), SEInvalidArgumentException);
    EXPECT_THROW(SEUtils::GetComparisonOperatorName(-1), SEInvalidArgumentException);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
