/*
 * Pins the result type that AESqlTypesLookupTable gives for an operation on two SQL types. Kinds 0
 * to 5 stand for plus, minus, divide, multiply, comparison and union. The numeric and text pairs
 * are checked in full against grids of letters, and the remaining rules against a list of single
 * cases. Those tests read raw entries through Entry, while the later ones go through
 * GetResultType, which adds the handling of unsigned operands and turns a missing result into an
 * error.
 */
#include <gtest/gtest.h>

#include <sqlext.h>

#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::AutoPtr;
using Support::SqlTypeMetadata;
using Support::SqlTypeMetadataFactory;

// The entry for a pair of types that has no result under an operation.
constexpr int16_t NO = AESqlTypesLookupTable::INCOMPATIBLE;

// Reads the raw table entry: an incompatible pair comes back as NO and does not throw. The
// arguments carry no sign, so the widening of unsigned operands is not covered by checks made
// through this helper.
int16_t Entry(int32_t kind, int16_t left, int16_t right)
{
    return AESqlTypesLookupTable::GetEntry(kind, AESqlTypesLookupTable::GetTypeIndex(left),
                                           AESqlTypesLookupTable::GetTypeIndex(right));
}

// The order here fixes the rows (left operand) and columns (right operand) of both numeric grids,
// and the loop below relies on indexes 1 to 4 being the integer types. Reordering means rewriting
// the grids. They are not symmetric: BIT with NUMERIC is row 0, column 8, 'N' for NUMERIC, while
// NUMERIC with BIT is row 8, column 0, 'E' for DECIMAL.
const int16_t s_numeric[10] = {SQL_BIT,   SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT,
                               SQL_FLOAT, SQL_REAL,    SQL_DECIMAL,  SQL_NUMERIC, SQL_DOUBLE};
// Gives the row and column order of the three text grids in the same way.
const int16_t s_text[6] = {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR};

// The arithmetic numeric table, row by row (D DOUBLE, E DECIMAL, N NUMERIC, F FLOAT).
const char* const s_arithmeticRows[10] = {"DDDDDDDEND", "DDDDDDDEND", "DDDDDDDEND", "DDDDDDDEND",
                                          "DDDDDDDEND", "DDDDDDDFFD", "DDDDDDDDDD", "EEEEEFDEED",
                                          "EEEEEFDEND", "DDDDDDDDDD"};
// The union numeric table (B BIT, T TINYINT, S SMALLINT, I INTEGER, G BIGINT, R REAL, - none).
const char* const s_unionRows[10] = {"B---------", "TTSIGDDEND", "SSSIGDDEND", "IIIIGDDEND", "GGGGGDDEND",
                                     "DDDDDFDFFD", "DDDDDDRDDD", "EEEEEFDEED", "NNNNNFDEND", "DDDDDDDDDD"};

// Any letter without a case, not just '-', decodes to NO, so a mistyped grid letter reads as an
// incompatible pair.
int16_t Decode(char code)
{
    switch (code)
    {
    case 'D':
        return SQL_DOUBLE;
    case 'E':
        return SQL_DECIMAL;
    case 'N':
        return SQL_NUMERIC;
    case 'F':
        return SQL_FLOAT;
    case 'B':
        return SQL_BIT;
    case 'T':
        return SQL_TINYINT;
    case 'S':
        return SQL_SMALLINT;
    case 'I':
        return SQL_INTEGER;
    case 'G':
        return SQL_BIGINT;
    case 'R':
        return SQL_REAL;
    default:
        return NO;
    }
}

