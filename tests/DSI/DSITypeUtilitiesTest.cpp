/*
 * Checks how values are handed to a caller in pieces: a byte offset and a room go in, bytes land
 * in a holder, and the result tells whether more remains. Tables of cases cover binary data, text
 * whose encoding already matches the holder, and text converted on the way. Loops then feed the
 * offset forward until nothing remains and compare the joined pieces with the whole value. The
 * offset counts bytes of the holder's encoding, not of the source, and the tests depend on that
 * throughout. Null values, empty values and hexadecimal output are checked separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DSI/DSITypeUtilities.h"
#include "DSITestSupport.h"
#include "Support/orvel_wstring.h"

using namespace Orvel::DSI;
using namespace Orvel::DSI::Test;
using namespace Orvel::Support;

namespace {

// One request and its answer. A room of -1 means no limit, and m_more is expected to be true while
// bytes remain after the piece.
struct PieceCase
{
    int64_t m_offset;
    int64_t m_maxSize;
    const char* m_expected;
    bool m_more;
};

// From offset 4 with room 4 the piece is "4567" and two bytes remain, so more is true; from 8 with
// room 2 the piece ends exactly at the value's end, so it is false. A negative offset reads from
// the start, and a room of 0 delivers nothing but still reports that data remains.
TEST(DSITypeUtilitiesTest, OutputBinaryDataDeliversPiecesFromTheOffset)
{
    const std::string value = "0123456789";
    const PieceCase cases[] = {
        {0, -1, "0123456789", false},
        {4, 4, "4567", true},
        {4, -1, "456789", false},
        {8, 2, "89", false},
        {8, 5, "89", false},
        {10, 4, "", false},
        {25, -1, "", false}, // past the end: nothing, and
                             // no wrapped length
        {-3, 3, "012", true},
        {0, 0, "", true},
    };
    for (const PieceCase& row : cases)
    {
        Holder holder(SQL_TYPE_VARBINARY);
        const bool more = DSITypeUtilities::OutputBinaryData(value.data(), 10, holder.m_data.Get(),
                                                             row.m_offset, row.m_maxSize);
        EXPECT_EQ(row.m_more, more) << row.m_offset << "/" << row.m_maxSize;
        EXPECT_EQ(row.m_expected, holder.Bytes()) << row.m_offset << "/" << row.m_maxSize;
        EXPECT_FALSE(holder.m_data->IsNull());
    }
    // A null source makes the holder null even though a length of 10 is passed, unlike an offset
    // at the end, which gives an empty value that is not null.
    Holder holder(SQL_TYPE_VARBINARY);
    EXPECT_FALSE(DSITypeUtilities::OutputBinaryData(nullptr, 10, holder.m_data.Get(), 0, -1));
    EXPECT_TRUE(holder.m_data->IsNull());
}

// The source has 64 bytes and no limit is given, so the integer's own four bytes must bound the
// copy.
TEST(DSITypeUtilitiesTest, FixedLengthHolderNeverReceivesMoreThanItHolds)
{
    Holder holder(SQL_TYPE_INTEGER);
    const std::string value(64, 'x');
    DSITypeUtilities::OutputStdStringData(value, holder.m_data.Get(), 0, -1);
    EXPECT_EQ(4u, holder.m_data->GetLength());
}

// Lengths and offsets are bytes: ten characters make 20 bytes, and offset 18 is the last
// character. An odd room is rounded down to whole two-byte units, so 7 delivers 6 bytes.
TEST(DSITypeUtilitiesTest, OutputWCharDataSameEncodingEndsOnCodeUnits)
{
    const std::u16string text = u"abcdefghij";
    const PieceCase cases[] = {
        {0, 7, "abc", true}, // 7 bytes: three whole units
        {6, 7, "def", true}, // the next call continues at the seventh byte
        {6, -1, "defghij", false}, {18, 100, "j", false}, {40, 4, "", false},
    };
    for (const PieceCase& row : cases)
    {
        Holder holder(SQL_TYPE_WVARCHAR, ENC_UTF16_LE);
        const bool more = DSITypeUtilities::OutputWCharData(text.data(), 20, ENC_UTF16_LE,
                                                            holder.m_data.Get(), row.m_offset, row.m_maxSize);
        EXPECT_EQ(row.m_more, more) << row.m_offset << "/" << row.m_maxSize;
        // The table keeps its texts in UTF-8, so they are converted to the holder's encoding
        // before the bytes are compared.
        EXPECT_EQ(orvel_wstring::FromUtf8(row.m_expected).ToString(ENC_UTF16_LE), holder.Bytes())
            << row.m_offset << "/" << row.m_maxSize;
    }
}

// The sample has characters of 1, 2, 3, 4 and 1 bytes, 11 in total, so pieces of one to four bytes
// cut it at many places inside characters.
TEST(DSITypeUtilitiesTest, OutputWCharDataSameEncodingPiecesAreByteRanges)
{
    // A piece is the byte range asked for, even inside a character: pieces
    // in a row reassemble to the value, and a piece of one byte progresses.
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b";
    Holder narrow(SQL_TYPE_VARCHAR, ENC_UTF8);
    EXPECT_TRUE(DSITypeUtilities::OutputWCharData(utf8.data(), static_cast<uint32_t>(utf8.size()), ENC_UTF8,
                                                  narrow.m_data.Get(), 0, 2));
    EXPECT_EQ("a\xC3", narrow.Bytes());
    for (int64_t size = 1; size <= 4; ++size)
    {
        std::string joined;
        bool more = true;
        // The offset advances by the requested size, not by the length received. That joins up
        // correctly because a piece is shorter than asked only at the end: size 4 gives 4, 4 and 3
        // bytes.
        for (int64_t offset = 0; more; offset += size)
        {
            more = DSITypeUtilities::OutputWCharData(utf8.data(), static_cast<uint32_t>(utf8.size()), ENC_UTF8,
                                                     narrow.m_data.Get(), offset, size);
            joined += narrow.Bytes();
        }
        EXPECT_EQ(utf8, joined) << size;
    }

    // UTF-16: whole code units, a surrogate pair split between two pieces.
    const std::u16string pair = u"a\U0001F600b";
    Holder wide(SQL_TYPE_WVARCHAR, ENC_UTF16_LE);
    // The value is 8 bytes: two for the letter, four for the surrogate pair, two for the last
    // letter. Room 4 therefore ends after the high surrogate D83D.
    EXPECT_TRUE(DSITypeUtilities::OutputWCharData(pair.data(), 8, ENC_UTF16_LE, wide.m_data.Get(), 0, 4));
    // The length is given explicitly because the second byte is zero and would otherwise end the
    // literal.
    EXPECT_EQ(std::string("a\0\x3D\xD8", 4), wide.Bytes());
}

TEST(DSITypeUtilitiesTest, OutputWCharDataTranscodedPiecesAreFullByteRanges)
{
    const orvel_wstring text = orvel_wstring::FromUtf8("abcdefghij");
    Holder whole(SQL_TYPE_VARCHAR, ENC_UTF8);
    EXPECT_FALSE(DSITypeUtilities::OutputWStringData(text, whole.m_data.Get(), 0, -1));
    EXPECT_EQ("abcdefghij", whole.Bytes());

    // Characters of one to four UTF-8 bytes (a surrogate pair in UTF-16),
    // read in pieces of every small size: each piece but the last is as long
    // as the room (whole code units), even when that cuts a character, and
    // the pieces join to the converted value.
    const orvel_wstring mixed =
        orvel_wstring::FromUtf8("a\u00E9\u20AC\U0001F600b\U0001D11E\u00FCcd\U0001F600");
    // Each pair is a source and a target encoding that differ, so the text has to be converted
    // before a byte range can be taken from it.
    const struct
    {
        EncodingType m_source;
        EncodingType m_target;
    } roads[] = {{ENC_UTF16_LE, ENC_UTF8}, {ENC_UTF8, ENC_UTF16_LE}, {ENC_UTF16_LE, ENC_UTF32_LE}};
    for (const auto& road : roads)
    {
        const std::string source = mixed.ToString(road.m_source);
        const std::string expected = mixed.ToString(road.m_target);
        // Size in bytes of one code unit of the target. It is also the smallest room tried, since
        // less could not hold a unit and the reader would not advance.
        const int64_t width = (ENC_UTF8 == road.m_target) ? 1 : (ENC_UTF16_LE == road.m_target) ? 2 : 4;
        for (int64_t maxSize = width; maxSize <= 9; ++maxSize)
        {
            // The usable room in whole units: with room 7 it is 7 bytes for UTF-8, 6 for UTF-16
            // and 4 for UTF-32.
            const int64_t room = maxSize - maxSize % width;
            Holder holder(SQL_TYPE_VARCHAR, road.m_target);
            std::string assembled;
            bool more = true;
            // The longest run takes 23 rounds, for 23 UTF-8 bytes read one at a time. The bound of
            // 80 ends a loop that makes no progress, and the comparison after it then fails.
            for (int round = 0; more && (round < 80); ++round)
            {
                // What has been assembled so far is the next offset, counted in converted bytes
                // although the source is in another encoding.
                more = DSITypeUtilities::OutputWCharData(source.data(), static_cast<uint32_t>(source.size()),
                                                         road.m_source, holder.m_data.Get(),
                                                         static_cast<int64_t>(assembled.size()), maxSize);
                const int64_t left = static_cast<int64_t>(expected.size() - assembled.size());
                ASSERT_EQ(std::min(room, left), static_cast<int64_t>(holder.m_data->GetLength()))
                    << road.m_target << " room " << maxSize << " at " << assembled.size();
                assembled += holder.Bytes();
                // More must turn false together with the last byte, not one empty piece later,
                // even when that piece fills the room.
                EXPECT_EQ(more, assembled.size() < expected.size()) << road.m_target << " room " << maxSize;
            }
            EXPECT_EQ(expected, assembled) << road.m_target << " room " << maxSize;
        }
    }
}

TEST(DSITypeUtilitiesTest, PiecesOfEveryTargetEncodingReassembleTheValue)
{
    // UTF-16 text into UTF-16BE, UTF-32LE and Shift-JIS holders, and Shift-JIS
    // text into a Shift-JIS holder, whose double-byte characters do not show
    // their boundaries in the bytes.
    constexpr EncodingType SHIFT_JIS = 18;
    const orvel_wstring text = orvel_wstring::FromUtf8("ab日本語cdé");
    for (const EncodingType target : {ENC_UTF16_BE, ENC_UTF32_LE, SHIFT_JIS})
    {
        const std::string expected = text.ToString(target);
        // Taking the target as a source too covers the road without conversion for all three
        // encodings; UTF-16LE covers the converted one.
        for (const EncodingType source : {ENC_UTF16_LE, target})
        {
            const std::string sourceBytes = text.ToString(source);
            Holder holder(SQL_TYPE_VARCHAR, target);
            std::string assembled;
            bool more = true;
            for (int round = 0; more && (round < 40); ++round)
            {
                more = DSITypeUtilities::OutputWCharData(
                    sourceBytes.data(), static_cast<uint32_t>(sourceBytes.size()), source,
                    holder.m_data.Get(), static_cast<int64_t>(assembled.size()), 5);
                // Room 5 is deliberately no multiple of two or four, so the wide encodings cannot
                // fill it. Here the length is bounded, not fixed.
                ASSERT_LE(holder.m_data->GetLength(), 5u);
                assembled += holder.Bytes();
            }
            // Tells a reader that finished from one stopped by the round limit.
            EXPECT_FALSE(more) << target << " from " << source;
            EXPECT_EQ(expected, assembled) << target << " from " << source;
        }
    }
}

// A transcoded piece that has nothing left to give (an empty value, an
// offset at the end) answers that nothing more remains, whatever room it is
// given: a reader that loops until then ends.
TEST(DSITypeUtilitiesTest, TranscodedValueWithNothingLeftHasNoMore)
{
    // Offsets are in target bytes: "ab" is two bytes in UTF-8 but four in UTF-16, so offset 4 is
    // its end.
    const struct
    {
        EncodingType m_source;
        EncodingType m_target;
        std::string m_text;
        int64_t m_offset;
    } cases[] = {
        {ENC_UTF8, ENC_US_ASCII, "", 0},       {ENC_UTF8, ENC_UTF16_LE, "", 0},
        {ENC_UTF16_LE, ENC_US_ASCII, "", 0},   {ENC_UTF8, ENC_US_ASCII, "abc", 3},
        {ENC_UTF8, ENC_UTF16_LE, "ab", 4},
    };
    for (const auto& row : cases)
    {
        // Room 0 is the telling case: it reports more when data remains, but must not when nothing
        // does.
        for (const int64_t maxSize : {int64_t(-1), int64_t(0), int64_t(1), int64_t(16)})
        {
            Holder holder(SQL_TYPE_VARCHAR, row.m_target);
            const uint32_t length = static_cast<uint32_t>(row.m_text.size());
            EXPECT_FALSE(DSITypeUtilities::OutputWCharData(row.m_text.data(), length, row.m_source,
                                                           holder.m_data.Get(), row.m_offset, maxSize))
                << row.m_source << " to " << row.m_target << " '" << row.m_text << "' at " << row.m_offset
                << " room " << maxSize;
            EXPECT_EQ(0u, holder.m_data->GetLength());
            EXPECT_FALSE(holder.m_data->IsNull());
        }
    }
}

// A default-constructed string is null, while one made from an empty literal is a value of length
// 0. The holder is reused, so the second call must also clear the null mark left by the first.
TEST(DSITypeUtilitiesTest, OutputWStringDataOfNullMarksTheHolderNull)
{
    Holder holder(SQL_TYPE_WVARCHAR, ENC_UTF16_LE);
    EXPECT_FALSE(DSITypeUtilities::OutputWStringData(orvel_wstring(), holder.m_data.Get(), 0, -1));
    EXPECT_TRUE(holder.m_data->IsNull());
    EXPECT_FALSE(DSITypeUtilities::OutputWStringData(orvel_wstring(u""), holder.m_data.Get(), 0, -1));
    EXPECT_FALSE(holder.m_data->IsNull());
    EXPECT_EQ(0u, holder.m_data->GetLength());
}

// Two uppercase digits are written per byte, 0x9C becoming "9" then "C". The buffer holds exactly
// eight characters, so there is no room for a terminator and the comparison passes the length.
TEST(DSITypeUtilitiesTest, BinaryToHexCharsWritesHighNibbleFirst)
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x9C};
    char output[8];
    DSITypeUtilities::BinaryToHexChars(bytes, 4, output);
    EXPECT_EQ("0AFF009C", std::string(output, 8));
}

} // namespace
