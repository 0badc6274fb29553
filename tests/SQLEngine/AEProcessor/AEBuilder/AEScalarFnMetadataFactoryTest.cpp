/*
 * Checks the rules that type scalar function calls: the result type, the column attributes, the
 * type each argument is converted to, and the errors for bad arguments. Make runs the result rule
 * and leaves its outcome in the fixture; Check then runs the argument check on the argument list
 * Make stored, so Make has to come first. RunRows does both for tables of calls and compares them
 * as short texts from Describe and ErrorOf. Later tests cover column attributes, a data store with
 * its own coercion handler, and the helpers for type names, literals and domains.
 */
#include <gtest/gtest.h>

#include <sqlext.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/DSIExt/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

using Support::AutoVector;
using Support::ErrorException;
using Support::SqlTypeMetadata;
typedef AEScalarFnMetadataFactory Factory;
typedef SharedPtr<AEValueExpr> Value;

// A value of a given type that is neither a literal nor a parameter: a
// column, as the rules see one. Its column attributes carry its name.
class TypedValue : public AETerminalExprT<AEValueExpr>
{
public:
    // The column length is copied from the type at construction. A test that changes the type's
    // length afterwards does not change it here.
    TypedValue(SqlTypeMetadata* type, const char16_t* name)
    {
        SetMetadata(type);
        GetColumnMetadata()->m_name = orvel_wstring(name);
        GetColumnMetadata()->m_columnLength = static_cast<uint32_t>(type->m_lengthOrIntervalPrecision);
    }
    // The visitor interface has no method for this test class, so it is visited by the default
    // one.
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TypedValue(*this); }
    // Claims to be a column so that the rules treat it as one, though the class is not derived
    // from AEColumn. Code that casts on this node type would be wrong for it.
    AENodeType GetNodeType() const override { return AE_NT_COLUMN; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"TypedValue"); }

private:
    TypedValue(const TypedValue& other) = default;
};

// "VARCHAR(20)", "DECIMAL(10,2)", "TYPE_TIMESTAMP(3)", "INTERVAL_SECOND(2,6)", "INTEGER".
std::string Describe(const SqlTypeMetadata* type)
{
    std::string name =
        Support::SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(type->GetSqlType()).ToUtf8String();
    // Drops everything up to the first underscore: SQL_TYPE_TIMESTAMP becomes TYPE_TIMESTAMP. For
    // a name without one, find returns npos, and npos + 1 wraps round to 0, which keeps the whole
    // name.
    name = name.substr(name.find('_') + 1);
    if (type->IsCharacterOrWide() || type->m_isBinary)
    {
        return name + "(" + std::to_string(type->m_lengthOrIntervalPrecision) + ")";
    }
    if (type->m_isExactNumeric)
    {
        return name + "(" + std::to_string(type->m_precision) + "," + std::to_string(type->m_scale) + ")";
    }
    // For an interval the length field holds the leading precision and the precision field the
    // fraction digits of the seconds, hence INTERVAL_SECOND(2,6).
    if (type->m_isInterval)
    {
        return name + "(" + std::to_string(type->m_lengthOrIntervalPrecision) + "," +
               std::to_string(type->m_precision) + ")";
    }
    if (type->m_isTimeOrTimestamp)
    {
        return name + "(" + std::to_string(type->m_precision) + ")";
    }
    // Types without a parameter worth comparing end here, such as INTEGER, DOUBLE, BIT and
    // TYPE_DATE.
    return name;
}

// "" when the call returns, else "Key" or "Key: p1, p2".
std::string ErrorOf(const std::function<void()>& call)
{
    // Only ErrorException is turned into text. Another exception passes through and fails the
    // test, so it cannot be mistaken for a call that returned.
    try
    {
        call();
    }
    catch (const ErrorException& error)
    {
        std::string text = error.GetMessageKey().ToUtf8String();
        // Internal errors name a source position only.
        if (("InvalidArgument" == text) || ("InvalidOperation" == text))
        {
            return text;
        }
        // The first parameter follows a colon and the later ones a comma: MaxPrecisionExceeded
        // with 10 and 9 gives "MaxPrecisionExceeded: 10, 9".
        const char* separator = ": ";
        for (const orvel_wstring& parameter : error.GetMessageParameters())
        {
            text += separator + parameter.ToUtf8String();
            separator = ", ";
        }
        return text;
    }
    return std::string();
}

// One call of a function: what the result rule gives and what the check says.
struct Row
{
    // More than a label: RunRows takes the text before the first parenthesis as the function name
    // it passes to the rules, so that part has to match the name expected in the errors.
    const char* m_call;
    ScalarFnId m_id;
    std::vector<Value> m_arguments;
    // The result type, or the error of the result rule.
    std::string m_result;
    // The types the arguments are converted to, in argument order. Where the result rule does not
    // count the arguments, the list is that of a proper call: CHAR() still expects one INTEGER.
    std::vector<std::string> m_expected;
    // The error of the check; "" for none.
    std::string m_check;
};

// Holds the outcome of the last Make call for the assertions that follow it. The list stays in
// place even when the result rule throws, so Check can still be run on the same arguments.
class AEScalarFnMetadataFactoryTest : public AEContextFixture
{
protected:
    void SetUp() override
    {
        AEContextFixture::SetUp();
        m_contextUsed = MakeContext(u"N");
    }

    // The length stays 0 for types that have none. The name matters only to tests that follow
    // column attributes into the result.
    static Value Column(int16_t sqlType, uint64_t length = 0, const char16_t* name = u"c")
    {
        return Value(new TypedValue(MakeType(sqlType, length), name));
    }
    static Value Exact(int16_t sqlType, int16_t precision, int16_t scale)
    {
        SqlTypeMetadata* type = MakeType(sqlType, 0);
        type->SetPrecision(precision);
        type->SetScale(scale);
        return Value(new TypedValue(type, u"n"));
    }
    static Value Timed(int16_t sqlType, int16_t precision)
    {
        SqlTypeMetadata* type = MakeType(sqlType, 0);
        type->SetPrecision(precision);
        return Value(new TypedValue(type, u"t"));
    }
    // The leading precision travels in the length parameter of MakeType, and only the fraction
    // precision is set separately.
    static Value Interval(int16_t sqlType, uint64_t leading, int16_t precision)
    {
        SqlTypeMetadata* type = MakeType(sqlType, leading);
        type->SetPrecision(precision);
        return Value(new TypedValue(type, u"i"));
    }
    // Text of a string literal is given with its quotes, as in "'abc'"; the errors show it without
    // them.
    static Value Lit(PSLiteralType kind, const char16_t* text)
    {
        return Value(new AELiteral(kind, orvel_wstring(text), false, false));
    }
    // The literal gets its type from its value: 5 is a SMALLINT, which is why ABS(-5) yields
    // SMALLINT and not INTEGER.
    static Value Int(const char16_t* text) { return Lit(PS_LT_USINT, text); }
    static Value Dec(const char16_t* text) { return Lit(PS_LT_DECIMAL, text); }
    static Value Str(const char16_t* text) { return Lit(PS_LT_CHARSTR, text); }
    // A keyword argument: a type name, a field or an interval unit.
    static Value Word(const char16_t* text) { return Lit(PS_LT_DATATYPE, text); }
    // A negative number is a negation over an unsigned literal, so -5 is Neg(Int(u"5")). The
    // literal helpers of the factory have to look through that node.
    static Value Neg(Value operand) { return Value(new AENegate(operand)); }
    // A dynamic parameter, typed as given (INTEGER when no type is given).
    Value Param(int16_t sqlType = 0, uint64_t length = 0)
    {
        // Parameters are numbered from 1 within a test, as each test runs on a new fixture object.
        // A type of 0 leaves the parameter with the type it has by default.
        AEParameter* parameter = new AEParameter(++m_parameterCount, false, m_contextUsed);
        if (0 != sqlType)
        {
            parameter->SetMetadata(MakeType(sqlType, length));
        }
        return Value(parameter);
    }

    // Runs the result rule on a list of the arguments (none: no list).
    void Make(ScalarFnId id, const std::vector<Value>& arguments, const char16_t* name = u"F",
              bool withList = true)
    {
        // The old results are cleared before the call, so that a result the rule does not set is
        // seen as null and not as the leftover of an earlier call. Without a list a null pointer
        // is passed, which is not the same case as an empty list.
        m_list.Reset(withList ? List(arguments).Detach() : nullptr);
        m_result.Reset();
        m_column.Reset();
        m_expected.DeleteClear();
        Factory::MakeResultMetadata(m_contextUsed, orvel_wstring(name), id, m_list.Get(), m_result, m_column,
                                    m_expected);
    }
    void Check(ScalarFnId id, const char16_t* name = u"F")
    {
        // Uses the list of the last Make call. The name is reported only where the function's id
        // is unknown; otherwise errors may carry the name that belongs to the id.
        Factory::CheckArguments(m_contextUsed, orvel_wstring(name), id, m_list.Get());
    }

    std::vector<std::string> DescribeExpected() const
    {
        std::vector<std::string> texts;
        for (const SqlTypeMetadata* type : m_expected)
        {
            texts.push_back(Describe(type));
        }
        return texts;
    }

    void RunRows(const std::vector<Row>& rows)
    {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.m_call);
            const std::string call(row.m_call);
            // For "CONCAT(v100, v50)" this gives CONCAT.
            const orvel_wstring name = orvel_wstring::FromAscii(call.substr(0, call.find('(')));
            const std::string error =
                ErrorOf([&] { Make(row.m_id, row.m_arguments, name.ToStdWString().c_str()); });
            // When the result rule fails, m_result holds its error, and the expected types and the
            // check are not looked at. The empty values such rows give for them say nothing about
            // what those would be.
            if (!error.empty())
            {
                EXPECT_EQ(row.m_result, error);
                continue;
            }
            // Also catches a rule that should have failed and did not: the type text then differs
            // from the error text the row holds.
            EXPECT_EQ(row.m_result, Describe(m_result.Get()));
            EXPECT_EQ(row.m_expected, DescribeExpected());
            // The check runs after the result rule and on the same list, so a row can have a
            // proper result type and still be refused here.
            EXPECT_EQ(row.m_check, ErrorOf([&] { Check(row.m_id, name.ToStdWString().c_str()); }));
        }
    }

    // The context the rules are run with. It comes from SetUp, and one test replaces it with a
    // context that has its own coercion handler.
    DSIExtDataEngineContext* m_contextUsed = nullptr;
    uint16_t m_parameterCount = 0;
    AutoPtr<AEValueList> m_list;
    AutoPtr<SqlTypeMetadata> m_result;
    AutoPtr<DSI::DSIColumnMetadata> m_column;
    AutoVector<SqlTypeMetadata> m_expected;
};