TEST(AESqlTypesLookupTableTest, ArithmeticAndUnionNumericTablesHoldEveryPair)
{
    for (int32_t l = 0; l < 10; ++l)
    {
        for (int32_t r = 0; r < 10; ++r)
        {
            const int16_t arithmetic = Decode(s_arithmeticRows[l][r]);
            // Sums, differences and products of two integers are exact.
            const bool integers = (1 <= l) && (l <= 4) && (1 <= r) && (r <= 4);
            // Overrides the grid for integer pairs: INTEGER with BIGINT is 'D' at row 3, column 4,
            // but BIGINT is expected. BIT has index 0 and is outside the range, so BIT with
            // INTEGER stays DOUBLE.
            const int16_t exact = integers ? SQL_BIGINT : arithmetic;
            EXPECT_EQ(exact, Entry(0, s_numeric[l], s_numeric[r])) << l << "," << r;
            EXPECT_EQ(exact, Entry(1, s_numeric[l], s_numeric[r])) << l << "," << r;
            EXPECT_EQ(exact, Entry(3, s_numeric[l], s_numeric[r])) << l << "," << r;
            // A quotient of two integers is an exact DECIMAL.
            const bool refused = (SQL_DOUBLE == s_numeric[l]) && (SQL_BIT == s_numeric[r]);
            // Division leaves the grid in two cases: integer pairs, and DOUBLE by BIT, which has
            // no result. BIT by BIT is neither and gives DOUBLE as the grid says.
            const int16_t divide = integers ? SQL_DECIMAL : (refused ? NO : arithmetic);
            EXPECT_EQ(divide, Entry(2, s_numeric[l], s_numeric[r])) << l << "," << r;
            // Union is stricter than arithmetic about BIT on the left: it combines only with
            // another BIT. With BIT on the right, TINYINT still gives TINYINT.
            EXPECT_EQ(Decode(s_unionRows[l][r]), Entry(5, s_numeric[l], s_numeric[r])) << l << "," << r;
        }
    }
}

TEST(AESqlTypesLookupTableTest, TextTablesHoldEveryPair)
{
    // C CHAR, V VARCHAR, L LONGVARCHAR, c WCHAR, v WVARCHAR, l WLONGVARCHAR.
    const char* const plus[6] = {"CCLccl", "VVLvvl", "LLLlll", "cclccl", "vvlvvl", "llllll"};
    // Used for kind 4, comparison. CHAR with CHAR shows how the grids differ: plus and comparison
    // keep CHAR, while union gives VARCHAR.
    const char* const boolean[6] = {"CVLcvl", "VVLcvl", "LLLLLl", "ccLcvl", "vvLvvl", "llllll"};
    const char* const unite[6] = {"VVLvvl", "VVLvvl", "LLLlll", "vvlvvl", "vvlvvl", "llllll"};
    // Case matters: capitals are the narrow types, small letters the wide ones. The default branch
    // stands for 'l', so an unknown letter would also read as WLONGVARCHAR.
    auto decode = [](char code) -> int16_t {
        switch (code)
        {
        case 'C':
            return SQL_CHAR;
        case 'V':
            return SQL_VARCHAR;
        case 'L':
            return SQL_LONGVARCHAR;
        case 'c':
            return SQL_WCHAR;
        case 'v':
            return SQL_WVARCHAR;
        default:
            return SQL_WLONGVARCHAR;
        }
    };
    for (int32_t l = 0; l < 6; ++l)
    {
        for (int32_t r = 0; r < 6; ++r)
        {
            EXPECT_EQ(decode(plus[l][r]), Entry(0, s_text[l], s_text[r])) << l << "," << r;
            EXPECT_EQ(decode(boolean[l][r]), Entry(4, s_text[l], s_text[r])) << l << "," << r;
            EXPECT_EQ(decode(unite[l][r]), Entry(5, s_text[l], s_text[r])) << l << "," << r;
            // Minus has no result for any pair of text types.
            EXPECT_EQ(NO, Entry(1, s_text[l], s_text[r]));
        }
    }
}

