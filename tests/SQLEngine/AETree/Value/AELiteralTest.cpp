/*
 * Checks that a literal's SQL type, scale, precision and length follow from the kind the parser
 * gives it and from its text, and that the constructor throws for text that does not fit the kind.
 * A table of cases drives the typing test, while refusals, equality, log text, retyping and
 * cloning use literals built one by one. The last test covers the flag that marks an exact
 * literal's scale as its own, on both sides of the length where it turns on.
 */
#include <gtest/gtest.h>

#include <string>

#include <sqlext.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::orvel_wstring;

// The first three fields are the literal as given, the rest what it must become. A precision or
// length of -1 leaves that value unchecked for the row; the scale is checked in every row.
struct TypingCase
{
    PSLiteralType m_type;
    const char16_t* m_text;
    bool m_isUnsigned;
    int16_t m_sqlType;
    // May differ from the kind given: 1.5E10 goes in as PS_LT_APPROXNUM and comes out as
    // PS_LT_DECIMAL, and a PS_LT_DATATYPE becomes a PS_LT_CHARSTR.
    PSLiteralType m_finalType;
    int16_t m_scale;
    // For exact numbers 38 is the least expected where it is checked: 12.50 gives 38, but 39
    // digits give 39 and 60 fraction digits give 60. For times it counts fraction digits.
    int16_t m_precision;
    // Characters without the quotes for text, so 'abc' gives 3, and bytes for binary, so 0x0A1B
    // gives 2.
    int64_t m_length;
};

