/*
 * Checks which converter class is chosen for character targets, given the descriptions of source
 * and target; no value is converted. The choosers return pointers to a class's Create function, so
 * a test compares that pointer with the address of the expected one. For text sources the choice
 * is between a byte copy and a transcoder and depends on whether both encodings agree. For other C
 * types it depends on the C type and on the target's encoding.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterCreators.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
// Every class the table names, so that no test sees a family before its bodies.
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace {

// The encoding is set by hand after the factory call because the choosers decide by it; the tests
// also pair types with encodings that don't match their usual width.
AutoPtr<SqlTypeMetadata> MakeSql(int16_t sqlType, EncodingType encoding)
{
    AutoPtr<SqlTypeMetadata> metadata = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    metadata->m_encoding = encoding;
    return metadata;
}

// No encoding is set here: for application text it follows from the C type and, for SQL_C_DEFAULT,
// from the column. Calls such as *MakeC(...) pass a temporary that lives until the end of the full
// expression.
AutoPtr<SqlCTypeMetadata> MakeC(int16_t cType)
{
    return SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(cType);
}

const SqlToSqlConverterCreator COPY_SQL = &SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_BINARY>::Create;
const SqlToSqlConverterCreator TRANSCODE_SQL = &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create;
// The right-hand sides repeat those of the two SQL creators above, yet the pointers differ: the
// declared type selects another overload of Create, the one that takes an application source.
const CToSqlConverterCreator COPY_C = &SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_BINARY>::Create;
const CToSqlConverterCreator TRANSCODE_C = &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create;

// A wide type does not by itself call for a conversion. SQL_CHAR to SQL_WVARCHAR is a byte copy
// while both are UTF-8, and becomes a transcoding once the target is UTF-16.
TEST(SqlToSqlConverterCreatorsTest, CharacterToCharacterFollowsTheEncodings)
{
    AutoPtr<SqlTypeMetadata> narrow = MakeSql(SQL_CHAR, ENC_UTF8);
    AutoPtr<SqlTypeMetadata> wideSame = MakeSql(SQL_WVARCHAR, ENC_UTF8);
    AutoPtr<SqlTypeMetadata> wide = MakeSql(SQL_WVARCHAR, ENC_UTF16_LE);
    EXPECT_EQ(COPY_SQL, ChooseSqlCharToSqlCharCreator(*narrow, *wideSame));
    EXPECT_EQ(TRANSCODE_SQL, ChooseSqlCharToSqlCharCreator(*narrow, *wide));
}

TEST(SqlToSqlConverterCreatorsTest, ApplicationTextIsAnsiOrDriverManagerEncoded)
{
    const EncodingType savedDriverManager = orvel_wstring::GetDriverManagerEncoding();
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    const EncodingType ansi = orvel_wstring::GetAnsiEncoding();
    const EncodingType driverManager = orvel_wstring::GetDriverManagerEncoding();
    ASSERT_NE(ansi, driverManager);
    // Each column gets exactly the encoding of one kind of application text, so a matching pair
    // must give the copy and a crossed pair the transcoder. This tells them apart only while the
    // two encodings differ.
    AutoPtr<SqlTypeMetadata> narrowColumn = MakeSql(SQL_VARCHAR, ansi);
    AutoPtr<SqlTypeMetadata> wideColumn = MakeSql(SQL_WVARCHAR, driverManager);

    EXPECT_EQ(COPY_C, ChooseCCharToSqlCharCreator(*MakeC(SQL_C_CHAR), *narrowColumn));
    EXPECT_EQ(TRANSCODE_C, ChooseCCharToSqlCharCreator(*MakeC(SQL_C_CHAR), *wideColumn));
    EXPECT_EQ(COPY_C, ChooseCCharToSqlCharCreator(*MakeC(SQL_C_WCHAR), *wideColumn));
    EXPECT_EQ(TRANSCODE_C, ChooseCCharToSqlCharCreator(*MakeC(SQL_C_WCHAR), *narrowColumn));
    // The default C type is wide exactly when the column is.
    EXPECT_EQ(COPY_C, ChooseCCharToSqlCharCreator(*MakeC(SQL_C_DEFAULT), *wideColumn));
    EXPECT_EQ(COPY_C, ChooseCCharToSqlCharCreator(*MakeC(SQL_C_DEFAULT), *narrowColumn));
    orvel_wstring::SetDriverManagerEncoding(savedDriverManager);
}

TEST(SqlToSqlConverterCreatorsTest, TextClassesByCTypeAndTargetEncoding)
{
    struct Row
    {
        int16_t CType;
        CToSqlConverterCreator Narrow;
        CToSqlConverterCreator Wide;
    };
    // The ids in a class name need not be those of the source: SQL_C_INTERVAL_YEAR is served by
    // the DAY class, SQL_C_INTERVAL_MONTH by the HOUR class and SQL_C_DOUBLE by the FLOAT class.
    // Numeric and interval sources use CToSqlConverter, the other rows SqlToSqlConverter.
    const Row rows[] = {
        {SQL_C_BIT, &SqlToSqlConverter<TDW_SQL_BIT, TDW_SQL_CHAR>::Create,
         &SqlToSqlConverter<TDW_SQL_BIT, TDW_SQL_WCHAR>::Create},
        {SQL_C_NUMERIC, &CToSqlConverter<TDW_C_NUMERIC, TDW_SQL_CHAR>::Create,
         &CToSqlConverter<TDW_C_NUMERIC, TDW_SQL_WCHAR>::Create},
        {SQL_C_STINYINT, &SqlToSqlConverter<TDW_SQL_STINYINT, TDW_SQL_CHAR>::Create,
         &SqlToSqlConverter<TDW_SQL_STINYINT, TDW_SQL_WCHAR>::Create},
        {SQL_C_UTINYINT, &SqlToSqlConverter<TDW_SQL_UTINYINT, TDW_SQL_CHAR>::Create,
         &SqlToSqlConverter<TDW_SQL_UTINYINT, TDW_SQL_WCHAR>::Create},
        {SQL_C_SLONG, &SqlToSqlConverter<TDW_SQL_SINTEGER, TDW_SQL_CHAR>::Create,
         &SqlToSqlConverter<TDW_SQL_SINTEGER, TDW_SQL_WCHAR>::Create},
        {SQL_C_DOUBLE, &SqlToSqlConverter<TDW_SQL_FLOAT, TDW_SQL_CHAR>::Create,
         &SqlToSqlConverter<TDW_SQL_FLOAT, TDW_SQL_WCHAR>::Create},
        {SQL_C_TYPE_TIMESTAMP, &SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_CHAR>::Create,
         &SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_WCHAR>::Create},
        {SQL_C_INTERVAL_YEAR, &CToSqlConverter<TDW_C_INTERVAL_DAY, TDW_SQL_CHAR>::Create,
         &CToSqlConverter<TDW_C_INTERVAL_DAY, TDW_SQL_WCHAR>::Create},
        {SQL_C_INTERVAL_MONTH, &CToSqlConverter<TDW_C_INTERVAL_HOUR, TDW_SQL_CHAR>::Create,
         &CToSqlConverter<TDW_C_INTERVAL_HOUR, TDW_SQL_WCHAR>::Create},
        {SQL_C_GUID, &SqlToSqlConverter<TDW_SQL_GUID, TDW_SQL_CHAR>::Create,
         &SqlToSqlConverter<TDW_SQL_GUID, TDW_SQL_WCHAR>::Create},
    };
    // The class depends on the target encoding, not on the target type.
    AutoPtr<SqlTypeMetadata> wideUtf8 = MakeSql(SQL_WCHAR, ENC_UTF8);
    // Type and encoding are crossed on purpose: a chooser that went by the type would return the
    // Wide entry for the UTF-8 target and the Narrow one here, and each row would fail twice.
    AutoPtr<SqlTypeMetadata> narrowUtf16 = MakeSql(SQL_CHAR, ENC_UTF16_LE);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.CType);
        AutoPtr<SqlCTypeMetadata> source = MakeC(row.CType);
        EXPECT_EQ(row.Narrow, ChooseCToSqlCharCreator(*source, *wideUtf8));
        EXPECT_EQ(row.Wide, ChooseCToSqlCharCreator(*source, *narrowUtf16));
    }
    // The plain C TINYINT, SHORT and LONG codes are described with the signed ids.
    EXPECT_EQ(ChooseCToSqlCharCreator(*MakeC(SQL_C_STINYINT), *wideUtf8),
              ChooseCToSqlCharCreator(*MakeC(SQL_C_TINYINT), *wideUtf8));
    EXPECT_EQ(ChooseCToSqlCharCreator(*MakeC(SQL_C_SLONG), *wideUtf8),
              ChooseCToSqlCharCreator(*MakeC(SQL_C_LONG), *wideUtf8));
    EXPECT_EQ(ChooseCToSqlCharCreator(*MakeC(SQL_C_SSHORT), *wideUtf8),
              ChooseCToSqlCharCreator(*MakeC(SQL_C_SHORT), *wideUtf8));
    // C binary has no text class in this chooser. It answers with a null pointer and the creating
    // function with an empty AutoPtr, not an exception, so a caller has to test for that before
    // converting.
    EXPECT_EQ(nullptr, ChooseCToSqlCharCreator(*MakeC(SQL_C_BINARY), *wideUtf8));
    EXPECT_TRUE(CreateCToSqlCharConverter(*MakeC(SQL_C_BINARY), *wideUtf8).IsNull());
}

} // namespace
} // namespace Support
} // namespace Orvel