// Lengths add up and then choose the kind: CONCAT of 100 and 50 is CHAR(150), while 200 and 100
// give VARCHAR(300). A case mapping triples: 1000 becomes 3000, and 2000000000 stops at
// 2147483647. REPEAT multiplies by a literal count, 10 by 500 being 5000, but never goes below
// 4096. REPLACE of 4000 characters by 'ab' and 'xyz' could reach 4000 / 2 * 3 = 6000, above 4096,
// and takes the longest type; with 2000 characters it is 3000, and 4096 is enough.
TEST_F(AEScalarFnMetadataFactoryTest, StringFunctions)
{
    // A type that the integer arguments here do not accept. The result rules do not look at it, so
    // these rows get a result type and fail only in the check, with the argument's position in the
    // message.
    const Value date = Column(SQL_TYPE_DATE);
    // clang-format off
    RunRows({
        {"ASCII(v100)", 0, {Column(SQL_VARCHAR, 100)}, "INTEGER", {"CHAR(100)"}, ""},
        {"ASCII()", 0, {}, "InvalidScalarFnArgCount: ASCII", {}, ""},
        {"CHAR(65)", 1, {Int(u"65")}, "CHAR(1)", {"INTEGER"}, ""},
        {"CHAR(300)", 1, {Int(u"300")}, "CHAR(1)", {"INTEGER"}, ""},
        {"CHAR('x')", 1, {Str(u"'x'")}, "CHAR(1)", {"INTEGER"}, "ScalarFnIntegerLiteralConvError: x"},
        {"CHAR(date)", 1, {date}, "CHAR(1)", {"INTEGER"}, "IncompatibleArgTypeForScalarFn: SQL_TYPE_DATE, 1, CHAR"},
        {"CHAR()", 1, {}, "CHAR(1)", {"INTEGER"}, "InvalidScalarFnArgCount: CHAR"},
        // The kind follows the length alone.
        {"CONCAT(v100, v50)", 2, {Column(SQL_VARCHAR, 100), Column(SQL_VARCHAR, 50)}, "CHAR(150)",
         {"CHAR(100)", "CHAR(50)"}, ""},
        {"CONCAT(c200, c100)", 2, {Column(SQL_CHAR, 200), Column(SQL_CHAR, 100)}, "VARCHAR(300)",
         {"CHAR(200)", "CHAR(100)"}, ""},
        {"CONCAT(?, ?)", 2, {Param(SQL_VARCHAR, 255), Param(SQL_VARCHAR, 255)}, "VARCHAR(510)",
         {"CHAR(255)", "CHAR(255)"}, ""},
        {"CONCAT(wv20, v10)", 2, {Column(SQL_WVARCHAR, 20), Column(SQL_VARCHAR, 10)}, "WCHAR(30)",
         {"WCHAR(20)", "WCHAR(10)"}, ""},
        {"CONCAT(v10, i)", 2, {Column(SQL_VARCHAR, 10), Column(SQL_INTEGER)}, "WCHAR(256)",
         {"WCHAR(256)", "WCHAR(256)"}, ""},
        {"CONCAT(v10, vb10)", 2, {Column(SQL_VARCHAR, 10), Column(SQL_VARBINARY, 10)},
         "IncompatibleBinaryOperandTypes: SQL_VARCHAR, SQL_VARBINARY, boolean operation", {}, ""},
        {"CONCAT(a, b, c)", 2, {Str(u"'a'"), Str(u"'b'"), Str(u"'c'")}, "InvalidScalarFnArgCount: CONCAT", {}, ""},
        {"INSERT(v100, 1, 2, v50)", 3, {Column(SQL_VARCHAR, 100), Int(u"1"), Int(u"2"), Column(SQL_VARCHAR, 50)},
         "CHAR(150)", {"CHAR(100)", "INTEGER", "INTEGER", "CHAR(50)"}, ""},
        {"INSERT(v100, date, 2, v50)", 3, {Column(SQL_VARCHAR, 100), date, Int(u"2"), Column(SQL_VARCHAR, 50)},
         "CHAR(150)", {"CHAR(100)", "INTEGER", "INTEGER", "CHAR(50)"},
         "IncompatibleArgTypeForScalarFn: SQL_TYPE_DATE, 2, INSERT"},
        {"INSERT(a, 1, 2)", 3, {Str(u"'a'"), Int(u"1"), Int(u"2")}, "InvalidScalarFnArgCount: INSERT", {}, ""},
        // LCASE takes its argument at its own length, as UCASE does; a case
        // mapping makes a character up to three, of the argument's kind.
        {"LCASE(v1000)", 4, {Column(SQL_VARCHAR, 1000)}, "VARCHAR(3000)", {"VARCHAR(1000)"}, ""},
        {"LCASE(?)", 4, {Param()}, "CHAR(765)", {"CHAR(255)"}, ""},
        {"LCASE(v2000000000)", 4, {Column(SQL_LONGVARCHAR, 2000000000)}, "LONGVARCHAR(2147483647)",
         {"LONGVARCHAR(2000000000)"}, ""},
        {"LOWER(1.5)", 74, {Dec(u"1.5")}, "WCHAR(256)", {"WCHAR(256)"}, ""},
        {"LOWER(a, b)", 74, {Str(u"'a'"), Str(u"'b'")}, "InvalidScalarFnArgCount: LOWER", {}, ""},
        {"LEFT(v100, 3)", 5, {Column(SQL_VARCHAR, 100), Int(u"3")}, "CHAR(100)", {"CHAR(100)", "INTEGER"}, ""},
        {"LEFT(v100, date)", 5, {Column(SQL_VARCHAR, 100), date}, "CHAR(100)", {"CHAR(100)", "INTEGER"},
         "IncompatibleArgTypeForScalarFn: SQL_TYPE_DATE, 2, LEFT"},
        {"LENGTH(wv40)", 6, {Column(SQL_WVARCHAR, 40)}, "INTEGER", {"WCHAR(40)"}, ""},
        {"LOCATE('b', 'abc')", 7, {Str(u"'b'"), Str(u"'abc'")}, "INTEGER", {"CHAR(1)", "CHAR(3)"}, ""},
        {"LOCATE(v10, v20, 2)", 8, {Column(SQL_VARCHAR, 10), Column(SQL_VARCHAR, 20), Int(u"2")}, "INTEGER",
         {"CHAR(10)", "CHAR(20)", "INTEGER"}, ""},
        {"LOCATE(v10, v20, date)", 8, {Column(SQL_VARCHAR, 10), Column(SQL_VARCHAR, 20), date}, "INTEGER",
         {"CHAR(10)", "CHAR(20)", "INTEGER"}, "IncompatibleArgTypeForScalarFn: SQL_TYPE_DATE, 3, LOCATE3"},
        {"LTRIM(v300)", 9, {Column(SQL_VARCHAR, 300)}, "VARCHAR(300)", {"VARCHAR(300)"}, ""},
        // At least 4096 long, and as long as a literal count makes it; a
        // count known only when the statement runs makes the longest.
        {"REPEAT(v10, 3)", 10, {Column(SQL_VARCHAR, 10), Int(u"3")}, "VARCHAR(4096)", {"CHAR(10)", "INTEGER"}, ""},
        {"REPEAT(v10, 500)", 10, {Column(SQL_VARCHAR, 10), Int(u"500")}, "LONGVARCHAR(5000)",
         {"CHAR(10)", "INTEGER"}, ""},
        {"REPEAT(v10, -500)", 10, {Column(SQL_VARCHAR, 10), Neg(Int(u"500"))}, "VARCHAR(4096)",
         {"CHAR(10)", "INTEGER"}, ""},
        {"REPEAT(v10, i)", 10, {Column(SQL_VARCHAR, 10), Column(SQL_INTEGER, 0)}, "LONGVARCHAR(2147483647)",
         {"CHAR(10)", "INTEGER"}, ""},
        {"REPEAT(v10, 2147483647)", 10, {Column(SQL_VARCHAR, 10), Int(u"2147483647")}, "LONGVARCHAR(2147483647)",
         {"CHAR(10)", "INTEGER"}, ""},
        {"REPEAT(lv10000, 2)", 10, {Column(SQL_LONGVARCHAR, 10000), Int(u"2")}, "LONGVARCHAR(20000)",
         {"LONGVARCHAR(10000)", "INTEGER"}, ""},
        {"REPEAT('x', 'abc')", 10, {Str(u"'x'"), Str(u"'abc'")}, "LONGVARCHAR(2147483647)", {"CHAR(1)", "INTEGER"},
         "ScalarFnIntegerLiteralConvError: abc"},
        // Long when its value can be: each replaced piece, of at least one
        // character or of a literal pattern's length, becomes the third
        // string.
        {"REPLACE(v100, v100, v10)", 11, {Column(SQL_VARCHAR, 100), Column(SQL_VARCHAR, 100), Column(SQL_VARCHAR, 10)},
         "VARCHAR(4096)", {"CHAR(100)", "CHAR(100)", "CHAR(10)"}, ""},
        {"REPLACE(v100, v100, v100)", 11, {Column(SQL_VARCHAR, 100), Column(SQL_VARCHAR, 100), Column(SQL_VARCHAR, 100)},
         "LONGVARCHAR(2147483647)", {"CHAR(100)", "CHAR(100)", "CHAR(100)"}, ""},
        {"REPLACE(v4000, 'a', 'b')", 11, {Column(SQL_VARCHAR, 4000), Str(u"'a'"), Str(u"'b'")}, "VARCHAR(4096)",
         {"VARCHAR(4000)", "CHAR(1)", "CHAR(1)"}, ""},
        {"REPLACE(v4000, 'ab', 'xyz')", 11, {Column(SQL_VARCHAR, 4000), Str(u"'ab'"), Str(u"'xyz'")},
         "LONGVARCHAR(2147483647)", {"VARCHAR(4000)", "CHAR(2)", "CHAR(3)"}, ""},
        {"REPLACE(v2000, 'ab', 'xyz')", 11, {Column(SQL_VARCHAR, 2000), Str(u"'ab'"), Str(u"'xyz'")},
         "VARCHAR(4096)", {"VARCHAR(2000)", "CHAR(2)", "CHAR(3)"}, ""},
        {"REPLACE(v5000, v100, v100)", 11,
         {Column(SQL_VARCHAR, 5000), Column(SQL_VARCHAR, 100), Column(SQL_VARCHAR, 100)}, "LONGVARCHAR(2147483647)",
         {"LONGVARCHAR(5000)", "CHAR(100)", "CHAR(100)"}, ""},
        {"REPLACE(wv10, v10, v10)", 11, {Column(SQL_WVARCHAR, 10), Column(SQL_VARCHAR, 10), Column(SQL_VARCHAR, 10)},
         "WVARCHAR(4096)", {"WCHAR(10)", "WCHAR(10)", "WCHAR(10)"}, ""},
        {"REPLACE(a, b)", 11, {Str(u"'a'"), Str(u"'b'")}, "InvalidScalarFnArgCount: REPLACE", {}, ""},
        {"RIGHT(v100, 3)", 12, {Column(SQL_VARCHAR, 100), Int(u"3")}, "CHAR(100)", {"CHAR(100)", "INTEGER"}, ""},
        {"RTRIM(c10)", 13, {Column(SQL_CHAR, 10)}, "CHAR(10)", {"CHAR(10)"}, ""},
        {"SOUNDEX(v100)", 14, {Column(SQL_VARCHAR, 100)}, "CHAR(4)", {"CHAR(100)"}, ""},
        {"SPACE(5)", 15, {Int(u"5")}, "WCHAR(256)", {"INTEGER"}, ""},
        {"SPACE()", 15, {}, "WCHAR(256)", {"INTEGER"}, "InvalidScalarFnArgCount: SPACE"},
        {"SPACE('x')", 15, {Str(u"'x'")}, "WCHAR(256)", {"INTEGER"}, "ScalarFnIntegerLiteralConvError: x"},
        {"SUBSTRING(v100, 1, 2)", 16, {Column(SQL_VARCHAR, 100), Int(u"1"), Int(u"2")}, "CHAR(100)",
         {"CHAR(100)", "INTEGER", "INTEGER"}, ""},
        {"SUBSTRING(v100, 1)", 17, {Column(SQL_VARCHAR, 100), Int(u"1")}, "CHAR(100)", {"CHAR(100)", "INTEGER"}, ""},
        {"SUBSTRING(v100, 1, 2)", 17, {Column(SQL_VARCHAR, 100), Int(u"1"), Int(u"2")},
         "InvalidScalarFnArgCount: SUBSTRING", {}, ""},
        {"UCASE(v1000)", 18, {Column(SQL_VARCHAR, 1000)}, "VARCHAR(3000)", {"VARCHAR(1000)"}, ""},
        {"UCASE(c2)", 18, {Column(SQL_CHAR, 2)}, "CHAR(6)", {"CHAR(2)"}, ""},
        {"UCASE(wv4000)", 18, {Column(SQL_WVARCHAR, 4000)}, "WVARCHAR(12000)", {"WVARCHAR(4000)"}, ""},
        {"UPPER(wlv5000)", 75, {Column(SQL_WLONGVARCHAR, 5000)}, "WLONGVARCHAR(15000)", {"WLONGVARCHAR(5000)"}, ""},
        {"UPPER()", 75, {}, "InvalidScalarFnArgCount: UPPER", {}, ""},
    });
    // clang-format on
}

