/*
 * Checks that converting a value to a binary type copies the bytes of its record, with a table of
 * source records and expected images run through converters made by Create. One test runs the
 * table with values and another with NULLs. The others fix the limits: Create gives no converter
 * for a C source, a target too small for the image either throws or takes what fits depending on
 * whether it refuses to grow or is capped, and a GUID keeps its validity flag on the way to a
 * GUID.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBinaryConverters.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlDatesBinaryTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;

namespace {

using SqlCreator = AutoPtr<ISqlToSqlConverter> (*)(const SqlTypeMetadata&, const SqlTypeMetadata&);

// The cast gives the Create functions of different converter classes one pointer type, so that a
// table row can hold any of them. It also picks the overload that takes two metadata references,
// should there be several.
template <TDWType S, TDWType T> SqlCreator CreatorOf()
{
    return static_cast<SqlCreator>(&SqlToSqlConverter<S, T>::Create);
}

// A row of the image table. Record is what the source holds and Image what the target must hold
// afterwards; they are kept apart because the two can differ, as they do for a time.
struct ImageCase
{
    const char* Name;
    SqlCreator Create;
    int16_t SourceType;
    bool IsUnsigned;
    std::vector<unsigned char> Record;
    std::vector<unsigned char> Image;
};

TDWTime Time(uint16_t hour, uint16_t minute, uint16_t second, uint32_t fraction)
{
    return MakeTime(hour, minute, second, fraction);
}

std::vector<unsigned char> Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::vector<unsigned char>(bytes);
}

// Builds the rows anew on each call. Integers appear lowest byte first: 258 is 0x0102, hence {2,
// 1}, and the year 2024 is 0x07E8, hence E8 07. The time takes three two-byte fields and a
// four-byte fraction, 10 bytes, with 500000000 = 0x1DCD6500 written as 00 65 CD 1D. Several source
// types share a converter: REAL goes through the SINTEGER one, DOUBLE and the day interval through
// SBIGINT, and the day to minute interval through the timestamp one. The source metadata has to
// tell them apart where it matters.
std::vector<ImageCase> ImageCases()
{
    const float real = 1.5f;
    const double dbl = -2.25;
    // The true flag comes back in the expected image as the 1 that follows the four bytes of the
    // 5.
    const TDWSingleFieldInterval day(5, true);
    const TDWDayMinuteInterval dayMinute(1, 2, 3, false);
    const TDWExactNumericType numeric(int32_t{-12345});
    const TDWTimestamp timestamp = MakeFullTimestamp(2024, 2, 29, 13, 45, 7, 123000000);
    return {
        {"bit", CreatorOf<TDW_SQL_BIT, TDW_SQL_BINARY>(), SQL_BIT, false, Bytes({1}), Bytes({1})},
        {"tinyint", CreatorOf<TDW_SQL_STINYINT, TDW_SQL_BINARY>(), SQL_TINYINT, false, Bytes({0xFB}),
         Bytes({0xFB})},
        {"unsigned tinyint", CreatorOf<TDW_SQL_STINYINT, TDW_SQL_BINARY>(), SQL_TINYINT, true, Bytes({200}),
         Bytes({200})},
        {"smallint 258", CreatorOf<TDW_SQL_SSMALLINT, TDW_SQL_BINARY>(), SQL_SMALLINT, false, Bytes({2, 1}),
         Bytes({2, 1})},
        {"integer", CreatorOf<TDW_SQL_SINTEGER, TDW_SQL_BINARY>(), SQL_INTEGER, false, Bytes({4, 3, 2, 1}),
         Bytes({4, 3, 2, 1})},
        {"real", CreatorOf<TDW_SQL_SINTEGER, TDW_SQL_BINARY>(), SQL_REAL, false, BytesOf(real),
         BytesOf(real)},
        {"bigint", CreatorOf<TDW_SQL_SBIGINT, TDW_SQL_BINARY>(), SQL_BIGINT, false,
         Bytes({1, 2, 3, 4, 5, 6, 7, 8}), Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {"double", CreatorOf<TDW_SQL_SBIGINT, TDW_SQL_BINARY>(), SQL_DOUBLE, false, BytesOf(dbl),
         BytesOf(dbl)},
        {"interval day", CreatorOf<TDW_SQL_SBIGINT, TDW_SQL_BINARY>(), SQL_INTERVAL_DAY, false, BytesOf(day),
         Bytes({5, 0, 0, 0, 1, 0, 0, 0})},
        // The whole record, also into a target declared shorter.
        {"numeric", CreatorOf<TDW_SQL_NUMERIC, TDW_SQL_BINARY>(), SQL_NUMERIC, false, BytesOf(numeric),
         BytesOf(numeric)},
        {"date 2024-03-05", CreatorOf<TDW_SQL_TYPE_DATE, TDW_SQL_BINARY>(), SQL_TYPE_DATE, false,
         BytesOf(MakeDate(2024, 3, 5)), Bytes({0xE8, 0x07, 3, 0, 5, 0})},
        // Packed: the record's filler is left out.
        {"time 10:20:30.5", CreatorOf<TDW_SQL_TYPE_TIME, TDW_SQL_BINARY>(), SQL_TYPE_TIME, false,
         BytesOf(Time(10, 20, 30, 500000000)), Bytes({10, 0, 20, 0, 30, 0, 0x00, 0x65, 0xCD, 0x1D})},
        {"timestamp", CreatorOf<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_BINARY>(), SQL_TYPE_TIMESTAMP, false,
         BytesOf(timestamp), BytesOf(timestamp)},
        {"interval day to minute", CreatorOf<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_BINARY>(),
         SQL_INTERVAL_DAY_TO_MINUTE, false, BytesOf(dayMinute), BytesOf(dayMinute)},
    };
}

TEST(SqlToSqlBinaryConvertersTest, ValueImagesAreCopiedWhole)
{
    for (const ImageCase& row : ImageCases())
    {
        SourceValue source = MakeSource(row.SourceType, row.Record.data(), row.Record.size(), row.IsUnsigned);
        TargetValue target(SQL_VARBINARY);
        // Declared shorter than many of the images, such as the 8 bytes of a bigint. The copy must
        // still be whole and the report clean: the declared length does not cut.
        target.Metadata->m_lengthOrIntervalPrecision = 4;
        AutoPtr<ISqlToSqlConverter> converter = row.Create(*source.Metadata, *target.Metadata);
        // An assertion that stops the test, since the converter is dereferenced next.
        ASSERT_FALSE(converter.IsNull()) << row.Name;
        // The target starts out null, so the check below proves that converting a value clears the
        // flag.
        target.Data->SetNull(true);
        AutoPtr<ConversionResult> result(converter->Convert(*source.Data, *target.Data));
        ExpectReported(CLEAN, result.Get(), row.Name);
        EXPECT_FALSE(target.Data->IsNull()) << row.Name;
        // The tag holds the number of image bytes, 10 for the packed time.
        EXPECT_EQ(static_cast<int64_t>(row.Image.size()), target.Data->GetTag()) << row.Name;
        EXPECT_EQ(row.Image, target.Bytes()) << row.Name;
    }
}

TEST(SqlToSqlBinaryConvertersTest, NullSetsOnlyTheNullFlag)
{
    for (const ImageCase& row : ImageCases())
    {
        SourceValue source = MakeSource(row.SourceType, row.Record.data(), row.Record.size(), row.IsUnsigned);
        source.Data->SetNull(true);
        TargetValue target(SQL_BINARY);
        // An arbitrary marker: if 77 is still there afterwards, the converter did not touch the
        // tag of a NULL.
        target.Data->SetTag(77);
        AutoPtr<ISqlToSqlConverter> converter = row.Create(*source.Metadata, *target.Metadata);
        AutoPtr<ConversionResult> result(converter->Convert(*source.Data, *target.Data));
        ExpectReported(CLEAN, result.Get(), row.Name);
        EXPECT_TRUE(target.Data->IsNull()) << row.Name;
        EXPECT_EQ(77, target.Data->GetTag()) << row.Name;
        // No bytes are stored for a NULL, although the source record still holds its value.
        EXPECT_EQ(0u, target.Data->GetLength()) << row.Name;
    }
}

TEST(SqlToSqlBinaryConvertersTest, ImagesReachNoApplicationParameter)
{
    AutoPtr<SqlTypeMetadata> binary =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BINARY, false, 0);
    // One C-typed source serves all three checks. Create answers with a null pointer instead of
    // throwing, so a caller has to test what it gets before converting.
    CDataWrapper cSource(SQL_C_BIT);
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE(
        (SqlToSqlConverter<TDW_SQL_BIT, TDW_SQL_BINARY>::Create(*cSource.Metadata, *binary).IsNull()));
    EXPECT_TRUE(
        (SqlToSqlConverter<TDW_SQL_TYPE_TIME, TDW_SQL_BINARY>::Create(*cSource.Metadata, *binary).IsNull()));
    EXPECT_TRUE((SqlToSqlConverter<TDW_SQL_GUID, TDW_SQL_GUID>::Create(*cSource.Metadata, *binary).IsNull()));
}

TEST(SqlToSqlBinaryConvertersTest, AttachedTargetRefusesToGrow)
{
    const int16_t value = 258;
    SourceValue source = MakeRecordSource(SQL_SMALLINT, value);
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARBINARY, false, 1);
    // This target is made by the factory directly, not through TargetValue, with metadata for a
    // single byte; the two-byte smallint does not fit.
    AutoPtr<SqlData> target = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_SSMALLINT, TDW_SQL_BINARY>::Create(*source.Metadata, *metadata);
    // The failure comes as an exception, not as a ConversionResult.
    EXPECT_THROW(converter->Convert(*source.Data, *target), ErrorException);
    EXPECT_FALSE(target->IsNull());
    // The tag already holds the full 2 bytes when the exception leaves, so a target is not
    // unchanged after a failed conversion.
    EXPECT_EQ(2, target->GetTag());
}

TEST(SqlToSqlBinaryConvertersTest, TargetThatCannotGrowGetsWhatFits)
{
    const TDWExactNumericType numeric(int32_t{-12345});
    SourceValue source = MakeRecordSource(SQL_NUMERIC, numeric);
    TargetValue metadataOnly(SQL_BINARY);
    // Stops at 4 bytes and keeps a guard by which the test can tell whether a write went beyond
    // them.
    CappedSqlData target(metadataOnly.Metadata.Get(), 4);
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_NUMERIC, TDW_SQL_BINARY>::Create(*source.Metadata, *metadataOnly.Metadata);
    AutoPtr<ConversionResult> result(converter->Convert(*source.Data, target));
    // Bytes that do not fit are dropped without a warning: the report is clean.
    ExpectReported(CLEAN, result.Get(), "numeric into 4 bytes");
    // The tag gives the size of the whole numeric record, 38, while the length below gives the 4
    // bytes really held. A difference between the two is the one sign of the cut.
    EXPECT_EQ(38, target.GetTag());
    EXPECT_EQ(4u, target.GetLength());
    EXPECT_EQ(0, std::memcmp(&numeric, target.GetBuffer(), 4));
    EXPECT_TRUE(target.GuardIntact());
}

TEST(SqlToSqlBinaryConvertersTest, GuidToGuidKeepsValueAndValidity)
{
    const std::string text = "12345678-9ABC-DEF0-1234-56789ABCDEF0";
    for (const bool valid : {true, false})
    {
        TDWGuid guid(text.data(), text.size(), false);
        // Set after construction, so an invalid GUID with the same value bits is tested as well;
        // it must be copied, not rejected.
        guid.IsValid = valid;
        SourceValue source = MakeRecordSource(SQL_GUID, guid);
        TargetValue target(SQL_GUID);
        AutoPtr<ConversionResult> result =
            ConvertSql<SqlToSqlConverter<TDW_SQL_GUID, TDW_SQL_GUID>>(source, target);
        ExpectReported(CLEAN, result.Get(), text);
        EXPECT_EQ(20, target.Data->GetTag());
        // Comparing whole records covers the validity flag along with the value.
        EXPECT_EQ(BytesOf(guid), BytesOf(target.Read<TDWGuid>()));
    }
}

} // namespace
