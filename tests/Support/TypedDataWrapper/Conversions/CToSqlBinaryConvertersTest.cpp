/*
 * Runs the converters that store C binary data and C GUIDs in SQL targets. Each test sets up a
 * CSource for the application's side and a TargetValue for the SQL side, converts, and then checks
 * the reported result, the stored bytes and the tag, which carries the data length. Fixed-size
 * targets accept only an image of the right size with valid content and otherwise keep their
 * bytes, while character targets take raw bytes and cut off what does not fit. Null values,
 * negative lengths and absent buffers have tests of their own.
 */
#include "Support/TypedDataWrapper/Conversions/CToSqlBinaryConverters.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlDatesBinaryTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;

namespace {

using CCreator = AutoPtr<ICToSqlConverter> (*)(const SqlCTypeMetadata&, const SqlTypeMetadata&);

// Returns the address of a converter's Create function, so that table rows can hold converters of
// different template types as one pointer type. T names a converter, not the target: one converter
// serves several SQL types with records of equal size. The SBIGINT one, for example, also handles
// DOUBLE and the single-field intervals, all 8 bytes, and the target's metadata tells them apart.
template <TDWType T> CCreator BinaryTo()
{
    return &CToSqlConverter<TDW_C_BINARY, T>::Create;
}

using Bytes = std::vector<unsigned char>;

Bytes U32(uint32_t value)
{
    return BytesOf(value);
}

// An interval image: fields, the sign byte, then filler up to size.
Bytes Interval(std::initializer_list<uint32_t> fields, unsigned char sign, size_t size,
               unsigned char filler = 0)
{
    // Interval({5}, 1, 8) gives four bytes for the 5, the sign at offset 4 and three filler bytes.
    // The size must be at least four bytes per field plus one, since resize would otherwise cut
    // off the sign.
    Bytes image;
    for (const uint32_t field : fields)
    {
        const Bytes bytes = U32(field);
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    image.push_back(sign);
    image.resize(size, filler);
    return image;
}

TDWExactNumericType Numeric(int32_t value)
{
    return TDWExactNumericType(value);
}

Bytes NumericWith(uint16_t wordCount, std::initializer_list<uint16_t> words, int16_t isInvalid = 0)
{
    // The count and the words are set separately so that they can contradict each other. Words run
    // from the least significant: {0x1170, 0x0001, 0x0000} is 4464 + 65536 = 70000, with the last
    // word as the sign. Two words {5, 0} are thus the shortest form of 5, and {5, 0, 0} repeats
    // the sign. Words not listed keep the value the default constructor gives them.
    TDWExactNumericType number;
    number.IsInvalid = isInvalid;
    number.WordCount = wordCount;
    size_t i = 0;
    for (const uint16_t word : words)
    {
        number.Words[i++] = word;
    }
    return BytesOf(number);
}

// One conversion of a byte image. Rows are filled by position, so the order of the fields matters.
// Refused rows leave Record empty, because the target is then compared with its initial bytes
// instead.
struct ImageCase
{
    const char* Name;
    CCreator Create;
    int16_t TargetType;
    Bytes Image;
    Reported Expected;
    Bytes Record; // what the target then holds, when accepted
};

std::vector<ImageCase> ImageCases()
{
    const TDWGuid guid("12345678-9ABC-DEF0-1234-56789ABCDEF0", 36, false);
    Bytes guidImage = BytesOf(guid);
    // The GUID image has 16 value bytes, the validity flag at offset 16 and three filler bytes.
    // Offset 17 is filler, which is accepted and stored as zero; a flag of 2 is refused.
    Bytes guidWithFiller = guidImage;
    guidWithFiller[17] = 0x55;
    Bytes guidBadFlag = guidImage;
    guidBadFlag[16] = 2;
    const float real = 1.5f;
    const double dbl = -2.5;
    // Literal images are little-endian: 0xE8, 0x07 is 0x07E8, the year 2024. A time image has 10
    // bytes, three 16-bit fields and a 32-bit fraction in nanoseconds, where 0x00, 0x65, 0xCD,
    // 0x1D is 500000000, half a second. The stored time record has 12 bytes, yet an image of that
    // length is refused. Where Image and Record differ in an accepted row, the converter has
    // normalised the value, as with the sign of a negative zero.
    return {
        {"four bytes to INTEGER",
         BinaryTo<TDW_SQL_SINTEGER>(),
         SQL_INTEGER,
         {1, 0, 0, 0},
         CLEAN,
         {1, 0, 0, 0}},
        {"three bytes to INTEGER", BinaryTo<TDW_SQL_SINTEGER>(), SQL_INTEGER, {1, 0, 0}, OUT_OF_RANGE, {}},
        {"five bytes to INTEGER",
         BinaryTo<TDW_SQL_SINTEGER>(),
         SQL_INTEGER,
         {1, 0, 0, 0, 0},
         OUT_OF_RANGE,
         {}},
        {"float image to REAL", BinaryTo<TDW_SQL_SINTEGER>(), SQL_REAL, BytesOf(real), CLEAN, BytesOf(real)},
        {"bit 1", BinaryTo<TDW_SQL_BIT>(), SQL_BIT, {1}, CLEAN, {1}},
        {"bit 2", BinaryTo<TDW_SQL_BIT>(), SQL_BIT, {2}, OUT_OF_RANGE, {}},
        {"tinyint 200", BinaryTo<TDW_SQL_BIT>(), SQL_TINYINT, {200}, CLEAN, {200}},
        {"smallint", BinaryTo<TDW_SQL_SSMALLINT>(), SQL_SMALLINT, {2, 1}, CLEAN, {2, 1}},
        {"double", BinaryTo<TDW_SQL_SBIGINT>(), SQL_DOUBLE, BytesOf(dbl), CLEAN, BytesOf(dbl)},
        {"bigint, seven bytes", BinaryTo<TDW_SQL_SBIGINT>(), SQL_BIGINT, Bytes(7, 1), OUT_OF_RANGE, {}},
        // Interval records: fields within their limits, a sign of 0 or 1,
        // zero filler, a zero never negative.
        {"interval day -5", BinaryTo<TDW_SQL_SBIGINT>(), SQL_INTERVAL_DAY, Interval({5}, 1, 8), CLEAN,
         Interval({5}, 1, 8)},
        {"interval day, filler", BinaryTo<TDW_SQL_SBIGINT>(), SQL_INTERVAL_DAY, Interval({5}, 1, 8, 0x77),
         CLEAN, Interval({5}, 1, 8)},
        {"interval day, negative zero", BinaryTo<TDW_SQL_SBIGINT>(), SQL_INTERVAL_DAY, Interval({0}, 1, 8),
         CLEAN, Interval({0}, 0, 8)},
        {"interval day, sign 2",
         BinaryTo<TDW_SQL_SBIGINT>(),
         SQL_INTERVAL_DAY,
         Interval({5}, 2, 8),
         OUT_OF_RANGE,
         {}},
        {"interval year 10^9",
         BinaryTo<TDW_SQL_SBIGINT>(),
         SQL_INTERVAL_YEAR,
         Interval({1000000000}, 0, 8),
         OUT_OF_RANGE,
         {}},
        {"date 2024-03-05",
         BinaryTo<TDW_SQL_TYPE_DATE>(),
         SQL_TYPE_DATE,
         {0xE8, 0x07, 3, 0, 5, 0},
         CLEAN,
         {0xE8, 0x07, 3, 0, 5, 0}},
        {"date 2023-02-29",
         BinaryTo<TDW_SQL_TYPE_DATE>(),
         SQL_TYPE_DATE,
         {0xE7, 0x07, 2, 0, 29, 0},
         OUT_OF_RANGE,
         {}},
        {"time 12:34:56",
         BinaryTo<TDW_SQL_TYPE_TIME>(),
         SQL_TYPE_TIME,
         {12, 0, 34, 0, 56, 0, 0, 0, 0, 0},
         CLEAN,
         BytesOf(MakeTime(12, 34, 56, 0))},
        {"time 10:20:30.5",
         BinaryTo<TDW_SQL_TYPE_TIME>(),
         SQL_TYPE_TIME,
         {10, 0, 20, 0, 30, 0, 0x00, 0x65, 0xCD, 0x1D},
         CLEAN,
         BytesOf(MakeTime(10, 20, 30, 500000000))},
        {"time, twelve bytes",
         BinaryTo<TDW_SQL_TYPE_TIME>(),
         SQL_TYPE_TIME,
         BytesOf(MakeTime(12, 34, 56, 0)),
         OUT_OF_RANGE,
         {}},
        {"time 24:00:00",
         BinaryTo<TDW_SQL_TYPE_TIME>(),
         SQL_TYPE_TIME,
         {24, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         OUT_OF_RANGE,
         {}},
        {"timestamp", BinaryTo<TDW_SQL_TYPE_TIMESTAMP>(), SQL_TYPE_TIMESTAMP,
         BytesOf(MakeFullTimestamp(2024, 2, 29, 13, 45, 7, 5)), CLEAN,
         BytesOf(MakeFullTimestamp(2024, 2, 29, 13, 45, 7, 5))},
        {"timestamp month 13",
         BinaryTo<TDW_SQL_TYPE_TIMESTAMP>(),
         SQL_TYPE_TIMESTAMP,
         BytesOf(MakeFullTimestamp(2024, 13, 1, 0, 0, 0, 0)),
         OUT_OF_RANGE,
         {}},
        {"day to minute", BinaryTo<TDW_SQL_TYPE_TIMESTAMP>(), SQL_INTERVAL_DAY_TO_MINUTE,
         Interval({1, 2, 3}, 0, 16), CLEAN, Interval({1, 2, 3}, 0, 16)},
        {"day to minute, hour 24",
         BinaryTo<TDW_SQL_TYPE_TIMESTAMP>(),
         SQL_INTERVAL_DAY_TO_MINUTE,
         Interval({1, 24, 3}, 0, 16),
         OUT_OF_RANGE,
         {}},
        {"minute to second, six fraction digits", BinaryTo<TDW_SQL_TYPE_TIMESTAMP>(),
         SQL_INTERVAL_MINUTE_TO_SECOND, Interval({7, 59, 999999}, 1, 16), CLEAN,
         Interval({7, 59, 999999}, 1, 16)},
        {"minute to second, seven fraction digits",
         BinaryTo<TDW_SQL_TYPE_TIMESTAMP>(),
         SQL_INTERVAL_MINUTE_TO_SECOND,
         Interval({7, 59, 1000000}, 1, 16),
         OUT_OF_RANGE,
         {}},
        {"day to hour", BinaryTo<TDW_SQL_INTERVAL_DAY_TO_HOUR>(), SQL_INTERVAL_DAY_TO_HOUR,
         Interval({3, 23}, 0, 12), CLEAN, Interval({3, 23}, 0, 12)},
        {"year to month, month 12",
         BinaryTo<TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         SQL_INTERVAL_YEAR_TO_MONTH,
         Interval({3, 12}, 0, 12),
         OUT_OF_RANGE,
         {}},
        {"second", BinaryTo<TDW_SQL_INTERVAL_DAY_TO_HOUR>(), SQL_INTERVAL_SECOND,
         Interval({999999999, 5}, 0, 12), CLEAN, Interval({999999999, 5}, 0, 12)},
        {"hour to second", BinaryTo<TDW_SQL_INTERVAL_HOUR_TO_SECOND>(), SQL_INTERVAL_HOUR_TO_SECOND,
         Interval({100, 59, 59, 0}, 1, 20), CLEAN, Interval({100, 59, 59, 0}, 1, 20)},
        {"hour to second, second 60",
         BinaryTo<TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         SQL_INTERVAL_HOUR_TO_SECOND,
         Interval({100, 59, 60, 0}, 1, 20),
         OUT_OF_RANGE,
         {}},
        {"guid", BinaryTo<TDW_SQL_INTERVAL_HOUR_TO_SECOND>(), SQL_GUID, guidImage, CLEAN, guidImage},
        {"guid, filler", BinaryTo<TDW_SQL_INTERVAL_HOUR_TO_SECOND>(), SQL_GUID, guidWithFiller, CLEAN,
         guidImage},
        {"guid, flag 2",
         BinaryTo<TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         SQL_GUID,
         guidBadFlag,
         OUT_OF_RANGE,
         {}},
        {"day to second", BinaryTo<TDW_SQL_INTERVAL_DAY_TO_SECOND>(), SQL_INTERVAL_DAY_TO_SECOND,
         Interval({1, 2, 3, 4, 5}, 0, 24), CLEAN, Interval({1, 2, 3, 4, 5}, 0, 24)},
        {"day to second, minute 60",
         BinaryTo<TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         SQL_INTERVAL_DAY_TO_SECOND,
         Interval({1, 2, 60, 4, 5}, 0, 24),
         OUT_OF_RANGE,
         {}},
        // Exact numbers: 2 to 16 words, the top one a whole sign word, in
        // their shortest form, nothing beyond the count, not marked invalid.
        {"numeric -12345", BinaryTo<TDW_SQL_NUMERIC>(), SQL_NUMERIC, BytesOf(Numeric(-12345)), CLEAN,
         BytesOf(Numeric(-12345))},
        {"decimal 70000", BinaryTo<TDW_SQL_NUMERIC>(), SQL_DECIMAL, NumericWith(3, {0x1170, 0x0001, 0x0000}),
         CLEAN, NumericWith(3, {0x1170, 0x0001, 0x0000})},
        {"numeric, one word",
         BinaryTo<TDW_SQL_NUMERIC>(),
         SQL_NUMERIC,
         NumericWith(1, {5}),
         OUT_OF_RANGE,
         {}},
        {"numeric, seventeen words",
         BinaryTo<TDW_SQL_NUMERIC>(),
         SQL_NUMERIC,
         NumericWith(17, {5}),
         OUT_OF_RANGE,
         {}},
        {"numeric, no sign word",
         BinaryTo<TDW_SQL_NUMERIC>(),
         SQL_NUMERIC,
         NumericWith(2, {5, 0x1234}),
         OUT_OF_RANGE,
         {}},
        {"numeric, sign repeated",
         BinaryTo<TDW_SQL_NUMERIC>(),
         SQL_NUMERIC,
         NumericWith(3, {5, 0, 0}),
         OUT_OF_RANGE,
         {}},
        {"numeric, words beyond the count",
         BinaryTo<TDW_SQL_NUMERIC>(),
         SQL_NUMERIC,
         NumericWith(2, {5, 0, 9}),
         OUT_OF_RANGE,
         {}},
        {"numeric, marked invalid",
         BinaryTo<TDW_SQL_NUMERIC>(),
         SQL_NUMERIC,
         NumericWith(2, {5, 0}, 1),
         OUT_OF_RANGE,
         {}},
        {"numeric, 37 bytes", BinaryTo<TDW_SQL_NUMERIC>(), SQL_NUMERIC, Bytes(37, 0), OUT_OF_RANGE, {}},
    };
}

TEST(CToSqlBinaryConvertersTest, ImagesAreCheckedThenStored)
{
    for (const ImageCase& row : ImageCases())
    {
        CSource source(SQL_C_BINARY, row.Image.data(), row.Image.size());
        TargetValue target(row.TargetType);
        // Taken before the conversion, as both the expected content after a refusal and the source
        // of the record size.
        const Bytes initial = target.Bytes();
        AutoPtr<ICToSqlConverter> converter = row.Create(*source.Wrapper.Metadata, *target.Metadata);
        // A null converter ends the whole test here, because the call below would dereference it.
        ASSERT_FALSE(converter.IsNull()) << row.Name;
        // Set to null beforehand so that the later check proves the conversion clears the flag,
        // even for a refused image.
        target.Data->SetNull(true);
        AutoPtr<ConversionResult> result(converter->ConvertFromC(source.Wrapper, *target.Data));
        ExpectReported(row.Expected, result.Get(), row.Name);
        EXPECT_FALSE(target.Data->IsNull()) << row.Name;
        // The data length is the record's size, refused or not.
        EXPECT_EQ(static_cast<int64_t>(initial.size()), target.Data->GetTag()) << row.Name;
        // An accepted image must give the row's Record; a refused one must leave the target
        // exactly as it was.
        EXPECT_EQ(CLEAN.Code == row.Expected.Code ? row.Record : initial, target.Bytes()) << row.Name;
    }
}

TEST(CToSqlBinaryConvertersTest, RawBytesIntoCharacterTargets)
{
    // Room is the target's capacity in bytes, for the wide types as well, and Length is the number
    // of source bytes.
    struct Case
    {
        int16_t TargetType;
        uint32_t Room;
        size_t Length;
        Reported Expected;
    };
    // 300 bytes into 256 are truncated, while 256 into 256 fit exactly, so no room is kept for a
    // terminator. The last two rows are an empty source and a target without any room.
    const std::vector<Case> cases = {
        {SQL_VARCHAR, 256, 300, TRUNCATED}, {SQL_WVARCHAR, 256, 256, CLEAN},
        {SQL_LONGVARCHAR, 256, 10, CLEAN},  {SQL_WCHAR, 4, 0, CLEAN},
        {SQL_CHAR, 0, 3, TRUNCATED},
    };
    for (const Case& row : cases)
    {
        const std::string name = std::to_string(row.Length) + " bytes into " + std::to_string(row.Room);
        Bytes bytes(row.Length);
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // Multiples of 7 modulo 256 repeat only after 256 steps, so bytes copied from a wrong
            // offset would not match.
            bytes[i] = static_cast<unsigned char>(i * 7);
        }
        CSource source(SQL_C_BINARY, bytes.data(), bytes.size());
        TargetValue target(row.TargetType);
        target.Data->SetLength(row.Room);
        ExpectReported(row.Expected,
                       ConvertC<CToSqlConverter<TDW_C_BINARY, TDW_SQL_CHAR>>(source, target).Get(), name);
        // Only the part that fits is stored, but the tag reports the full source length: for 300
        // bytes into 256 it is 300.
        const size_t copied = std::min<size_t>(row.Room, row.Length);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(copied)), target.Bytes()) << name;
        EXPECT_EQ(static_cast<int64_t>(row.Length), target.Data->GetTag()) << name;
    }
}

