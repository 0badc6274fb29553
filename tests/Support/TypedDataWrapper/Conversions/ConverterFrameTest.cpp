/*
 * Tests the shared frames around the converter bodies: creation, NULL handling, passing on the
 * target address, and handing back the posted result. Two small bodies are specialised for a type
 * id without any conversions of its own, and they write fixed values and always post a result. The
 * tests create converters straight from the templates and convert NULL first and then a value with
 * the same object, so a trace of the body's work after NULL would show that the frame let it run.
 */
#include <cstring>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace Support {

// Bodies for a type id that no table uses, so that the frames are tested apart
// from every family.
template <> struct SqlToCBody<TDW_SQL_NOTYPE, TDW_C_SLONG>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData&, void* target,
                           IConversionListener& listener)
    {
        // The frame hands over a null address when the wrapper has no buffer, so the body must
        // check it before writing.
        if (nullptr != target)
        {
            const int32_t value = 42;
            std::memcpy(target, &value, sizeof(value));
        }
        listener.PostResult(ConversionResult::GetStrRightTrunc());
        // The frame stores the returned number as the target's OutputLength. For this C type it is
        // 4, although the tests never set a buffer length.
        return settings.BufferLength;
    }
};

// Only the road from SQL is switched on; the road from C keeps the inherited default, which lets
// the tests look at a side that was not built.
template <> struct SqlToSqlBody<TDW_SQL_NOTYPE, TDW_SQL_SINTEGER> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData&, SqlData& target, IConversionListener& listener)
    {
        const int32_t value = 7;
        std::memcpy(target.GetBuffer(), &value, sizeof(value));
        // The tag makes the body's work visible: it is 4 after a value and must be 0 after NULL.
        target.SetTag(4);
        listener.PostResult(ConversionResult::GetFractionalTrunc(1));
    }
};

namespace {

// A signed type whose holder owns its buffer, matching the false and the 0 passed here.
AutoPtr<SqlTypeMetadata> MakeMetadata(int16_t sqlType)
{
    return SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
}

TEST(ConverterFrameTest, SqlToCNullSetsOnlyTheNullFlag)
{
    // The metadata is that of a plain integer. The template arguments, not the metadata, choose
    // the body.
    AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(SQL_INTEGER);
    AutoPtr<SqlData> source = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
    CDataWrapper target(SQL_C_SLONG);
    int32_t buffer = -1;
    target.Data = &buffer;
    // An unlikely length and a buffer of -1 reveal any write that happens for NULL.
    target.OutputLength = 99;
    AutoPtr<ISqlToCConverter> converter =
        SqlToCConverter<TDW_SQL_NOTYPE, TDW_C_SLONG>::Create(*metadata, *target.Metadata);
    ASSERT_FALSE(converter.IsNull());

    source->SetNull(true);
    // A null pointer means that no result was posted. The body always posts one, so it cannot have
    // run.
    EXPECT_EQ(nullptr, converter->Convert(*source, target));
    EXPECT_TRUE(target.IsNull);
    EXPECT_EQ(99, target.OutputLength);
    EXPECT_EQ(-1, buffer);

    source->SetNull(false);
    // The caller owns the returned result, hence the AutoPtr.
    AutoPtr<ConversionResult> result(converter->Convert(*source, target));
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(CONV_STRING_RIGHT_TRUNCATION, result->ConversionResultCode);
    EXPECT_FALSE(target.IsNull);
    EXPECT_EQ(4, target.OutputLength);
    EXPECT_EQ(42, buffer);
}

TEST(ConverterFrameTest, SqlToCWithoutBufferWritesNothing)
{
    AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(SQL_INTEGER);
    AutoPtr<SqlData> source = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
    CDataWrapper target(SQL_C_SLONG);
    int32_t buffer = -1;
    target.Data = &buffer;
    // Data still points to a real variable, so the flag alone has to keep the converter from
    // writing.
    target.HasBuffer = false;
    AutoPtr<ISqlToCConverter> converter =
        SqlToCConverter<TDW_SQL_NOTYPE, TDW_C_SLONG>::Create(*metadata, *target.Metadata);
    AutoPtr<ConversionResult> result(converter->Convert(*source, target));
    EXPECT_EQ(-1, buffer);
    EXPECT_EQ(4, target.OutputLength);
}

TEST(ConverterFrameTest, AnUnbuiltSideIsNotCreated)
{
    AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(SQL_INTEGER);
    AutoPtr<SqlCTypeMetadata> cMetadata = SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(SQL_C_CHAR);
    // The SQL side alone is built: the C-to-SQL table cannot make it.
    EXPECT_TRUE((SqlToSqlConverter<TDW_SQL_NOTYPE, TDW_SQL_SINTEGER>::Create(*cMetadata, *metadata).IsNull()));
}

TEST(ConverterFrameTest, SqlToSqlNullFrameAndUnreachedSide)
{
    AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(SQL_INTEGER);
    AutoPtr<SqlData> source = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
    AutoPtr<SqlData> target = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_NOTYPE, TDW_SQL_SINTEGER>::Create(*metadata, *metadata);
    // The test goes on to call through the pointer, so it must stop here if nothing was created.
    ASSERT_FALSE(converter.IsNull());

    source->SetNull(true);
    EXPECT_EQ(nullptr, converter->Convert(*source, *target));
    EXPECT_TRUE(target->IsNull());
    EXPECT_EQ(0, target->GetTag());

    source->SetNull(false);
    AutoPtr<ConversionResult> result(converter->Convert(*source, *target));
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(CONV_FRACTIONAL_TRUNCATION, result->ConversionResultCode);
    EXPECT_FALSE(target->IsNull());
    EXPECT_EQ(4, target->GetTag());

    // The same object seen from the C side, which no table reaches.
    ICToSqlConverter* cSide = dynamic_cast<ICToSqlConverter*>(converter.Get());
    // One object implements both interfaces, so the cast across from the SQL interface has to
    // succeed.
    ASSERT_NE(nullptr, cSide);
    CDataWrapper cSource(SQL_C_SLONG);
    try
    {
        cSide->ConvertFromC(cSource, *target);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(orvel_wstring(u"InvalidOperation"), e.GetMessageKey());
        // Asserted, not merely expected, because the next line indexes the list.
        ASSERT_EQ(3u, e.GetMessageParameters().size());
        EXPECT_EQ(orvel_wstring(u"Convert"), e.GetMessageParameters()[0]);
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
