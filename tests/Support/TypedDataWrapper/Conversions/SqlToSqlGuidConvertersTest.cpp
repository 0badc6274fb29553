/*
 * Converts GUIDs from and to text through converters that SqlToSqlConverter::Create builds from a
 * source and a target metadata. Text sources come from one shared table and run over both roads:
 * SQL values through Convert and application buffers through ConvertFromC, each in narrow and wide
 * form, so the two roads must agree row by row. Accepted text is checked field by field against
 * one known GUID record. The remaining tests cover wide characters that do not fit one byte, GUIDs
 * written as text, targets too short for that text, and NULL sources.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlGuidConverters.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include "SqlToSqlTextTestSupport.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace {

using namespace SqlTextTest;

// 36 characters without the terminator, hence the sizeof minus 1 below. In UTF-16 the same text
// takes 72 bytes.
const char GUID_TEXT[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

struct GuidRow
{
    std::string m_text;
    bool m_isGuid;
};

// Hex digits may have either case, but the word guid must be lower case and its quotes and brace
// complete. The row without its first hyphen gains a digit at the end, so it still has 36
// characters and only the hyphen's place can refuse it.
const GuidRow GUID_ROWS[] = {
    {GUID_TEXT, true},
    {"6f9619ff-8b86-d011-b42d-00c04fc964ff", true},
    {std::string("{") + GUID_TEXT + "}", true},
    {std::string("   ") + GUID_TEXT + "  ", true},
    {std::string("{guid '") + GUID_TEXT + "'}", true},
    {std::string(" {guid '") + GUID_TEXT + "'}  ", true},
    {std::string("{GUID '") + GUID_TEXT + "'}", false},
    {std::string("{guid '") + GUID_TEXT + "}", false},
    {"6F9619FF8B86-D011-B42D-00C04FC964FF0", false},
    {"6F9619FF-8B86-D011-B42D-00C04FC964FG", false},
    {"", false},
    {"    ", false},
};

// The GUID record of GUID_TEXT.
void ExpectParsedGuid(SqlValue& target)
{
    TDWGuid guid;
    // The record is copied out of the buffer, so the check does not depend on how the buffer is
    // aligned.
    std::memcpy(&guid, target.Data().GetBuffer(), sizeof(guid));
    EXPECT_TRUE(guid.IsValid);
    EXPECT_EQ(0x6F9619FFu, guid.Data1);
    EXPECT_EQ(0x8B86u, guid.Data2);
    EXPECT_EQ(0xD011u, guid.Data3);
    // These eight bytes stand in the order of the text. One of them is zero, so the comparison
    // needs an explicit length.
    EXPECT_EQ(0, std::memcmp(guid.Data4, "\xB4\x2D\x00\xC0\x4F\xC9\x64\xFF", 8));
}

TEST(SqlToSqlGuidConvertersTest, TextOfSqlValues)
{
    for (const GuidRow& row : GUID_ROWS)
    {
        SCOPED_TRACE(row.m_text);
        // Text that is no GUID is an invalid character value, from an SQL
        // value as from an application's buffer.
        const Expected expected = row.m_isGuid ? CLEAN : INVALID_CHARACTER;
        SqlValue narrow(SQL_VARCHAR);
        narrow.SetBytes(row.m_text);
        SqlValue target(SQL_GUID);
        AutoPtr<ISqlToSqlConverter> converter =
            SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_GUID>::Create(narrow.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->Convert(narrow.Data(), target.Data()), expected);
        // The record's size is expected as the data length for refused text too.
        EXPECT_EQ(20, target.Data().GetTag());
        if (row.m_isGuid)
        {
            ExpectParsedGuid(target);
        }

        // The two encodings differ in both unit width and byte order, so a reader that assumed
        // either would fail.
        for (const EncodingType encoding : {ENC_UTF16_LE, ENC_UTF32_BE})
        {
            SqlValue wide(SQL_WVARCHAR, encoding);
            wide.SetBytes(Units(row.m_text, encoding));
            SqlValue wideTarget(SQL_GUID);
            AutoPtr<ISqlToSqlConverter> wideConverter =
                SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_GUID>::Create(wide.Metadata(),
                                                                       wideTarget.Metadata());
            ExpectOwnedResult(wideConverter->Convert(wide.Data(), wideTarget.Data()), expected);
            if (row.m_isGuid)
            {
                ExpectParsedGuid(wideTarget);
            }
        }
    }
}

TEST(SqlToSqlGuidConvertersTest, TextOfApplications)
{
    // The driver manager's encoding is a static setting that other tests see. It is saved here and
    // put back after the loop, and it has to match the UTF-16LE units written into the wide
    // buffers below.
    const EncodingType savedDriverManager = orvel_wstring::GetDriverManagerEncoding();
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    for (const GuidRow& row : GUID_ROWS)
    {
        SCOPED_TRACE(row.m_text);
        // From an application's buffer, the same text is an invalid character value.
        const Expected expected = row.m_isGuid ? CLEAN : INVALID_CHARACTER;
        CSource narrow(SQL_C_CHAR);
        narrow.SetBytes(row.m_text);
        SqlValue target(SQL_GUID);
        AutoPtr<ICToSqlConverter> converter =
            SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_GUID>::Create(narrow.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->ConvertFromC(narrow.Wrapper(), target.Data()), expected);
        if (row.m_isGuid)
        {
            ExpectParsedGuid(target);
        }

        CSource wide(SQL_C_WCHAR);
        wide.SetBytes(Units(row.m_text, ENC_UTF16_LE));
        SqlValue wideTarget(SQL_GUID);
        AutoPtr<ICToSqlConverter> wideConverter =
            SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_GUID>::Create(wide.Metadata(), wideTarget.Metadata());
        ExpectOwnedResult(wideConverter->ConvertFromC(wide.Wrapper(), wideTarget.Data()), expected);
        if (row.m_isGuid)
        {
            ExpectParsedGuid(wideTarget);
        }
    }
    orvel_wstring::SetDriverManagerEncoding(savedDriverManager);
}

TEST(SqlToSqlGuidConvertersTest, WideTextBeyondOneByteIsAnInvalidCharacter)
{
    // In UTF-16LE the first digit is 36 00. With 01 in the high byte the low byte still reads as
    // "6", so a converter that kept only low bytes would accept this text as a valid GUID.
    std::string text = Units(GUID_TEXT, ENC_UTF16_LE);
    text[1] = '\x01'; // U+0136 in place of "6"
    SqlValue wide(SQL_WVARCHAR, ENC_UTF16_LE);
    wide.SetBytes(text);
    SqlValue target(SQL_GUID);
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_GUID>::Create(wide.Metadata(), target.Metadata());
    ExpectOwnedResult(converter->Convert(wide.Data(), target.Data()), INVALID_CHARACTER);
}

TEST(SqlToSqlGuidConvertersTest, GuidsAsText)
{
    TDWGuid guid(GUID_TEXT, sizeof(GUID_TEXT) - 1, true);
    ExpectSqlText(TextClassesOf<TDW_SQL_GUID>(), SQL_GUID, RecordBytes(guid), GUID_TEXT, CLEAN);
    // The C structure is filled field by field because TDWGuid also carries IsValid and so has a
    // different layout.
    CGuidStruct application{};
    application.Data1 = guid.Data1;
    application.Data2 = guid.Data2;
    application.Data3 = guid.Data3;
    std::memcpy(application.Data4, guid.Data4, sizeof(application.Data4));
    ExpectCText(TextClassesOf<TDW_SQL_GUID>(), SQL_C_GUID, RecordBytes(application), GUID_TEXT, CLEAN);
}

TEST(SqlToSqlGuidConvertersTest, ShortTargetsAreOutOfRange)
{
    SqlValue source(SQL_GUID);
    source.Set(TDWGuid(GUID_TEXT, sizeof(GUID_TEXT) - 1, true));
    SqlValue description(SQL_WVARCHAR, ENC_UTF16_LE);
    // The text needs 36 units of 2 bytes, 72 in all; this target is one byte short. The tag still
    // reports the full 72.
    BoundedSqlData target(description.Metadata(), 71);
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_GUID, TDW_SQL_WCHAR>::Create(source.Metadata(), description.Metadata());
    ExpectOwnedResult(converter->Convert(source.Data(), target), OUT_OF_RANGE_NO_SIDE);
    EXPECT_EQ(72, target.GetTag());
    EXPECT_TRUE(target.GuardIntact());

    // From C the terminator must fit too.
    CSource application(SQL_C_GUID);
    // The zero GUID will do, as the text is 36 characters long whatever the value. With a
    // terminator that makes 37 bytes against a capacity of 36.
    application.Set(CGuidStruct{});
    BoundedSqlData narrow(description.Metadata(), 36);
    AutoPtr<ICToSqlConverter> cConverter =
        SqlToSqlConverter<TDW_SQL_GUID, TDW_SQL_CHAR>::Create(application.Metadata(), description.Metadata());
    ExpectOwnedResult(cConverter->ConvertFromC(application.Wrapper(), narrow), OUT_OF_RANGE_NO_SIDE);
    EXPECT_TRUE(narrow.GuardIntact());
}

TEST(SqlToSqlGuidConvertersTest, NullSetsOnlyTheNullFlag)
{
    SqlValue text(SQL_VARCHAR);
    text.SetNull();
    SqlValue guid(SQL_GUID);
    // 7 is a marker: finding it after the conversion shows that a NULL source leaves the data
    // length alone.
    guid.Data().SetTag(7);
    AutoPtr<ISqlToSqlConverter> toGuid =
        SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_GUID>::Create(text.Metadata(), guid.Metadata());
    ExpectOwnedResult(toGuid->Convert(text.Data(), guid.Data()), CLEAN);
    EXPECT_TRUE(guid.Data().IsNull());
    EXPECT_EQ(7, guid.Data().GetTag());

    CSource application(SQL_C_GUID);
    application.SetNull();
    SqlValue target(SQL_VARCHAR);
    AutoPtr<ICToSqlConverter> toText =
        SqlToSqlConverter<TDW_SQL_GUID, TDW_SQL_CHAR>::Create(application.Metadata(), target.Metadata());
    ExpectOwnedResult(toText->ConvertFromC(application.Wrapper(), target.Data()), CLEAN);
    EXPECT_TRUE(target.Data().IsNull());
    EXPECT_EQ(0u, target.Data().GetLength());
}

} // namespace
} // namespace Support
} // namespace Orvel