TEST(CToSqlBinaryConvertersTest, NegativeLengthIsRefused)
{
    CSource source(SQL_C_BINARY, "abc", 3);
    // The length is overridden after construction, while the data pointer stays valid, so only the
    // length can cause the refusal.
    source.Wrapper.BufferLength = -5;
    TargetValue text(SQL_VARCHAR);
    text.Data->SetLength(16);
    // An arbitrary mark: a refused text conversion must leave the tag alone, unlike a refused
    // image, which still sets it to the record size.
    text.Data->SetTag(9);
    ExpectReported(Reported{CONV_INVALID_CHAR_VALUE_FOR_CAST, 0},
                   ConvertC<CToSqlConverter<TDW_C_BINARY, TDW_SQL_CHAR>>(source, text).Get(), "text");
    EXPECT_EQ(9, text.Data->GetTag());
    TargetValue number(SQL_INTEGER);
    // The same negative length is reported as out of range for a fixed-size target, but as an
    // invalid character value for text.
    ExpectReported(OUT_OF_RANGE,
                   ConvertC<CToSqlConverter<TDW_C_BINARY, TDW_SQL_SINTEGER>>(source, number).Get(), "number");
}

// A parameter bound without a buffer but with a length is never read.
TEST(CToSqlBinaryConvertersTest, NoBufferIsRefused)
{
    CSource source(SQL_C_BINARY);
    source.Wrapper.Data = nullptr;
    // Four bytes is the right size for an INTEGER, so a size check alone would pass and the
    // missing pointer has to be caught separately. The 10 used for the time target below works the
    // same way.
    source.Wrapper.BufferLength = 4;
    TargetValue number(SQL_INTEGER);
    ExpectReported(Reported{CONV_INVALID_DATA, 0},
                   ConvertC<CToSqlConverter<TDW_C_BINARY, TDW_SQL_SINTEGER>>(source, number).Get(), "number");
    EXPECT_EQ(Bytes(4, 0), number.Bytes());
    source.Wrapper.BufferLength = 10;
    TargetValue time(SQL_TYPE_TIME);
    ExpectReported(Reported{CONV_INVALID_DATA, 0},
                   ConvertC<CToSqlConverter<TDW_C_BINARY, TDW_SQL_TYPE_TIME>>(source, time).Get(), "time");
    TargetValue text(SQL_VARCHAR);
    text.Data->SetLength(16);
    // Ten bytes would fit the room of 16, so the refusal comes from the missing buffer; text again
    // has its own error code.
    ExpectReported(Reported{CONV_INVALID_CHAR_VALUE_FOR_CAST, 0},
                   ConvertC<CToSqlConverter<TDW_C_BINARY, TDW_SQL_CHAR>>(source, text).Get(), "text");
    CSource guidSource(SQL_C_GUID);
    guidSource.Wrapper.Data = nullptr;
    TargetValue guid(SQL_GUID);
    ExpectReported(Reported{CONV_INVALID_DATA, 0},
                   ConvertC<CToSqlConverter<TDW_C_GUID, TDW_SQL_GUID>>(guidSource, guid).Get(), "guid");
    // A refused GUID leaves the target's record marked as not valid.
    EXPECT_FALSE(guid.Read<TDWGuid>().IsValid);
}

