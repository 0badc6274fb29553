/*
 * Checks that the SQL type of a literal decides both the class of its node and how its text is
 * parsed. Each case passes text and metadata to MakeLiteralNode and examines the node through
 * dynamic_cast. Three outcomes occur: a node, a null pointer, or an exception when the text does
 * not fit its type.
 */
#include <sqlext.h>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETLiteralFactory.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SqlTypeMetadata;

// Where the result is dereferenced inside a call, the metadata is destroyed at the end of that
// statement, so the node is examined after its metadata has gone.
AutoPtr<SqlTypeMetadata> Type(int16_t sqlType, bool isUnsigned = false)
{
    return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
}

TEST(ETLiteralFactoryTest, EachTypeGetsItsLiteralParsedOnce)
{
    AutoPtr<ETLiteral> text = MakeLiteralNode(orvel_wstring(u"ab  "), *Type(SQL_WCHAR));
    // ASSERT rather than EXPECT, because the next line uses the node as this class without
    // checking again.
    ASSERT_NE(nullptr, dynamic_cast<ETVariableLiteral*>(text.Get()));
    EXPECT_EQ(u"ab  ", static_cast<ETVariableLiteral*>(text.Get())->GetText().ToStdWString());

    // 4000000000 is above the signed 32-bit maximum of 2147483647, so it fits only the unsigned
    // type.
    AutoPtr<ETLiteral> integer = MakeLiteralNode(orvel_wstring(u"4000000000"), *Type(SQL_INTEGER, true));
    ASSERT_NE(nullptr, dynamic_cast<ETFixedLiteral<unsigned int>*>(integer.Get()));
    AutoPtr<ETLiteral> bigint = MakeLiteralNode(orvel_wstring(u"-5"), *Type(SQL_BIGINT));
    EXPECT_NE(nullptr, dynamic_cast<ETFixedLiteral<long long>*>(bigint.Get()));

    // The ODBC 2 and ODBC 3 codes for a date lead to the same node class.
    AutoPtr<ETLiteral> odbc2 = MakeLiteralNode(orvel_wstring(u"2024-02-29"), *Type(SQL_DATE));
    AutoPtr<ETLiteral> odbc3 = MakeLiteralNode(orvel_wstring(u"2024-02-29"), *Type(SQL_TYPE_DATE));
    EXPECT_NE(nullptr, dynamic_cast<ETFixedLiteral<Support::TDWDate>*>(odbc2.Get()));
    EXPECT_NE(nullptr, dynamic_cast<ETFixedLiteral<Support::TDWDate>*>(odbc3.Get()));

    // The type's leading and fractional precision reach the interval parse.
    AutoPtr<SqlTypeMetadata> daySecond = Type(SQL_INTERVAL_DAY_TO_SECOND);
    // Two leading digits admit 12 days but not 123, which throws below.
    daySecond->SetLengthOrIntervalPrecision(2);
    daySecond->SetPrecision(3);
    AutoPtr<ETLiteral> interval = MakeLiteralNode(orvel_wstring(u"12 01:02:03.456"), *daySecond);
    EXPECT_NE(nullptr, dynamic_cast<ETFixedLiteral<Support::TDWDaySecondInterval>*>(interval.Get()));
    EXPECT_THROW(MakeLiteralNode(orvel_wstring(u"123 01:02:03.456"), *daySecond), Support::ErrorException);

    AutoPtr<ETLiteral> binary = MakeLiteralNode(orvel_wstring(u"0x00Ff"), *Type(SQL_VARBINARY));
    ASSERT_NE(nullptr, dynamic_cast<ETBinaryLiteral*>(binary.Get()));
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. Hex digits are taken in either case.
    EXPECT_EQ(std::string("\x00\xFF", 2), static_cast<ETBinaryLiteral*>(binary.Get())->GetBytes());
    // The prefix alone is a valid, empty value; digits without it give no node.
    AutoPtr<ETLiteral> empty = MakeLiteralNode(orvel_wstring(u"0x"), *Type(SQL_VARBINARY));
    ASSERT_NE(nullptr, dynamic_cast<ETBinaryLiteral*>(empty.Get()));
    EXPECT_TRUE(static_cast<ETBinaryLiteral*>(empty.Get())->GetBytes().empty());
    EXPECT_TRUE(MakeLiteralNode(orvel_wstring(u"AB"), *Type(SQL_VARBINARY)).IsNull());
    EXPECT_TRUE(MakeLiteralNode(orvel_wstring(u"1"), *Type(SQL_BIT)).IsNull());
    // A 13th month has the form of a date but names none.
    EXPECT_THROW(MakeLiteralNode(orvel_wstring(u"2024-13-01"), *Type(SQL_TYPE_DATE)),
                 Support::ErrorException);
    EXPECT_THROW(MakeLiteralNode(orvel_wstring(u"25:00:00"), *Type(SQL_TYPE_TIME)), Support::ErrorException);
    EXPECT_THROW(MakeLiteralNode(orvel_wstring(u"not a guid"), *Type(SQL_GUID)), Support::ErrorException);
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
