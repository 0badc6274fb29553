/*
 * Runs the converters from a SQL BIT value to C targets and checks the bytes, the output length
 * and the reported result of each. Every test is a table whose rows name a converter by its
 * creator function; a loop builds a source and a target per row and leaves the conversion and the
 * checks to shared helpers. The C WCHAR rows also depend on the driver manager encoding, a setting
 * that outlives a test, so the first table sets it per row and the fixture restores it.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCBitConverters.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/orvel_wstring.h"
#include "tests/Support/TypedDataWrapper/Conversions/IntegerConvertersTestSupport.h"

namespace Orvel {
namespace Support {
namespace IntegerConvertersTest {
namespace {

// Lets a table row pick a converter by its target tag alone. The row's C type is given separately
// because one class serves several of them: TDW_C_SSHORT is used for both SQL_C_SSHORT and
// SQL_C_USHORT.
template <TDWType TARGET> constexpr SqlToCCreator BitCreator = &SqlToCConverter<TDW_SQL_BIT, TARGET>::Create;

// The C WCHAR class writes in the driver manager's encoding of its creation.
class SqlToCBitConvertersTest : public ::testing::Test
{
protected:
    // Saved before each test because the first table changes the encoding on every row and would
    // otherwise leave its last row's value to later tests.
    void SetUp() override { m_driverManagerEncoding = orvel_wstring::GetDriverManagerEncoding(); }
    void TearDown() override { orvel_wstring::SetDriverManagerEncoding(m_driverManagerEncoding); }

private:
    EncodingType m_driverManagerEncoding = ENC_UNSET;
};

struct BitCase
{
    const char* Name;
    SqlToCCreator Create;
    // The stored byte, which need not be 0 or 1: a stored 5 is expected to come out as the
    // character 1.
    uint8_t Bit;
    int16_t CType;
    int64_t BufferLength; // CHAR, WCHAR, BINARY only
    EncodingType DriverManagerEncoding;
    // Left empty in the rows where the buffer is too short, since nothing of the value is expected
    // there.
    std::vector<uint8_t> Expected;
    // The size of the value without its terminator, expected even when it does not fit: the
    // UTF-32BE row with 7 bytes still gives 4.
    int64_t OutputLength;
    ExpectedResult Result;
    // Without a buffer: the size test still runs, except for C WCHAR.
    ExpectedResult UnbufferedResult;
};

// The text rows probe the limit of one character plus its terminator: 2 bytes in UTF-8, 4 in
// UTF-16 and 8 in UTF-32, so 3 and 7 bytes fail. Zero and negative lengths count as too short,
// while the numeric targets convert with a length of 0.
TEST_F(SqlToCBitConvertersTest, EveryTargetWithItsSizeTest)
{
    // A buffer that is too short is reported as a value out of range, not as a truncated string.
    const ExpectedResult tooShort = OutOfRange(CONV_INFO_UNSPECIFIED);
    const std::vector<uint8_t> one = {0x01};
    // clang-format off
    const std::vector<BitCase> cases = {
        {"1 to CHAR", BitCreator<TDW_C_CHAR>, 1, SQL_C_CHAR, 2, ENC_UTF8, {0x31, 0x00}, 1, CLEAN, CLEAN},
        {"0 to CHAR", BitCreator<TDW_C_CHAR>, 0, SQL_C_CHAR, 2, ENC_UTF8, {0x30, 0x00}, 1, CLEAN, CLEAN},
        {"stored 5 to CHAR", BitCreator<TDW_C_CHAR>, 5, SQL_C_CHAR, 9, ENC_UTF8, {0x31, 0x00}, 1, CLEAN, CLEAN},
        {"1 to CHAR, 1 byte", BitCreator<TDW_C_CHAR>, 1, SQL_C_CHAR, 1, ENC_UTF8, {}, 1, tooShort, tooShort},
        {"1 to CHAR, 0 bytes", BitCreator<TDW_C_CHAR>, 1, SQL_C_CHAR, 0, ENC_UTF8, {}, 1, tooShort, tooShort},
        {"1 to CHAR, negative length", BitCreator<TDW_C_CHAR>, 1, SQL_C_CHAR, -2, ENC_UTF8, {}, 1, tooShort,
         tooShort},
        {"0 to WCHAR UTF-16LE", BitCreator<TDW_C_WCHAR>, 0, SQL_C_WCHAR, 4, ENC_UTF16_LE, {0x30, 0, 0, 0}, 2,
         CLEAN, CLEAN},
        {"0 to WCHAR UTF-16LE, 3 bytes", BitCreator<TDW_C_WCHAR>, 0, SQL_C_WCHAR, 3, ENC_UTF16_LE, {}, 2,
         tooShort, CLEAN},
        {"1 to WCHAR UTF-16BE", BitCreator<TDW_C_WCHAR>, 1, SQL_C_WCHAR, 4, ENC_UTF16_BE, {0, 0x31, 0, 0}, 2,
         CLEAN, CLEAN},
        {"1 to WCHAR UTF-32LE", BitCreator<TDW_C_WCHAR>, 1, SQL_C_WCHAR, 8, ENC_UTF32_LE,
         {0x31, 0, 0, 0, 0, 0, 0, 0}, 4, CLEAN, CLEAN},
        {"1 to WCHAR UTF-32BE, 7 bytes", BitCreator<TDW_C_WCHAR>, 1, SQL_C_WCHAR, 7, ENC_UTF32_BE, {}, 4,
         tooShort, CLEAN},
        {"1 to WCHAR UTF-8", BitCreator<TDW_C_WCHAR>, 1, SQL_C_WCHAR, 2, ENC_UTF8, {0x31, 0}, 1, CLEAN, CLEAN},
        {"1 to WCHAR, negative length", BitCreator<TDW_C_WCHAR>, 1, SQL_C_WCHAR, -4, ENC_UTF16_LE, {}, 2,
         tooShort, CLEAN},
        {"1 to BINARY", BitCreator<TDW_C_BINARY>, 1, SQL_C_BINARY, 1, ENC_UTF8, one, 1, CLEAN, CLEAN},
        {"1 to BINARY, 0 bytes", BitCreator<TDW_C_BINARY>, 1, SQL_C_BINARY, 0, ENC_UTF8, {}, 1, tooShort,
         tooShort},
        {"1 to STINYINT", BitCreator<TDW_C_BINARY>, 1, SQL_C_STINYINT, 0, ENC_UTF8, one, 1, CLEAN, CLEAN},
        {"1 to UTINYINT", BitCreator<TDW_C_BINARY>, 1, SQL_C_UTINYINT, 0, ENC_UTF8, one, 1, CLEAN, CLEAN},
        {"1 to SSHORT", BitCreator<TDW_C_SSHORT>, 1, SQL_C_SSHORT, 0, ENC_UTF8, {0x01, 0x00}, 2, CLEAN, CLEAN},
        {"1 to USHORT", BitCreator<TDW_C_SSHORT>, 1, SQL_C_USHORT, 0, ENC_UTF8, {0x01, 0x00}, 2, CLEAN, CLEAN},
        {"1 to ULONG", BitCreator<TDW_C_SLONG>, 1, SQL_C_ULONG, 0, ENC_UTF8, LittleEndian(1, 4), 4, CLEAN, CLEAN},
        {"0 to SBIGINT", BitCreator<TDW_C_SBIGINT>, 0, SQL_C_SBIGINT, 0, ENC_UTF8, LittleEndian(0, 8), 8, CLEAN,
         CLEAN},
        {"1 to FLOAT", BitCreator<TDW_C_FLOAT>, 1, SQL_C_FLOAT, 0, ENC_UTF8, LittleEndian(FloatBits(1.0f), 4), 4,
         CLEAN, CLEAN},
        {"1 to DOUBLE", BitCreator<TDW_C_DOUBLE>, 1, SQL_C_DOUBLE, 0, ENC_UTF8, LittleEndian(DoubleBits(1.0), 8),
         8, CLEAN, CLEAN},
    };
    // clang-format on
    for (const BitCase& c : cases)
    {
        // Has to come before the creator is handed over below, because a later change would not
        // reach a converter that already exists.
        orvel_wstring::SetDriverManagerEncoding(c.DriverManagerEncoding);
        Source source(SQL_BIT, false, c.Bit);
        CDataWrapper target(c.CType);
        target.Metadata->m_octetLength = c.BufferLength;
        // The C WCHAR class ignores the encoding recorded for the buffer.
        target.Metadata->m_encoding = 116;
        // The length is passed twice because it is expected to be the same with and without a
        // buffer; only the result may differ between the two.
        ExpectConversion(c.Create, source, target, c.Expected, c.OutputLength, c.Result, c.OutputLength,
                         c.UnbufferedResult, c.Name);
    }
}

// The bit as an exact number under the buffer's precision and scale.
TEST_F(SqlToCBitConvertersTest, NumericTargetTakesTheBufferPrecisionAndScale)
{
    // The bit is scaled by ten to the scale and must then fit the precision. With precision 1 and
    // scale 1, a 1 becomes 10, which needs two digits and overflows, while a 0 still fits.
    const struct
    {
        uint8_t Bit;
        int16_t Precision;
        int16_t Scale;
        uint8_t Value; // the low byte of the scaled value
        ExpectedResult Result;
    } cases[] = {
        {0, 1, 0, 0, CLEAN},
        {1, 1, 0, 1, CLEAN},
        {1, 5, 3, 0xE8, CLEAN}, // 1000
        {0, 5, 3, 0, CLEAN},
        {1, 1, 1, 0, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {0, 1, 1, 0, CLEAN},
    };
    for (const auto& c : cases)
    {
        Source source(SQL_BIT, false, c.Bit);
        CDataWrapper target(SQL_C_NUMERIC);
        target.Metadata->m_precision = c.Precision;
        target.Metadata->m_scale = c.Scale;
        // Layout of the 19 bytes: precision, scale, sign (1 for non-negative, so also for 0), then
        // the 16-byte value with its low byte first.
        std::vector<uint8_t> expected(19, 0);
        expected[0] = static_cast<uint8_t>(c.Precision);
        expected[1] = static_cast<uint8_t>(c.Scale);
        expected[2] = 1;
        expected[3] = c.Value;
        // Only 1 at scale 3 needs a second value byte: 1000 is 0x03E8, so 0xE8 goes to index 3 and
        // 0x03 to index 4.
        expected[4] = (1 == c.Bit && 3 == c.Scale) ? 0x03 : 0;
        ExpectConversion(BitCreator<TDW_C_NUMERIC>, source, target, expected, 19, c.Result, 19, c.Result,
                         "BIT to NUMERIC");
    }
}

// Also runs the BIT target, which the tables above do not contain.
TEST_F(SqlToCBitConvertersTest, NullSourceSetsOnlyTheNullFlag)
{
    const struct
    {
        SqlToCCreator Create;
        int16_t CType;
    } cases[] = {
        {BitCreator<TDW_C_CHAR>, SQL_C_CHAR},       {BitCreator<TDW_C_WCHAR>, SQL_C_WCHAR},
        {BitCreator<TDW_C_NUMERIC>, SQL_C_NUMERIC}, {BitCreator<TDW_C_BINARY>, SQL_C_BINARY},
        {BitCreator<TDW_C_DOUBLE>, SQL_C_DOUBLE},   {BitCreator<TDW_C_BIT>, SQL_C_BIT},
    };
    for (const auto& c : cases)
    {
        ExpectNullSourceSetsOnlyTheFlag(c.Create, SQL_BIT, c.CType);
    }
}

} // namespace
} // namespace IntegerConvertersTest
} // namespace Support
} // namespace Orvel