TEST(CToSqlBinaryConvertersTest, ApplicationGuidBecomesAValidGuid)
{
    CGuidStruct value{};
    value.Data1 = 0x12345678;
    value.Data2 = 0x9ABC;
    value.Data3 = 0xDEF0;
    for (unsigned char i = 0; i < 8; ++i)
    {
        // Gives 0x01, 0x11, 0x21 and so on up to 0x71, so each byte is distinct and a swapped pair
        // would show.
        value.Data4[i] = static_cast<unsigned char>(0x10 * i + 1);
    }
    CSource source = CSource::Of(SQL_C_GUID, value);
    // The length is not consulted.
    source.Wrapper.BufferLength = 0;
    TargetValue target(SQL_GUID);
    ExpectReported(CLEAN, ConvertC<CToSqlConverter<TDW_C_GUID, TDW_SQL_GUID>>(source, target).Get(), "guid");
    const TDWGuid guid = target.Read<TDWGuid>();
    EXPECT_TRUE(guid.IsValid);
    const Bytes record = target.Bytes();
    // The checks below take iterators up to offset 17, so a shorter record has to stop the test
    // here.
    ASSERT_EQ(20u, record.size());
    // The 16 value bytes are stored in the layout of the C structure, with no change of byte
    // order.
    EXPECT_EQ(BytesOf(value), Bytes(record.begin(), record.begin() + 16));
    // The first three groups print as numbers and Data4 byte by byte. The 34 characters compared
    // end at 0x61, leaving out the final two digits.
    EXPECT_EQ("12345678-9ABC-DEF0-0111-2131415161", guid.ToString().substr(0, 34));
    EXPECT_EQ(Bytes(3, 0), Bytes(record.begin() + 17, record.end()));
    EXPECT_EQ(20, target.Data->GetTag());
}

