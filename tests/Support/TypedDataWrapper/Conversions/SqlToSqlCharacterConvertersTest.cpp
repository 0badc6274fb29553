/*
 * Converts character and binary values into SQL targets and checks what arrives: text between
 * encodings, plain byte copies, and bytes to and from hexadecimal digits. A test gives the
 * descriptions of a source and a target to a converter class's Create, then calls Convert for an
 * SQL source or ConvertFromC for an application buffer. It compares the result with an expected
 * one, then the target's bytes and its data length from GetTag. Two tests change the shared
 * application encodings and must put them back, or later tests would run with them.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlCharacterConverters.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include "SqlToSqlTextTestSupport.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace {

using namespace SqlTextTest;

constexpr EncodingType ENC_ISO_2022_JP = 24;

// UTF-8 text of "a", "é" (U+00E9), "€" (U+20AC) and "😀" (U+1F600) in the
// encodings of the cases.
const std::string UTF8_TEXT = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
// The length is passed because the text holds zero bytes: built from the bare literal, the string
// would end after "a". The ten bytes are two each for "a", "é" and "€" and four for the surrogate
// pair D83D DE00, low byte first.
const std::string UTF16LE_TEXT("a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10);
const std::string UTF32LE_TEXT("a\0\0\0\xE9\0\0\0\xAC\x20\0\0\x00\xF6\x01\0", 16);

// Keeps one converter through a whole test, so that state left by one value would show in the
// next. GoogleTest makes a new fixture object for each TEST_F, so a test starts without a
// converter.
class TranscoderTest : public ::testing::Test
{
protected:
    // One value through the transcoder made for the SQL-to-SQL table.
    ConversionResult* Transcode(SqlValue& source, SqlData& target)
    {
        // The converter is created once, from the first pair's descriptions. Later calls may bring
        // other encodings, as the rows of BetweenEncodings do, so Convert has to go by the values
        // it is given.
        if (m_converter.IsNull())
        {
            m_converter = SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create(source.Metadata(),
                                                                                *target.GetMetadata());
        }
        return m_converter->Convert(source.Data(), target);
    }

    AutoPtr<ISqlToSqlConverter> m_converter;
};

TEST_F(TranscoderTest, BetweenEncodings)
{
    struct Row
    {
        EncodingType m_sourceEncoding;
        std::string m_source;
        EncodingType m_targetEncoding;
        std::string m_target;
    };
    const Row rows[] = {
        {ENC_UTF8, UTF8_TEXT, ENC_UTF16_LE, UTF16LE_TEXT},
        {ENC_UTF16_LE, UTF16LE_TEXT, ENC_UTF8, UTF8_TEXT},
        {ENC_UTF8, UTF8_TEXT, ENC_UTF32_LE, UTF32LE_TEXT},
        {ENC_UTF32_LE, UTF32LE_TEXT, ENC_UTF16_LE, UTF16LE_TEXT},
        {ENC_LATIN1, "caf\xE9", ENC_UTF8, "caf\xC3\xA9"},
        {ENC_UTF16_LE, std::string("c\0a\0f\0\xE9\0", 8), ENC_LATIN1, "caf\xE9"},
        {ENC_UTF8, "", ENC_UTF16_LE, ""},
    };
    // One converter for every row: it changes its encoding converter with the
    // pair and resets it between values.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.m_sourceEncoding) + " to " + std::to_string(row.m_targetEncoding));
        // Described as SQL_VARCHAR even when the bytes are UTF-16 or UTF-32: the encoding, not the
        // type, tells how they are read.
        SqlValue source(SQL_VARCHAR, row.m_sourceEncoding);
        source.SetBytes(row.m_source);
        SqlValue target(SQL_WVARCHAR, row.m_targetEncoding);
        ExpectOwnedResult(Transcode(source, target.Data()), CLEAN);
        EXPECT_EQ(row.m_target, target.Bytes());
        // Counted in bytes of the target encoding: the four bytes of Latin-1 "café" give 5 in
        // UTF-8.
        EXPECT_EQ(static_cast<int64_t>(row.m_target.size()), target.Data().GetTag());
        EXPECT_FALSE(target.Data().IsNull());
    }
}

TEST_F(TranscoderTest, AnAsciiTargetRefusesOtherCharactersInsteadOfSubstitutingThem)
{
    // An ASCII target holds nothing of a refused value.
    struct Row
    {
        EncodingType m_sourceEncoding;
        std::string m_source;
        // Empty means that the row must be refused. The expected result is picked from this, so a
        // source that is itself empty can't be listed here.
        std::string m_target;
    };
    // 0x1A is itself an ASCII character, though encoding converters often write it for one they
    // can't map; in the first row it comes from the source and must pass. The refused rows begin
    // with letters that do fit, and even those must not remain.
    const Row rows[] = {
        {ENC_UTF8, "cafe\x1A", "cafe\x1A"}, {ENC_UTF16_LE, std::string("c\0a\0f\0e\0", 8), "cafe"},
        {ENC_UTF8, "caf\xC3\xA9", ""},      {ENC_UTF16_LE, std::string("c\0a\0f\0\xE9\0", 8), ""},
        {ENC_LATIN1, "caf\xE9", ""},        {ENC_UTF8, UTF8_TEXT, ""},
    };
    const Expected notAscii{u"TextNotAscii", 2};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_source);
        SqlValue source(SQL_VARCHAR, row.m_sourceEncoding);
        source.SetBytes(row.m_source);
        SqlValue target(SQL_VARCHAR, ENC_US_ASCII);
        ExpectOwnedResult(Transcode(source, target.Data()), row.m_target.empty() ? notAscii : CLEAN);
        EXPECT_EQ(row.m_target, target.Bytes());
    }
}

// The source is written as two literals because \x65 directly followed by "a" would be read as one
// longer hex escape.
TEST_F(TranscoderTest, ShiftSequencesFitAndNoStateCrossesValues)
{
    // Each change between ASCII and kanji costs an escape sequence; every value
    // begins and ends in ASCII mode, so two values give the same bytes.
    const std::string japanese("a\0\xE5\x65"
                               "a\0\xE5\x65",
                               8); // "a日a日"
    // ESC $ B switches to two-byte kanji, where "日" is F|, and ESC ( B switches back. One "a日"
    // takes 1 + 3 + 2 + 3 = 9 bytes, so 8 source bytes become 18: two target bytes for each source
    // byte would not be enough room.
    const std::string expected = "a\x1B$BF|\x1B(Ba\x1B$BF|\x1B(B";
    for (int round = 0; round < 2; ++round)
    {
        SqlValue source(SQL_WVARCHAR, ENC_UTF16_LE);
        source.SetBytes(japanese);
        SqlValue target(SQL_VARCHAR, ENC_ISO_2022_JP);
        ExpectOwnedResult(Transcode(source, target.Data()), CLEAN);
        EXPECT_EQ(expected, target.Bytes());
    }
}

TEST_F(TranscoderTest, CutsKeepWholeCharacters)
{
    struct Row
    {
        EncodingType m_sourceEncoding;
        std::string m_source;
        EncodingType m_targetEncoding;
        uint32_t m_capacity;
        std::string m_kept;
    };
    // The capacity is in bytes and may fall inside a character. UTF-8 with 5: "a" and "é" take 3
    // and "€" would make 6, so two bytes stay unused. UTF-16 with 9: three characters take 6 and
    // the pair would make 10. UTF-32 with 7: the second character would end at 8.
    const Row rows[] = {
        // "€" needs three bytes, the surrogate pair four.
        {ENC_UTF16_LE, UTF16LE_TEXT, ENC_UTF8, 5, "a\xC3\xA9"},
        {ENC_UTF8, UTF8_TEXT, ENC_UTF16_LE, 9, std::string("a\0\xE9\0\xAC\x20", 6)},
        {ENC_UTF8, UTF8_TEXT, ENC_UTF32_LE, 7, std::string("a\0\0\0", 4)},
        {ENC_UTF8, UTF8_TEXT, ENC_UTF16_LE, 0, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_capacity);
        SqlValue source(SQL_VARCHAR, row.m_sourceEncoding);
        source.SetBytes(row.m_source);
        SqlValue description(SQL_WVARCHAR, row.m_targetEncoding);
        BoundedSqlData target(description.Metadata(), row.m_capacity);
        ExpectOwnedResult(Transcode(source, target), STRING_CUT);
        EXPECT_EQ(row.m_kept, target.Bytes());
        // The data length is what was written.
        EXPECT_EQ(static_cast<int64_t>(row.m_kept.size()), target.GetTag());
        EXPECT_TRUE(target.GuardIntact());
    }
}

// Narrow application text is read in the ANSI encoding, wide text in the driver manager's. Keep
// the checks in this body as EXPECTs: an ASSERT that failed would return before the saved
// encodings are restored.
TEST(SqlToSqlCharacterConvertersTest, ApplicationTextTakesTheEncodingTheCreatorChose)
{
    const EncodingType savedAnsi = orvel_wstring::GetAnsiEncoding();
    const EncodingType savedDriverManager = orvel_wstring::GetDriverManagerEncoding();
    // Latin-1 lets the narrow rows tell a conversion from a copy: "é" is the single byte E9 here
    // but C3 A9 in the UTF-8 target.
    orvel_wstring::InitializeAnsiEncoding(ENC_LATIN1);
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    struct Row
    {
        int16_t m_cType;
        int16_t m_targetType;
        std::string m_source;
    };
    const Row rows[] = {
        {SQL_C_CHAR, SQL_VARCHAR, "caf\xE9"},
        {SQL_C_WCHAR, SQL_VARCHAR, std::string("c\0a\0f\0\xE9\0", 8)},
        // The default C type is wide exactly when the column is.
        {SQL_C_DEFAULT, SQL_WVARCHAR, std::string("c\0a\0f\0\xE9\0", 8)},
        {SQL_C_DEFAULT, SQL_VARCHAR, "caf\xE9"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_cType);
        CSource source(row.m_cType);
        source.SetBytes(row.m_source);
        SqlValue target(row.m_targetType, ENC_UTF8);
        AutoPtr<ICToSqlConverter> converter =
            SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create(source.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->ConvertFromC(source.Wrapper(), target.Data()), CLEAN);
        // No terminator is added on this road.
        EXPECT_EQ("caf\xC3\xA9", target.Bytes());
        EXPECT_EQ(5, target.Data().GetTag());
    }
    orvel_wstring::InitializeAnsiEncoding(savedAnsi);
    orvel_wstring::SetDriverManagerEncoding(savedDriverManager);
}

TEST(SqlToSqlCharacterConvertersTest, ByteCopy)
{
    // A zero byte must not end the copy, and FF, which no UTF-8 text contains, must not be checked
    // as text.
    const std::string values[] = {std::string("\x00\xFF\x1A", 3), "", "plain text, no terminator"};
    for (const std::string& value : values)
    {
        SqlValue source(SQL_VARBINARY);
        source.SetBytes(value);
        SqlValue target(SQL_BINARY);
        AutoPtr<ISqlToSqlConverter> converter =
            SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_BINARY>::Create(source.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->Convert(source.Data(), target.Data()), CLEAN);
        EXPECT_EQ(value, target.Bytes());
        EXPECT_EQ(static_cast<int64_t>(value.size()), target.Data().GetTag());

        // The same class also serves application buffers: Create is overloaded, and the type of
        // the source description picks the interface that comes back.
        CSource application(SQL_C_BINARY);
        application.SetBytes(value);
        SqlValue fromC(SQL_VARBINARY);
        AutoPtr<ICToSqlConverter> cConverter = SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_BINARY>::Create(
            application.Metadata(), fromC.Metadata());
        ExpectOwnedResult(cConverter->ConvertFromC(application.Wrapper(), fromC.Data()), CLEAN);
        EXPECT_EQ(value, fromC.Bytes());
    }
}

// An application length below zero is an indicator nobody resolved: it is
// never read as a length.
TEST(SqlToSqlCharacterConvertersTest, NegativeApplicationLengthsAreRefused)
{
    // The address of an overloaded Create is ambiguous by itself; the element type selects the
    // overload for application sources.
    const CToSqlConverterCreator creators[] = {
        &SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_BINARY>::Create,
        &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create,
        &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_BINARY>::Create,
        &SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_BINARY>::Create,
        &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_GUID>::Create,
    };
    for (const CToSqlConverterCreator creator : creators)
    {
        // The smallest value has no positive counterpart, so negating it overflows, and cut to 32
        // bits it becomes 0 and would pass for an empty value.
        for (const int64_t length : {int64_t(-1), int64_t(-3), std::numeric_limits<int64_t>::min()})
        {
            CSource source(SQL_C_CHAR);
            source.SetBytes("0A");
            source.Wrapper().BufferLength = length;
            SqlValue target(SQL_VARBINARY, ENC_UTF16_LE);
            AutoPtr<ICToSqlConverter> converter = creator(source.Metadata(), target.Metadata());
            ExpectOwnedResult(converter->ConvertFromC(source.Wrapper(), target.Data()), INVALID_CHARACTER);
            EXPECT_EQ(0u, target.Data().GetLength());
        }
    }
}

TEST(SqlToSqlCharacterConvertersTest, BinaryAsHexadecimalText)
{
    struct Row
    {
        std::string m_bytes;
        std::string m_text;
    };
    std::string pairs;
    for (int i = 0; i < 100; ++i)
    {
        pairs += "5A";
    }
    const Row rows[] = {
        {std::string("\x00\xFF\x1A", 3), "00FF1A"},
        {"", ""},
        {"\x01\x23\x45\x67\x89\xAB\xCD\xEF", "0123456789ABCDEF"},
        // Longer than one round of the writer.
        {std::string(100, '\x5A'), pairs},
    };
    for (const Row& row : rows)
    {
        const std::string& expectedText = row.m_text;
        SCOPED_TRACE(expectedText);
        // -1 stands for the narrow class, 0 and up for an entry of WIDE_ENCODINGS. The cast
        // matters: std::size is unsigned, and compared with it -1 would become a huge number and
        // end the loop before its first round.
        for (int32_t i = -1; i < static_cast<int32_t>(std::size(WIDE_ENCODINGS)); ++i)
        {
            const bool wide = i >= 0;
            const EncodingType encoding = wide ? WIDE_ENCODINGS[i] : ENC_UTF16_LE;
            SqlValue source(SQL_VARBINARY);
            source.SetBytes(row.m_bytes);
            // The narrow class writes bytes whatever the column's encoding.
            SqlValue target(wide ? SQL_WVARCHAR : SQL_VARCHAR, encoding);
            AutoPtr<ISqlToSqlConverter> converter =
                wide ? SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_WCHAR>::Create(source.Metadata(),
                                                                                target.Metadata())
                     : SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_CHAR>::Create(source.Metadata(),
                                                                               target.Metadata());
            ExpectOwnedResult(converter->Convert(source.Data(), target.Data()), CLEAN);
            const std::string units = wide ? Units(expectedText, encoding) : expectedText;
            EXPECT_EQ(units, target.Bytes());
            EXPECT_EQ(static_cast<int64_t>(units.size()), target.Data().GetTag());
        }
    }
}

// Half a digit pair would stand for no byte, so pairs are kept whole. GetTag gives the size of the
// full text here, unlike in CutsKeepWholeCharacters, where it is the kept size.
TEST(SqlToSqlCharacterConvertersTest, ShortHexadecimalTargetsKeepWholeBytes)
{
    struct Row
    {
        bool m_wide;
        uint32_t m_capacity;
        const char* m_kept;
    };
    // Three bytes need six digits. Narrow with 5: two pairs take 4 and the third would end at 6.
    // In UTF-16 a pair takes 4 bytes and the zero unit 2, so 9 leaves 7 and one pair fits, 10
    // leaves 8 and two fit, 3 leaves 1 and none does.
    const Row rows[] = {
        {false, 5, "00FF"},
        {false, 1, ""},
        // The target keeps room for a zero unit after the digits.
        {true, 9, "00"},
        {true, 10, "00FF"},
        {true, 3, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_capacity);
        SqlValue source(SQL_BINARY);
        source.SetBytes(std::string("\x00\xFF\x1A", 3));
        SqlValue description(row.m_wide ? SQL_WVARCHAR : SQL_VARCHAR, ENC_UTF16_LE);
        BoundedSqlData target(description.Metadata(), row.m_capacity);
        AutoPtr<ISqlToSqlConverter> converter =
            row.m_wide ? SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_WCHAR>::Create(source.Metadata(),
                                                                                  description.Metadata())
                       : SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_CHAR>::Create(source.Metadata(),
                                                                                 description.Metadata());
        ExpectOwnedResult(converter->Convert(source.Data(), target), STRING_CUT);
        EXPECT_EQ(row.m_wide ? Units(row.m_kept, ENC_UTF16_LE) : std::string(row.m_kept), target.Bytes());
        // The data length stays the full text's.
        EXPECT_EQ(row.m_wide ? 12 : 6, target.GetTag());
        EXPECT_TRUE(target.GuardIntact());
    }
}

struct HexRow
{
    const char* m_text;
    std::string m_bytes; // what the target holds; after a bad pair, the bytes before it
    // The number of whole pairs in the text, good or bad: its length halved and rounded down. "0G"
    // gives 1 although no byte is kept.
    int64_t m_dataLength;
    Expected m_expected;
};

// Digits of either case are taken; a space or a "0x" prefix is refused, not skipped. In "0aF" the
// whole pair still gives 0A, and the lone digit brings the error.
const HexRow HEX_ROWS[] = {
    {"0aFf", std::string("\x0A\xFF", 2), 2, CLEAN},
    // An odd digit count is no hex text: no digit is dropped unseen.
    {"0aF", "\x0A", 1, INVALID_CHARACTER},
    {"x", "", 0, INVALID_CHARACTER},
    {"", "", 0, CLEAN},
    {"0G", "", 1, INVALID_CHARACTER},
    {"0A 1", "\x0A", 2, INVALID_CHARACTER},
    {"0x0A", "", 2, INVALID_CHARACTER},
};

// The bytes before a bad pair stay; the rest of the target is not looked at.
void ExpectHexBytes(const HexRow& row, SqlValue& target)
{
    const std::string bytes = target.Bytes();
    // A null key marks a clean row, where the target must hold exactly the expected bytes. With an
    // error the comparison stops at the expected prefix, which for "x" is empty and so matches
    // whatever the target holds.
    if (nullptr == row.m_expected.m_key)
    {
        EXPECT_EQ(row.m_bytes, bytes);
    }
    else
    {
        EXPECT_EQ(row.m_bytes, bytes.substr(0, row.m_bytes.size()));
    }
    EXPECT_EQ(row.m_dataLength, target.Data().GetTag());
}

TEST(SqlToSqlCharacterConvertersTest, HexadecimalTextToBinary)
{
    for (const HexRow& row : HEX_ROWS)
    {
        SCOPED_TRACE(row.m_text);
        SqlValue narrow(SQL_VARCHAR, ENC_UTF8);
        narrow.SetBytes(row.m_text);
        SqlValue target(SQL_VARBINARY);
        AutoPtr<ISqlToSqlConverter> converter =
            SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_BINARY>::Create(narrow.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->Convert(narrow.Data(), target.Data()), row.m_expected);
        ExpectHexBytes(row, target);

        // The expected length is the same in each encoding because it counts digit pairs: "0aFf"
        // is 8 bytes in UTF-16 and 16 in UTF-32, yet 2 bytes of data.
        for (const EncodingType encoding : {ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE})
        {
            SqlValue wide(SQL_WVARCHAR, encoding);
            wide.SetBytes(Units(row.m_text, encoding));
            SqlValue wideTarget(SQL_VARBINARY);
            AutoPtr<ISqlToSqlConverter> wideConverter =
                SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_BINARY>::Create(wide.Metadata(),
                                                                         wideTarget.Metadata());
            ExpectOwnedResult(wideConverter->Convert(wide.Data(), wideTarget.Data()), row.m_expected);
            ExpectHexBytes(row, wideTarget);
        }
    }
}

TEST(SqlToSqlCharacterConvertersTest, ApplicationHexadecimalText)
{
    const EncodingType savedDriverManager = orvel_wstring::GetDriverManagerEncoding();
    // Four-byte units show that the setting is followed: read as two-byte units, each digit would
    // be trailed by a zero unit and good rows would be refused.
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF32_LE);
    for (const HexRow& row : HEX_ROWS)
    {
        SCOPED_TRACE(row.m_text);
        CSource narrow(SQL_C_CHAR);
        narrow.SetBytes(row.m_text);
        SqlValue target(SQL_VARBINARY);
        AutoPtr<ICToSqlConverter> converter =
            SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_BINARY>::Create(narrow.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->ConvertFromC(narrow.Wrapper(), target.Data()), row.m_expected);
        ExpectHexBytes(row, target);

        // C WCHAR text is in the driver manager's encoding.
        CSource wide(SQL_C_WCHAR);
        wide.SetBytes(Units(row.m_text, ENC_UTF32_LE));
        SqlValue wideTarget(SQL_VARBINARY);
        AutoPtr<ICToSqlConverter> wideConverter =
            SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_BINARY>::Create(wide.Metadata(), wideTarget.Metadata());
        ExpectOwnedResult(wideConverter->ConvertFromC(wide.Wrapper(), wideTarget.Data()), row.m_expected);
        ExpectHexBytes(row, wideTarget);
    }
    orvel_wstring::SetDriverManagerEncoding(savedDriverManager);
}

TEST(SqlToSqlCharacterConvertersTest, HexadecimalTextEdges)
{
    // A character beyond one byte cannot be a digit.
    SqlValue wide(SQL_WVARCHAR, ENC_UTF16_LE);
    // The digit "0" and then U+0101, which make one pair. The second unit has the value 257, more
    // than a lookup by single byte can take.
    wide.SetBytes(std::string("0\0\x01\x01", 4));
    SqlValue target(SQL_VARBINARY);
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_BINARY>::Create(wide.Metadata(), target.Metadata());
    ExpectOwnedResult(converter->Convert(wide.Data(), target.Data()), INVALID_CHARACTER);

    // A short target takes the first pairs only: a bad pair after them is not read.
    SqlValue narrow(SQL_VARCHAR);
    // 0A and 0B fill the two bytes of the target, so the result is a cut and not the invalid
    // character ZZ would bring. The data length still counts the unread pair: 6 / 2 = 3.
    narrow.SetBytes("0A0BZZ");
    BoundedSqlData bounded(target.Metadata(), 2);
    AutoPtr<ISqlToSqlConverter> narrowConverter =
        SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_BINARY>::Create(narrow.Metadata(), target.Metadata());
    ExpectOwnedResult(narrowConverter->Convert(narrow.Data(), bounded), STRING_CUT);
    EXPECT_EQ("\x0A\x0B", bounded.Bytes());
    EXPECT_EQ(3, bounded.GetTag());
    EXPECT_TRUE(bounded.GuardIntact());
}

TEST(SqlToSqlCharacterConvertersTest, NullSetsOnlyTheNullFlag)
{
    // Here the element type selects the overload for SQL sources. The values below keep their
    // character types even for the binary classes, which works because a NULL leaves no data to
    // interpret.
    const SqlToSqlConverterCreator creators[] = {
        &SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_BINARY>::Create,
        &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create,
        &SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_CHAR>::Create,
        &SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_WCHAR>::Create,
        &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_BINARY>::Create,
        &SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_BINARY>::Create,
    };
    for (const SqlToSqlConverterCreator creator : creators)
    {
        SqlValue source(SQL_VARCHAR, ENC_UTF8);
        // Bytes stay under the null flag, and "41" is good both as text and as hexadecimal digits:
        // a converter that missed the flag would have something to write.
        source.SetBytes("41");
        source.SetNull();
        SqlValue target(SQL_WVARCHAR, ENC_UTF16_LE);
        // Old contents serve as a marker. Since they outlive a NULL, code that reads a target must
        // check its null flag before it uses the bytes or the length.
        target.SetBytes("keep");
        target.Data().SetTag(4);
        AutoPtr<ISqlToSqlConverter> converter = creator(source.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->Convert(source.Data(), target.Data()), CLEAN);
        EXPECT_TRUE(target.Data().IsNull());
        EXPECT_EQ("keep", target.Bytes());
        EXPECT_EQ(4, target.Data().GetTag());
    }
    CSource application(SQL_C_CHAR);
    application.SetNull();
    SqlValue target(SQL_WVARCHAR, ENC_UTF16_LE);
    AutoPtr<ICToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create(application.Metadata(), target.Metadata());
    ExpectOwnedResult(converter->ConvertFromC(application.Wrapper(), target.Data()), CLEAN);
    EXPECT_TRUE(target.Data().IsNull());
}

} // namespace
} // namespace Support
} // namespace Orvel
