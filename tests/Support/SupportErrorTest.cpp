/*
 * Checks the table that gives each support error code its diagnostic state and message key, and
 * the info object built from a code. One test walks the whole table for rules that hold across
 * rows, the next pins chosen codes to exact states and keys, and the last builds an info object
 * while the process-wide ANSI encoding is a different one.
 */
#include "Support/SupportError.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace Orvel {
namespace Support {
namespace {

TEST(SupportErrorTest, RowsAreInCodeOrderWithUniqueKeys)
{
    std::set<std::string> keys;
    // The code doubles as the row index, so a row added or moved out of step with the enumeration
    // fails at the m_code comparison.
    for (int32_t code = 0; code < SUPPORT_ERROR_COUNT; ++code)
    {
        const SupportErrorTableEntry& entry = GetSupportErrorTableEntry(static_cast<SupportError>(code));
        EXPECT_EQ(code, entry.m_code);
        // insert reports false in second when the key is already in the set, so a key used by two
        // rows fails and is printed.
        EXPECT_TRUE(keys.insert(entry.m_messageKey).second) << entry.m_messageKey;

        // Only the two truncations are warnings.
        EXPECT_EQ(code <= 1, IsWarningState(entry.m_diagState)) << code;
        // An exact result beyond the exact range, and a number no record
        // holds where it is computed with, are values out of range.
        if ((static_cast<int32_t>(SupportError::TDWNumericArithmeticError) == code) ||
            (static_cast<int32_t>(SupportError::TDWLongNumberOutOfRange) == code))
        {
            EXPECT_EQ(DIAG_22003, entry.m_diagState);
        }
        else if (((30 <= code) && (code <= 56)) || (60 <= code))
        {
            // Codes 2 to 29 and 57 to 59 reach no state check in this chain; the warning check
            // above still covers them.
            EXPECT_EQ(DIAG_HY000, entry.m_diagState) << code;
        }
    }
}

TEST(SupportErrorTest, InfoCarriesStateAndKey)
{
    const struct
    {
        SupportError m_error;
        DiagState m_state;
        std::u16string m_key;
    } cases[] = {
        {SupportError::StrRightTrunc, DIAG_01004, u"StrRightTrunc"},
        {SupportError::FractionalTrunc, DIAG_01S07, u"FractionalTrunc"},
        {SupportError::InvalidMultiFieldIntervalConversion, DIAG_07006,
         u"InvalidMultiFieldIntervalConversion"},
        {SupportError::NumericValOutOfRange, DIAG_22003, u"NumericValOutOfRange"},
        {SupportError::InvalidSingleFieldIntervalValue, DIAG_22007, u"InvalidSingleFieldIntervalValue"},
        {SupportError::DatetimeFieldOverflow, DIAG_22008, u"DatetimeFieldOverflow"},
        {SupportError::FractionalPrecisionExceeded, DIAG_22015, u"FractionalPrecisionExceeded"},
        {SupportError::InvalidGuidValue, DIAG_22018, u"InvalidGuidValue"},
        {SupportError::InvalidParamSqlDataType, DIAG_HY004, u"InvalidParamSqlDataType"},
        {SupportError::OutOfMemoryError, DIAG_HY013, u"OutOfMemoryError"},
        {SupportError::OutOfMemToSerialize, DIAG_HY013, u"OutOfMemToSerialize"},
        {SupportError::NoSecurityAPI, DIAG_HY000, u"NoSecurityAPI"},
        {SupportError::TDWLongNumberOutOfRange, DIAG_22003, u"TDWLongNumberOutOfRange"},
    };
    for (const auto& c : cases)
    {
        const SupportErrorInfo info(c.m_error);
        EXPECT_EQ(c.m_state, info.GetDiagState());
        EXPECT_EQ(c.m_key, info.GetMessageKey().ToStdWString());
        // An info object built from a code alone has no position, which is shown as -1 for row and
        // column.
        EXPECT_EQ(-1, info.GetRowNumber());
        EXPECT_EQ(-1, info.GetColumnNumber());
    }
    // The rows above compare states by name and would still pass if the enumerators were
    // renumbered; these lines fix the numbers themselves.
    EXPECT_EQ(32, DIAG_22003);
    EXPECT_EQ(73, DIAG_HY013);
    EXPECT_EQ(66, DIAG_HY004);
}

TEST(SupportErrorTest, KeyDoesNotDependOnTheAnsiEncoding)
{
    const EncodingType previous = orvel_wstring::GetAnsiEncoding();
    // The encoding is static state, so only the construction of the info object runs under it. It
    // is restored before the check, and later tests see the former value.
    orvel_wstring::InitializeAnsiEncoding(41); // EBCDIC
    const SupportErrorInfo info(SupportError::InvalidArgument);
    orvel_wstring::InitializeAnsiEncoding(previous);
    EXPECT_EQ(u"InvalidArgument", info.GetMessageKey().ToStdWString());
}

} // namespace
} // namespace Support
} // namespace Orvel
