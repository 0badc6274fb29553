// Checks TDWExactNumericType against the generated table of random cases
// (data/exact_numeric_cases.tsv, written by gen_exact_numeric_cases.py: the
// arithmetic's answers are Python's decimal on the operands, by the rules the
// script states).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel
{
namespace Support
{
namespace
{

// One row of the table: five tab-separated columns and the place they came from. What the operand
// and answer columns mean depends on the operation.
struct CaseRow
{
    // Counted from 1 and including comment and blank lines, so it matches the line shown by an
    // editor.
    int m_line;
    std::string m_op;
    std::string m_a;
    std::string m_b;
    // A number or text, or a marker: "ERR" for a failure, "OOR" for a value out of range, or
    // "invalid:" before the digits of a record flagged invalid.
    std::string m_expected;
    // The record's expected exponent. In arithmetic rows "-" means it is not checked.
    std::string m_exponent;
};

std::string CasesPath()
{
    return Orvel::Test::SourcePath("tests/Support/TypedDataWrapper/data/exact_numeric_cases.tsv");
}

// A file that cannot be opened gives an empty list without an error here; the test's minimum row
// count catches that.
std::vector<CaseRow> LoadCases()
{
    std::vector<CaseRow> rows;
    std::ifstream in(CasesPath());
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        // Counted before the skip below, otherwise reported line numbers would drift after the
        // first comment.
        ++number;
        if (line.empty() || '#' == line[0])
        {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        // getline keeps empty fields in the middle but yields none after a final tab. A row whose
        // last column is empty therefore has four fields and is reported as malformed.
        while (std::getline(stream, field, '\t'))
        {
            fields.push_back(field);
        }
        // An empty operand text is a row of its own.
        if (5 != fields.size())
        {
            // Non-fatal, so the remaining rows are still loaded and run.
            ADD_FAILURE() << "line " << number << ": malformed row";
            continue;
        }
        rows.push_back({number, fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return rows;
}

// Parses in the raising mode, so a bad operand text shows up as an exception instead of an invalid
// operand.
TDWExactNumericType FromText(const std::string& text)
{
    TDWExactNumericType value;
    value.Parse(text.data(), text.size(), true);
    return value;
}

// The record of a signed mantissa (which may have 73 digits) and exponent,
// built without the parser.
TDWExactNumericType FromMantissa(const std::string& mantissa, const std::string& exponent)
{
    TDWExactNumericType value;
    const bool negative = !mantissa.empty() && '-' == mantissa[0];
    const std::string digits = negative ? mantissa.substr(1) : mantissa;
    // The digits are appended to a zero mantissa without their sign, which is applied afterwards
    // to the finished words. "-125" with exponent "-2" becomes the record of -1.25.
    value.AppendDigits(static_cast<uint16_t>(digits.size()), digits.data());
    if (negative)
    {
        value.NegateWords();
    }
    value.Exponent = static_cast<int16_t>(std::stoi(exponent));
    return value;
}

// Prints the raw fields because ToString raises on an invalid record. Words above WordCount are
// printed too, since the byte comparison sees them.
std::string Describe(const TDWExactNumericType& value)
{
    std::ostringstream out;
    out << "{invalid " << value.IsInvalid << ", exponent " << value.Exponent << ", words " << value.WordCount
        << ":";
    for (int i = 0; i < TDWExactNumericType::MAX_WORD_COUNT; ++i)
    {
        // std::hex stays set on the stream, so it is switched back after each word.
        out << ' ' << std::hex << value.Words[i] << std::dec;
    }
    out << '}';
    return out.str();
}

// The value as plain text without trailing fraction zeros, as the cases
// write it.
std::string PlainText(const TDWExactNumericType& value)
{
    std::string text;
    value.ToString(text, true);
    // Zeros are stripped only after a decimal point; without this test 1200 would turn into 12.
    // "3.50" becomes "3.5", and "2.000" becomes "2." and then loses the point.
    if (std::string::npos != text.find('.'))
    {
        text.erase(text.find_last_not_of('0') + 1);
        if ('.' == text.back())
        {
            text.pop_back();
        }
    }
    // Stripping "-0.00" would leave "-0", which the table writes as "0".
    return ("-0" == text) ? "0" : text;
}

// Stricter than operator==, which compares by value: 1.0 and 1.00 are equal numbers but different
// records.
bool SameRecord(const TDWExactNumericType& left, const TDWExactNumericType& right)
{
    return 0 == std::memcmp(&left, &right, sizeof(TDWExactNumericType));
}

// Unlike ==, this tells -0.0 from 0.0.
bool BitsEqual(double left, double right)
{
    return 0 == std::memcmp(&left, &right, sizeof(double));
}

// T is the getter's return type. It also selects whether the expected text is read as a signed or
// an unsigned 64-bit number.
template <typename T>
void CheckNarrowing(T (TDWExactNumericType::*getter)(bool*) const, const CaseRow& row, std::string& failure)
{
    const TDWExactNumericType value = FromText(row.m_a);
    bool outOfRange = false;
    const T result = (value.*getter)(&outOfRange);
    // Out of range, the flag alone counts; the returned number is not looked at.
    if ("OOR" == row.m_expected)
    {
        if (!outOfRange)
        {
            failure = "not out of range";
        }
        return;
    }
    // The conditional evaluates one branch, so an unsigned expectation above the int64_t maximum
    // never reaches stoll, which would throw.
    const bool isSigned = std::numeric_limits<T>::is_signed;
    const bool same = isSigned ? static_cast<int64_t>(result) == std::stoll(row.m_expected)
                               : static_cast<uint64_t>(result) == std::stoull(row.m_expected);
    if (outOfRange || !same)
    {
        failure = "got " + std::to_string(result) + (outOfRange ? " out of range" : "");
    }
}

// Returns an empty text when the row holds, else what went wrong.
std::string CheckRow(const CaseRow& row)
{
    // Stays empty while the row holds. A later check may overwrite an earlier message, so one
    // reason is reported per row.
    std::string failure;
    const std::string& op = row.m_op;
    try
    {
        if ("add" == op || "sub" == op || "mul" == op || "div" == op || "mod" == op)
        {
            const TDWExactNumericType a = FromText(row.m_a);
            const TDWExactNumericType b = FromText(row.m_b);
            // Copies taken before the operation show afterwards that neither operand was altered,
            // even when the operator raised.
            const TDWExactNumericType aCopy = a;
            const TDWExactNumericType bCopy = b;
            TDWExactNumericType result;
            bool raised = false;
            // This inner handler takes the errors the table may expect. Whether raising was right
            // is decided below, once the operands have been compared.
            try
            {
                result = "add" == op   ? a + b
                         : "sub" == op ? a - b
                         : "mul" == op ? a * b
                         : "div" == op ? a / b
                                       : a % b;
            }
            catch (const SupportException& error)
            {
                raised = true;
                if (u"TDWNumericArithmeticError" != error.GetMessageKey().ToStdWString())
                {
                    failure = "unexpected key " + error.GetMessageKey().ToUtf8String();
                }
            }
            if (!SameRecord(a, aCopy) || !SameRecord(b, bCopy))
            {
                failure = "an operand changed";
            }
            if ("ERR" == row.m_expected)
            {
                // When the operator did raise, the assignment never took place and result is still
                // the default zero.
                if (!raised)
                {
                    failure = "no error, got " + Describe(result);
                }
            }
            else if (raised)
            {
                failure = "raised";
            }
            else if (PlainText(result) != row.m_expected ||
                     (("-" != row.m_exponent) && (result.Exponent != std::stoi(row.m_exponent))))
            {
                failure = "got " + PlainText(result) + " " + Describe(result);
            }
        }
        else if ("cmp" == op)
        {
            const TDWExactNumericType a = FromText(row.m_a);
            const TDWExactNumericType b = FromText(row.m_b);
            const int expected = std::stoi(row.m_expected);
            const int32_t compared = TDWExactNumericType::Compare(a, b);
            const int32_t reversed = TDWExactNumericType::Compare(b, a);
            // Compare answers 1, 2 or 3, so swapping the operands must give 4 minus the answer: 1
            // and 3 trade places and 2 stays.
            if (compared != expected || reversed != 4 - expected)
            {
                failure =
                    "compare gave " + std::to_string(compared) + ", reversed " + std::to_string(reversed);
            }
            else if ((a < b) != (1 == expected) || (a == b) != (2 == expected) ||
                     (a > b) != (3 == expected) || (a <= b) != (3 != expected) ||
                     (a >= b) != (1 != expected) || (a != b) != (2 != expected))
            {
                failure = "operators disagree with Compare";
            }
            // Parsing the texts again gives fresh records to compare with, in place of copies
            // taken beforehand.
            if (!SameRecord(a, FromText(row.m_a)) || !SameRecord(b, FromText(row.m_b)))
            {
                failure = "an operand changed";
            }
        }
        else if ("round" == op || "setscale" == op || "truncprec" == op || "rescale" == op)
        {
            // These operations change the record in place, so one value serves as both input and
            // result.
            TDWExactNumericType value = FromText(row.m_a);
            std::string expected = row.m_expected;
            bool expectInvalid = false;
            if ("round" == op)
            {
                value.Round(static_cast<int16_t>(std::stoi(row.m_b)));
            }
            else if ("setscale" == op)
            {
                value.SetScale(static_cast<int16_t>(std::stoi(row.m_b)));
            }
            else
            {
                // Both operations take two numbers, written in one column as "first,second".
                const size_t comma = row.m_b.find(',');
                const int first = std::stoi(row.m_b.substr(0, comma));
                const int second = std::stoi(row.m_b.substr(comma + 1));
                if ("truncprec" == op)
                {
                    value.TruncateToPrecision(static_cast<uint16_t>(first), static_cast<int16_t>(second));
                }
                else
                {
                    value.RescaleAndTruncate(static_cast<uint16_t>(first), static_cast<int16_t>(second));
                }
                // The prefix is eight characters long. "invalid:234" expects the digits 234 to
                // remain in the record with IsInvalid set.
                if (0 == expected.compare(0, 8, "invalid:"))
                {
                    expected = expected.substr(8);
                    expectInvalid = true;
                }
            }
            if ("ERR" == expected)
            {
                // Failure here means a default zero with just the flag set; any leftover digits or
                // exponent would fail the comparison.
                TDWExactNumericType invalidZero;
                invalidZero.IsInvalid = 1;
                if (!SameRecord(value, invalidZero))
                {
                    failure = "expected the invalid zero, got " + Describe(value);
                }
            }
            else
            {
                // The whole record is compared, so the exponent and word count must match as well
                // as the value.
                TDWExactNumericType wanted = FromMantissa(expected, row.m_exponent);
                wanted.IsInvalid = expectInvalid ? 1 : 0;
                if (!SameRecord(value, wanted))
                {
                    failure = "got " + Describe(value) + ", expected " + Describe(wanted);
                }
            }
        }
        else if ("getdouble" == op || "getsingle" == op)
        {
            const TDWExactNumericType value = FromText(row.m_a);
            const double expected = std::strtod(row.m_expected.c_str(), nullptr);
            bool outOfRange = false;
            // Widening a float to double is exact, so one bit comparison serves both getters.
            const double result = "getdouble" == op ? value.GetDouble(&outOfRange)
                                                    : static_cast<double>(value.GetSingle(&outOfRange));
            // The flag must be set exactly when the expected value is infinite.
            if (!BitsEqual(result, expected) || outOfRange != std::isinf(expected))
            {
                char text[64];
                // The %a format writes the bits exactly, where a short decimal could hide a
                // difference in the last place.
                std::snprintf(text, sizeof(text), "%a", result);
                failure = std::string("got ") + text + (outOfRange ? " out of range" : "");
            }
        }
        else if ("getint8" == op)
        {
            CheckNarrowing<int8_t>(&TDWExactNumericType::GetInt8, row, failure);
        }
        else if ("getint16" == op)
        {
            CheckNarrowing<int16_t>(&TDWExactNumericType::GetInt16, row, failure);
        }
        else if ("getint32" == op)
        {
            CheckNarrowing<int32_t>(&TDWExactNumericType::GetInt32, row, failure);
        }
        else if ("getint64" == op)
        {
            CheckNarrowing<int64_t>(&TDWExactNumericType::GetInt64, row, failure);
        }
        else if ("getuint8" == op)
        {
            CheckNarrowing<uint8_t>(&TDWExactNumericType::GetUInt8, row, failure);
        }
        else if ("getuint16" == op)
        {
            CheckNarrowing<uint16_t>(&TDWExactNumericType::GetUInt16, row, failure);
        }
        else if ("getuint32" == op)
        {
            // The getter is overloaded; the cast names the form that takes the flag pointer.
            CheckNarrowing<uint32_t>(
                static_cast<uint32_t (TDWExactNumericType::*)(bool*) const>(&TDWExactNumericType::GetUInt32),
                row, failure);
        }
        else if ("getuint64" == op)
        {
            CheckNarrowing<uint64_t>(
                static_cast<uint64_t (TDWExactNumericType::*)(bool*) const>(&TDWExactNumericType::GetUInt64),
                row, failure);
        }
        else if ("precision" == op)
        {
            const int32_t precision = FromText(row.m_a).GetPrecision();
            if (precision != std::stoi(row.m_expected))
            {
                failure = "got " + std::to_string(precision);
            }
        }
        else if ("hasfraction" == op)
        {
            const bool fraction = FromText(row.m_a).HasFraction();
            if (fraction != ("1" == row.m_expected))
            {
                failure = fraction ? "got true" : "got false";
            }
        }
        else if ("parse" == op)
        {
            TDWExactNumericType value;
            // With false as last argument, bad text raises nothing and leaves the invalid zero.
            value.Parse(row.m_a.data(), row.m_a.size(), false);
            if ("ERR" == row.m_expected)
            {
                TDWExactNumericType invalidZero;
                invalidZero.IsInvalid = 1;
                if (!SameRecord(value, invalidZero))
                {
                    failure = "parsed as " + Describe(value);
                }
            }
            else
            {
                std::string text;
                // The text is compared without stripping zeros, so "1.50" and "1.5" count as
                // different answers here.
                value.ToString(text, true);
                if (0 != value.IsInvalid || text != row.m_expected ||
                    value.Exponent != std::stoi(row.m_exponent))
                {
                    failure = "got " + text + " " + Describe(value);
                }
            }
        }
        else if ("fromdouble" == op || "fromfloat" == op)
        {
            // A float operand is read by strtof directly, which avoids rounding first to double
            // and then to float.
            const TDWExactNumericType value =
                "fromdouble" == op ? TDWExactNumericType(std::strtod(row.m_a.c_str(), nullptr))
                                   : TDWExactNumericType(std::strtof(row.m_a.c_str(), nullptr));
            const TDWExactNumericType wanted = FromMantissa(row.m_expected, row.m_exponent);
            if (!SameRecord(value, wanted))
            {
                failure = "got " + Describe(value) + ", expected " + Describe(wanted);
            }
        }
        else
        {
            // An operation name unknown to this chain fails its row instead of passing unnoticed.
            failure = "unknown operation";
        }
    }
    catch (const ErrorException& error)
    {
        // An ErrorException that gets this far becomes the row's failure text, so the rows after
        // it still run.
        failure = "unexpected exception " + error.GetMessageKey().ToUtf8String();
    }
    return failure;
}

TEST(TDWExactNumericTypeCasesTest, GeneratedCasesMatchTheDecimalModel)
{
    const std::vector<CaseRow> rows = LoadCases();
    // Stops the test when the table is missing or cut short; with no rows the loop below would
    // pass without checking anything.
    ASSERT_GT(rows.size(), 1000u) << "cases not found at " << CasesPath();
    int failures = 0;
    for (const CaseRow& row : rows)
    {
        const std::string failure = CheckRow(row);
        // The count rises only for failing rows, because && skips the increment otherwise. The
        // first 40 are described, and the check after the loop covers the total.
        if (!failure.empty() && ++failures <= 40)
        {
            ADD_FAILURE() << "line " << row.m_line << ": " << row.m_op << " [" << row.m_a.substr(0, 100)
                          << "] [" << row.m_b.substr(0, 100) << "] expected ["
                          << row.m_expected.substr(0, 100) << "] exponent " << row.m_exponent << ": "
                          << failure;
        }
    }
    EXPECT_EQ(0, failures);
}

} // namespace
} // namespace Support
} // namespace Orvel
