/*
 * Checks what literal nodes write into a request. A fixed-size literal delivers its whole record
 * whatever offset and maximum size are set, while a text literal is delivered in pieces cut by
 * both. The return value tells whether more text remains. Literals are read here without being
 * opened first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Value/ETLiteral.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// Counts the calls, to show that Accept leads a literal to VisitLiteral exactly once.
class LiteralVisits : public ETNodeVisitor
{
public:
    void VisitLiteral(ETLiteral*) override { ++m_literals; }
    int m_literals = 0;
};

TEST(ETLiteralTest, FixedLiteralCopiesTheWholeRecordWhateverTheRequest)
{
    AutoPtr<SqlTypeMetadata> type = MakeType("NUMERIC(38,2)");
    const Support::TDWExactNumericType value(Support::orvel_wstring(u"-123456789012345678901234567890.25"));
    SharedPtr<ETValueExpr> literal(new ETFixedLiteral<Support::TDWExactNumericType>(value));
    ETDataRequest request(type.Get(), false);
    // The offsets become 0, 1 and 4; neither they nor the sizes may shift or shorten the record.
    for (int64_t maxSize : {-1, 0, 3})
    {
        // Overwrites what the previous pass left, so the comparison holds only if this call wrote
        // every byte of the record.
        std::memset(request.GetData()->GetBuffer(), 0x5A, sizeof(value));
        request.SetOffset(maxSize + 1);
        request.SetMaxSize(maxSize);
        EXPECT_FALSE(literal->RetrieveData(request));
        EXPECT_EQ(0, std::memcmp(&value, request.GetData()->GetBuffer(), sizeof(value)));
    }
    EXPECT_EQ(ET_NT_LITERAL, literal->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETFixedLiteral"), literal->GetLogString());
    EXPECT_EQ(0u, literal->GetChildCount());
    EXPECT_THROW(literal->GetChild(0), SEInvalidArgumentException);
    EXPECT_TRUE(literal->IsOpen());
    // Closing does not change the state: a literal still reports itself open.
    literal->Close();
    EXPECT_TRUE(literal->IsOpen());
    LiteralVisits visits;
    literal->Accept(&visits);
    EXPECT_EQ(1, visits.m_literals);
}

TEST(ETLiteralTest, FixedLiteralsOfEveryKindDeliverTheirValue)
{
    // The C++ type of each literal has to match the SQL type beside it, since the request's buffer
    // is read back as that SQL type. The UBIGINT case is the 64-bit maximum, which a signed value
    // could not hold, and the interval's .5 comes back as .500 because its fractional precision is
    // 3.
    const struct
    {
        const char* m_type;
        SharedPtr<ETValueExpr> m_literal;
        const char* m_expected;
    } cases[] = {
        {"TINYINT", SharedPtr<ETValueExpr>(new ETFixedLiteral<signed char>(-5)), "-5"},
        {"UBIGINT", SharedPtr<ETValueExpr>(new ETFixedLiteral<unsigned long long>(18446744073709551615ull)),
         "18446744073709551615"},
        {"DOUBLE", SharedPtr<ETValueExpr>(new ETFixedLiteral<double>(0.5)), "0.5"},
        {"DATE", SharedPtr<ETValueExpr>(new ETFixedLiteral<Support::TDWDate>(Support::TDWDate(2000, 2, 29))),
         "2000-02-29"},
        {"DAY TO SECOND(9,3)",
         SharedPtr<ETValueExpr>(new ETFixedLiteral<Support::TDWDaySecondInterval>(
             Support::TDWDaySecondInterval(Support::orvel_wstring(u"-1 02:03:04.5"), 9, 3))),
         "-1 02:03:04.500"},
    };
    for (const auto& c : cases)
    {
        AutoPtr<SqlTypeMetadata> type = MakeType(c.m_type);
        ETDataRequest request(type.Get(), false);
        EXPECT_FALSE(c.m_literal->RetrieveData(request));
        EXPECT_EQ(c.m_expected, ValueText(*request.GetData())) << c.m_type;
    }
}

TEST(ETLiteralTest, VariableLiteralDeliversItsTextInPiecesOfWholeCodeUnits)
{
    AutoPtr<SqlTypeMetadata> type = MakeType("WVARCHAR");
    SharedPtr<ETValueExpr> literal(new ETVariableLiteral(Support::orvel_wstring(u"0123456789")));
    EXPECT_EQ(Support::orvel_wstring(u"ETVariableLiteral"), literal->GetLogString());
    ETDataRequest request(type.Get(), false);
    // Sizes are in bytes and a code unit takes two, so 7 is rounded down to 6 and three characters
    // are delivered.
    request.SetMaxSize(7);
    EXPECT_TRUE(literal->RetrieveData(request));
    EXPECT_EQ(6u, request.GetData()->GetLength());
    EXPECT_EQ("012", ValueText(*request.GetData()));
    // Byte 6 is the fourth character. A maximum of -1 sets no limit, so the remaining seven
    // characters come as 14 bytes.
    request.SetOffset(6);
    request.SetMaxSize(-1);
    EXPECT_FALSE(literal->RetrieveData(request));
    EXPECT_EQ(14u, request.GetData()->GetLength());
    EXPECT_EQ("3456789", ValueText(*request.GetData()));
    // Exactly the end of the 20 bytes: the piece is empty, but the value is not NULL.
    request.SetOffset(20);
    EXPECT_FALSE(literal->RetrieveData(request));
    EXPECT_EQ(0u, request.GetData()->GetLength());
    EXPECT_FALSE(request.GetData()->IsNull());

    // The same literal also fills a narrow request, with its text converted.
    AutoPtr<SqlTypeMetadata> narrow = MakeType("VARCHAR");
    ETDataRequest narrowRequest(narrow.Get(), false);
    narrowRequest.SetMaxSize(-1);
    EXPECT_FALSE(literal->RetrieveData(narrowRequest));
    EXPECT_EQ("0123456789", ValueText(*narrowRequest.GetData()));
}

TEST(ETLiteralTest, VariableLiteralTellsNullFromEmpty)
{
    AutoPtr<SqlTypeMetadata> type = MakeType("VARCHAR");
    ETDataRequest request(type.Get(), false);
    request.SetMaxSize(-1);
    // A string built from u"" is empty but not null, while the default-constructed one below is
    // null and is delivered as SQL NULL.
    SharedPtr<ETValueExpr> empty(new ETVariableLiteral(Support::orvel_wstring(u"")));
    EXPECT_FALSE(empty->RetrieveData(request));
    EXPECT_FALSE(request.GetData()->IsNull());
    EXPECT_EQ(0u, request.GetData()->GetLength());
    SharedPtr<ETValueExpr> null(new ETVariableLiteral(Support::orvel_wstring()));
    EXPECT_FALSE(null->RetrieveData(request));
    EXPECT_TRUE(request.GetData()->IsNull());
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
