/*
 * Evaluates arithmetic nodes made by ETArithmeticExprFactory and compares each result, or the key
 * of the error raised, with a text. The cases are tables of ArithmeticCase, one per family of
 * types, and one parameterized test runs them all: Evaluate builds typed operands, picks the
 * factory call that fits the case, retrieves the value twice and returns its text. Errors from
 * making a node and from evaluating it reach the test by the same route, so a table doesn't say
 * which of the two steps refused. A separate test reads a long concatenation in pieces through
 * changing offsets.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "SQLEngine/DSIExt/IFunctorFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryArithmeticExpr.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// One arithmetic operation through the factory: op "+", "-", "*", "/" or
// "neg" (no right operand); a null value is NULL. Operands of the result's
// type go through the coerced form, the others through the form with their
// own types. expected: the result's text, or "!" and the error key.
struct ArithmeticCase
{
    // Translated by OperatorCode, where "neg" selects the unary call and the other four the binary
    // ones.
    const char* m_op;
    // Compared as text with both operand types to choose the factory call, so the spelling counts:
    // "DAY" and "DAY(2)" are different types here.
    const char* m_resultType;
    const char* m_leftType;
    // A null pointer stands for an SQL NULL of the left type, not for a missing operand.
    const char* m_left;
    // Null only together with "neg"; a binary case needs it, because the right operand's metadata
    // is made from it.
    const char* m_rightType;
    // Null in a binary case means an SQL NULL; in a "neg" case there is no right operand and it
    // isn't read.
    const char* m_right;
    // "NULL" is the text of a null result. An error is written with "!", as in "!DivisionByZero".
    const char* m_expected;
};

// Lets GoogleTest print a case in failure messages, for example "INTEGER 7 / INTEGER 2 ->
// INTEGER". It has to stand in the namespace of ArithmeticCase to be found. Null pointers are
// replaced before streaming, because writing a null const char* to a stream is undefined; a null
// left value prints as NULL, a null right type or value as nothing.
std::ostream& operator<<(std::ostream& out, const ArithmeticCase& c)
{
    return out << c.m_leftType << " " << (c.m_left ? c.m_left : "NULL") << " " << c.m_op << " "
               << (c.m_rightType ? c.m_rightType : "") << " " << (c.m_right ? c.m_right : "") << " -> "
               << c.m_resultType;
}

int32_t OperatorCode(const std::string& op)
{
    // 0 to 3 are the operator codes handed to the factory. 4 stays inside this test: it is the
    // result for everything else, "neg" included, and sends Evaluate to the unary call, which
    // takes no code.
    return ("+" == op) ? 0 : ("-" == op) ? 1 : ("*" == op) ? 2 : ("/" == op) ? 3 : 4;
}

// Makes the node for one case, evaluates it and returns the value's text. Exceptions aren't caught
// here: they pass to Outcome in the calling test, whether the factory refused the types or the
// evaluation failed. The checks inside are EXPECT, since ASSERT can't be used in a function that
// returns a value.
std::string Evaluate(const ArithmeticCase& c)
{
    AutoPtr<SqlTypeMetadata> resultType = MakeType(c.m_resultType);
    AutoPtr<SqlTypeMetadata> leftType = MakeType(c.m_leftType);
    // The node shares ownership of the operand with this pointer, and a null text makes the
    // operand NULL with its type still known.
    SharedPtr<ETValueExpr> left(new TypedTestValue(*leftType, c.m_left));
    const int32_t op = OperatorCode(c.m_op);
    SharedPtr<ETValueExpr> node;
    // Decided before the right type is touched, because a unary case has none to make metadata
    // from.
    if (4 == op)
    {
        // The unary call takes only the result's type, so the cases for "neg" name the same type
        // for result and operand.
        node = SharedPtr<ETValueExpr>(
            ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(resultType.Get(), left, nullptr));
    }
    else
    {
        // The right type's metadata lives only for this block, so the evaluation further down runs
        // without it; the right operand itself lives on through the node.
        AutoPtr<SqlTypeMetadata> rightType = MakeType(c.m_rightType);
        SharedPtr<ETValueExpr> right(new TypedTestValue(*rightType, c.m_right));
        // std::string makes these comparisons of text; two const char* would compare by address.
        // NUMERIC(10,1) + NUMERIC(10,1) with that same result takes the coerced form, while DATE +
        // INTEGER and DATE - DATE with a DOUBLE result take the other.
        if ((std::string(c.m_resultType) == c.m_leftType) && (std::string(c.m_resultType) == c.m_rightType))
        {
            node = SharedPtr<ETValueExpr>(ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(
                op, resultType.Get(), left, right, nullptr));
        }
        else
        {
            // With differing types the factory has to see both operand types, for the side can
            // matter: DATE - INTEGER moves a date, INTEGER - DATE is refused.
            node = SharedPtr<ETValueExpr>(ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(
                op, resultType.Get(), leftType.Get(), left, rightType.Get(), right, nullptr));
        }
    }
    ETDataRequest request(resultType.Get(), false);
    // -1 sets no limit on the size, so even a long character result arrives in one call.
    request.SetMaxSize(-1);
    // RetrieveData returns true while more of the value remains; with no limit and no offset
    // nothing may remain.
    EXPECT_FALSE(node->RetrieveData(request));
    // A second evaluation gives the same value: nothing is left over.
    const std::string first = ValueText(*request.GetData());
    // Clears the flag the first evaluation may have set, so that a NULL result has to be reported
    // anew. Without this, a node that sets NULL only once would still pass the comparison below.
    request.GetData()->SetNull(false);
    // Uses the same node and the same request again, so a value kept in either of them, such as a
    // running sum or text appended to the old result, would show up as a different text.
    node->RetrieveData(request);
    EXPECT_EQ(first, ValueText(*request.GetData()));
    return first;
}

// Holds no state of its own; it only ties the parameter type to the suite name that each table
// below is instantiated for.
class ArithmeticTest : public testing::TestWithParam<ArithmeticCase>
{};

// The single body behind all the tables. A new family of cases needs only a table and an
// INSTANTIATE line with a prefix not used yet for this suite.
TEST_P(ArithmeticTest, EvaluatesThroughTheFactory)
{
    const ArithmeticCase& c = GetParam();
    // Outcome runs the lambda and turns an error into its "!" text, so one string comparison
    // covers values, NULL and errors. The reference captured is valid because the lambda is used
    // only within this statement. Streaming the case names the failing row, which the two texts
    // alone would not.
    EXPECT_EQ(c.m_expected, Outcome([&] { return Evaluate(c); })) << c;
}

// Integers: exact results, overflow and division by zero raised, never
// wrapped; signedness from the result type.
const ArithmeticCase s_integerCases[] = {
    {"+", "TINYINT", "TINYINT", "100", "TINYINT", "27", "127"},
    {"+", "TINYINT", "TINYINT", "100", "TINYINT", "100", "!NumericValOutOfRange"},
    {"-", "TINYINT", "TINYINT", "-128", "TINYINT", "1", "!NumericValOutOfRange"},
    {"*", "TINYINT", "TINYINT", "16", "TINYINT", "8", "!NumericValOutOfRange"},
    {"*", "TINYINT", "TINYINT", "-16", "TINYINT", "8", "-128"},
    {"/", "TINYINT", "TINYINT", "-128", "TINYINT", "-1", "!NumericValOutOfRange"},
    {"/", "TINYINT", "TINYINT", "-7", "TINYINT", "2", "-3"},
    {"/", "TINYINT", "TINYINT", "5", "TINYINT", "0", "!DivisionByZero"},
    {"neg", "TINYINT", "TINYINT", "-128", nullptr, nullptr, "!NumericValOutOfRange"},
    {"neg", "TINYINT", "TINYINT", "127", nullptr, nullptr, "-127"},
    {"+", "UTINYINT", "UTINYINT", "200", "UTINYINT", "55", "255"},
    {"-", "UTINYINT", "UTINYINT", "3", "UTINYINT", "5", "!NumericValOutOfRange"},
    {"*", "UTINYINT", "UTINYINT", "16", "UTINYINT", "16", "!NumericValOutOfRange"},
    {"/", "UTINYINT", "UTINYINT", "255", "UTINYINT", "2", "127"},
    {"neg", "UTINYINT", "UTINYINT", "1", nullptr, nullptr, "!InvalidArgument"},
    {"+", "SMALLINT", "SMALLINT", "32767", "SMALLINT", "1", "!NumericValOutOfRange"},
    {"-", "SMALLINT", "SMALLINT", "-32767", "SMALLINT", "1", "-32768"},
    {"*", "SMALLINT", "SMALLINT", "-181", "SMALLINT", "181", "-32761"},
    {"/", "SMALLINT", "SMALLINT", "-32768", "SMALLINT", "-1", "!NumericValOutOfRange"},
    {"/", "SMALLINT", "SMALLINT", "0", "SMALLINT", "0", "!DivisionByZero"},
    {"neg", "SMALLINT", "SMALLINT", "-32768", nullptr, nullptr, "!NumericValOutOfRange"},
    {"+", "USMALLINT", "USMALLINT", "65535", "USMALLINT", "0", "65535"},
    {"-", "USMALLINT", "USMALLINT", "0", "USMALLINT", "1", "!NumericValOutOfRange"},
    {"*", "USMALLINT", "USMALLINT", "300", "USMALLINT", "300", "!NumericValOutOfRange"},
    {"*", "USMALLINT", "USMALLINT", "300", "USMALLINT", "200", "60000"},
    {"/", "USMALLINT", "USMALLINT", "65535", "USMALLINT", "5", "13107"},
    {"+", "INTEGER", "INTEGER", "2147483647", "INTEGER", "1", "!NumericValOutOfRange"},
    {"-", "INTEGER", "INTEGER", "-2147483647", "INTEGER", "2", "!NumericValOutOfRange"},
    {"*", "INTEGER", "INTEGER", "46341", "INTEGER", "46341", "!NumericValOutOfRange"},
    {"*", "INTEGER", "INTEGER", "-46340", "INTEGER", "46340", "-2147395600"},
    {"/", "INTEGER", "INTEGER", "-7", "INTEGER", "2", "-3"},
    {"/", "INTEGER", "INTEGER", "7", "INTEGER", "-2", "-3"},
    {"/", "INTEGER", "INTEGER", "-2147483648", "INTEGER", "-1", "!NumericValOutOfRange"},
    {"/", "INTEGER", "INTEGER", "1", "INTEGER", "0", "!DivisionByZero"},
    {"neg", "INTEGER", "INTEGER", "-2147483648", nullptr, nullptr, "!NumericValOutOfRange"},
    {"neg", "INTEGER", "INTEGER", nullptr, nullptr, nullptr, "NULL"},
    {"+", "INTEGER", "INTEGER", nullptr, "INTEGER", "1", "NULL"},
    {"+", "INTEGER", "INTEGER", "1", "INTEGER", nullptr, "NULL"},
    {"/", "INTEGER", "INTEGER", nullptr, "INTEGER", "0", "NULL"},
    {"/", "INTEGER", "INTEGER", "1", "INTEGER", nullptr, "NULL"},
    {"+", "UINTEGER", "UINTEGER", "4294967295", "UINTEGER", "1", "!NumericValOutOfRange"},
    {"-", "UINTEGER", "UINTEGER", "4294967295", "UINTEGER", "1", "4294967294"},
    {"*", "UINTEGER", "UINTEGER", "65536", "UINTEGER", "65536", "!NumericValOutOfRange"},
    {"/", "UINTEGER", "UINTEGER", "7", "UINTEGER", "2", "3"},
    {"neg", "UINTEGER", "UINTEGER", "7", nullptr, nullptr, "!InvalidArgument"},
    {"+", "BIGINT", "BIGINT", "9223372036854775807", "BIGINT", "1", "!NumericValOutOfRange"},
    {"-", "BIGINT", "BIGINT", "-9223372036854775807", "BIGINT", "1", "-9223372036854775808"},
    {"*", "BIGINT", "BIGINT", "3000000000", "BIGINT", "3", "9000000000"},
    {"*", "BIGINT", "BIGINT", "4294967296", "BIGINT", "4294967296", "!NumericValOutOfRange"},
    {"/", "BIGINT", "BIGINT", "-9223372036854775808", "BIGINT", "-1", "!NumericValOutOfRange"},
    {"/", "BIGINT", "BIGINT", "-9223372036854775808", "BIGINT", "0", "!DivisionByZero"},
    {"neg", "BIGINT", "BIGINT", "-9223372036854775808", nullptr, nullptr, "!NumericValOutOfRange"},
    {"neg", "BIGINT", "BIGINT", "-9223372036854775807", nullptr, nullptr, "9223372036854775807"},
    {"+", "UBIGINT", "UBIGINT", "18446744073709551615", "UBIGINT", "1", "!NumericValOutOfRange"},
    {"-", "UBIGINT", "UBIGINT", "0", "UBIGINT", "1", "!NumericValOutOfRange"},
    {"*", "UBIGINT", "UBIGINT", "4294967296", "UBIGINT", "4294967295", "18446744069414584320"},
    {"/", "UBIGINT", "UBIGINT", "18446744073709551615", "UBIGINT", "3", "6148914691236517205"},
    {"neg", "UBIGINT", "UBIGINT", "1", nullptr, nullptr, "!InvalidArgument"},
};
// The pairs sit on both sides of a limit. In TINYINT 100 + 27 = 127 fits and 100 + 100 does not;
// -16 * 8 = -128 fits and 16 * 8 = 128 does not. In INTEGER 46340 squared is 2147395600, 46341
// squared is 2147488281 and too large. Dividing the lowest value by -1 overflows, since its
// positive counterpart doesn't exist. Quotients are cut toward zero: -7 / 2 is -3. NULL is looked
// at before the divisor, so NULL / 0 is NULL. Negating an unsigned type is refused as an invalid
// argument, not as an overflow.
INSTANTIATE_TEST_SUITE_P(Integers, ArithmeticTest, testing::ValuesIn(s_integerCases));

// Floating point in the operands' own precision; results that overflow to an
// infinity are out of range; only a zero divisor is a division by zero.
const ArithmeticCase s_floatingCases[] = {
    {"+", "REAL", "REAL", "1.5", "REAL", "2.25", "3.75"},
    {"-", "REAL", "REAL", "0.1", "REAL", "0.2", "-0.1"},
    {"*", "REAL", "REAL", "3e38", "REAL", "10", "!NumericValOutOfRange"},
    {"/", "REAL", "REAL", "1", "REAL", "1e-10", "1e+10"},
    {"/", "REAL", "REAL", "1", "REAL", "0", "!DivisionByZero"},
    {"/", "REAL", "REAL", "1e30", "REAL", "1e-30", "!NumericValOutOfRange"},
    {"neg", "REAL", "REAL", "0", nullptr, nullptr, "-0"},
    {"+", "DOUBLE", "DOUBLE", "0.1", "DOUBLE", "0.2", "0.30000000000000004"},
    {"+", "DOUBLE", "DOUBLE", "1e308", "DOUBLE", "1e308", "!NumericValOutOfRange"},
    {"-", "DOUBLE", "DOUBLE", "2", "DOUBLE", "3", "-1"},
    {"-", "DOUBLE", "DOUBLE", "-1e308", "DOUBLE", "1e308", "!NumericValOutOfRange"},
    {"*", "DOUBLE", "DOUBLE", "1.5", "DOUBLE", "2", "3"},
    {"/", "DOUBLE", "DOUBLE", "1", "DOUBLE", "1e-20", "1e+20"},
    {"/", "DOUBLE", "DOUBLE", "1", "DOUBLE", "2.220446049250313e-16", "4503599627370496"},
    {"/", "DOUBLE", "DOUBLE", "1", "DOUBLE", "0", "!DivisionByZero"},
    {"/", "DOUBLE", "DOUBLE", "1", "DOUBLE", "-0", "!DivisionByZero"},
    {"/", "DOUBLE", "DOUBLE", "1e300", "DOUBLE", "1e-300", "!NumericValOutOfRange"},
    {"/", "DOUBLE", "DOUBLE", nullptr, "DOUBLE", "0", "NULL"},
    {"neg", "DOUBLE", "DOUBLE", "0", nullptr, nullptr, "-0"},
    {"neg", "DOUBLE", "DOUBLE", "-2.5", nullptr, nullptr, "2.5"},
    {"*", "FLOAT", "FLOAT", "0.5", "FLOAT", "0.5", "0.25"},
    {"/", "FLOAT", "FLOAT", "1", "FLOAT", "4", "0.25"},
    {"neg", "FLOAT", "FLOAT", "1", nullptr, nullptr, "-1"},
};
// 3e38 * 10 would fit in a double but not in a float, so its error shows that REAL is computed in
// its own precision. Small divisors are not taken for zero: 1 / 2.220446049250313e-16 is
// 4503599627370496. Minus zero compares equal to zero and so counts as a division by zero, and a
// NULL dividend gives NULL before the divisor matters. Negating 0 gives "-0", as IEEE 754 has a
// signed zero; the interval tables below expect a plain 0.
INSTANTIATE_TEST_SUITE_P(Floating, ArithmeticTest, testing::ValuesIn(s_floatingCases));

// Exact numerics: sums keep their digits, products round and quotients
// truncate to the result's scale; a result whose values carry their own
// scale keeps every digit of a product.
const ArithmeticCase s_exactCases[] = {
    {"+", "NUMERIC(10,1)", "NUMERIC(10,1)", "1.5", "NUMERIC(10,1)", "2.25", "3.75"},
    {"-", "NUMERIC(10,1)", "NUMERIC(10,1)", "5", "NUMERIC(10,1)", "7.5", "-2.5"},
    {"*", "NUMERIC(10,2)", "NUMERIC(10,2)", "1.005", "NUMERIC(10,2)", "1", "1.01"},
    {"*", "NUMERIC(10,2)", "NUMERIC(10,2)", "-1.005", "NUMERIC(10,2)", "1", "-1.01"},
    {"/", "NUMERIC(10,4)", "NUMERIC(10,4)", "2", "NUMERIC(10,4)", "3", "0.6666"},
    {"/", "NUMERIC(10,4)", "NUMERIC(10,4)", "-2", "NUMERIC(10,4)", "3", "-0.6666"},
    {"/", "NUMERIC(10,4)", "NUMERIC(10,4)", "1", "NUMERIC(10,4)", "0.00", "!DivisionByZero"},
    {"/", "NUMERIC(10,4)", "NUMERIC(10,4)", nullptr, "NUMERIC(10,4)", "0", "NULL"},
    {"neg", "NUMERIC(10,2)", "NUMERIC(10,2)", "1.25", nullptr, nullptr, "-1.25"},
    {"+", "DECIMAL(10,0)", "DECIMAL(10,0)", "1", "DECIMAL(10,0)", "1", "2"},
    {"*", "DECIMAL(10,0)", "DECIMAL(10,0)", "1e30000", "DECIMAL(10,0)", "1e30000",
     "!TDWNumericArithmeticError"},
    // A result past a type narrower than a record's 72 digits says its own.
    {"+", "NUMERIC(38,0)", "NUMERIC(38,0)", "99999999999999999999999999999999999999", "NUMERIC(38,0)", "1",
     "!TDWNumericPrecisionExceeded"},
    {"*", "DECIMAL(38,2)*", "DECIMAL(38,2)*", "1.005", "DECIMAL(38,2)*", "0.000000000000000000000000000001",
     "0.000000000000000000000000000001005"},
    {"+", "DECIMAL(38,2)*", "DECIMAL(38,2)*", "1", "DECIMAL(38,2)*", "0.000000000000000000000000000001",
     "1.000000000000000000000000000001"},
    {"/", "DECIMAL(38,4)*", "DECIMAL(38,4)*", "2", "DECIMAL(38,4)*", "3", "0.6666"},
    // Whole quotients of 2^64 and more keep every digit.
    {"/", "DECIMAL(72,18)*", "DECIMAL(72,18)*", "100000000000000000000", "DECIMAL(72,18)*", "1",
     "100000000000000000000"},
    {"/", "DECIMAL(72,18)*", "DECIMAL(72,18)*", "100000000000000000000", "DECIMAL(72,18)*", "2",
     "50000000000000000000"},
    {"/", "DECIMAL(72,18)*", "DECIMAL(72,18)*", "18446744073709551617", "DECIMAL(72,18)*", "1",
     "18446744073709551617"},
    {"/", "DECIMAL(72,18)*", "DECIMAL(72,18)*", "340282366920938463463374607431768211457", "DECIMAL(72,18)*",
     "1", "340282366920938463463374607431768211457"},
    // A divisor of any length divides whole: the quotient just below 1 and
    // just below 10^27 stays below them.
    {"/", "DECIMAL(72,18)*", "DECIMAL(72,18)*", "1", "DECIMAL(72,18)*",
     "1.00000000000000000000000000000000000000000001", "0.999999999999999999"},
    {"/", "DECIMAL(72,18)*", "DECIMAL(72,18)*", "7", "DECIMAL(72,18)*",
     "7.0000000000000000000000000000000000000000001", "0.999999999999999999"},
    {"/", "DECIMAL(72,18)*", "DECIMAL(72,18)*",
     "100000000000000000000000000000000000000000001000000000000000000000000000",
     "DECIMAL(72,18)*", "100000000000000000000000000000000000000000001", "1000000000000000000000000000"},
    {"/", "DECIMAL(72,18)*", "DECIMAL(72,18)*",
     "100000000000000000000000000000000000000000000999999999999999999999999999", "DECIMAL(72,18)*",
     "100000000000000000000000000000000000000000001", "999999999999999999999999999.999999999999999999"},
    // A quotient has the fraction digits its type describes.
    {"/", "DECIMAL(72,37)*", "DECIMAL(72,37)*", "1", "DECIMAL(72,37)*", "3",
     "0.3333333333333333333333333333333333333"},
    {"/", "DECIMAL(72,30)", "DECIMAL(72,30)", "2", "DECIMAL(72,30)", "3", "0.666666666666666666666666666666"},
};
INSTANTIATE_TEST_SUITE_P(ExactNumerics, ArithmeticTest, testing::ValuesIn(s_exactCases));

// Concatenation of character values; every other operator refused.
const ArithmeticCase s_characterCases[] = {
    {"+", "VARCHAR", "VARCHAR", "ab", "VARCHAR", "cd", "abcd"},
    {"+", "VARCHAR", "VARCHAR", "ab~", "VARCHAR", "cd", "abcd"},
    {"+", "VARCHAR", "VARCHAR", "ab", "VARCHAR", "cd~", "abcd~"},
    {"+", "VARCHAR", "VARCHAR", "", "VARCHAR", "cd", "cd"},
    {"+", "VARCHAR", "VARCHAR", nullptr, "VARCHAR", "cd", "NULL"},
    {"+", "CHAR", "CHAR", "x", "CHAR", "y", "xy"},
    {"+", "LONGVARCHAR", "LONGVARCHAR", "x", "LONGVARCHAR", "y", "xy"},
    {"-", "VARCHAR", "VARCHAR", "a", "VARCHAR", "b", "!InvalidBinaryArithmeticOperandType"},
    {"*", "CHAR", "CHAR", "a", "CHAR", "b", "!InvalidBinaryArithmeticOperandType"},
    {"/", "LONGVARCHAR", "LONGVARCHAR", "a", "LONGVARCHAR", "b", "!InvalidBinaryArithmeticOperandType"},
    {"neg", "VARCHAR", "VARCHAR", "a", nullptr, nullptr, "!InvalidArithmeticOperandType"},
    {"+", "WVARCHAR", "WVARCHAR", "ab", "WVARCHAR", "cd", "abcd"},
    {"+", "WVARCHAR", "WVARCHAR", "ab~", "WVARCHAR", "c", "abc"},
    {"+", "WCHAR", "WCHAR", "a", "WCHAR", "b~", "ab~"},
    {"+", "WLONGVARCHAR", "WLONGVARCHAR", "a", "WLONGVARCHAR", "b", "ab"},
    {"-", "WCHAR", "WCHAR", "a", "WCHAR", "b", "!InvalidBinaryArithmeticOperandType"},
    {"*", "WVARCHAR", "WVARCHAR", "a", "WVARCHAR", "b", "!InvalidBinaryArithmeticOperandType"},
    {"/", "WLONGVARCHAR", "WLONGVARCHAR", "a", "WLONGVARCHAR", "b", "!InvalidBinaryArithmeticOperandType"},
    {"neg", "WVARCHAR", "WVARCHAR", "a", nullptr, nullptr, "!InvalidArithmeticOperandType"},
};
// Only "+" has a meaning for text, in the narrow types and the wide ones alike. A "~" at the end
// of the left value is gone from the result, while one at the end of the right value stays: "ab~"
// + "cd" is "abcd", but "ab" + "cd~" is "abcd~". One NULL operand makes the whole result NULL.
// Refusals carry different keys: the binary operators give InvalidBinaryArithmeticOperandType, a
// negation gives InvalidArithmeticOperandType.
INSTANTIATE_TEST_SUITE_P(Characters, ArithmeticTest, testing::ValuesIn(s_characterCases));

// Dates and timestamps move by day counts of every integer width (the count
// on either side of an addition) and give differences in days.
const ArithmeticCase s_datetimeCases[] = {
    {"+", "DATE", "DATE", "2000-02-28", "INTEGER", "1", "2000-02-29"},
    {"+", "DATE", "DATE", "2000-02-28", "TINYINT", "2", "2000-03-01"},
    {"+", "DATE", "DATE", "1999-12-31", "SMALLINT", "1", "2000-01-01"},
    {"+", "DATE", "DATE", "2000-01-01", "UTINYINT", "200", "2000-07-19"},
    {"+", "DATE", "DATE", "2000-01-01", "USMALLINT", "1", "2000-01-02"},
    {"+", "DATE", "DATE", "2000-01-01", "UINTEGER", "4294967295", "!InvalidDateValue"},
    {"+", "DATE", "DATE", "2000-01-01", "UBIGINT", "18446744073709551615", "!InvalidDateValue"},
    {"+", "DATE", "INTEGER", "1", "DATE", "2000-02-28", "2000-02-29"},
    {"+", "DATE", "BIGINT", "-1", "DATE", "2000-03-01", "2000-02-29"},
    {"+", "DATE", "DATE", "9999-12-31", "INTEGER", "1", "!InvalidDateValue"},
    {"+", "DATE", "DATE", "2000-01-01", "BIGINT", "9223372036854775807", "!InvalidDateValue"},
    {"+", "DATE", "DATE", "2000-01-01", "BIGINT", "-9223372036854775808", "!InvalidDateValue"},
    {"-", "DATE", "DATE", "2000-01-01", "BIGINT", "-9223372036854775808", "!InvalidDateValue"},
    {"-", "DATE", "DATE", "0001-01-01", "INTEGER", "1", "-0001-12-31"},
    {"-", "DATE", "DATE", "2000-03-01", "TINYINT", "1", "2000-02-29"},
    {"-", "DATE", "DATE", "2000-03-01", "SMALLINT", "-1", "2000-03-02"},
    {"-", "DATE", "DATE", "2000-03-01", "UINTEGER", "1", "2000-02-29"},
    {"-", "DATE", "DATE", nullptr, "INTEGER", "1", "NULL"},
    {"-", "DOUBLE", "DATE", "2000-03-01", "DATE", "2000-02-28", "2"},
    {"-", "DOUBLE", "DATE", "2000-02-28", "DATE", "2000-03-01", "-2"},
    {"-", "DOUBLE", "DATE", "2000-01-03", "TIMESTAMP", "2000-01-01 23:00:00", "2"},
    {"-", "DOUBLE", "INTEGER", "5", "DATE", "2000-01-01", "!InvalidBinaryArithmeticOperandType"},
    {"-", "DATE", "INTEGER", "5", "DATE", "2000-01-01", "!InvalidBinaryArithmeticOperandType"},
    {"+", "DATE", "INTEGER", "5", "INTEGER", "1", "!InvalidBinaryArithmeticOperandType"},
    {"+", "VARCHAR", "VARCHAR", "a", "INTEGER", "1", "!InvalidBinaryArithmeticOperandType"},
    {"+", "WVARCHAR", "WVARCHAR", "a", "VARCHAR", "b", "!InvalidBinaryArithmeticOperandType"},
    {"+", "INTEGER", "INTEGER", "1", "DOUBLE", "1", "!InvalidBinaryArithmeticOperandType"},
    {"+", "DATE", "DATE", "2000-01-01", "DATE", "2000-01-01", "!InvalidBinaryArithmeticOperandType"},
    {"+", "DATE", "DATE", "2000-01-01", "DOUBLE", "1", "!InvalidBinaryArithmeticOperandType"},
    {"*", "DATE", "DATE", "2000-01-01", "INTEGER", "2", "!InvalidBinaryArithmeticOperandType"},
    {"/", "DATE", "DATE", "2000-01-01", "INTEGER", "2", "!InvalidBinaryArithmeticOperandType"},
    {"neg", "DATE", "DATE", "2000-01-01", nullptr, nullptr, "-2000-01-01"},
    {"neg", "DATE", "DATE", "5000-01-01", nullptr, nullptr, "!InvalidDateValue"},
    {"+", "TIMESTAMP", "TIMESTAMP", "2000-01-31 13:45:10.5", "INTEGER", "1", "2000-02-01 13:45:10.500000000"},
    {"+", "TIMESTAMP", "TINYINT", "-1", "TIMESTAMP", "2000-03-01 00:00:00", "2000-02-29 00:00:00"},
    {"+", "TIMESTAMP", "TIMESTAMP", "9999-12-31 00:00:00", "SMALLINT", "1", "!InvalidDateValue"},
    {"+", "TIMESTAMP", "TIMESTAMP", "2000-01-01 00:00:00", "UBIGINT", "1", "2000-01-02 00:00:00"},
    {"-", "TIMESTAMP", "TIMESTAMP", "2000-01-01 12:00:00", "BIGINT", "1", "1999-12-31 12:00:00"},
    {"-", "TIMESTAMP", "TIMESTAMP", "2000-01-01 12:00:00", "USMALLINT", "1", "1999-12-31 12:00:00"},
    {"-", "DOUBLE", "TIMESTAMP", "2000-01-02 00:00:00", "TIMESTAMP", "2000-01-01 23:59:59", "1"},
    {"-", "DOUBLE", "TIMESTAMP", "2000-01-01 00:00:01", "TIMESTAMP", "2000-01-01 23:59:59", "0"},
    {"-", "DOUBLE", "TIMESTAMP", "2000-01-03 10:00:00", "DATE", "2000-01-01", "2"},
    {"-", "DOUBLE", "TIMESTAMP", "2000-01-03 10:00:00", "DATE", nullptr, "NULL"},
    {"*", "TIMESTAMP", "TIMESTAMP", "2000-01-01 00:00:00", "INTEGER", "2",
     "!InvalidBinaryArithmeticOperandType"},
    {"/", "TIMESTAMP", "TIMESTAMP", "2000-01-01 00:00:00", "INTEGER", "2",
     "!InvalidBinaryArithmeticOperandType"},
    {"neg", "TIMESTAMP", "TIMESTAMP", "2000-01-01 10:00:00", nullptr, nullptr, "-2000-01-01 10:00:00"},
    {"neg", "TIMESTAMP", "TIMESTAMP", "5000-01-01 10:00:00", nullptr, nullptr, "!InvalidTimestampValue"},
    {"+", "TIME", "TIME", "10:00:00", "TIME", "10:00:00", "!InvalidBinaryArithmeticOperandType"},
    {"-", "TIME", "TIME", "10:00:00", "TIME", "10:00:00", "!InvalidBinaryArithmeticOperandType"},
    {"neg", "TIME", "TIME", "10:00:00", nullptr, nullptr, "!InvalidArithmeticOperandType"},
    {"+", "BIT", "BIT", "1", "BIT", "1", "!InvalidBinaryArithmeticOperandType"},
    {"neg", "BINARY", "BINARY", "a", nullptr, nullptr, "!InvalidArithmeticOperandType"},
    {"-", "LONGVARBINARY", "LONGVARBINARY", "a", "LONGVARBINARY", "b", "!InvalidBinaryArithmeticOperandType"},
    {"*", "VARBINARY", "VARBINARY", "a", "VARBINARY", "b", "!InvalidBinaryArithmeticOperandType"},
    {"+", "GUID", "GUID", nullptr, "GUID", nullptr, "!InvalidSqlDataType"},
    {"neg", "GUID", "GUID", nullptr, nullptr, nullptr, "!InvalidSqlDataType"},
};
// 2000 is a leap year, so February 28 plus 1 day is the 29th and plus 2 is March 1. Differences
// count calendar days and ignore the time: midnight of January 2 minus 23:59:59 of January 1 is 1,
// though a second apart. The largest UBIGINT must not be read as -1, which would give a valid
// date, and subtracting the lowest BIGINT must not negate it, as that overflows. The day before
// 0001-01-01 is -0001-12-31, with no year 0. GUID is refused by its type even when both values are
// NULL.
INSTANTIATE_TEST_SUITE_P(Datetimes, ArithmeticTest, testing::ValuesIn(s_datetimeCases));

// Intervals without seconds: sums by the record, products and quotients by
// every number type, truncated toward zero; a zero result has no sign.
const ArithmeticCase s_intervalCases[] = {
    {"-", "DAY", "DAY", "5", "DAY", "7", "-2"},
    {"+", "DAY", "DAY", "-2", "DAY", "5", "3"},
    {"-", "DAY", "DAY", "-3", "DAY", "-3", "0"},
    {"+", "DAY", "DAY", "999999999", "DAY", "1", "!InvalidSingleFieldIntervalValue"},
    {"+", "DAY(2)", "DAY(2)", "99", "DAY(2)", "99", "198"},
    {"+", "DAY", "DAY", nullptr, "DAY", "1", "NULL"},
    {"*", "DAY(2)", "DAY(2)", "50", "INTEGER", "2", "!LeadingPrecisionExceeded"},
    {"*", "DAY(2)", "DAY(2)", "50", "INTEGER", "1", "50"},
    {"*", "DAY", "DAY", "500000000", "INTEGER", "2", "!IntervalArithOverflow"},
    {"*", "DAY", "DAY", "999999999", "INTEGER", "1", "999999999"},
    {"*", "DAY", "DAY", "3", "BIGINT", "-9223372036854775808", "!IntervalArithOverflow"},
    {"*", "DAY", "DAY", "10", "NUMERIC(5,2)", "-0.15", "-1"},
    {"*", "DAY", "DAY", "1", "NUMERIC(5,1)", "1.9", "1"},
    {"*", "DAY", "DAY", "0", "INTEGER", "-3", "0"},
    {"*", "DAY", "DAY", "0", "DOUBLE", "-3", "0"},
    {"*", "DAY", "DAY", "100", "DOUBLE", "0.29", "29"},
    {"*", "DAY", "DAY", "100", "REAL", "0.29", "29"},
    {"*", "DAY", "DAY", "3", "DOUBLE", "inf", "!IntervalArithOverflow"},
    {"*", "DAY", "DAY", "3", "DOUBLE", "nan", "!IntervalArithOverflow"},
    {"*", "DAY", "DAY", "3", "DOUBLE", "1e300", "!IntervalArithOverflow"},
    {"*", "DAY", "INTEGER", "3", "DAY", "2", "6"},
    {"*", "DAY", "DAY", "2", "VARCHAR", "a", "!InvalidBinaryArithmeticOperandType"},
    {"*", "DAY", "VARCHAR", "a", "DAY", "2", "!InvalidBinaryArithmeticOperandType"},
    {"/", "DAY", "DAY", "7", "INTEGER", "-2", "-3"},
    {"/", "DAY", "DAY", "7", "BIGINT", "-9223372036854775808", "0"},
    {"/", "DAY", "DAY", "3", "DOUBLE", "inf", "0"},
    {"/", "DAY", "DAY", "3", "DOUBLE", "nan", "!IntervalArithOverflow"},
    {"/", "DAY", "DAY", "1", "DOUBLE", "1e-20", "!IntervalArithOverflow"},
    {"/", "DAY", "DAY", "5", "INTEGER", "0", "!DivisionByZero"},
    {"/", "DAY", "DAY", "5", "DOUBLE", "0", "!DivisionByZero"},
    {"/", "DAY", "DAY", "5", "DOUBLE", "-0", "!DivisionByZero"},
    {"/", "DAY", "DAY", "5", "REAL", "0", "!DivisionByZero"},
    {"/", "DAY", "DAY", "5", "NUMERIC(5,2)", "0.00", "!DivisionByZero"},
    {"/", "DAY", "DAY", nullptr, "INTEGER", "0", "NULL"},
    {"/", "DAY", "DAY", "5", "INTEGER", nullptr, "NULL"},
    {"/", "DAY", "INTEGER", "3", "DAY", "2", "!InvalidBinaryArithmeticOperandType"},
    {"/", "DAY", "DAY", "3", "DATE", "2000-01-01", "!InvalidBinaryArithmeticOperandType"},
    {"neg", "DAY", "DAY", "5", nullptr, nullptr, "-5"},
    {"neg", "DAY", "DAY", "-5", nullptr, nullptr, "5"},
    {"neg", "DAY", "DAY", "0", nullptr, nullptr, "0"},
    {"neg", "DAY", "DAY", nullptr, nullptr, nullptr, "NULL"},
    {"+", "YEAR", "YEAR", "1", "YEAR", "2", "3"},
    {"-", "HOUR", "HOUR", "1", "HOUR", "2", "-1"},
    {"*", "MINUTE", "MINUTE", "7", "SMALLINT", "-2", "-14"},
    {"+", "YEAR TO MONTH", "YEAR TO MONTH", "1-11", "YEAR TO MONTH", "0-1", "2-00"},
    {"-", "YEAR TO MONTH", "YEAR TO MONTH", "1-00", "YEAR TO MONTH", "2-06", "-1-06"},
    {"+", "YEAR TO MONTH", "YEAR TO MONTH", "999999999-11", "YEAR TO MONTH", "0-1",
     "!InvalidYearMonthIntervalValue"},
    {"*", "YEAR TO MONTH", "YEAR TO MONTH", "1-06", "SMALLINT", "2", "3-00"},
    {"*", "YEAR TO MONTH", "YEAR TO MONTH", "1-00", "NUMERIC(5,1)", "0.5", "0-06"},
    {"/", "YEAR TO MONTH", "YEAR TO MONTH", "1-00", "UBIGINT", "5", "0-02"},
    {"/", "YEAR TO MONTH", "YEAR TO MONTH", "1-00", "DOUBLE", "0.5", "2-00"},
    {"/", "YEAR TO MONTH", "YEAR TO MONTH", "1-00", "INTEGER", "0", "!DivisionByZero"},
    {"neg", "YEAR TO MONTH", "YEAR TO MONTH", "1-02", nullptr, nullptr, "-1-02"},
    {"+", "DAY TO HOUR", "DAY TO HOUR", "1 23", "DAY TO HOUR", "0 1", "2 00"},
    {"+", "DAY TO HOUR", "DAY TO HOUR", "3 04", "DAY TO HOUR", "-3 04", "0 00"},
    {"+", "DAY TO HOUR", "DAY TO HOUR", "-2 00", "DAY TO HOUR", "1 05", "-0 19"},
    {"-", "DAY TO HOUR", "DAY TO HOUR", "1 00", "DAY TO HOUR", "-1 00", "2 00"},
    {"*", "DAY TO HOUR", "DAY TO HOUR", "0 01", "DOUBLE", "0.5", "0 00"},
    {"*", "DAY TO HOUR", "DAY TO HOUR", "10 00", "NUMERIC(5,2)", "-0.15", "-1 12"},
    {"*", "DAY TO HOUR", "DAY TO HOUR", "0 00", "DOUBLE", "-3", "0 00"},
    {"*", "DAY TO HOUR(2)", "DAY TO HOUR(2)", "50 00", "INTEGER", "2", "!LeadingPrecisionExceeded"},
    {"/", "DAY TO HOUR", "DAY TO HOUR", "1 00", "INTEGER", "5", "0 04"},
    {"/", "DAY TO HOUR", "DAY TO HOUR", "999999999 23", "UTINYINT", "1", "999999999 23"},
    {"neg", "DAY TO HOUR", "DAY TO HOUR", "0 00", nullptr, nullptr, "0 00"},
    {"-", "DAY TO MINUTE", "DAY TO MINUTE", "999999999 23:59", "DAY TO MINUTE", "0 00:01", "999999999 23:58"},
    {"+", "DAY TO MINUTE", "DAY TO MINUTE", "0 23:59", "DAY TO MINUTE", "0 00:01", "1 00:00"},
    {"*", "DAY TO MINUTE", "DAY TO MINUTE", "0 01:30", "REAL", "1.5", "0 02:15"},
    {"/", "DAY TO MINUTE", "DAY TO MINUTE", "1 00:00", "BIGINT", "-2", "-0 12:00"},
    {"/", "DAY TO MINUTE", "DAY TO MINUTE", "1 00:00", "UINTEGER", "2", "0 12:00"},
    {"neg", "DAY TO MINUTE", "DAY TO MINUTE", "1 00:01", nullptr, nullptr, "-1 00:01"},
    {"+", "HOUR TO MINUTE", "HOUR TO MINUTE", "10:30", "HOUR TO MINUTE", "1:45", "12:15"},
    {"+", "HOUR TO MINUTE", "HOUR TO MINUTE", "999999999:59", "HOUR TO MINUTE", "0:01",
     "!InvalidHourMinuteIntervalValue"},
    {"-", "HOUR TO MINUTE", "HOUR TO MINUTE", "0:30", "HOUR TO MINUTE", "1:00", "-0:30"},
    {"*", "HOUR TO MINUTE", "HOUR TO MINUTE", "1:00", "DOUBLE", "1.5", "1:30"},
    {"/", "HOUR TO MINUTE", "HOUR TO MINUTE", "1:00", "NUMERIC(5,0)", "4", "0:15"},
    {"/", "HOUR TO MINUTE", "HOUR TO MINUTE", "1:00", "USMALLINT", "0", "!DivisionByZero"},
    {"neg", "HOUR TO MINUTE", "HOUR TO MINUTE", "-1:00", nullptr, nullptr, "1:00"},
};
// The declared leading precision binds products but not sums: in DAY(2), 99 + 99 gives 198, while
// 50 * 2 = 100 is refused. Arithmetic runs in the smallest field: 1-11 is 23 months, one more
// makes 24 or 2-00, and 10 days * -0.15 is -36 hours or -1 12. 100 * 0.29 in double is slightly
// below 29, yet 29 is expected, so simply cutting the raw product would fail. An infinite divisor
// gives 0, but NaN is an overflow. A number may stand on either side of "*", but only to the right
// of "/".
INSTANTIATE_TEST_SUITE_P(Intervals, ArithmeticTest, testing::ValuesIn(s_intervalCases));

// Intervals with seconds: Fraction in units of the left operand's fractional
// precision, carried and borrowed through every field.
const ArithmeticCase s_intervalSecondCases[] = {
    {"+", "DAY TO SECOND(9,1)", "DAY TO SECOND(9,1)", "1 23:59:59.5", "DAY TO SECOND(9,1)", "0 00:00:00.5",
     "2 00:00:00"},
    {"+", "DAY TO SECOND(9,1)", "DAY TO SECOND(9,1)", "-0 00:00:01.2", "DAY TO SECOND(9,1)", "0 00:00:00.5",
     "-0 00:00:00.7"},
    {"+", "DAY TO SECOND(9,0)", "DAY TO SECOND(9,0)", "999999999 23:59:59", "DAY TO SECOND(9,0)",
     "0 00:00:01", "!InvalidDaySecondIntervalValue"},
    {"+", "DAY TO SECOND(2,0)", "DAY TO SECOND(2,0)", "99 00:00:00", "DAY TO SECOND(2,0)", "1 00:00:00",
     "100 00:00:00"},
    {"-", "DAY TO SECOND(9,1)", "DAY TO SECOND(9,1)", "0 00:00:00.5", "DAY TO SECOND(9,1)", "0 00:00:00.5",
     "0 00:00:00"},
    {"*", "DAY TO SECOND(9,1)", "DAY TO SECOND(9,1)", "0 12:00:00.5", "INTEGER", "2", "1 00:00:01"},
    {"*", "DAY TO SECOND(9,0)", "DAY TO SECOND(9,0)", "1 00:00:00", "NUMERIC(5,1)", "-1.5", "-1 12:00:00"},
    {"/", "DAY TO SECOND(9,0)", "DAY TO SECOND(9,0)", "1 00:00:00", "INTEGER", "-2", "-0 12:00:00"},
    {"/", "DAY TO SECOND(9,0)", "DAY TO SECOND(9,0)", "100000 00:00:00", "TINYINT", "2", "50000 00:00:00"},
    {"/", "DAY TO SECOND(9,1)", "DAY TO SECOND(9,1)", "1 00:00:00", "UBIGINT", "3", "0 08:00:00"},
    {"/", "DAY TO SECOND(9,1)", "DAY TO SECOND(9,1)", "1 00:00:00", "DOUBLE", "-0", "!DivisionByZero"},
    {"neg", "DAY TO SECOND(9,1)", "DAY TO SECOND(9,1)", "1 02:03:04.5", nullptr, nullptr, "-1 02:03:04.5"},
    {"+", "HOUR TO SECOND(9,3)", "HOUR TO SECOND(9,3)", "1:59:59.999", "HOUR TO SECOND(9,3)", "0:00:00.001",
     "2:00:00"},
    {"-", "HOUR TO SECOND(9,3)", "HOUR TO SECOND(9,3)", "1:00:00", "HOUR TO SECOND(9,3)", "0:00:00.001",
     "0:59:59.999"},
    {"*", "HOUR TO SECOND(2,0)", "HOUR TO SECOND(2,0)", "10:00:00", "INTEGER", "3", "30:00:00"},
    {"*", "HOUR TO SECOND(2,0)", "HOUR TO SECOND(2,0)", "10:00:00", "INTEGER", "12",
     "!LeadingPrecisionExceeded"},
    {"/", "HOUR TO SECOND(2,0)", "HOUR TO SECOND(2,0)", "10:00:00", "DOUBLE", "4", "2:30:00"},
    {"/", "HOUR TO SECOND(9,0)", "HOUR TO SECOND(9,0)", "1:00:00", "UINTEGER", "60", "0:01:00"},
    {"neg", "HOUR TO SECOND(9,0)", "HOUR TO SECOND(9,0)", "0:00:00", nullptr, nullptr, "0:00:00"},
    {"*", "MINUTE TO SECOND(9,1)", "MINUTE TO SECOND(9,1)", "0:01.5", "DOUBLE", "2.5", "0:03.7"},
    {"/", "MINUTE TO SECOND(9,0)", "MINUTE TO SECOND(9,0)", "80000000:00", "INTEGER", "2", "40000000:00"},
    {"/", "MINUTE TO SECOND(9,0)", "MINUTE TO SECOND(9,0)", "80000000:00", "UBIGINT", "2", "40000000:00"},
    {"-", "MINUTE TO SECOND(9,1)", "MINUTE TO SECOND(9,1)", "1:00.0", "MINUTE TO SECOND(9,1)", "0:00.1",
     "0:59.9"},
    {"+", "MINUTE TO SECOND(9,1)", "MINUTE TO SECOND(9,1)", "0:59.9", "MINUTE TO SECOND(9,1)", "0:00.1",
     "1:00"},
    {"neg", "MINUTE TO SECOND(9,1)", "MINUTE TO SECOND(9,1)", "1:00.5", nullptr, nullptr, "-1:00.5"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "INTEGER", "-3", "-4.5"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "DOUBLE", "0.5", "0.7"},
    {"*", "SECOND(9,0)", "SECOND(9,0)", "999999999", "INTEGER", "2", "!IntervalArithOverflow"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "-1.5", "INTEGER", "0", "0"},
    {"*", "SECOND(9,0)", "SECOND(9,0)", "100", "DOUBLE", "0.29", "29"},
    {"*", "SECOND(9,0)", "INTEGER", "4", "SECOND(9,0)", "25", "100"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "10.0", "INTEGER", "4", "2.5"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "10.0", "INTEGER", "3", "3.3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.9", "DOUBLE", "1.5", "1.2"},
    {"/", "SECOND(9,9)", "SECOND(9,9)", "5", "INTEGER", "7", "0.714285714"},
    {"/", "SECOND(9,6)", "SECOND(9,6)", "5", "UBIGINT", "4294967296", "0"},
    {"/", "SECOND(9,0)", "SECOND(9,0)", "1", "DOUBLE", "0.1", "10"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "5", "INTEGER", "0", "!DivisionByZero"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "5", "REAL", "-0", "!DivisionByZero"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "5", "NUMERIC(5,3)", "0.000", "!DivisionByZero"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", nullptr, "INTEGER", "0", "NULL"},
    {"-", "SECOND(9,2)", "SECOND(9,2)", "1.50", "SECOND(9,2)", "2.25", "-0.75"},
    {"-", "SECOND(9,2)", "SECOND(9,2)", "5.00", "SECOND(9,2)", "5.00", "0"},
    {"+", "SECOND(9,2)", "SECOND(9,2)", "5.00", "SECOND(9,2)", nullptr, "NULL"},
    {"neg", "SECOND(9,1)", "SECOND(9,1)", "0", nullptr, nullptr, "0"},
};
// With one fraction digit the work is done in tenths: 1.5 seconds are 15, times 0.5 is 7.5, cut to
// 7, so the result is 0.7. In the same way 1.9 / 1.5 gives 1.2, and 5 / 7 with nine digits gives
// 0.714285714. The large values guard the width of the intermediate result: 80000000 minutes are
// 4800000000 seconds, more than 32 bits hold, though the halved interval is an ordinary one. HOUR
// TO SECOND(2,0) takes 10 hours times 3, but times 12 needs a third leading digit and is refused.
INSTANTIATE_TEST_SUITE_P(IntervalsWithSeconds, ArithmeticTest, testing::ValuesIn(s_intervalSecondCases));

// Every number type as a factor and a divisor of an interval of each family.
const ArithmeticCase s_intervalNumberCases[] = {
    {"*", "MONTH", "MONTH", "6", "UTINYINT", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "UTINYINT", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "UTINYINT", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "UTINYINT", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "TINYINT", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "TINYINT", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "TINYINT", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "TINYINT", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "SMALLINT", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "SMALLINT", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "SMALLINT", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "SMALLINT", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "USMALLINT", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "USMALLINT", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "USMALLINT", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "USMALLINT", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "INTEGER", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "INTEGER", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "INTEGER", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "INTEGER", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "UINTEGER", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "UINTEGER", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "UINTEGER", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "UINTEGER", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "BIGINT", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "BIGINT", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "BIGINT", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "BIGINT", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "UBIGINT", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "UBIGINT", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "UBIGINT", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "UBIGINT", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "REAL", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "REAL", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "REAL", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "REAL", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "DOUBLE", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "DOUBLE", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "DOUBLE", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "DOUBLE", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "FLOAT", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "FLOAT", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "FLOAT", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "FLOAT", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "NUMERIC(5,0)", "2", "12"},
    {"/", "MONTH", "MONTH", "6", "NUMERIC(5,0)", "2", "3"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "NUMERIC(5,0)", "2", "3"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "NUMERIC(5,0)", "2", "0.7"},
    {"*", "MONTH", "MONTH", "6", "BIT", "1", "6"},
    {"/", "MONTH", "MONTH", "6", "BIT", "1", "6"},
    {"*", "SECOND(9,1)", "SECOND(9,1)", "1.5", "BIT", "1", "1.5"},
    {"/", "SECOND(9,1)", "SECOND(9,1)", "1.5", "BIT", "1", "1.5"},
};
// Each number type has four cases, a product and a quotient for an interval without seconds and
// for one with them, because the operand's type and the interval's family may lead to different
// code. The factor 2 makes the results equal for all types: 6 months give 12 and 3, 1.5 seconds
// give 3 and, from 0.75 cut to tenths, 0.7. BIT uses 1, as it can't hold 2, and leaves the
// interval unchanged. A new number type should get the same four rows.
INSTANTIATE_TEST_SUITE_P(IntervalNumbers, ArithmeticTest, testing::ValuesIn(s_intervalNumberCases));

// A concatenation read in pieces gives each piece once, at most the maximum
// size from the offset: the windows join to the whole value and the last
// says nothing remains.
TEST(ArithmeticPiecesTest, ConcatenationServesItsValueInPieces)
{
    // Runs once with narrow and once with wide characters, whose values differ in length in bytes
    // although the text is the same.
    for (const char* name : {"LONGVARCHAR", "WLONGVARCHAR"})
    {
        // Adds the type's name to the failure messages below, which would otherwise not tell the
        // two rounds apart.
        SCOPED_TRACE(name);
        AutoPtr<SqlTypeMetadata> type = MakeType(name);
        // 0 is the code for "+", as in OperatorCode. Both operands have the result's type, so this
        // is the coerced form. The operands differ in letters and case, so a piece served twice or
        // taken from the wrong side would be noticed.
        SharedPtr<ETValueExpr> node(ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(
            0, type.Get(), SharedPtr<ETValueExpr>(new TypedTestValue(*type, "abcdefghij")),
            SharedPtr<ETValueExpr>(new TypedTestValue(*type, "KLMNOPQRST")), nullptr));
        // The reference value comes from the same node read without a limit, so this test checks
        // that the two ways of reading agree; the content of concatenations is checked by the
        // character table.
        ETDataRequest whole(type.Get(), false);
        whole.SetMaxSize(-1);
        EXPECT_FALSE(node->RetrieveData(whole));
        // Built from pointer and length, because wide text contains zero bytes, at which a string
        // made from the pointer alone would end.
        const std::string expected(static_cast<const char*>(whole.GetData()->GetBuffer()),
                                   whole.GetData()->GetLength());
        // A request of its own, so that limit and offset start fresh. Twenty narrow characters in
        // pieces of at most 3 bytes take seven calls or more, and pieces run across the border
        // between the two operands.
        ETDataRequest request(type.Get(), false);
        request.SetMaxSize(3);
        std::string pieces;
        // Starts as true so that the first call is made; afterwards it is what RetrieveData
        // returned.
        bool hasMore = true;
        // The bound of 100 calls is far more than the value needs. It ends the loop if the node
        // never reports the end, so the test fails instead of hanging.
        for (int calls = 0; hasMore && (calls < 100); ++calls)
        {
            // The offset is the number of bytes received so far, not the number of calls times 3,
            // so a piece shorter than the limit leaves no gap before the next one.
            request.SetOffset(static_cast<int64_t>(pieces.size()));
            hasMore = node->RetrieveData(request);
            // A piece may be shorter than the limit, for example at the end, but not longer.
            EXPECT_LE(request.GetData()->GetLength(), 3u);
            // The buffer is copied before the next call, which reuses the same request and may
            // overwrite it. The length is given for the zero bytes in wide text.
            pieces.append(static_cast<const char*>(request.GetData()->GetBuffer()),
                          request.GetData()->GetLength());
        }
        // Tells a proper end from a loop stopped by its bound.
        EXPECT_FALSE(hasMore);
        // Fails on a lost, repeated or reordered byte, since the pieces were joined in the order
        // they came.
        EXPECT_EQ(expected, pieces);
    }
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