TEST(AESqlTypesLookupTableTest, RulesOutsideTheSquareTables)
{
    struct Case
    {
        int32_t m_kind;
        int16_t m_left;
        int16_t m_right;
        int16_t m_result;
    };
    // Each row is kind, left type, right type, expected result. The order of the operands counts:
    // an interval divided by an integer is an interval, but an integer divided by an interval has
    // no result. Near types can differ too: DECIMAL plus VARCHAR gives DECIMAL, DECIMAL plus CHAR
    // nothing.
    const Case cases[] = {
        {3, SQL_INTEGER, SQL_INTERVAL_DAY, SQL_INTERVAL_DAY},
        {2, SQL_INTERVAL_DAY, SQL_INTEGER, SQL_INTERVAL_DAY},
        {2, SQL_INTEGER, SQL_INTERVAL_DAY, NO},
        {1, SQL_TYPE_DATE, SQL_TYPE_DATE, SQL_DOUBLE},
        {1, SQL_INTEGER, SQL_TYPE_DATE, NO},
        {0, SQL_INTEGER, SQL_TYPE_DATE, SQL_TYPE_DATE},
        {0, SQL_BIT, SQL_TYPE_DATE, NO},
        {0, SQL_DECIMAL, SQL_VARCHAR, SQL_DECIMAL},
        {0, SQL_DECIMAL, SQL_CHAR, NO},
        {0, SQL_TYPE_TIMESTAMP, SQL_INTERVAL_HOUR, SQL_TYPE_TIMESTAMP},
        {0, SQL_TYPE_DATE, SQL_INTERVAL_HOUR, NO},
        {1, SQL_INTERVAL_HOUR, SQL_TYPE_TIMESTAMP, NO},
        {1, SQL_VARCHAR, SQL_TYPE_TIMESTAMP, SQL_INTEGER},
        {1, SQL_TYPE_TIMESTAMP, SQL_CHAR, SQL_DOUBLE},
        {4, SQL_VARCHAR, SQL_INTEGER, SQL_INTEGER},
        {4, SQL_LONGVARCHAR, SQL_INTEGER, SQL_LONGVARCHAR},
        {4, SQL_DOUBLE, SQL_REAL, SQL_REAL},
        {4, SQL_DOUBLE, SQL_FLOAT, SQL_FLOAT},
        // Binary values compare with binary values only.
        {4, SQL_BINARY, SQL_BINARY, SQL_BINARY},
        {4, SQL_BINARY, SQL_LONGVARBINARY, SQL_LONGVARBINARY},
        {4, SQL_VARBINARY, SQL_VARCHAR, NO},
        {4, SQL_INTEGER, SQL_VARBINARY, NO},
        {4, SQL_VARCHAR, SQL_INTERVAL_DAY, SQL_INTERVAL_DAY},
        {4, SQL_INTERVAL_DAY, SQL_VARCHAR, NO},
        {4, SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TYPE_DATE},
        {4, SQL_GUID, SQL_INTEGER, NO},
        // A number is no date or time: there is nothing to compare it as.
        {4, SQL_INTEGER, SQL_TYPE_TIMESTAMP, NO},
        {4, SQL_TYPE_DATE, SQL_DECIMAL, NO},
        {4, SQL_DOUBLE, SQL_TYPE_TIME, NO},
        {4, SQL_CHAR, SQL_GUID, SQL_GUID},
        {5, SQL_BIT, SQL_INTEGER, NO},
        {5, SQL_INTEGER, SQL_BIT, SQL_INTEGER},
        {5, SQL_TYPE_DATE, SQL_TYPE_TIME, NO},
        {5, SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
        {5, SQL_VARBINARY, SQL_BINARY, SQL_VARBINARY},
        {5, SQL_VARCHAR, SQL_INTEGER, NO},
        {0, SQL_INTERVAL_SECOND, SQL_INTERVAL_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND},
        {0, SQL_INTERVAL_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND},
        {0, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND},
        {4, SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR, SQL_INTERVAL_DAY_TO_HOUR},
        {5, SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR_TO_MONTH},
        {1, SQL_INTERVAL_DAY, SQL_INTERVAL_YEAR, NO},
        {3, SQL_INTERVAL_DAY, SQL_INTERVAL_DAY, NO},
    };
    for (const Case& c : cases)
    {
        // The three printed numbers identify the failing row, since all rows share this one check.
        EXPECT_EQ(c.m_result, Entry(c.m_kind, c.m_left, c.m_right))
            << c.m_kind << " " << c.m_left << " " << c.m_right;
    }
    // ODBC 2 datetime codes index like their ODBC 3 forms.
    EXPECT_EQ(AESqlTypesLookupTable::GetTypeIndex(SQL_TYPE_DATE),
              AESqlTypesLookupTable::GetTypeIndex(SQL_DATE));
}

// The returned AutoPtr owns the metadata. Calls below pass Type(...).Get() directly, which works
// because the temporary lives until the whole call has finished; a pointer stored from it would
// dangle.
AutoPtr<SqlTypeMetadata> Type(int16_t sqlType, bool isUnsigned = false)
{
    return SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
}

TEST(AESqlTypesLookupTableTest, ErrorsNameTheTypesAndTheOperation)
{
    try
    {
        // The raw entry for this pair is NO; here that becomes an error whose parameters are the
        // left type, the right type and the operation.
        AESqlTypesLookupTable::GetResultType(0, Type(SQL_CHAR).Get(), Type(SQL_INTEGER).Get());
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(Support::orvel_wstring(u"IncompatibleBinaryOperandTypes"), error.GetMessageKey());
        // ASSERT stops the test if the count is wrong, so the indexing below cannot run past the
        // end.
        ASSERT_EQ(3u, error.GetMessageParameters().size());
        EXPECT_EQ(Support::orvel_wstring(u"SQL_CHAR"), error.GetMessageParameters()[0]);
        EXPECT_EQ(Support::orvel_wstring(u"SQL_INTEGER"), error.GetMessageParameters()[1]);
        EXPECT_EQ(Support::orvel_wstring(u"binary plus"), error.GetMessageParameters()[2]);
    }
    try
    {
        AESqlTypesLookupTable::GetTypeIndex(0);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(Support::orvel_wstring(u"InvalidSqlDataType"), error.GetMessageKey());
        EXPECT_EQ(Support::DIAG_HY004, error.GetDiagState());
    }
    // Kind 6 lies just past the last operation. That is a wrong argument from the caller, not an
    // error in the SQL, hence the other exception type.
    EXPECT_THROW(AESqlTypesLookupTable::GetResultType(6, Type(SQL_INTEGER).Get(), Type(SQL_INTEGER).Get()),
                 SEInvalidArgumentException);
    // Comparison is a valid kind for a lookup but has no metadata operation.
    EXPECT_THROW(AESqlTypesLookupTable::GetMetadataOperation(4), SEInvalidArgumentException);
    // The two numberings differ, as 2 maps to 3 and 5 to 8, so a kind must be converted and cannot
    // be passed on as it is.
    EXPECT_EQ(3, AESqlTypesLookupTable::GetMetadataOperation(2));
    EXPECT_EQ(8, AESqlTypesLookupTable::GetMetadataOperation(5));
}

TEST(AESqlTypesLookupTableTest, ALoneUnsignedOperandIsWidenedFirst)
{
    // Unsigned TINYINT with signed SMALLINT: SMALLINT with SMALLINT.
    EXPECT_EQ(SQL_SMALLINT, AESqlTypesLookupTable::GetResultType(5, Type(SQL_TINYINT, true).Get(),
                                                                 Type(SQL_SMALLINT).Get()));
    // Both unsigned: looked up as they are.
    EXPECT_EQ(SQL_TINYINT, AESqlTypesLookupTable::GetResultType(5, Type(SQL_TINYINT, true).Get(),
                                                                Type(SQL_TINYINT, true).Get()));
    // BIGINT is the widest integer type here, so an unsigned BIGINT compared with a signed INTEGER
    // ends in DECIMAL.
    EXPECT_EQ(SQL_DECIMAL,
              AESqlTypesLookupTable::GetResultType(4, Type(SQL_BIGINT, true).Get(), Type(SQL_INTEGER).Get()));
    // The overload-like entry point that takes type codes and sign flags must agree with the one
    // that takes metadata.
    EXPECT_EQ(SQL_DECIMAL,
              AESqlTypesLookupTable::GetComparisonResultType(SQL_BIGINT, true, SQL_INTEGER, false));
    // Integer arithmetic stays in BIGINT whatever the signs; a quotient is DECIMAL.
    for (int32_t kind : {0, 1, 3})
    {
        // The same operands gave DECIMAL for comparison above; for plus, minus and multiply the
        // integer rule wins.
        EXPECT_EQ(SQL_BIGINT, AESqlTypesLookupTable::GetResultType(kind, Type(SQL_BIGINT, true).Get(),
                                                                   Type(SQL_INTEGER).Get()))
            << kind;
        EXPECT_EQ(SQL_BIGINT, AESqlTypesLookupTable::GetResultType(kind, Type(SQL_INTEGER).Get(),
                                                                   Type(SQL_TINYINT, true).Get()))
            << kind;
    }
    EXPECT_EQ(SQL_DECIMAL,
              AESqlTypesLookupTable::GetResultType(2, Type(SQL_INTEGER).Get(), Type(SQL_INTEGER).Get()));
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