TEST(AELiteralTest, LiteralsAreTypedFromKindAndText)
{
    // The integer rows stand on both sides of each change of type: signed, 127 is SMALLINT and 128
    // INTEGER, 32767 INTEGER and 32768 BIGINT; unsigned, the changes come after 255 and 65535. In
    // times a fraction of zeros is dropped, so .000 gives precision 0 and length 8, while .250
    // keeps all three digits and length 12.
    const TypingCase cases[] = {
        {PS_LT_USINT, u"127", false, SQL_SMALLINT, PS_LT_USINT, 0, -1, -1},
        {PS_LT_USINT, u"128", false, SQL_INTEGER, PS_LT_USINT, 0, -1, -1},
        {PS_LT_USINT, u"32767", false, SQL_INTEGER, PS_LT_USINT, 0, -1, -1},
        {PS_LT_USINT, u"32768", false, SQL_BIGINT, PS_LT_USINT, 0, -1, -1},
        {PS_LT_USINT, u"255", true, SQL_SMALLINT, PS_LT_USINT, 0, -1, -1},
        {PS_LT_USINT, u"256", true, SQL_INTEGER, PS_LT_USINT, 0, -1, -1},
        {PS_LT_USINT, u"65535", true, SQL_INTEGER, PS_LT_USINT, 0, -1, -1},
        {PS_LT_USINT, u"65536", true, SQL_BIGINT, PS_LT_USINT, 0, -1, -1},
        {PS_LT_USINT, u"9223372036854775808", false, SQL_BIGINT, PS_LT_USINT, 0, -1, -1},
        {PS_LT_DECIMAL, u"12.50", false, SQL_DECIMAL, PS_LT_DECIMAL, 2, 38, -1},
        {PS_LT_APPROXNUM, u"1.5E10", false, SQL_DECIMAL, PS_LT_DECIMAL, 0, -1, -1},
        // Exact up to the engine's 72 digits, with all of them; approximate
        // only past them, and only with an exponent.
        {PS_LT_APPROXNUM, u"123456789012345678901234567890123456789", false, SQL_DECIMAL, PS_LT_DECIMAL, 0,
         39, -1},
        {PS_LT_DECIMAL, u"0.000000000000000000000000000000000000000000000000000000000001", false, SQL_DECIMAL,
         PS_LT_DECIMAL, 60, 60, -1},
        {PS_LT_APPROXNUM, u"1E100", false, SQL_DOUBLE, PS_LT_APPROXNUM, 0, -1, -1},
        {PS_LT_DECIMAL, u"0.00000000000000000000000000000000000000000000000000000000000000000000000000000001",
         false, SQL_DECIMAL, PS_LT_DECIMAL, 80, 80, -1},
        {PS_LT_CHARSTR, u"'abc'", false, SQL_CHAR, PS_LT_CHARSTR, 0, -1, 3},
        {PS_LT_CHARSTR, u"''", false, SQL_CHAR, PS_LT_CHARSTR, 0, -1, 0},
        {PS_LT_DATATYPE, u"INTEGER", false, SQL_CHAR, PS_LT_CHARSTR, 0, -1, 7},
        {PS_LT_TIME, u"12:30:45.250", false, SQL_TYPE_TIME, PS_LT_TIME, 0, 3, 12},
        {PS_LT_TIME, u"12:30:45.000", false, SQL_TYPE_TIME, PS_LT_TIME, 0, 0, 8},
        {PS_LT_TIMESTAMP, u"2014-01-02 03:04:05.5", false, SQL_TYPE_TIMESTAMP, PS_LT_TIMESTAMP, 0, 1, 21},
        {PS_LT_DATE, u"2014-01-02", false, SQL_TYPE_DATE, PS_LT_DATE, 0, -1, -1},
        {PS_LT_GUID, u"01234567-89ab-cdef-0123-456789abcdef", false, SQL_GUID, PS_LT_GUID, 0, -1, -1},
        // The parser's form of a binary literal: VARBINARY of its bytes.
        {PS_LT_BINARY, u"0x0A1B", false, SQL_VARBINARY, PS_LT_BINARY, 0, -1, 2},
        {PS_LT_BINARY, u"0x", false, SQL_VARBINARY, PS_LT_BINARY, 0, -1, 0},
    };
    for (const TypingCase& c : cases)
    {
        AELiteral literal(c.m_type, orvel_wstring(c.m_text), false, c.m_isUnsigned);
        Support::SqlTypeMetadata* type = literal.GetMetadata();
        EXPECT_EQ(c.m_sqlType, type->GetSqlType()) << orvel_wstring(c.m_text).ToAnsiString();
        EXPECT_EQ(c.m_sqlType, literal.GetSqlType());
        EXPECT_EQ(c.m_finalType, literal.GetLiteralType()) << orvel_wstring(c.m_text).ToAnsiString();
        EXPECT_EQ(c.m_scale, type->m_scale) << orvel_wstring(c.m_text).ToAnsiString();
        // Zero is a real expectation here, as for the time ending in .000, so only negative values
        // skip the check.
        if (c.m_precision >= 0)
        {
            EXPECT_EQ(c.m_precision, type->m_precision) << orvel_wstring(c.m_text).ToAnsiString();
        }
        // Zero counts here too: '' and 0x must both have length 0.
        if (c.m_length >= 0)
        {
            EXPECT_EQ(c.m_length, type->m_lengthOrIntervalPrecision)
                << orvel_wstring(c.m_text).ToAnsiString();
        }
        EXPECT_EQ(0, literal.GetCollatingCoercibility());
    }
    AELiteral wide(PS_LT_CHARSTR, orvel_wstring(u"'abc'"), true, false);
    EXPECT_EQ(SQL_WCHAR, wide.GetMetadata()->GetSqlType());
    // The length of wide text still counts characters: 3, not the 6 bytes they take in UTF-16.
    EXPECT_EQ(3u, wide.GetColumnMetadata()->m_columnLength);
}

TEST(AELiteralTest, BadLiteralsAreRefused)
{
    EXPECT_THROW(AELiteral(PS_LT_CHARSTR, orvel_wstring(u""), false, false), SEInvalidArgumentException);
    // Three hex digits do not make whole bytes.
    EXPECT_THROW(AELiteral(PS_LT_BINARY, orvel_wstring(u"0x012"), false, false), SEInvalidArgumentException);
    // The digits pair up here, but the 0x prefix is absent.
    EXPECT_THROW(AELiteral(PS_LT_BINARY, orvel_wstring(u"0102"), false, false), SEInvalidArgumentException);
    // The text 1 is a good number, so the refusal must come from the kind.
    EXPECT_THROW(AELiteral(static_cast<PSLiteralType>(10), orvel_wstring(u"1"), false, false),
                 SEInvalidArgumentException);
    // One above the unsigned 64-bit maximum.
    EXPECT_THROW(AELiteral(PS_LT_USINT, orvel_wstring(u"18446744073709551616"), false, false),
                 Support::ErrorException);
    // Well formed, but February has no 30th: the date is checked against the calendar, not just
    // its pattern.
    EXPECT_THROW(AELiteral(PS_LT_DATE, orvel_wstring(u"2014-02-30"), false, false), Support::ErrorException);
    try
    {
        AELiteral(PS_LT_DECIMAL, orvel_wstring(u"1.2.3"), false, false);
        // Reached only if the constructor accepts the text.
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        // A second decimal point is reported under the same key as too many digits; the second
        // parameter carries the limit of 72.
        EXPECT_EQ(orvel_wstring(u"MaxPrecisionExceeded"), error.GetMessageKey());
        ASSERT_EQ(2u, error.GetMessageParameters().size());
        EXPECT_EQ(orvel_wstring(u"72"), error.GetMessageParameters()[1]);
    }
}