// Domain errors need literals: ATAN2(0, 0) is refused, while ATAN2(0, x) passes, since the
// column's value is not known yet. A zero divisor is enough by itself, so MOD(i, 0) fails although
// i is a column. POWER converts its second literal only if the first argument is a literal too:
// POWER(2, 'a') fails and POWER(i, 'a') passes. For MOD of DECIMAL(38,37) and DECIMAL(38,0), 38
// whole digits and 37 decimals would need 75; the precision stops at 72 and the scale stays 37.
TEST_F(AEScalarFnMetadataFactoryTest, NumericFunctions)
{
    // Shared by many rows; it stands for a value that is unknown when the statement is prepared,
    // so no literal check applies to it.
    const Value integer = Column(SQL_INTEGER);
    const Value approximate = Column(SQL_DOUBLE, 0, u"x");
    // clang-format off
    RunRows({
        {"ABS(i)", 43, {integer}, "INTEGER", {"INTEGER"}, ""},
        // A marker is any number, exact.
        {"ABS(?)", 43, {Param()}, "DECIMAL(72,0)", {"DECIMAL(72,0)"}, ""},
        {"ABS(v10)", 43, {Column(SQL_VARCHAR, 10)}, "DOUBLE", {"DOUBLE"}, ""},
        {"ABS(-5)", 43, {Neg(Int(u"5"))}, "SMALLINT", {"SMALLINT"}, ""},
        {"ABS('abc')", 43, {Str(u"'abc'")}, "DOUBLE", {"DOUBLE"}, "ScalarFnLiteralConvError: abc"},
        {"ABS(date)", 43, {Column(SQL_TYPE_DATE)}, "DOUBLE", {"DOUBLE"},
         "IncompatibleArgTypeForScalarFn: SQL_TYPE_DATE, 1, ABS"},
        {"ABS(1, 2)", 43, {Int(u"1"), Int(u"2")}, "InvalidScalarFnArgCount: ABS", {}, ""},
        {"ACOS(0.5)", 44, {Dec(u"0.5")}, "DOUBLE", {"DOUBLE"}, ""},
        {"ACOS(2)", 44, {Int(u"2")}, "DOUBLE", {"DOUBLE"}, "ScalarFnDomainError: ACOS"},
        {"ACOS(-2)", 44, {Neg(Int(u"2"))}, "DOUBLE", {"DOUBLE"}, "ScalarFnDomainError: ACOS"},
        {"ASIN(-1.5)", 45, {Neg(Dec(u"1.5"))}, "DOUBLE", {"DOUBLE"}, "ScalarFnDomainError: ASIN"},
        {"ASIN(1)", 45, {Int(u"1")}, "DOUBLE", {"DOUBLE"}, ""},
        {"ATAN(0)", 46, {Int(u"0")}, "DOUBLE", {"DOUBLE"}, ""},
        {"ATAN2(0, 0)", 47, {Int(u"0"), Int(u"0")}, "DOUBLE", {"DOUBLE", "DOUBLE"}, "ScalarFnDomainError: ATAN2"},
        {"ATAN2(0, x)", 47, {Int(u"0"), approximate}, "DOUBLE", {"DOUBLE", "DOUBLE"}, ""},
        {"ATAN2(0, 1)", 47, {Int(u"0"), Int(u"1")}, "DOUBLE", {"DOUBLE", "DOUBLE"}, ""},
        {"CEILING(n)", 48, {Exact(SQL_DECIMAL, 10, 2)}, "DECIMAL(10,2)", {"DECIMAL(10,2)"}, ""},
        {"COS(x)", 49, {approximate}, "DOUBLE", {"DOUBLE"}, ""},
        {"COT(0)", 50, {Int(u"0")}, "DOUBLE", {"DOUBLE"}, "ScalarFnDomainError: COT"},
        {"DEGREES(i)", 51, {integer}, "DOUBLE", {"DOUBLE"}, ""},
        {"EXP(-1000)", 52, {Neg(Int(u"1000"))}, "DOUBLE", {"DOUBLE"}, ""},
        {"FLOOR(r)", 53, {Column(SQL_REAL)}, "REAL", {"REAL"}, ""},
        {"LOG(0)", 54, {Int(u"0")}, "DOUBLE", {"DOUBLE"}, "ScalarFnDomainError: LOG"},
        {"LOG(x)", 54, {approximate}, "DOUBLE", {"DOUBLE"}, ""},
        {"LOG10(-1)", 55, {Neg(Int(u"1"))}, "DOUBLE", {"DOUBLE"}, "ScalarFnDomainError: LOG10"},
        {"MOD(n, m)", 56, {Exact(SQL_NUMERIC, 10, 2), Exact(SQL_NUMERIC, 5, 0)}, "NUMERIC(10,2)",
         {"NUMERIC(10,2)", "NUMERIC(10,2)"}, ""},
        {"MOD(d1, d2)", 56, {Exact(SQL_DECIMAL, 38, 37), Exact(SQL_DECIMAL, 38, 0)}, "DECIMAL(72,37)",
         {"DECIMAL(72,37)", "DECIMAL(72,37)"}, ""},
        {"MOD(i, i)", 56, {integer, integer}, "INTEGER", {"INTEGER", "INTEGER"}, ""},
        // Parameters of MOD take any number, as those of ? + 1 do.
        {"MOD(?, ?)", 56, {Param(), Param()}, "DECIMAL(72,0)", {"DECIMAL(72,0)", "DECIMAL(72,0)"}, ""},
        {"MOD(i, ?)", 56, {integer, Param()}, "DECIMAL(72,0)", {"DECIMAL(72,0)", "DECIMAL(72,0)"}, ""},
        {"MOD(7, 0)", 56, {Int(u"7"), Int(u"0")}, "SMALLINT", {"SMALLINT", "SMALLINT"}, "DivisionByZero"},
        {"MOD(i, 0)", 56, {integer, Int(u"0")}, "INTEGER", {"INTEGER", "INTEGER"}, "DivisionByZero"},
        {"MOD(0, i)", 56, {Int(u"0"), integer}, "INTEGER", {"INTEGER", "INTEGER"}, ""},
        {"MOD('a', 2)", 56, {Str(u"'a'"), Int(u"2")}, "DOUBLE", {"DOUBLE", "DOUBLE"}, "ScalarFnLiteralConvError: a"},
        {"MOD(i)", 56, {integer}, "InvalidScalarFnArgCount: MOD", {}, ""},
        {"PI()", 57, {}, "DOUBLE", {}, ""},
        {"PI(1)", 57, {Int(u"1")}, "DOUBLE", {}, "InvalidScalarFnArgCount: PI"},
        {"POWER(0, -1)", 58, {Int(u"0"), Neg(Int(u"1"))}, "DOUBLE", {"DOUBLE", "INTEGER"},
         "ScalarFnDomainError: POWER"},
        {"POWER(0, i)", 58, {Int(u"0"), integer}, "DOUBLE", {"DOUBLE", "INTEGER"}, ""},
        {"POWER(2, 'a')", 58, {Int(u"2"), Str(u"'a'")}, "DOUBLE", {"DOUBLE", "INTEGER"},
         "ScalarFnIntegerLiteralConvError: a"},
        {"POWER(i, 'a')", 58, {integer, Str(u"'a'")}, "DOUBLE", {"DOUBLE", "INTEGER"}, ""},
        {"RADIANS(n)", 59, {Exact(SQL_NUMERIC, 5, 1)}, "DOUBLE", {"DOUBLE"}, ""},
        {"RAND()", 60, {}, "DOUBLE", {}, ""},
        {"RAND(5)", 61, {Int(u"5")}, "DOUBLE", {"INTEGER"}, ""},
        {"RAND(1.5)", 61, {Dec(u"1.5")}, "DOUBLE", {"INTEGER"}, "ScalarFnIntegerLiteralConvError: 1.5"},
        {"ROUND(n, 2)", 62, {Exact(SQL_DECIMAL, 10, 2), Int(u"2")}, "DECIMAL(10,2)", {"DECIMAL(10,2)", "INTEGER"}, ""},
        {"ROUND(n, 2.5)", 62, {Exact(SQL_DECIMAL, 10, 2), Dec(u"2.5")}, "DECIMAL(10,2)",
         {"DECIMAL(10,2)", "INTEGER"}, "ScalarFnIntegerLiteralConvError: 2.5"},
        {"ROUND(n)", 62, {Exact(SQL_DECIMAL, 10, 2)}, "InvalidScalarFnArgCount: ROUND", {}, ""},
        {"SIGN(n)", 63, {Exact(SQL_DECIMAL, 10, 2)}, "DECIMAL(10,2)", {"DECIMAL(10,2)"}, ""},
        // The sign of the number bound, in the type its argument takes.
        {"SIGN(?)", 63, {Param()}, "DECIMAL(72,0)", {"DECIMAL(72,0)"}, ""},
        {"SIN(x)", 64, {approximate}, "DOUBLE", {"DOUBLE"}, ""},
        {"SQRT(-4)", 65, {Neg(Int(u"4"))}, "DOUBLE", {"DOUBLE"}, "ScalarFnDomainError: SQRT"},
        {"SQRT(0)", 65, {Int(u"0")}, "DOUBLE", {"DOUBLE"}, ""},
        {"SQRT(1, 2)", 65, {Int(u"1"), Int(u"2")}, "DOUBLE", {"DOUBLE"}, "InvalidScalarFnArgCount: SQRT"},
        {"TAN(x)", 66, {approximate}, "DOUBLE", {"DOUBLE"}, ""},
        {"TRUNCATE(i, 1)", 67, {integer, Int(u"1")}, "INTEGER", {"INTEGER", "INTEGER"}, ""},
    });
    // clang-format on
}