TEST(CToSqlBinaryConvertersTest, NullSetsOnlyTheNullFlag)
{
    // A valid image of 1: if the null flag were ignored, the target would hold 1 instead of the
    // zeros checked below.
    const Bytes image = {1, 0, 0, 0};
    CSource source(SQL_C_BINARY, image.data(), image.size());
    source.Wrapper.IsNull = true;
    TargetValue number(SQL_INTEGER);
    // An arbitrary mark that shows the tag is not written for a null value.
    number.Data->SetTag(4321);
    ExpectReported(CLEAN, ConvertC<CToSqlConverter<TDW_C_BINARY, TDW_SQL_SINTEGER>>(source, number).Get(),
                   "number");
    EXPECT_TRUE(number.Data->IsNull());
    EXPECT_EQ(4321, number.Data->GetTag());
    EXPECT_EQ(Bytes(4, 0), number.Bytes());

    // No room is set for this target, since a null value copies nothing; the tag keeps its initial
    // 0.
    TargetValue text(SQL_VARCHAR);
    ExpectReported(CLEAN, ConvertC<CToSqlConverter<TDW_C_BINARY, TDW_SQL_CHAR>>(source, text).Get(), "text");
    EXPECT_TRUE(text.Data->IsNull());
    EXPECT_EQ(0, text.Data->GetTag());
}

} // namespace
