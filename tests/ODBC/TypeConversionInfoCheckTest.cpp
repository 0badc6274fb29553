/*
 * Checks CanConvertCToSql, which answers whether a C type converts to an SQL type, in three ways:
 * a yes or no for known pairs, agreement with the converter factory for binary, and an
 * ErrorException for codes that name no type. The two table-driven tests run one call per row and
 * trace the pair of codes, so a failure names its row.
 */
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/TypeConversionInfoCheck.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace ODBC {
namespace {

using Support::TypeConversionInfo;

TEST(TypeConversionInfoCheckTest, AnswersFromTheTypeTablesAndTheConverterTable)
{
    const struct
    {
        int16_t m_cType;
        int16_t m_sqlType;
        // An SQL code of 200 or -50 yields true rather than an error, unlike an unknown C code
        // such as 500, which throws in the last test.
        bool m_expected;
    } cases[] = {
        {SQL_C_DEFAULT, SQL_INTEGER, true},
        {SQL_C_DEFAULT, SQL_C_DEFAULT, true}, // the default C type asks nothing
        {SQL_C_CHAR, SQL_INTEGER, true},
        {SQL_C_WCHAR, SQL_TYPE_TIMESTAMP, true},
        {SQL_C_SLONG, SQL_VARCHAR, true},
        {SQL_C_TYPE_DATE, SQL_INTEGER, false},
        {SQL_C_CHAR, 200, true}, // outside the tables: the caller decides
        {SQL_C_CHAR, -50, true},
        {0x4000, SQL_INTEGER, false}, // custom C types: the factory's hook
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.m_cType) + " -> " + std::to_string(row.m_sqlType));
        EXPECT_EQ(row.m_expected, CanConvertCToSql(row.m_cType, row.m_sqlType));
    }
}

TEST(TypeConversionInfoCheckTest, BinaryFollowsTheConverterFactory)
{
    const TypeConversionInfo& types = TypeConversionInfo::GetInstance();
    // The expected value is looked up, not fixed, so this test holds whichever answer the factory
    // gives and fails only when the two disagree.
    const bool expected =
        nullptr != Support::SqlConverterFactory::GetInstance()->GetCToSqlCreator(
                       types.GetTDWTypeForCType(SQL_C_BINARY), types.GetTDWTypeForSqlType(SQL_INTEGER));
    EXPECT_EQ(expected, CanConvertCToSql(SQL_C_BINARY, SQL_INTEGER));
}

TEST(TypeConversionInfoCheckTest, CodesWithoutATypeAreErrors)
{
    const struct
    {
        int16_t m_cType;
        int16_t m_sqlType;
        // Three rows share DIAG_HY000, so only the key tells whether the SQL or the C lookup
        // failed.
        std::u16string m_key;
        Support::DiagState m_state;
    } cases[] = {
        {SQL_C_CHAR, SQL_C_DEFAULT, u"InvalidParamSqlDataType", Support::DIAG_HY004},
        // Inside the table's range but no SQL type.
        {SQL_C_CHAR, 13, u"TDWTypeNotFoundForSqlType", Support::DIAG_HY000},
        {50, SQL_INTEGER, u"TDWTypeNotFoundForCType", Support::DIAG_HY000},
        {500, SQL_INTEGER, u"TDWTypeNotFoundForCType", Support::DIAG_HY000},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.m_cType) + " -> " + std::to_string(row.m_sqlType));
        try
        {
            CanConvertCToSql(row.m_cType, row.m_sqlType);
            // Reached only when the call returns normally; the failure is non-fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error";
        }
        catch (const Support::ErrorException& exception)
        {
            EXPECT_EQ(row.m_key, exception.GetMessageKey().ToStdWString());
            EXPECT_EQ(row.m_state, exception.GetDiagState());
        }
    }
}

} // namespace
} // namespace ODBC
} // namespace Orvel