// The precision argument of CURRENT_TIME and CURRENT_TIMESTAMP shapes the result type, so a bad
// literal fails in the result rule and not in the check. The largest precision is 9; 70000 is
// reported as 32767, the largest 16-bit value. A precision that is not a literal gives 9, so that
// no digits are lost. The functions that take a date apart convert their argument to
// TYPE_TIMESTAMP(6), whatever it was.
TEST_F(AEScalarFnMetadataFactoryTest, DateTimeFunctions)
{
    const Value date = Column(SQL_TYPE_DATE);
    // Precision 0, yet MINUTE still expects TYPE_TIMESTAMP(6): the argument's own precision has no
    // influence there.
    const Value time = Timed(SQL_TYPE_TIME, 0);
    const Value stamp6 = Timed(SQL_TYPE_TIMESTAMP, 6);
    // clang-format off
    RunRows({
        {"CURDATE()", 19, {}, "TYPE_DATE", {}, ""},
        {"CURDATE(1)", 19, {Int(u"1")}, "TYPE_DATE", {}, "InvalidScalarFnArgCount: CURDATE"},
        {"CURTIME()", 20, {}, "TYPE_TIME(0)", {}, ""},
        {"CURRENT_DATE()", 21, {}, "TYPE_DATE", {}, ""},
        {"CURRENT_TIME()", 22, {}, "TYPE_TIME(0)", {}, ""},
        {"CURRENT_TIME(3)", 23, {Int(u"3")}, "TYPE_TIME(3)", {"INTEGER"}, ""},
        {"CURRENT_TIME('a')", 23, {Str(u"'a'")}, "ScalarFnIntegerLiteralConvError: a", {}, ""},
        {"CURRENT_TIMESTAMP()", 24, {}, "TYPE_TIMESTAMP(6)", {}, ""},
        {"CURRENT_TIMESTAMP(3)", 25, {Int(u"3")}, "TYPE_TIMESTAMP(3)", {"INTEGER"}, ""},
        {"CURRENT_TIMESTAMP(10)", 25, {Int(u"10")}, "MaxPrecisionExceeded: 10, 9", {}, ""},
        {"CURRENT_TIMESTAMP(-1)", 25, {Neg(Int(u"1"))}, "PrecLessThanZero", {}, ""},
        {"CURRENT_TIMESTAMP(70000)", 25, {Int(u"70000")}, "MaxPrecisionExceeded: 32767, 9", {}, ""},
        {"CURRENT_TIMESTAMP(i)", 25, {Column(SQL_INTEGER)}, "TYPE_TIMESTAMP(9)", {"INTEGER"}, ""},
        {"CURRENT_TIMESTAMP(date)", 25, {date}, "TYPE_TIMESTAMP(9)", {"INTEGER"},
         "IncompatibleArgTypeForScalarFn: SQL_TYPE_DATE, 1, CURRENT_TIMESTAMP1"},
        {"DAYNAME(date)", 26, {date}, "WCHAR(64)", {"TYPE_TIMESTAMP(6)"}, ""},
        {"DAYNAME('x')", 26, {Str(u"'x'")}, "WCHAR(64)", {"TYPE_TIMESTAMP(6)"}, "InvalidTimestampFormat: x"},
        {"DAYOFMONTH('x')", 27, {Str(u"'x'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, "InvalidTimestampFormat: x"},
        {"DAYOFMONTH({ts '2020-02-30 00:00:00'})", 27, {Lit(PS_LT_CHARSTR, u"'2020-02-30 00:00:00'")}, "INTEGER",
         {"TYPE_TIMESTAMP(6)"}, "InvalidTimestampValue: 2020-02-30 00:00:00"},
        {"DAYOFMONTH(date, date)", 27, {date, date}, "INTEGER", {"TYPE_TIMESTAMP(6)"},
         "InvalidScalarFnArgCount: DAYOFMONTH"},
        {"DAYOFWEEK({d '2020-01-01'})", 28, {Lit(PS_LT_DATE, u"'2020-01-01'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"DAYOFYEAR(stamp)", 29, {stamp6}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"HOUR({t '10:11:12'})", 31, {Lit(PS_LT_TIME, u"'10:11:12'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"HOUR(i)", 31, {Column(SQL_INTERVAL_DAY, 2)}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"MINUTE(time)", 32, {time}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"MINUTE('x')", 32, {Str(u"'x'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, "InvalidTimestampFormat: x"},
        // These take no literal conversion at prepare time.
        {"MONTH('x')", 33, {Str(u"'x'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"MONTHNAME(date)", 34, {date}, "WCHAR(64)", {"TYPE_TIMESTAMP(6)"}, ""},
        {"NOW()", 35, {}, "TYPE_TIMESTAMP(6)", {}, ""},
        {"NOW(1)", 35, {Int(u"1")}, "TYPE_TIMESTAMP(6)", {}, "InvalidScalarFnArgCount: NOW"},
        {"QUARTER('x')", 36, {Str(u"'x'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"SECOND('x')", 37, {Str(u"'x'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, "InvalidTimestampFormat: x"},
        {"WEEK('2020-01-01')", 40, {Str(u"'2020-01-01'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"WEEK_ISO('x')", 41, {Str(u"'x'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, "InvalidTimestampFormat: x"},
        {"YEAR('x')", 42, {Str(u"'x'")}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, ""},
        {"YEAR()", 42, {}, "INTEGER", {"TYPE_TIMESTAMP(6)"}, "InvalidScalarFnArgCount: YEAR"},
    });
    // clang-format on
}

// EXTRACT of SECOND has two whole digits plus the fraction digits of its source: six give
// NUMERIC(8,6), three NUMERIC(5,3), none NUMERIC(2,0). The leading precision of a day to second
// interval does not count. A literal's fraction is counted from its text, so '00:00:00.12' gives
// precision 2, and a text column gets 9. An unreadable literal is handled differently: EXTRACT
// assumes 9 and fails in the check, TIMESTAMPADD fails in the result rule.
TEST_F(AEScalarFnMetadataFactoryTest, ExtractTimestampAddAndDiff)
{
    // TIMESTAMPDIFF converts both operands to precision 9 even when both are TYPE_TIMESTAMP(6),
    // whereas TIMESTAMPADD keeps the 6.
    const Value stamp6 = Timed(SQL_TYPE_TIMESTAMP, 6);
    // clang-format off
    RunRows({
        {"EXTRACT(SECOND FROM stamp6)", 30, {Word(u"SECOND"), stamp6}, "NUMERIC(8,6)",
         {"CHAR(256)", "TYPE_TIMESTAMP(6)"}, ""},
        {"EXTRACT(YEAR FROM stamp6)", 30, {Word(u"YEAR"), stamp6}, "INTEGER", {"CHAR(256)", "TYPE_TIMESTAMP(6)"}, ""},
        {"EXTRACT(second FROM '2020-01-01 10:11:12.345')", 30, {Word(u"second"), Str(u"'2020-01-01 10:11:12.345'")},
         "NUMERIC(5,3)", {"CHAR(256)", "TYPE_TIMESTAMP(3)"}, ""},
        {"EXTRACT(SECOND FROM v30)", 30, {Word(u"SECOND"), Column(SQL_VARCHAR, 30)}, "NUMERIC(11,9)",
         {"CHAR(256)", "TYPE_TIMESTAMP(9)"}, ""},
        {"EXTRACT(DAY FROM 'x')", 30, {Word(u"DAY"), Str(u"'x'")}, "INTEGER", {"CHAR(256)", "TYPE_TIMESTAMP(9)"},
         "InvalidTimestampFormat: x"},
        {"EXTRACT(SECOND FROM interval second)", 30, {Word(u"SECOND"), Interval(SQL_INTERVAL_SECOND, 2, 6)},
         "NUMERIC(8,6)", {"CHAR(256)", "INTERVAL_SECOND(2,6)"}, ""},
        {"EXTRACT(SECOND FROM interval day to second)", 30,
         {Word(u"SECOND"), Interval(SQL_INTERVAL_DAY_TO_SECOND, 4, 6)}, "NUMERIC(8,6)",
         {"CHAR(256)", "INTERVAL_DAY_TO_SECOND(4,6)"}, ""},
        {"EXTRACT(SECOND FROM interval day to hour)", 30, {Word(u"SECOND"), Interval(SQL_INTERVAL_DAY_TO_HOUR, 2, 0)},
         "NUMERIC(38,0)", {"CHAR(256)", "INTERVAL_DAY_TO_HOUR(2,0)"}, ""},
        {"EXTRACT(SECOND FROM date)", 30, {Word(u"SECOND"), Column(SQL_TYPE_DATE)}, "NUMERIC(2,0)",
         {"CHAR(256)", "TYPE_TIMESTAMP(0)"}, ""},
        {"EXTRACT(YEAR FROM 5)", 30, {Word(u"YEAR"), Int(u"5")},
         "IncompatibleArgTypeForScalarFn: SQL_SMALLINT, 2, EXTRACT", {}, ""},
        {"EXTRACT(c FROM stamp6)", 30, {Column(SQL_VARCHAR, 6), stamp6}, "InvalidArgument", {}, ""},
        {"EXTRACT(YEAR)", 30, {Word(u"YEAR")}, "InvalidScalarFnArgCount: EXTRACT", {}, ""},
        {"TIMESTAMPADD(SQL_TSI_DAY, 1, '2020-01-01 00:00:00.12')", 38,
         {Word(u"SQL_TSI_DAY"), Int(u"1"), Str(u"'2020-01-01 00:00:00.12'")}, "TYPE_TIMESTAMP(2)",
         {"CHAR(256)", "BIGINT", "TYPE_TIMESTAMP(2)"}, ""},
        {"TIMESTAMPADD(sql_tsi_day, 1, '2020-01-01')", 38,
         {Word(u"sql_tsi_day"), Int(u"1"), Str(u"'2020-01-01'")}, "TYPE_TIMESTAMP(0)",
         {"CHAR(256)", "BIGINT", "TYPE_TIMESTAMP(0)"}, ""},
        {"TIMESTAMPADD(SQL_TSI_FRAC_SECOND, 1, stamp3)", 38,
         {Word(u"SQL_TSI_FRAC_SECOND"), Int(u"1"), Timed(SQL_TYPE_TIMESTAMP, 3)}, "TYPE_TIMESTAMP(9)",
         {"CHAR(256)", "BIGINT", "TYPE_TIMESTAMP(3)"}, ""},
        // A text column may carry nine fraction digits: none is cut.
        {"TIMESTAMPADD(SQL_TSI_SECOND, 1, v30)", 38, {Word(u"SQL_TSI_SECOND"), Int(u"1"), Column(SQL_VARCHAR, 30)},
         "TYPE_TIMESTAMP(9)", {"CHAR(256)", "BIGINT", "TYPE_TIMESTAMP(9)"}, ""},
        {"TIMESTAMPADD(SQL_TSI_DECADE, 1, stamp6)", 38, {Word(u"SQL_TSI_DECADE"), Int(u"1"), stamp6},
         "InvalidFirstArgForTSAddFn", {}, ""},
        {"TIMESTAMPADD(SQL_TSI_DAY, 'a', stamp6)", 38, {Word(u"SQL_TSI_DAY"), Str(u"'a'"), stamp6},
         "TYPE_TIMESTAMP(6)", {"CHAR(256)", "BIGINT", "TYPE_TIMESTAMP(6)"}, "ScalarFnIntegerLiteralConvError: a"},
        {"TIMESTAMPADD(SQL_TSI_DAY, date, stamp6)", 38, {Word(u"SQL_TSI_DAY"), Column(SQL_TYPE_DATE), stamp6},
         "TYPE_TIMESTAMP(6)", {"CHAR(256)", "BIGINT", "TYPE_TIMESTAMP(6)"},
         "IncompatibleArgTypeForScalarFn: SQL_TYPE_DATE, 2, TIMESTAMPADD"},
        {"TIMESTAMPADD(SQL_TSI_DAY, 1, 'x')", 38, {Word(u"SQL_TSI_DAY"), Int(u"1"), Str(u"'x'")},
         "InvalidTimestampFormat: x", {}, ""},
        {"TIMESTAMPADD(SQL_TSI_DAY, 1)", 38, {Word(u"SQL_TSI_DAY"), Int(u"1")}, "InvalidScalarFnArgCount: TIMESTAMPADD",
         {}, ""},
        {"TIMESTAMPDIFF(SQL_TSI_SECOND, a, b)", 39, {Word(u"SQL_TSI_SECOND"), stamp6, Column(SQL_TYPE_DATE)}, "BIGINT",
         {"CHAR(256)", "TYPE_TIMESTAMP(9)", "TYPE_TIMESTAMP(9)"}, ""},
        {"TIMESTAMPDIFF(SQL_TSI_SECOND, 'x', b)", 39, {Word(u"SQL_TSI_SECOND"), Str(u"'x'"), stamp6}, "BIGINT",
         {"CHAR(256)", "TYPE_TIMESTAMP(9)", "TYPE_TIMESTAMP(9)"}, "InvalidTimestampFormat: x"},
        {"TIMESTAMPDIFF(SQL_TSI_SECOND, i, b)", 39, {Word(u"SQL_TSI_SECOND"), Column(SQL_INTEGER), stamp6}, "BIGINT",
         {"CHAR(256)", "TYPE_TIMESTAMP(9)", "TYPE_TIMESTAMP(9)"}, ""},
        {"TIMESTAMPDIFF(DAY, a, b)", 39, {Word(u"DAY"), stamp6, stamp6}, "InvalidFirstArgForTSDiffFn", {}, ""},
    });
    // clang-format on
}

// The first expected type of CONVERT and CAST is the target type itself; the type name counts as
// CHAR(256) and declared parameters as INTEGER. Without declared parameters a decimal target takes
// precision 38 and the scale of the literal, blanks ignored: '12.345' gives 3 and ' 12.5 ' gives
// 1. DEC(10) declares a scale of 0. IFNULL follows its first argument, so an integer and a text
// make INTEGER, but two texts of 10 and 50 take the longer length.
TEST_F(AEScalarFnMetadataFactoryTest, SystemAndConversionFunctions)
{
    // A date has no conversion to INTEGER, which CONVERT and CAST report under different keys, and
    // only in the check.
    const Value date = Column(SQL_TYPE_DATE);
    // clang-format off
    RunRows({
        {"DATABASE()", 68, {}, "WCHAR(31)", {}, ""},
        {"DATABASE(1)", 68, {Int(u"1")}, "WCHAR(31)", {}, "InvalidScalarFnArgCount: DATABASE"},
        {"IFNULL(v10, v50)", 69, {Column(SQL_VARCHAR, 10), Column(SQL_VARCHAR, 50)}, "VARCHAR(50)",
         {"VARCHAR(50)", "VARCHAR(50)"}, ""},
        {"IFNULL(i, v50)", 69, {Column(SQL_INTEGER), Column(SQL_VARCHAR, 50)}, "INTEGER", {"INTEGER", "INTEGER"}, ""},
        {"IFNULL(date, i)", 69, {date, Column(SQL_INTEGER)}, "TYPE_DATE", {"TYPE_DATE", "TYPE_DATE"},
         "IncompatibleArgTypeForScalarFn: SQL_INTEGER, 2, IFNULL"},
        {"IFNULL(i)", 69, {Column(SQL_INTEGER)}, "InvalidScalarFnArgCount: IFNULL", {}, ""},
        {"NULL()", 70, {}, "WCHAR(1)", {}, ""},
        {"NULL(1)", 70, {Int(u"1")}, "WCHAR(1)", {}, "InvalidScalarFnArgCount: NULL"},
        {"USER()", 71, {}, "WCHAR(128)", {}, ""},
        {"{fn CONVERT(v20, SQL_VARCHAR)}", 72, {Column(SQL_VARCHAR, 20), Word(u"SQL_VARCHAR")}, "VARCHAR(20)",
         {"VARCHAR(20)", "CHAR(256)"}, ""},
        {"CONVERT(i, SQL_VARCHAR)", 72, {Column(SQL_INTEGER), Word(u"SQL_VARCHAR")}, "VARCHAR(256)",
         {"VARCHAR(256)", "CHAR(256)"}, ""},
        {"CONVERT('12.345', SQL_DECIMAL)", 72, {Str(u"'12.345'"), Word(u"SQL_DECIMAL")}, "DECIMAL(38,3)",
         {"DECIMAL(38,3)", "CHAR(256)"}, ""},
        {"CONVERT(' 12.5 ', SQL_DECIMAL)", 72, {Str(u"' 12.5 '"), Word(u"SQL_DECIMAL")}, "DECIMAL(38,1)",
         {"DECIMAL(38,1)", "CHAR(256)"}, ""},
        {"CONVERT('10:11:12.25', sql_time)", 72, {Str(u"'10:11:12.25'"), Word(u"sql_time")}, "TYPE_TIME(2)",
         {"TYPE_TIME(2)", "CHAR(256)"}, ""},
        {"CONVERT(vb8, SQL_BINARY)", 72, {Column(SQL_VARBINARY, 8), Word(u"SQL_BINARY")}, "BINARY(8)",
         {"BINARY(8)", "CHAR(256)"}, ""},
        {"CONVERT(i, SQL_INTERVAL_DAY_TO_SECOND)", 72, {Column(SQL_INTEGER), Word(u"SQL_INTERVAL_DAY_TO_SECOND")},
         "INTERVAL_DAY_TO_SECOND(9,9)", {"INTERVAL_DAY_TO_SECOND(9,9)", "CHAR(256)"}, ""},
        {"CONVERT(v20, SQL_VARCHAR(5))", 72, {Column(SQL_VARCHAR, 20), Word(u"SQL_VARCHAR"), Int(u"5")}, "VARCHAR(5)",
         {"VARCHAR(5)", "CHAR(256)", "INTEGER"}, ""},
        {"CONVERT(x, SQL_FOO)", 72, {Column(SQL_INTEGER), Word(u"SQL_FOO")}, "InvalidSecondArgForConvertFn", {}, ""},
        {"CONVERT(date, SQL_INTEGER)", 72, {date, Word(u"SQL_INTEGER")}, "INTEGER", {"INTEGER", "CHAR(256)"},
         "ConvertConversionNotSupported"},
        {"CONVERT(x)", 72, {Column(SQL_INTEGER)}, "InvalidScalarFnArgCount: CONVERT", {}, ""},
        {"CONVERT(x, y)", 72, {Column(SQL_INTEGER), Column(SQL_VARCHAR, 10)}, "InvalidArgument", {}, ""},
        {"CAST(1.5 AS DECIMAL)", 73, {Dec(u"1.5"), Word(u"DECIMAL")}, "DECIMAL(38,1)", {"DECIMAL(38,1)", "CHAR(256)"},
         ""},
        {"CAST(5 AS NUMERIC)", 73, {Int(u"5"), Word(u"NUMERIC")}, "NUMERIC(38,0)", {"NUMERIC(38,0)", "CHAR(256)"}, ""},
        {"CAST(v AS INTERVAL DAY)", 73, {Column(SQL_VARCHAR, 10), Word(u"INTERVAL DAY")}, "INTERVAL_DAY(9,0)",
         {"INTERVAL_DAY(9,0)", "CHAR(256)"}, ""},
        {"CAST(v AS INTERVAL SECOND)", 73, {Column(SQL_VARCHAR, 10), Word(u"interval second")}, "INTERVAL_SECOND(9,9)",
         {"INTERVAL_SECOND(9,9)", "CHAR(256)"}, ""},
        {"CAST(t AS TIMESTAMP)", 73, {Timed(SQL_TYPE_TIMESTAMP, 3), Word(u"TIMESTAMP")}, "TYPE_TIMESTAMP(9)",
         {"TYPE_TIMESTAMP(9)", "CHAR(256)"}, ""},
        {"CAST(x AS SQL_WVARCHAR)", 73, {Column(SQL_VARCHAR, 12), Word(u"SQL_WVARCHAR")}, "WVARCHAR(12)",
         {"WVARCHAR(12)", "CHAR(256)"}, ""},
        {"CAST(x AS NATIONAL CHAR VARYING)", 73, {Column(SQL_INTEGER), Word(u"national char varying")}, "WVARCHAR(256)",
         {"WVARCHAR(256)", "CHAR(256)"}, ""},
        {"CAST(x AS FOO)", 73, {Column(SQL_INTEGER), Word(u"FOO")}, "InvalidSqlDataTypeSpecified: FOO", {}, ""},
        {"CAST(date AS INTEGER)", 73, {date, Word(u"INTEGER")}, "INTEGER", {"INTEGER", "CHAR(256)"},
         "CastConversionNotSupported"},
        // The declared parameters of the target type hold.
        {"CAST(d AS DECIMAL(10,2))", 73, {Exact(SQL_DECIMAL, 20, 6), Word(u"DECIMAL"), Int(u"10"), Int(u"2")},
         "DECIMAL(10,2)", {"DECIMAL(10,2)", "CHAR(256)", "INTEGER", "INTEGER"}, ""},
        {"CAST(d AS DEC(10))", 73, {Exact(SQL_DECIMAL, 20, 6), Word(u"DEC"), Int(u"10")}, "DECIMAL(10,0)",
         {"DECIMAL(10,0)", "CHAR(256)", "INTEGER"}, ""},
        {"CAST(s AS VARCHAR(3))", 73, {Column(SQL_VARCHAR, 40), Word(u"VARCHAR"), Int(u"3")}, "VARCHAR(3)",
         {"VARCHAR(3)", "CHAR(256)", "INTEGER"}, ""},
        {"CAST(t AS TIMESTAMP(3))", 73, {Timed(SQL_TYPE_TIMESTAMP, 6), Word(u"TIMESTAMP"), Int(u"3")},
         "TYPE_TIMESTAMP(3)", {"TYPE_TIMESTAMP(3)", "CHAR(256)", "INTEGER"}, ""},
        {"CAST(i AS INTEGER(3))", 73, {Column(SQL_INTEGER), Word(u"INTEGER"), Int(u"3")},
         "InvalidNumberTypeParameters: INTEGER", {}, ""},
        {"CAST(x AS TIME(10))", 73, {Column(SQL_VARCHAR, 8), Word(u"TIME"), Int(u"10")}, "MaxPrecisionExceeded: 10, 9",
         {}, ""},
        {"CAST(x AS INTERVAL_DAY TO SECOND)", 73, {Column(SQL_VARCHAR, 8), Word(u"INTERVAL_DAY TO SECOND")},
         "INTERVAL_DAY_TO_SECOND(9,9)", {"INTERVAL_DAY_TO_SECOND(9,9)", "CHAR(256)"}, ""},
    });
    // clang-format on
}

TEST_F(AEScalarFnMetadataFactoryTest, IdsOutsideTheTableAreUnknownNames)
{
    // Below the first id, one past the last id the rows use (75, UPPER), and far outside.
    for (ScalarFnId id : {-1, 76, 1000})
    {
        EXPECT_EQ("InvalidScalarFnName: myFn", ErrorOf([&] { Make(id, {Int(u"1")}, u"myFn"); }));
        // With no table entry to take a name from, the error has to carry the name given by the
        // caller.
        EXPECT_EQ("InvalidScalarFnName: myFn", ErrorOf([&] { Check(id, u"myFn"); }));
    }
}

TEST_F(AEScalarFnMetadataFactoryTest, FunctionsWithoutArgumentsAcceptAnAbsentOrEmptyList)
{
    // The ids whose rows above take no arguments, among them 19 for CURDATE, 57 for PI and 71 for
    // USER.
    for (ScalarFnId id : {19, 20, 21, 22, 24, 35, 57, 60, 68, 70, 71})
    {
        SCOPED_TRACE(id);
        // Passes a null list, so both rules have to test the pointer before they count. The second
        // call passes a list with no elements and must behave the same.
        Make(id, {}, u"F", false);
        EXPECT_TRUE(m_expected.empty());
        EXPECT_EQ("", ErrorOf([&] { Check(id); }));
        Make(id, {}, u"F", true);
        EXPECT_EQ("", ErrorOf([&] { Check(id); }));
    }
    // A function that takes arguments refuses an absent list.
    EXPECT_EQ("InvalidScalarFnArgCount: LENGTH", ErrorOf([&] { Make(6, {}, u"LENGTH", false); }));
    // The name passed here is the default F, yet the error says LENGTH: for a known id the name
    // comes from the table. The list is still the null one of the call before.
    EXPECT_EQ("InvalidScalarFnArgCount: LENGTH", ErrorOf([&] { Check(6); }));
}

TEST_F(AEScalarFnMetadataFactoryTest, FunctionNodesRetypeThroughTheRules)
{
    // The argument is shared: the test keeps this reference while the node holds the same value,
    // so a change made through it below is seen by the node.
    Value text = Column(SQL_VARCHAR, 40, u"s");
    Make(18, {text}, u"UCASE");
    // The result, the column attributes and the list move into the node, which leaves those
    // fixture members empty. Check must not be used after this without a new Make.
    AutoPtr<AEScalarFn> node(new AEScalarFn(orvel_wstring(u"UCASE"), 18, std::move(m_result),
                                            std::move(m_column), std::move(m_list), m_expected));
    // Nothing has changed since the rules ran, so retyping gives the same types and reports false.
    EXPECT_FALSE(node->UpdateMetadata(m_contextUsed));
    text->GetMetadata()->SetLengthOrIntervalPrecision(300);
    EXPECT_TRUE(node->UpdateMetadata(m_contextUsed));
    // Three times the new length of 300. The expected argument type and the column length below
    // follow in the same call.
    EXPECT_EQ("VARCHAR(900)", Describe(node->GetMetadata()));
    ASSERT_EQ(1u, node->GetArgumentMetadata().size());
    EXPECT_EQ("VARCHAR(300)", Describe(node->GetArgumentMetadata()[0]));
    EXPECT_EQ(900u, node->GetColumnMetadata()->m_columnLength);
}

TEST_F(AEScalarFnMetadataFactoryTest, CharacterResultsCarryColumnAttributes)
{
    Value name = Column(SQL_VARCHAR, 100, u"name");
    // Differs from the values seen in other results, so the assertion below shows that the
    // attribute came from the argument.
    name->GetColumnMetadata()->m_nullable = 0;
    Make(5, {name, Int(u"3")}, u"LEFT");
    ASSERT_FALSE(m_column.IsNull());
    EXPECT_EQ(orvel_wstring(u"name"), m_column->m_name);
    EXPECT_EQ(0, m_column->m_nullable);
    // LEFT keeps the full length of its string, 100, and does not use the literal count 3.
    EXPECT_EQ(100u, m_column->m_columnLength);

    // The name is found through the negation around the column, while the length is that of the
    // SOUNDEX result.
    Make(14, {Neg(name)}, u"SOUNDEX");
    EXPECT_EQ(orvel_wstring(u"name"), m_column->m_name);
    EXPECT_EQ(4u, m_column->m_columnLength);

    // LCASE of a parameter: new attributes; UCASE copies the parameter's.
    Value parameter = Param(SQL_VARCHAR, 255);
    parameter->GetColumnMetadata()->m_nullable = 1;
    Make(4, {parameter}, u"LCASE");
    EXPECT_EQ(0, m_column->m_collatingCoercibility);
    // Not the 1 set on the parameter: LCASE starts from new attributes here. UCASE of the same
    // parameter, below, takes the 1 over.
    EXPECT_EQ(2, m_column->m_nullable);
    // Three times the parameter's length of 255, the same growth as in the result type.
    EXPECT_EQ(765u, m_column->m_columnLength);
    Make(18, {parameter}, u"UCASE");
    EXPECT_EQ(1, m_column->m_nullable);

    // SPACE, DATABASE, NULL and USER have no string argument to copy attributes from. SPACE takes
    // a count, but its absence is found only by the check, so an empty list works here.
    for (ScalarFnId id : {15, 68, 70, 71})
    {
        Make(id, {}, u"F");
        ASSERT_FALSE(m_column.IsNull());
        EXPECT_EQ(0, m_column->m_collatingCoercibility);
        EXPECT_EQ(static_cast<uint32_t>(m_result->m_lengthOrIntervalPrecision), m_column->m_columnLength);
    }
    Make(26, {Column(SQL_TYPE_DATE)}, u"DAYNAME");
    EXPECT_EQ(64u, m_column->m_columnLength);
    EXPECT_EQ(Support::ENC_UTF16_LE, m_result->m_encoding);
    // 64 characters of two bytes each in UTF-16.
    EXPECT_EQ(128, m_result->m_octetLength);

    // Numeric and fixed results leave the node its own attributes.
    Make(6, {Column(SQL_VARCHAR, 10)}, u"LENGTH");
    // Make resets the column attributes first, so a null here shows that the rule made none.
    EXPECT_TRUE(m_column.IsNull());
    Make(7, {Column(SQL_VARCHAR, 10), Column(SQL_VARCHAR, 10)}, u"LOCATE");
    EXPECT_TRUE(m_column.IsNull());
    Make(43, {Column(SQL_VARCHAR, 10)}, u"ABS");
    EXPECT_TRUE(m_column.IsNull());
}

TEST_F(AEScalarFnMetadataFactoryTest, ConcatMergesTheColumnAttributesOfItsStrings)
{
    Value left = Column(SQL_VARCHAR, 10, u"a");
    Value right = Column(SQL_VARCHAR, 20, u"b");
    left->GetColumnMetadata()->m_nullable = 0;
    right->GetColumnMetadata()->m_nullable = 1;
    Make(2, {left, right}, u"CONCAT");
    // One nullable string is enough to make the result nullable: 0 and 1 give 1.
    EXPECT_EQ(1, m_column->m_nullable);
    // The lengths of 10 and 20 added up. Since two columns went in, the result carries the name of
    // neither.
    EXPECT_EQ(30u, m_column->m_columnLength);
    EXPECT_TRUE(m_column->m_name.IsEmpty());

    // The same column is both string arguments, so nothing nullable enters and the result stays at
    // 0.
    Make(3, {left, Int(u"1"), Int(u"1"), left}, u"INSERT");
    EXPECT_EQ(0, m_column->m_nullable);

    Make(11, {left, right, left}, u"REPLACE");
    // Here only the middle string is nullable, which shows that REPLACE merges more than the first
    // and last arguments.
    EXPECT_EQ(1, m_column->m_nullable);
    // The least length of a REPLACE result; the strings of 10 and 20 characters do not show in it.
    EXPECT_EQ(4096u, m_column->m_columnLength);
}

TEST_F(AEScalarFnMetadataFactoryTest, ConversionColumnAttributes)
{
    // From text to text the source's attributes are kept, so name and length of the column come
    // through.
    Make(72, {Column(SQL_VARCHAR, 20, u"s"), Word(u"SQL_VARCHAR")}, u"CONVERT");
    EXPECT_EQ(orvel_wstring(u"s"), m_column->m_name);
    EXPECT_EQ(20u, m_column->m_columnLength);

    // An integer source has no text attributes to keep. The result gets new ones with an empty
    // name and the default length of 256.
    Make(72, {Column(SQL_INTEGER, 0, u"i"), Word(u"SQL_VARCHAR")}, u"CONVERT");
    EXPECT_TRUE(m_column->m_name.IsEmpty());
    EXPECT_EQ(0, m_column->m_collatingCoercibility);
    EXPECT_EQ(256u, m_column->m_columnLength);

    Make(73, {Column(SQL_VARCHAR, 40, u"s"), Word(u"VARCHAR"), Int(u"3")}, u"CAST");
    EXPECT_EQ(orvel_wstring(u"s"), m_column->m_name);
    // The declared length wins over the source's 40.
    EXPECT_EQ(3u, m_column->m_columnLength);

    Make(73, {Column(SQL_INTEGER), Word(u"DOUBLE PRECISION")}, u"CAST");
    EXPECT_EQ("DOUBLE", Describe(m_result.Get()));
    // A target that is not a character type makes no column attributes, as with the numeric
    // functions.
    EXPECT_TRUE(m_column.IsNull());

    // A numeric literal is retyped to the exact target.
    Value five = Int(u"5");
    // The result rule changes its argument: the literal 5, a SMALLINT at first, is DECIMAL after
    // the call. A literal passed to CAST should therefore not be reused where its old type
    // matters.
    Make(73, {five, Word(u"DECIMAL")}, u"CAST");
    EXPECT_EQ(SQL_DECIMAL, five->GetMetadata()->GetSqlType());
}

TEST_F(AEScalarFnMetadataFactoryTest, CastTypeNames)
{
    // "varchar" is a type name of the test data store; BIGINT is reached only
    // by its ODBC name, since the SQL names lack it.
    Make(73, {Column(SQL_INTEGER), Word(u"varchar")}, u"CAST");
    EXPECT_EQ("VARCHAR(256)", Describe(m_result.Get()));
    EXPECT_EQ("InvalidSqlDataTypeSpecified: BIGINT", ErrorOf([&] {
                  Make(73, {Column(SQL_INTEGER), Word(u"BIGINT")}, u"CAST");
              }));
    // The check looks up the type name again by itself. It works on the list of the call above,
    // which was stored before the result rule threw.
    EXPECT_EQ("InvalidSqlDataTypeSpecified: BIGINT", ErrorOf([&] { Check(73); }));
    Make(73, {Column(SQL_INTEGER), Word(u"sql_bigint")}, u"CAST");
    EXPECT_EQ("BIGINT", Describe(m_result.Get()));
    // The same check passes now, because the last Make replaced the list by one with a known type
    // name.
    EXPECT_EQ("", ErrorOf([&] { Check(73); }));
}

// A data store whose coercion handler answers every string pairing with
// WVARCHAR and marks the merged attributes.
class WideCoercionHandler : public DSIExtCoercionHandler
{
public:
    // Answers with length 0, so the lengths seen in the results have to come from the rules and
    // not from this handler.
    AutoPtr<SqlTypeMetadata> GetUnionResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*, uint64_t,
                                                    uint64_t) override
    {
        // Counted so that a test can tell how often a rule asks.
        ++m_requests;
        return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_WVARCHAR, false, 0);
    }
    void UpdateUnionColumnMetadata(DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*,
                                   DSI::DSIColumnMetadata* result) override
    {
        // A label set nowhere else in these tests; finding it in a result proves that this method
        // was called on it.
        result->m_label = orvel_wstring(u"merged");
    }
    int32_t m_requests = 0;
};

class WideProvider : public DSIExtCustomBehaviorProvider
{
public:
    // Takes ownership: the handler is wrapped in an AutoPtr and passed on, so the caller must not
    // delete it.
    explicit WideProvider(WideCoercionHandler* handler)
    {
        SetCoercionHandler(AutoPtr<ICoercionHandler>(handler));
    }
};

class WideContext : public DSIExtDataEngineContext
{
public:
    WideContext(DSI::IStatement* statement, DSIExtSqlDataEngine* engine)
        : DSIExtDataEngineContext(statement, engine), m_handler(new WideCoercionHandler()),
          m_provider(m_handler)
    {}
    DSIExtCustomBehaviorProvider* GetCustomBehaviorProvider() override { return &m_provider; }

    // Declared before the provider on purpose: members are initialized in the order of
    // declaration, and the provider is built from this pointer. The pointer itself owns nothing;
    // it stays here so that a test can read the request count.
    WideCoercionHandler* m_handler;
    WideProvider m_provider;
};

TEST_F(AEScalarFnMetadataFactoryTest, TheDataStoresCoercionHandlerChoosesStringAndModTypes)
{
    m_engine->SetProperty(11, Support::AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"N")));
    // A local object, so the fixture must stop pointing to it before the test ends; the last two
    // lines see to that.
    WideContext context(m_statement.Get(), m_engine.Get());
    m_contextUsed = &context;

    Make(2, {Column(SQL_VARCHAR, 10), Column(SQL_VARCHAR, 20)}, u"CONCAT");
    // The handler chose a wide type for two narrow columns. The rule then applied its own lengths,
    // 10 + 20 = 30, and the short kind that goes with them, so WVARCHAR became WCHAR.
    EXPECT_EQ("WCHAR(30)", Describe(m_result.Get()));
    EXPECT_EQ((std::vector<std::string>{"WCHAR(10)", "WCHAR(20)"}), DescribeExpected());
    EXPECT_EQ(orvel_wstring(u"merged"), m_column->m_label);

    Make(7, {Column(SQL_VARCHAR, 10), Column(SQL_VARCHAR, 20)}, u"LOCATE");
    EXPECT_EQ((std::vector<std::string>{"WCHAR(10)", "WCHAR(20)"}), DescribeExpected());

    // REPLACE asks twice: the pair, then the pair with the third string.
    const int32_t before = context.m_handler->m_requests;
    Make(11, {Column(SQL_VARCHAR, 10), Column(SQL_VARCHAR, 20), Column(SQL_VARCHAR, 30)}, u"REPLACE");
    EXPECT_EQ(before + 2, context.m_handler->m_requests);
    // Only the wide family comes from the handler. The length is the minimum of 4096, as 10 * 30 =
    // 300 fits into it.
    EXPECT_EQ("WVARCHAR(4096)", Describe(m_result.Get()));
    EXPECT_EQ(orvel_wstring(u"merged"), m_column->m_label);

    // MOD takes the handler's answer unchanged.
    Make(56, {Column(SQL_INTEGER), Column(SQL_INTEGER)}, u"MOD");
    // Without this handler two INTEGER arguments give INTEGER; a string type as the result shows
    // that no rule for numbers corrects the answer.
    EXPECT_EQ(SQL_WVARCHAR, m_result->GetSqlType());
    // The list and the context pointer are let go while the local context still exists, since it
    // is destroyed when this function returns and TearDown comes only after that.
    m_list.Reset();
    m_contextUsed = nullptr;
}

TEST_F(AEScalarFnMetadataFactoryTest, CheckArgumentTypeFamilies)
{
    // A type, the category a function asks for, and whether the two go together. The table shows
    // single pairs, so a category missing for a type is not covered here.
    struct Case
    {
        int16_t m_type;
        ScalarFnArgCategory m_category;
        bool m_accepted;
    };
    // The families are not symmetrical: SQL_BINARY is accepted as an integer and SQL_LONGVARBINARY
    // is not, and a date passes for an interval but not for a count. The type 999 does not exist,
    // yet it passes for ARG_CATEGORY_ANY, which does not look at the type.
    const Case cases[] = {
        {SQL_DECIMAL, ARG_CATEGORY_CHARACTER, true},
        {SQL_VARBINARY, ARG_CATEGORY_CHARACTER, true},
        {SQL_VARCHAR, ARG_CATEGORY_EXACT, true},
        {SQL_TYPE_DATE, ARG_CATEGORY_EXACT, false},
        {SQL_BIT, ARG_CATEGORY_EXACT, true},
        {SQL_INTEGER, ARG_CATEGORY_APPROXIMATE, true},
        {SQL_GUID, ARG_CATEGORY_APPROXIMATE, false},
        {SQL_LONGVARBINARY, ARG_CATEGORY_INTEGER, false},
        {SQL_BINARY, ARG_CATEGORY_INTEGER, true},
        {SQL_TYPE_TIMESTAMP, ARG_CATEGORY_DATE, true},
        {SQL_TYPE_TIME, ARG_CATEGORY_TIME, true},
        {SQL_TYPE_DATE, ARG_CATEGORY_TIMESTAMP, true},
        {SQL_INTERVAL_YEAR, ARG_CATEGORY_INTERVAL, true},
        {SQL_TYPE_DATE, ARG_CATEGORY_INTERVAL, true},
        {SQL_TYPE_DATE, ARG_CATEGORY_COUNT, false},
        {SQL_GUID, ARG_CATEGORY_COUNT, false},
        {999, ARG_CATEGORY_ANY, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_type << " in " << c.m_category);
        // The id and the position only shape the message, so one function serves for the whole
        // table.
        const std::string error = ErrorOf([&] { Factory::CheckArgumentType(43, c.m_type, c.m_category, 1); });
        EXPECT_EQ(c.m_accepted, error.empty()) << error;
    }
    // The message uses the table's own name for the id, LOCATE2 for the form with two arguments,
    // and repeats the position as given, although LOCATE2 has no seventh argument.
    EXPECT_EQ("IncompatibleArgTypeForScalarFn: SQL_GUID, 7, LOCATE2",
              ErrorOf([] { Factory::CheckArgumentType(7, SQL_GUID, ARG_CATEGORY_COUNT, 7); }));
    EXPECT_EQ("IncompatibleArgTypeForScalarFn: SQL_GUID, 2, EXTRACT",
              ErrorOf([] { Factory::CheckArgumentType(30, SQL_GUID, ARG_CATEGORY_COUNT, 2); }));
    // A result of 0 from find means that the text begins with the key; the parameters after it are
    // left open. The same type 999 passed above, where any type was allowed.
    EXPECT_EQ(0u, ErrorOf([] {
                      Factory::CheckArgumentType(43, 999, ARG_CATEGORY_EXACT, 1);
                  }).find("InvalidSqlDataType"));
    // A value that is not one of the categories counts as an internal error and not as a mismatch
    // of types.
    EXPECT_THROW(Factory::CheckArgumentType(43, SQL_INTEGER, static_cast<ScalarFnArgCategory>(10), 1),
                 SEInvalidArgumentException);
}

TEST_F(AEScalarFnMetadataFactoryTest, TypeNameTables)
{
    EXPECT_EQ(SQL_TYPE_DATE, Factory::GetSqlTypeForConvertName(orvel_wstring(u"SQL_TYPE_DATE")));
    // Case is ignored, and the older name without TYPE leads to the same type.
    EXPECT_EQ(SQL_TYPE_DATE, Factory::GetSqlTypeForConvertName(orvel_wstring(u"sql_Date")));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, Factory::GetSqlTypeForConvertName(orvel_wstring(u"SQL_TIMESTAMP")));
    EXPECT_EQ(SQL_WLONGVARCHAR, Factory::GetSqlTypeForConvertName(orvel_wstring(u"SQL_WLONGVARCHAR")));
    // 0 means that the name is not known. CONVERT wants the ODBC names with their prefix, so
    // VARCHAR alone is refused, as is an empty name.
    EXPECT_EQ(0, Factory::GetSqlTypeForConvertName(orvel_wstring(u"VARCHAR")));
    EXPECT_EQ(0, Factory::GetSqlTypeForConvertName(orvel_wstring()));
    EXPECT_EQ(SQL_INTERVAL_DAY_TO_SECOND,
              Factory::GetSqlTypeForCastName(orvel_wstring(u"INTERVAL_DAY TO SECOND")));
    // The multi-word form is known only with the underscore after INTERVAL, as in the assertion
    // above it.
    EXPECT_EQ(0, Factory::GetSqlTypeForCastName(orvel_wstring(u"INTERVAL DAY TO SECOND")));
    EXPECT_EQ(SQL_WVARCHAR, Factory::GetSqlTypeForCastName(orvel_wstring(u"National Char Varying")));
    EXPECT_EQ(SQL_DOUBLE, Factory::GetSqlTypeForCastName(orvel_wstring(u"double precision")));
    // CAST accepts the ODBC names besides the SQL ones. BIGINT shows the difference: it is found
    // with the prefix and not without.
    EXPECT_EQ(SQL_BIGINT, Factory::GetSqlTypeForCastName(orvel_wstring(u"SQL_BIGINT")));
    EXPECT_EQ(0, Factory::GetSqlTypeForCastName(orvel_wstring(u"BIGINT")));
    EXPECT_EQ(0, Factory::GetSqlTypeForCastName(orvel_wstring()));

    EXPECT_EQ(9u, Factory::GetIntervalKeywords().size());
    EXPECT_TRUE(Factory::IsIntervalKeyword(orvel_wstring(u"sql_tsi_frac_second")));
    EXPECT_TRUE(Factory::IsIntervalKeyword(orvel_wstring(u"SQL_TSI_QUARTER")));
    // Begins like the known units but is not among them, so the whole word is compared and not
    // just the prefix.
    EXPECT_FALSE(Factory::IsIntervalKeyword(orvel_wstring(u"SQL_TSI_DECADE")));
    EXPECT_FALSE(Factory::IsIntervalKeyword(orvel_wstring()));
}

TEST_F(AEScalarFnMetadataFactoryTest, CharacterAndNumericResultMetadata)
{
    struct Case
    {
        int16_t m_argumentType;
        uint64_t m_length;
        const char* m_result;
        int64_t m_octetLength;
    };
    // Asked of the library instead of written as a number, because the width of a wide character
    // depends on the database encoding. The rows with a SQL_WCHAR or SQL_WVARCHAR argument use two
    // bytes outright.
    const int64_t wideUnit = Support::EncodingRegistry::GetCodeUnitWidth(
        Support::SqlTypeMetadataFactory::GetDatabaseWCharEncoding());
    // The rows sit on the borders: 256 is the last CHAR, 257 the first VARCHAR, 4097 is still
    // VARCHAR and 4098 is LONGVARCHAR. The argument's own kind does not matter, as SQL_CHAR with
    // 4097 shows. An argument that is not text always has length 256 here, but the length asked
    // for still picks the kind: 10 gives WCHAR(256) and 300 gives WVARCHAR(256).
    const Case cases[] = {
        {SQL_CHAR, 256, "CHAR(256)", 256},
        {SQL_VARCHAR, 257, "VARCHAR(257)", 257},
        {SQL_CHAR, 4097, "VARCHAR(4097)", 4097},
        {SQL_LONGVARCHAR, 4098, "LONGVARCHAR(4098)", 4098},
        {SQL_WCHAR, 10, "WCHAR(10)", 20},
        {SQL_WVARCHAR, 5000, "WLONGVARCHAR(5000)", 10000},
        {SQL_INTEGER, 10, "WCHAR(256)", 256 * wideUnit},
        {SQL_INTEGER, 300, "WVARCHAR(256)", 256 * wideUnit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_result);
        AutoPtr<SqlTypeMetadata> type = Factory::MakeCharacterResultMetadata(c.m_argumentType, c.m_length);
        EXPECT_EQ(c.m_result, Describe(type.Get()));
        // Bytes, not characters: WCHAR(10) takes 20 and VARCHAR(257) takes 257.
        EXPECT_EQ(c.m_octetLength, type->m_octetLength);
    }
    EXPECT_EQ(Support::ENC_UTF16_LE, Factory::MakeCharacterResultMetadata(SQL_WCHAR, 10)->m_encoding);

    AutoPtr<SqlTypeMetadata> bit(MakeType(SQL_BIT, 0));
    // A numeric type is kept as it is; text, below, becomes DOUBLE.
    EXPECT_EQ("BIT", Describe(Factory::MakeNumericResultMetadata(bit.Get()).Get()));
    AutoPtr<SqlTypeMetadata> text(MakeType(SQL_VARCHAR, 5));
    EXPECT_EQ("DOUBLE", Describe(Factory::MakeNumericResultMetadata(text.Get()).Get()));
}

TEST_F(AEScalarFnMetadataFactoryTest, LiteralValues)
{
    Value minusFive = Neg(Int(u"5"));
    EXPECT_TRUE(Factory::IsLiteralValue(minusFive.Get()));
    // The sign is applied by the helper, since the literal under the negation is the unsigned 5.
    EXPECT_EQ(-5, Factory::GetLiteralAsInteger(minusFive.Get()));
    EXPECT_EQ(-5.0, Factory::GetLiteralAsDouble(minusFive.Get()));
    // A plain comparison with 0 cannot tell -0.0 from 0.0, so the sign bit is read. It shows that
    // the negation is done on the double and not on an integer, where the sign would be lost.
    EXPECT_TRUE(std::signbit(Factory::GetLiteralAsDouble(Neg(Int(u"0")).Get())));
    EXPECT_FALSE(Factory::IsLiteralValue(Column(SQL_INTEGER).Get()));
    // A negation is a literal only if its operand is one.
    EXPECT_FALSE(Factory::IsLiteralValue(Neg(Column(SQL_INTEGER)).Get()));
    EXPECT_FALSE(Factory::IsLiteralValue(Param().Get()));

    Value abc = Str(u"'abc'");
    EXPECT_EQ("ScalarFnLiteralConvError: abc", ErrorOf([&] { Factory::GetLiteralAsDouble(abc.Get()); }));
    EXPECT_EQ("ScalarFnIntegerLiteralConvError: abc",
              ErrorOf([&] { Factory::GetLiteralAsInteger(abc.Get()); }));
    EXPECT_EQ("InvalidTimestampFormat: abc", ErrorOf([&] { Factory::GetLiteralAsTimestamp(abc.Get()); }));
    // One above the largest 32-bit integer. The literal is refused and not cut to fit, and the
    // line below shows that 2147483647 itself still passes.
    EXPECT_EQ("ScalarFnIntegerLiteralConvError: 2147483648",
              ErrorOf([] { Factory::GetLiteralAsInteger(Int(u"2147483648").Get()); }));
    EXPECT_EQ(2147483647, Factory::GetLiteralAsInteger(Int(u"2147483647").Get()));

    const Support::TDWTimestamp stamp = Factory::GetLiteralAsTimestamp(Str(u"'2020-01-02 03:04:05'").Get());
    EXPECT_EQ(2020, stamp.Year);
    EXPECT_EQ(5, stamp.Second);

    // A negation whose operand was taken out during a rewrite is no value.
    AENegate* emptied = new AENegate(Int(u"1"));
    // The holder owns the node; the raw pointer is kept because TakeOperand is a method of the
    // negation and not of the value.
    Value holder(emptied);
    emptied->TakeOperand();
    EXPECT_FALSE(Factory::IsLiteralValue(holder.Get()));
    // The helper reports an error of its own for the missing operand instead of following a null
    // pointer.
    EXPECT_EQ("InvalidArgument", ErrorOf([&] { Factory::GetValueMetadata(holder.Get()); }));

    Value column = Column(SQL_VARCHAR, 7);
    // Compares pointers: the negation leads to the very metadata object of its operand, not to a
    // copy, so a change through one is seen through the other.
    EXPECT_EQ(column->GetMetadata(), Factory::GetValueMetadata(Neg(column).Get()));
    EXPECT_EQ(column->GetColumnMetadata(), Factory::GetValueColumnMetadata(Neg(column).Get()));
}

TEST_F(AEScalarFnMetadataFactoryTest, DomainChecks)
{
    const double nan = std::nan("");
    struct Case
    {
        const char* m_call;
        std::function<void()> m_check;
        const char* m_error;
    };
    // Bounds belong to the domain, so ACOS(-1) and SQRT(0) pass. No tolerance is applied: 1e-300
    // is a valid divisor and a valid logarithm argument. Negative zero equals zero and is refused
    // by COT. NaN passes SQRT and LOG, since each comparison with it is false. An exact divisor of
    // 0.000 is zero whatever its scale.
    const Case cases[] = {
        {"ACOS(1.5)", [] { Factory::CheckACosDomain(1.5); }, "ScalarFnDomainError: ACOS"},
        {"ACOS(-1)", [] { Factory::CheckACosDomain(-1); }, ""},
        {"ASIN(-1.01)", [] { Factory::CheckASinDomain(-1.01); }, "ScalarFnDomainError: ASIN"},
        {"ATAN2(0, 0)", [] { Factory::CheckATan2Domain(0, 0); }, "ScalarFnDomainError: ATAN2"},
        {"ATAN2(0, 1)", [] { Factory::CheckATan2Domain(0, 1); }, ""},
        {"COT(0)", [] { Factory::CheckCotDomain(0); }, "ScalarFnDomainError: COT"},
        {"COT(-0)", [] { Factory::CheckCotDomain(-0.0); }, "ScalarFnDomainError: COT"},
        {"LOG(0)", [] { Factory::CheckLogDomain(0); }, "ScalarFnDomainError: LOG"},
        {"LOG10(-1)", [] { Factory::CheckLog10Domain(-1); }, "ScalarFnDomainError: LOG10"},
        {"LOG10(1e-300)", [] { Factory::CheckLog10Domain(1e-300); }, ""},
        {"POWER(0, -1)", [] { Factory::CheckPowerDomain(0, -1); }, "ScalarFnDomainError: POWER"},
        {"POWER(0, 0)", [] { Factory::CheckPowerDomain(0, 0); }, ""},
        {"SQRT(0)", [] { Factory::CheckSqrtDomain(0); }, ""},
        {"SQRT(-1e-9)", [] { Factory::CheckSqrtDomain(-1e-9); }, "ScalarFnDomainError: SQRT"},
        {"SQRT(NaN)", [nan] { Factory::CheckSqrtDomain(nan); }, ""},
        {"LOG(NaN)", [nan] { Factory::CheckLogDomain(nan); }, ""},
        {"divisor 0", [] { Factory::CheckDivisorNotZero(0); }, "DivisionByZero"},
        {"divisor 1e-300", [] { Factory::CheckDivisorNotZero(1e-300); }, ""},
        {"exact divisor 0",
         [] { Factory::CheckExactDivisorNotZero(Support::TDWExactNumericType(orvel_wstring(u"0.000"))); },
         "DivisionByZero"},
        {"exact divisor 0.5",
         [] {
             // The check returns a value as well as throwing: false for a divisor that is not
             // zero.
             EXPECT_FALSE(
                 Factory::CheckExactDivisorNotZero(Support::TDWExactNumericType(orvel_wstring(u"0.5"))));
         },
         ""},
    };
    for (const Case& c : cases)
    {
        // An empty error text stands for a call that returned, so accepted and refused values
        // share this one comparison.
        EXPECT_EQ(c.m_error, ErrorOf(c.m_check)) << c.m_call;
    }
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
