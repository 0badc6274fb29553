/*
 * Runs the same-encoding copies of one, two and four byte units and the transcoding converter over
 * small text values, and checks the bytes written, the reported length, the NULL flag and the
 * truncation result. The table-driven tests build a source value and a marker-filled target for
 * each row, convert once, and then compare the written prefix and require the marker after it to
 * be intact. Two later tests instead keep hold of a transcoder, to see that no state leaks between
 * values and that it obeys the settings it was created with. The last two cover a NULL source and
 * an absent buffer.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterCopyConverters.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/EncodingType.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;

namespace {

using CopyWidth1 = SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width1>;
using CopyWidth2 = SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width2>;
using CopyWidth4 = SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width4>;
using Transcoder = SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>;

// Copies by the string's own length, so NULs inside the text and the terminator at its end become
// part of the expected bytes.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Converts text of the SQL type through the class into a buffer of the C type.
struct CopyCase
{
    int16_t SqlType;
    int16_t CType;
    std::string Value;
    // May be zero or negative; the rows with 0 and -6 expect truncation and no written byte.
    int64_t BufferLength;
    std::vector<unsigned char> Written; // everything after it keeps the marker
    Reported Result;
};

// Builds a new source and target for each case, so the marker check after the written bytes is not
// disturbed by an earlier case. The converter class is the template argument because the cases
// themselves do not say which unit width applies.
template <typename Converter> void RunCopyCases(const std::vector<CopyCase>& cases)
{
    for (const CopyCase& c : cases)
    {
        const std::string context =
            std::to_string(c.Value.size()) + " bytes into " + std::to_string(c.BufferLength);
        // The size is passed along with the pointer because UTF-16 and UTF-32 values contain zero
        // bytes that would end a C string early.
        SourceValue source = MakeSource(c.SqlType, c.Value.data(), c.Value.size());
        TargetBuffer target(c.CType, c.BufferLength);
        AutoPtr<ConversionResult> result = ConvertOnce<Converter>(source, target);
        ExpectWritten(target, c.Written, context);
        // The length is that of the whole value without terminator, also when it was cut: "abcde"
        // into 5 bytes writes "abcd" and a NUL but reports 5. Comparing with the source size works
        // because a copy in the same encoding does not change the byte count.
        EXPECT_EQ(static_cast<int64_t>(c.Value.size()), target.Wrapper.OutputLength) << context;
        EXPECT_FALSE(target.Wrapper.IsNull);
        ExpectReported(c.Result, result.Get(), context);
    }
}

TEST(SqlToCCharacterCopyTest, SameEncodingCopiesWholeUnits)
{
    // The explicit lengths are needed since the literals hold NUL bytes: 10 bytes are five UTF-16
    // units, and the 8 bytes below are two UTF-32 units.
    const std::string utf16(u8"a\0b\0c\0d\0e\0", 10);
    const std::string utf32(u8"a\0\0\0b\0\0\0", 8);
    // One byte of the buffer belongs to the terminator. "abcde" fits in 6 bytes, loses its last
    // letter in 5, and leaves a bare terminator in 1, while the empty value fits in 1 without
    // truncation.
    RunCopyCases<CopyWidth1>({
        {SQL_CHAR, SQL_C_CHAR, "abcde", 6, Bytes(std::string("abcde", 6)), CLEAN},
        {SQL_CHAR, SQL_C_CHAR, "abcde", 5, Bytes(std::string("abcd", 5)), TRUNCATED},
        {SQL_VARCHAR, SQL_C_CHAR, "abcde", 1, Bytes(std::string("", 1)), TRUNCATED},
        // No room for the terminator: nothing is written.
        {SQL_CHAR, SQL_C_CHAR, "abcde", 0, {}, TRUNCATED},
        {SQL_CHAR, SQL_C_CHAR, "abcde", -6, {}, TRUNCATED},
        {SQL_CHAR, SQL_C_CHAR, "", 1, Bytes(std::string("", 1)), CLEAN},
    });
    // Both text and terminator take whole 2-byte units. Of 7 bytes three units are usable, so two
    // letters (4 bytes) and a 2-byte terminator are written and the seventh byte keeps the marker;
    // a buffer of 1 byte cannot hold a terminator and stays untouched.
    RunCopyCases<CopyWidth2>({
        {SQL_WCHAR, SQL_C_WCHAR, utf16, 12, Bytes(utf16 + std::string(2, '\0')), CLEAN},
        {SQL_WCHAR, SQL_C_WCHAR, utf16, 7, Bytes(utf16.substr(0, 4) + std::string(2, '\0')), TRUNCATED},
        {SQL_WCHAR, SQL_C_WCHAR, utf16, 2, Bytes(std::string(2, '\0')), TRUNCATED},
        {SQL_WCHAR, SQL_C_WCHAR, utf16, 1, {}, TRUNCATED},
    });
    // With 4-byte units, 11 bytes give two usable units: one letter and the terminator, with the
    // last 3 bytes left alone. 12 bytes hold both letters and the terminator exactly.
    RunCopyCases<CopyWidth4>({
        {SQL_WCHAR, SQL_C_WCHAR, utf32, 12, Bytes(utf32 + std::string(4, '\0')), CLEAN},
        {SQL_WCHAR, SQL_C_WCHAR, utf32, 11, Bytes(utf32.substr(0, 4) + std::string(4, '\0')), TRUNCATED},
        {SQL_WCHAR, SQL_C_WCHAR, utf32, 3, {}, TRUNCATED},
    });
}

// Copied text in a short buffer ends at a whole character too: never half
// a UTF-8 sequence or a lone lead surrogate before the terminator.
TEST(SqlToCCharacterCopyTest, SameEncodingCutsBetweenCharacters)
{
    // G, r, u umlaut, sharp s, e in UTF-8; a, G clef, b in UTF-16LE.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F"
                             "e";
    // The literal is split before the b because a hex escape takes in all hex digits after it, so
    // \xDDb would be read as one escape. The same holds for the e after \x9F above.
    const std::string utf16("a\0\x34\xD8\x1E\xDD"
                            "b\0",
                            8);
    // In UTF-8 a 6-byte buffer leaves 5 for text, which would end after the first byte of sharp s,
    // so the cut moves back to 4 bytes plus terminator. In UTF-16 a 7-byte buffer leaves two units
    // for text, the second a lead surrogate, so just the a remains. With 8 bytes the three units a
    // and G clef fit before the terminator.
    const struct
    {
        // Bytes per code unit, which selects the converter class below; it has to agree with
        // Encoding.
        int32_t Width;
        std::string Value;
        EncodingType Encoding;
        int64_t BufferLength;
        // Includes the terminator, so its size is also the offset where the untouched marker must
        // begin.
        std::string Written;
    } cases[] = {
        {1, utf8, ENC_UTF8, 6, std::string("Gr\xC3\xBC", 5)},
        {1, utf8, ENC_UTF8, 5, std::string("Gr\xC3\xBC", 5)},
        {1, utf8, ENC_UTF8, 4, std::string("Gr", 3)},
        {1, utf8, ENC_UTF8, 3, std::string("Gr", 3)},
        // Every byte is a character of Latin-1.
        {1, utf8, ENC_LATIN1, 4, std::string("Gr\xC3", 4)},
        {2, utf16, ENC_UTF16_LE, 7, std::string("a\0\0\0", 4)},
        {2, utf16, ENC_UTF16_LE, 5, std::string("a\0\0\0", 4)},
        {2, utf16, ENC_UTF16_LE, 8, utf16.substr(0, 6) + std::string(2, '\0')},
    };
    for (const auto& c : cases)
    {
        const std::string context = std::to_string(c.Encoding) + " into " + std::to_string(c.BufferLength);
        SourceValue source = MakeSource(SQL_VARCHAR, c.Value.data(), c.Value.size());
        // The types stay SQL_VARCHAR and SQL_C_CHAR even for the UTF-16 rows; the encoding in the
        // metadata is what tells the converter where characters end. Both sides get the same one,
        // since a copy presumes equal encodings.
        source.Metadata->m_encoding = c.Encoding;
        TargetBuffer target(SQL_C_CHAR, c.BufferLength);
        target.Wrapper.Metadata->m_encoding = c.Encoding;
        AutoPtr<ConversionResult> result = (1 == c.Width) ? ConvertOnce<CopyWidth1>(source, target)
                                                          : ConvertOnce<CopyWidth2>(source, target);
        EXPECT_EQ(c.Written, target.Text(c.Written.size())) << context;
        EXPECT_TRUE(target.Untouched(c.Written.size())) << context;
        EXPECT_EQ(static_cast<int64_t>(c.Value.size()), target.Wrapper.OutputLength) << context;
        ExpectReported(TRUNCATED, result.Get(), context);
    }
}

// Transcoded text is cut only between characters, and the full length is reported.
TEST(SqlToCCharacterCopyTest, TranscodingKeepsWholeCharacters)
{
    // a, e acute, euro sign, G clef: 1, 2, 3 and 4 bytes in UTF-8; 2, 2, 2 and
    // 4 bytes in UTF-16LE.
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    // Equal in length to the UTF-8 form by coincidence: 1+2+3+4 and 2+2+2+4 both make 10 bytes.
    // The Length column therefore counts target bytes, as the Latin-1 rows show with 3 for a
    // 5-byte source.
    const std::string utf16("a\0\xE9\0\xAC\x20\x34\xD8\x1E\xDD", 10);
    const std::string latin1In = "a\xC3\xA9\xC3\xBC"; // a, e acute, u umlaut
    // Into UTF-16, 11 bytes leave 8 for text once the terminator is set aside; three characters
    // take 6 and the surrogate pair needs 4 more, so the pair is left out whole. Into UTF-8, G
    // clef needs 4 bytes plus a terminator: a 4-byte buffer gets just the terminator, 5 bytes get
    // the clef, and 6 also the a.
    const struct
    {
        std::string Value;
        EncodingType Source;
        EncodingType Target;
        int64_t BufferLength;
        // When false the value is measured but not written, and the result is clean even though
        // nothing was stored.
        bool HasBuffer;
        std::string Written;
        Reported Result;
        int64_t Length;
    } cases[] = {
        {utf8, ENC_UTF8, ENC_UTF16_LE, 12, true, utf16 + std::string(2, '\0'), CLEAN, 10},
        {utf8, ENC_UTF8, ENC_UTF16_LE, 11, true, utf16.substr(0, 6) + std::string(2, '\0'), TRUNCATED, 10},
        {utf8, ENC_UTF8, ENC_UTF16_LE, 7, true, utf16.substr(0, 4) + std::string(2, '\0'), TRUNCATED, 10},
        {utf8, ENC_UTF8, ENC_UTF16_LE, 1, true, "", TRUNCATED, 10},
        {utf8, ENC_UTF8, ENC_UTF16_LE, 0, true, "", TRUNCATED, 10},
        {utf8, ENC_UTF8, ENC_UTF16_LE, -12, true, "", TRUNCATED, 10},
        {utf8, ENC_UTF8, ENC_UTF16_LE, 12, false, "", CLEAN, 10},
        {latin1In, ENC_UTF8, ENC_LATIN1, 4, true, std::string("a\xE9\xFC", 4), CLEAN, 3},
        {latin1In, ENC_UTF8, ENC_LATIN1, 3, true, std::string("a\xE9", 3), TRUNCATED, 3},
        {latin1In, ENC_UTF8, ENC_LATIN1, 1, true, std::string("", 1), TRUNCATED, 3},
        // A surrogate pair into UTF-8 stays whole.
        {utf16.substr(6) + utf16.substr(0, 2), ENC_UTF16_LE, ENC_UTF8, 4, true, std::string("", 1), TRUNCATED,
         5},
        {utf16.substr(6) + utf16.substr(0, 2), ENC_UTF16_LE, ENC_UTF8, 5, true,
         std::string("\xF0\x9D\x84\x9E", 5), TRUNCATED, 5},
        {utf16.substr(6) + utf16.substr(0, 2), ENC_UTF16_LE, ENC_UTF8, 6, true,
         std::string("\xF0\x9D\x84\x9E"
                     "a",
                     6),
         CLEAN, 5},
    };
    for (const auto& c : cases)
    {
        const std::string context = std::to_string(c.Source) + " to " + std::to_string(c.Target) + " into " +
                                    std::to_string(c.BufferLength);
        SourceValue source = MakeSource(SQL_VARCHAR, c.Value.data(), c.Value.size());
        // Encodings are set on the metadata before ConvertOnce is called, so the converter made
        // for this case sees the row's pair and not the defaults of the types.
        source.Metadata->m_encoding = c.Source;
        TargetBuffer target(SQL_C_CHAR, c.BufferLength);
        target.Wrapper.Metadata->m_encoding = c.Target;
        target.Wrapper.HasBuffer = c.HasBuffer;
        AutoPtr<ConversionResult> result = ConvertOnce<Transcoder>(source, target);
        EXPECT_EQ(c.Written, target.Text(c.Written.size())) << context;
        EXPECT_TRUE(target.Untouched(c.Written.size())) << context;
        EXPECT_EQ(c.Length, target.Wrapper.OutputLength) << context;
        ExpectReported(c.Result, result.Get(), context);
    }
}

// One object converts value after value: nothing of a cut value reaches the
// next, also when the encodings stay the same and the converter is reused.
TEST(SqlToCCharacterCopyTest, TranscoderStartsEachValueAfresh)
{
    SourceValue source = MakeSource(SQL_VARCHAR, "", 0);
    source.Metadata->m_encoding = ENC_UTF8;
    // Six bytes hold two UTF-16 characters and the terminator, so the 3000-character value is cut
    // and the one-character value is not.
    TargetBuffer target(SQL_C_WCHAR, 6);
    target.Wrapper.Metadata->m_encoding = ENC_UTF16_LE;
    AutoPtr<ISqlToCConverter> converter = Transcoder::Create(*source.Metadata, *target.Wrapper.Metadata);

    const std::string first(3000, 'x'); // more than the scratch rounds hold at once
    // The length is set before GetBuffer is called, so the pointer is obtained for a value of the
    // new size.
    source.Data->SetLength(static_cast<uint32_t>(first.size()));
    std::memcpy(source.Data->GetBuffer(), first.data(), first.size());
    AutoPtr<ConversionResult> result(converter->Convert(*source.Data, target.Wrapper));
    ExpectReported(TRUNCATED, result.Get(), "first");
    // The full 3000 characters at 2 bytes are counted although conversion into the buffer stopped
    // after two.
    EXPECT_EQ(6000, target.Wrapper.OutputLength);
    EXPECT_EQ(std::string("x\0x\0\0\0", 6), target.Text(6));

    source.Data->SetLength(1);
    std::memcpy(source.Data->GetBuffer(), "y", 1);
    result.Reset(converter->Convert(*source.Data, target.Wrapper));
    ExpectReported(CLEAN, result.Get(), "second");
    EXPECT_EQ(2, target.Wrapper.OutputLength);
    // Four bytes are compared because the target is not refilled with the marker between values;
    // what lies behind still comes from the first conversion.
    EXPECT_EQ(std::string("y\0\0\0", 4), target.Text(4));

    source.Data->SetNull(true);
    // A recognisable number, so that a write to the length on a NULL value would show. The NULL
    // flag is the one output expected to change.
    target.Wrapper.OutputLength = 77;
    result.Reset(converter->Convert(*source.Data, target.Wrapper));
    EXPECT_EQ(nullptr, result.Get());
    EXPECT_TRUE(target.Wrapper.IsNull);
    EXPECT_EQ(77, target.Wrapper.OutputLength);
}

// The chooser sets the target encoding it chose; the class holds that one,
// not the target metadata's.
TEST(SqlToCCharacterCopyTest, TranscoderHoldsTheChosenEncodings)
{
    const std::string value = "\xC3\xA9";
    SourceValue source = MakeSource(SQL_VARCHAR, value.data(), value.size());
    TargetBuffer target(SQL_C_WCHAR, 8);
    SqlToCConverterSettings settings =
        MakeSqlToCConverterSettings(*source.Metadata, *target.Wrapper.Metadata);
    // Set after the settings were made from the metadata, so they differ from what the metadata
    // says and the test can tell which of the two the converter follows.
    settings.SourceEncoding = ENC_UTF8;
    settings.TargetEncoding = ENC_UTF32_BE;
    AutoPtr<ISqlToCConverter> converter = Transcoder::CreateWithSettings(settings);
    // The cast relies on CreateWithSettings of this class returning an object of the same class.
    const Transcoder& transcoder = static_cast<const Transcoder&>(*converter);
    EXPECT_EQ(ENC_UTF32_BE, transcoder.GetSettings().TargetEncoding);
    EXPECT_EQ(ENC_UTF8, transcoder.GetSettings().SourceEncoding);
    AutoPtr<ConversionResult> result(converter->Convert(*source.Data, target.Wrapper));
    EXPECT_EQ(nullptr, result.Get());
    EXPECT_EQ(4, target.Wrapper.OutputLength);
    // E acute is U+00E9, four bytes with the highest first in UTF-32BE; the 4-byte terminator then
    // fills the 8-byte buffer exactly, so the value is not cut.
    EXPECT_EQ(std::string("\0\0\0\xE9\0\0\0\0", 8), target.Text(8));
}

TEST(SqlToCCharacterCopyTest, NullSourceTouchesOnlyTheNullFlag)
{
    SourceValue source = MakeSource(SQL_CHAR, "abc", 3);
    source.Data->SetNull(true);
    TargetBuffer target(SQL_C_CHAR, 10);
    target.Wrapper.OutputLength = 55;
    AutoPtr<ConversionResult> result = ConvertOnce<CopyWidth1>(source, target);
    EXPECT_EQ(nullptr, result.Get());
    EXPECT_TRUE(target.Wrapper.IsNull);
    EXPECT_EQ(55, target.Wrapper.OutputLength);
    // Offset 0 means that the whole buffer must still hold the marker: not even a terminator is
    // written for NULL.
    EXPECT_TRUE(target.Untouched(0));
}

TEST(SqlToCCharacterCopyTest, NoBufferReportsTheLengthOnly)
{
    SourceValue source = MakeSource(SQL_CHAR, "abcde", 5);
    TargetBuffer target(SQL_C_CHAR, 2);
    // The length of 2 would cut the value if it counted. Without a buffer it is not considered, so
    // the full length 5 comes back with no truncation result.
    target.Wrapper.HasBuffer = false;
    AutoPtr<ConversionResult> result = ConvertOnce<CopyWidth1>(source, target);
    EXPECT_EQ(nullptr, result.Get());
    EXPECT_EQ(5, target.Wrapper.OutputLength);
    EXPECT_TRUE(target.Untouched(0));
}

} // namespace