TEST(AELiteralTest, EqualityLogStringAndRetyping)
{
    AELiteral upper(PS_LT_GUID, orvel_wstring(u"01234567-89AB-CDEF-0123-456789ABCDEF"), false, false);
    AELiteral lower(PS_LT_GUID, orvel_wstring(u"01234567-89ab-cdef-0123-456789abcdef"), false, false);
    // Hex digits of a GUID compare without regard to case, unlike the character literals below.
    EXPECT_TRUE(upper.IsEqual(&lower));
    AELiteral abc(PS_LT_CHARSTR, orvel_wstring(u"'abc'"), false, false);
    AELiteral ABC(PS_LT_CHARSTR, orvel_wstring(u"'ABC'"), false, false);
    EXPECT_FALSE(abc.IsEqual(&ABC));
    AELiteral decimal(PS_LT_DECIMAL, orvel_wstring(u"5"), false, false);
    AELiteral integer(PS_LT_USINT, orvel_wstring(u"5"), false, false);
    // The digits are the same, but the kinds differ.
    EXPECT_FALSE(decimal.IsEqual(&integer));

    AELiteral seven(PS_LT_USINT, orvel_wstring(u"7"), false, true);
    EXPECT_EQ(orvel_wstring(u"AELiteral: 7; Unsigned Integer Literal"), seven.GetLogString());

    // An integer type leaves the literal's kind alone, whereas DECIMAL below changes the kind as
    // well. This comes after the comparison with decimal, which needs the literal still an
    // integer.
    integer.SetSqlType(SQL_SMALLINT);
    EXPECT_EQ(PS_LT_USINT, integer.GetLiteralType());
    integer.SetSqlType(SQL_DECIMAL);
    EXPECT_EQ(SQL_DECIMAL, integer.GetMetadata()->GetSqlType());
    EXPECT_EQ(0, integer.GetMetadata()->m_scale);
    EXPECT_EQ(PS_LT_DECIMAL, integer.GetLiteralType());

    Support::SharedPtr<AEValueExpr> copy(static_cast<AEValueExpr*>(decimal.Clone()));
    EXPECT_TRUE(copy->IsEqual(&decimal));
    // The clone has metadata of its own, so retyping one literal does not change the other.
    EXPECT_NE(copy->GetMetadata(), decimal.GetMetadata());
}

// An exact literal keeps its own digits where a DECIMAL(38, s) cannot hold
// them in arithmetic: past 38 digits, and with 38 fraction digits (a product
// or sum keeps at most 37).
TEST(AELiteralTest, LiteralsPastTheDeclaredScalesCarryTheirOwnScale)
{
    const struct
    {
        int m_fractionDigits;
        bool m_isScaleOfValue;
    } cases[] = {{1, false}, {37, false}, {38, true}, {39, true}, {42, true}};
    for (const auto& c : cases)
    {
        // Builds one zero fewer than the count and then a 3: 1 gives 0.3, and 38 gives 37 zeros
        // before the 3. With a single nonzero digit each time, the flag must depend on the scale
        // and not on the number of significant digits.
        const orvel_wstring text =
            orvel_wstring::FromAscii("0." + std::string(static_cast<size_t>(c.m_fractionDigits - 1), '0') + "3");
        AELiteral literal(PS_LT_DECIMAL, text, false, false);
        EXPECT_EQ(c.m_isScaleOfValue, literal.GetMetadata()->m_isScaleOfValue) << c.m_fractionDigits;
        // The scale is the full count whether or not the flag is set: 42 fraction digits give 42,
        // not a value cut to 38.
        EXPECT_EQ(c.m_fractionDigits, literal.GetMetadata()->m_scale) << c.m_fractionDigits;
    }
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
