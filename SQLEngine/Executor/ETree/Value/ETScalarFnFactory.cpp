/*
 * Turns a scalar function call of the AE tree into the ET node that computes it. The first
 * MakeNewScalarFn collects facts from the tree node (function id, types, and for two functions
 * something of the first argument) and hands them to the second, whose switch on the id picks the
 * class. Where a class is a template, helpers choose its value type from the result's or an
 * argument's type, so evaluation need not test types again. The argument list travels by reference
 * through the helpers and is moved into the new node at the last step, after the type checks made
 * here.
 */
#include "SQLEngine/Executor/ETree/Value/ETScalarFnFactory.h"

#include <sqlext.h>

#include <string>
#include <utility>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/Executor/ETree/Value/ETAbsFn.h"
#include "SQLEngine/Executor/ETree/Value/ETCeilingFn.h"
#include "SQLEngine/Executor/ETree/Value/ETDatabaseFn.h"
#include "SQLEngine/Executor/ETree/Value/ETDateTimeFn.h"
#include "SQLEngine/Executor/ETree/Value/ETExtractFn.h"
#include "SQLEngine/Executor/ETree/Value/ETIfNullFn.h"
#include "SQLEngine/Executor/ETree/Value/ETMathFn.h"
#include "SQLEngine/Executor/ETree/Value/ETModFn.h"
#include "SQLEngine/Executor/ETree/Value/ETRandFn.h"
#include "SQLEngine/Executor/ETree/Value/ETRoundFn.h"
#include "SQLEngine/Executor/ETree/Value/ETStringFn.h"
#include "SQLEngine/Executor/ETree/Value/ETStringFnOperations.h"
#include "SQLEngine/Executor/ETree/Value/ETTimestampArithmeticFn.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SqlTypeMetadata;

using Metadata = std::vector<SqlTypeMetadata*>;
using Arguments = AutoPtr<ETValueList>;

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETScalarFnFactory.cpp";

// These ids must stay equal to the case labels of LENGTH (6) and EXTRACT (30) in the switch below;
// the first MakeNewScalarFn uses them to decide which extra facts to collect.
constexpr ScalarFnId FN_LENGTH = 6;
constexpr ScalarFnId FN_EXTRACT = 30;

// The source unit and the line: the parameters of "LogicError" and "InvalidAET".
std::vector<orvel_wstring> SourcePosition(int32_t line)
{
    return {orvel_wstring::FromAscii(SOURCE_UNIT), orvel_wstring::FromAscii(std::to_string(line))};
}

// Carries a type as an empty value, so that a generic lambda can receive it as an argument and get
// it back through decltype.
template <typename T> struct ValueTag
{
    using Type = T;
};

[[noreturn]] void RaiseInvalidArgument(int32_t line)
{
    throw SEInvalidArgumentException("MakeNewScalarFn", SOURCE_UNIT, line);
}

orvel_wstring TypeName(const SqlTypeMetadata& type)
{
    return Support::SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(type.GetSqlType());
}

[[noreturn]] void RaiseInvalidType(const SqlTypeMetadata& type)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidSqlDataType), {TypeName(type)});
}

// Turns a type that may be missing into a reference, or raises InvalidArgument. Callers pass their
// own __LINE__, so the error points at the case that needed the type and not at this helper.
const SqlTypeMetadata& Required(const SqlTypeMetadata* type, int32_t line)
{
    if (nullptr == type)
    {
        RaiseInvalidArgument(line);
    }
    return *type;
}

// Whether text of the type takes the wide (orvel_wstring) form: the wide
// types, and narrow text in a multi-byte encoding, whose lengths and
// positions count characters. Types other than text are refused.
bool IsWideText(const SqlTypeMetadata& type)
{
    // The SQL type decides first, so a number or a date raises InvalidSqlDataType before any node
    // is made. For narrow text the encoding still has a say, through UsesWideForm.
    switch (type.GetSqlType())
    {
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return ETStringFnOperations::UsesWideForm(type);
    default:
        RaiseInvalidType(type);
    }
}

// The same by the narrow-character flag alone: every type that is not
// narrow text takes the wide form.
bool IsWideByFlag(const SqlTypeMetadata& type)
{
    // Nothing is refused here, unlike in IsWideText: a type without the flag gives true at once.
    // INSERT and LENGTH use this test and so get past types for which IsWideText would raise.
    return !type.m_isCharacter || ETStringFnOperations::UsesWideForm(type);
}

// Callers work out isWide first, so a refused type raises while the list is still untouched in a;
// only the branch taken moves it into the node.
template <template <typename> class Fn> ETValueExpr* MakeText(bool isWide, const Metadata& m, Arguments& a)
{
    if (isWide)
    {
        return new Fn<orvel_wstring>(m, std::move(a));
    }
    return new Fn<std::string>(m, std::move(a));
}

// Calls make with the ValueTag of the value type of a numeric type id.
template <typename Make> ETValueExpr* ForNumericType(const SqlTypeMetadata& type, Make&& make)
{
    // GetTDWType has separate ids for signed and unsigned integers, so m_isUnsigned need not be
    // consulted as in MakeSign. FLOAT and DOUBLE share double; only REAL is computed in float.
    switch (type.GetTDWType())
    {
    case Support::TDW_SQL_NUMERIC:
    case Support::TDW_SQL_DECIMAL:
        return make(ValueTag<Support::TDWExactNumericType>());
    case Support::TDW_SQL_STINYINT:
        return make(ValueTag<signed char>());
    case Support::TDW_SQL_UTINYINT:
        return make(ValueTag<unsigned char>());
    case Support::TDW_SQL_SSMALLINT:
        return make(ValueTag<short>());
    case Support::TDW_SQL_USMALLINT:
        return make(ValueTag<unsigned short>());
    case Support::TDW_SQL_SINTEGER:
        return make(ValueTag<int>());
    case Support::TDW_SQL_UINTEGER:
        return make(ValueTag<unsigned int>());
    case Support::TDW_SQL_SBIGINT:
        return make(ValueTag<long long>());
    case Support::TDW_SQL_UBIGINT:
        return make(ValueTag<unsigned long long>());
    case Support::TDW_SQL_REAL:
        return make(ValueTag<float>());
    case Support::TDW_SQL_FLOAT:
    case Support::TDW_SQL_DOUBLE:
        return make(ValueTag<double>());
    default:
        RaiseInvalidType(type);
    }
}

// Builds Fn for the C++ type that stands for the result type; a signed INTEGER result makes ROUND
// an ETRoundFn<int>. ETRoundFn and ETTruncateFn also read their first argument through this type,
// so that argument must be delivered in the result's type.
template <template <typename> class Fn>
ETValueExpr* MakeNumeric(const SqlTypeMetadata& result, const Metadata& m, Arguments& a)
{
    return ForNumericType(result, [&](auto tag) -> ETValueExpr* {
        return new Fn<typename decltype(tag)::Type>(m, std::move(a));
    });
}

// SIGN: the value type by the result's SQL type; an integer argument is
// read in its own signedness, so an unsigned value is never negative.
ETValueExpr* MakeSign(const SqlTypeMetadata& result, const Metadata& m, Arguments& a)
{
    // Signedness comes from the argument, not from the result. With no types, or a null first one,
    // it falls back to signed instead of raising at this point.
    const bool isUnsigned = !m.empty() && (nullptr != m[0]) && m[0]->m_isUnsigned;
    switch (result.GetSqlType())
    {
    case SQL_TINYINT:
        // The byte 0xC8 is 200 as unsigned char but -56 as signed char, so the wrong class would
        // turn a sign of 1 into -1. The cast gives the conditional a common pointer type; two
        // pointers to different classes would not compile.
        return isUnsigned ? static_cast<ETValueExpr*>(new ETSignFn<unsigned char>(m, std::move(a)))
                          : new ETSignFn<signed char>(m, std::move(a));
    case SQL_SMALLINT:
        return isUnsigned ? static_cast<ETValueExpr*>(new ETSignFn<unsigned short>(m, std::move(a)))
                          : new ETSignFn<short>(m, std::move(a));
    case SQL_INTEGER:
        return isUnsigned ? static_cast<ETValueExpr*>(new ETSignFn<unsigned int>(m, std::move(a)))
                          : new ETSignFn<int>(m, std::move(a));
    case SQL_BIGINT:
        return isUnsigned ? static_cast<ETValueExpr*>(new ETSignFn<unsigned long long>(m, std::move(a)))
                          : new ETSignFn<long long>(m, std::move(a));
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return new ETSignFn<Support::TDWExactNumericType>(m, std::move(a));
    case SQL_REAL:
        return new ETSignFn<float>(m, std::move(a));
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return new ETSignFn<double>(m, std::move(a));
    default:
        RaiseInvalidType(result);
    }
}

constexpr uint32_t FieldBit(ETExtractField field)
{
    // One bit per field, so a set of fields is an OR of bits and membership a single AND. The
    // field's number must be below 32.
    return uint32_t(1) << field;
}

template <typename R>
ETValueExpr* MakeExtractOf(const Metadata& m, Arguments& a, ETExtractField field, uint32_t accepted,
                           const orvel_wstring& keyword)
{
    // The test comes before the list is moved. For DAY TO MINUTE, accepted is DAY | HOUR | MINUTE:
    // HOUR finds its bit and passes, while SECOND gives 0 and raises InvalidExtractType with the
    // type's name and the keyword.
    if (0 == (accepted & FieldBit(field)))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidExtractType), {TypeName(*m[1]), keyword});
    }
    return new ETExtractFn<R>(m, std::move(a), field);
}

// EXTRACT: the record of the value's type (the second argument); the
// field must be one of an interval type's own. A timestamp passes any
// field, an unknown keyword included.
ETValueExpr* MakeExtract(const ETScalarFnFactory::ScalarFnFacts& facts, Arguments& a)
{
    const Metadata& m = facts.m_argumentMetadata;
    // The second type is required because it selects the record, and MakeExtractOf reads m[1]
    // again without a test of its own. The first type belongs to the keyword and is not looked at.
    if ((m.size() < 2) || (nullptr == m[1]))
    {
        RaiseInvalidArgument(__LINE__);
    }
    // The keyword becomes a field number once, while the node is built, and the node is given the
    // number. The text is kept at hand only for the error.
    const ETExtractField field = GetExtractField(facts.m_extractKeyword);
    const orvel_wstring& keyword = facts.m_extractKeyword;
    constexpr uint32_t YEAR = FieldBit(FIELD_YEAR);
    constexpr uint32_t MONTH = FieldBit(FIELD_MONTH);
    constexpr uint32_t DAY = FieldBit(FIELD_DAY);
    constexpr uint32_t HOUR = FieldBit(FIELD_HOUR);
    constexpr uint32_t MINUTE = FieldBit(FIELD_MINUTE);
    constexpr uint32_t SECOND = FieldBit(FIELD_SECOND);
    using namespace Support;
    switch (m[1]->GetSqlType())
    {
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return new ETExtractFn<TDWTimestamp>(m, std::move(a), field);
    case SQL_INTERVAL_YEAR:
        return MakeExtractOf<TDWSingleFieldInterval>(m, a, field, YEAR, keyword);
    case SQL_INTERVAL_MONTH:
        return MakeExtractOf<TDWSingleFieldInterval>(m, a, field, MONTH, keyword);
    case SQL_INTERVAL_DAY:
        return MakeExtractOf<TDWSingleFieldInterval>(m, a, field, DAY, keyword);
    case SQL_INTERVAL_HOUR:
        return MakeExtractOf<TDWSingleFieldInterval>(m, a, field, HOUR, keyword);
    case SQL_INTERVAL_MINUTE:
        return MakeExtractOf<TDWSingleFieldInterval>(m, a, field, MINUTE, keyword);
    case SQL_INTERVAL_SECOND:
        return MakeExtractOf<TDWSecondInterval>(m, a, field, SECOND, keyword);
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return MakeExtractOf<TDWYearMonthInterval>(m, a, field, YEAR | MONTH, keyword);
    case SQL_INTERVAL_DAY_TO_HOUR:
        return MakeExtractOf<TDWDayHourInterval>(m, a, field, DAY | HOUR, keyword);
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return MakeExtractOf<TDWDayMinuteInterval>(m, a, field, DAY | HOUR | MINUTE, keyword);
    case SQL_INTERVAL_DAY_TO_SECOND:
        return MakeExtractOf<TDWDaySecondInterval>(m, a, field, DAY | HOUR | MINUTE | SECOND, keyword);
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return MakeExtractOf<TDWHourMinuteInterval>(m, a, field, HOUR | MINUTE, keyword);
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return MakeExtractOf<TDWHourSecondInterval>(m, a, field, HOUR | MINUTE | SECOND, keyword);
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return MakeExtractOf<TDWMinuteSecondInterval>(m, a, field, MINUTE | SECOND, keyword);
    default:
        RaiseInvalidType(*m[1]);
    }
}

// A function without arguments: the (empty) list is dropped.
template <typename Fn> ETValueExpr* MakeNullary(Arguments& a)
{
    a.Reset();
    return new Fn();
}

// The first expected argument's type, which the character functions
// dispatch on.
const SqlTypeMetadata& FirstArgument(const Metadata& m, int32_t line)
{
    // An empty vector is treated like a null first entry: both raise InvalidArgument with the
    // caller's line, and m[0] is not read when there is none.
    return Required(m.empty() ? nullptr : m[0], line);
}

} // namespace

// Reduces the tree node to ScalarFnFacts, so that the choice of class in the other overload needs
// no tree. The node's own argument list is consulted only for facts; the new node evaluates the
// expressions in arguments.
ETValueExpr* ETScalarFnFactory::MakeNewScalarFn(AEScalarFn* node, DSIExtDataEngineContext* context,
                                                AutoPtr<ETValueList> arguments)
{
    if (nullptr == node)
    {
        RaiseInvalidArgument(__LINE__);
    }
    ScalarFnFacts facts;
    facts.m_id = node->GetScalarFnId();
    facts.m_resultMetadata = node->GetMetadata();
    // Only pointers are copied, so the types must stay alive until the new node is built;
    // ETFixedArityFn then keeps copies of its own.
    for (SqlTypeMetadata* type : node->GetArgumentMetadata())
    {
        facts.m_argumentMetadata.push_back(type);
    }
    AEValueList* list = node->GetArguments();
    const bool hasFirst = (nullptr != list) && (0 < list->GetNumChildren());
    // LENGTH chooses its form by the type the first argument itself has, which may differ from the
    // expected type in the argument metadata.
    if (hasFirst && (FN_LENGTH == facts.m_id))
    {
        facts.m_firstArgumentType = list->GetChild(0)->GetAsValueExpr()->GetMetadata();
    }
    // The first argument of EXTRACT must be a literal naming the field, such as YEAR. Its text is
    // read now because the choice of class checks the field against the interval type. A call
    // without it is a malformed tree, hence InvalidAET and not InvalidArgument.
    if (FN_EXTRACT == facts.m_id)
    {
        if (!hasFirst)
        {
            throw AEInvalidAetException(SourcePosition(__LINE__));
        }
        facts.m_extractKeyword = list->GetChild(0)->GetAsValueExpr()->GetAsLiteral()->GetLiteralValue();
    }
    return MakeNewScalarFn(facts, context, std::move(arguments));
}

// Builds from the facts alone. The list is passed by value, so the caller gives it up: on success
// the node or this call has disposed of it, and when a type is refused it goes with the parameter.
// The new node comes back as a bare pointer that the caller must take over.
ETValueExpr* ETScalarFnFactory::MakeNewScalarFn(const ScalarFnFacts& facts, DSIExtDataEngineContext* context,
                                                AutoPtr<ETValueList> arguments)
{
    const Metadata& m = facts.m_argumentMetadata;
    Arguments& a = arguments;
    switch (facts.m_id)
    {
    // ASCII and LOCATE return numbers, so their result type says nothing about the form of the
    // text and they go by the first argument. LCASE, LEFT and others with a text result go by that
    // result's type.
    case 0: // ASCII
        return MakeText<ETAsciiFn>(IsWideText(FirstArgument(m, __LINE__)), m, a);
    case 1: // CHAR
        return new ETCharFn(m, std::move(a));
    case 2: // CONCAT
        return new ETConcatFn(m, std::move(a));
    case 3: // INSERT
        return MakeText<ETInsertFn>(IsWideByFlag(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 4:  // LCASE
    case 74: // LOWER
        return MakeText<ETLCaseFn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 5: // LEFT
        return MakeText<ETLeftFn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 6: // LENGTH
        // A caller that fills ScalarFnFacts itself must set m_firstArgumentType for LENGTH; a null
        // one raises InvalidArgument.
        return MakeText<ETLengthFn>(IsWideByFlag(Required(facts.m_firstArgumentType, __LINE__)), m, a);
    case 7: // LOCATE (2)
        return MakeText<ETLocate2Fn>(IsWideText(FirstArgument(m, __LINE__)), m, a);
    case 8: // LOCATE (3)
        return MakeText<ETLocate3Fn>(IsWideText(FirstArgument(m, __LINE__)), m, a);
    case 9: // LTRIM
        return MakeText<ETLTrimFn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 10: // REPEAT
        return new ETRepeatFn(m, std::move(a));
    case 11: // REPLACE
        return MakeText<ETReplaceFn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 12: // RIGHT
        return MakeText<ETRightFn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 13: // RTRIM
        return MakeText<ETRTrimFn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 14: // SOUNDEX
        return MakeText<ETSoundExFn>(IsWideText(FirstArgument(m, __LINE__)), m, a);
    case 15: // SPACE
        // SPACE has a count and no text argument to take an encoding from, so the result type
        // supplies it.
        return new ETSpaceFn(m, std::move(a), Required(facts.m_resultMetadata, __LINE__).m_encoding);
    case 16: // SUBSTRING (3)
        return MakeText<ETSubstring3Fn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 17: // SUBSTRING (2)
        return MakeText<ETSubstring2Fn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 18: // UCASE
    case 75: // UPPER
        return MakeText<ETUCaseFn>(IsWideText(Required(facts.m_resultMetadata, __LINE__)), m, a);
    case 19: // CURDATE
    case 21: // CURRENT_DATE
        return MakeNullary<ETCurDateFn>(a);
    case 20: // CURTIME
    case 22: // CURRENT_TIME
        return MakeNullary<ETCurTimeFn>(a);
    case 23: // CURRENT_TIME (precision)
        return new ETCurrentTime1Fn(m, std::move(a));
    case 24: // CURRENT_TIMESTAMP
        return MakeNullary<ETCurTimestampFn>(a);
    case 25: // CURRENT_TIMESTAMP (precision)
        return new ETCurTimestamp1Fn(m, std::move(a));
    case 26: // DAYNAME
        return new ETDayNameFn(m, std::move(a));
    case 27: // DAYOFMONTH
        return new ETDayOfMonthFn(m, std::move(a));
    case 28: // DAYOFWEEK
        return new ETDayOfWeekFn(m, std::move(a));
    case 29: // DAYOFYEAR
        return new ETDayOfYearFn(m, std::move(a));
    case 30: // EXTRACT
        return MakeExtract(facts, a);
    case 31: // HOUR
        return new ETHourFn(m, std::move(a));
    case 32: // MINUTE
        return new ETMinuteFn(m, std::move(a));
    case 33: // MONTH
        return new ETMonthFn(m, std::move(a));
    case 34: // MONTHNAME
        return new ETMonthNameFn(m, std::move(a));
    case 35: // NOW
        return MakeNullary<ETNowFn>(a);
    case 36: // QUARTER
        return new ETQuarterFn(m, std::move(a));
    case 37: // SECOND
        return new ETSecondFn(m, std::move(a));
    case 38: // TIMESTAMPADD
        return new ETTimestampAddFn(m, std::move(a));
    case 39: // TIMESTAMPDIFF
        return new ETTimestampDiffFn(m, std::move(a));
    case 40: // WEEK
        return new ETWeekFn(m, std::move(a));
    case 41: // WEEK_ISO
        return new ETWeekIsoFn(m, std::move(a));
    case 42: // YEAR
        return new ETYearFn(m, std::move(a));
    case 43: // ABS
        // ABS, CEILING, FLOOR, MOD, ROUND and TRUNCATE have one instance per numeric type and
        // dispatch on the result type. Functions such as ACOS, EXP or SQRT have a single class and
        // need no dispatch.
        return MakeNumeric<ETAbsFn>(Required(facts.m_resultMetadata, __LINE__), m, a);
    case 44: // ACOS
        return new ETACosFn(m, std::move(a));
    case 45: // ASIN
        return new ETASinFn(m, std::move(a));
    case 46: // ATAN
        return new ETATanFn(m, std::move(a));
    case 47: // ATAN2
        return new ETATan2Fn(m, std::move(a));
    case 48: // CEILING
        return MakeNumeric<ETCeilingFn>(Required(facts.m_resultMetadata, __LINE__), m, a);
    case 49: // COS
        return new ETCosFn(m, std::move(a));
    case 50: // COT
        return new ETCotFn(m, std::move(a));
    case 51: // DEGREES
        return new ETDegreesFn(m, std::move(a));
    case 52: // EXP
        return new ETExpFn(m, std::move(a));
    case 53: // FLOOR
        return MakeNumeric<ETFloorFn>(Required(facts.m_resultMetadata, __LINE__), m, a);
    case 54: // LOG
        return new ETLogFn(m, std::move(a));
    case 55: // LOG10
        return new ETLog10Fn(m, std::move(a));
    case 56: // MOD
        return MakeNumeric<ETModFn>(Required(facts.m_resultMetadata, __LINE__), m, a);
    case 57: // PI
        return MakeNullary<ETPiFn>(a);
    case 58: // POWER
        return new ETPowerFn(m, std::move(a));
    case 59: // RADIANS
        return new ETRadiansFn(m, std::move(a));
    case 60: // RAND
        return MakeNullary<ETRand0Fn>(a);
    case 61: // RAND (seed)
        return new ETRand1Fn(m, std::move(a));
    case 62: // ROUND
        return MakeNumeric<ETRoundFn>(Required(facts.m_resultMetadata, __LINE__), m, a);
    case 63: // SIGN
        return MakeSign(Required(facts.m_resultMetadata, __LINE__), m, a);
    case 64: // SIN
        return new ETSinFn(m, std::move(a));
    case 65: // SQRT
        return new ETSqrtFn(m, std::move(a));
    case 66: // TAN
        return new ETTanFn(m, std::move(a));
    case 67: // TRUNCATE
        return MakeNumeric<ETTruncateFn>(Required(facts.m_resultMetadata, __LINE__), m, a);
    case 68: // DATABASE
        // ETDatabaseFn is built from the context, so MakeNullary, which calls a constructor
        // without parameters, does not fit; the list is dropped by hand instead. USER below works
        // alike.
        a.Reset();
        return new ETDatabaseFn(context);
    case 69: // IFNULL
        return new ETIfNullFn(m, std::move(a));
    case 70: // NULL
        return MakeNullary<ETNullFn>(a);
    case 71: // USER
        a.Reset();
        return new ETUserFn(context);
    case 72: // CONVERT
    case 73: // CAST
        // CONVERT and CAST have ids but no scalar function node here, so meeting one is reported
        // as LogicError, an error of the engine rather than of the call's arguments.
        throw SELogicErrorException(SourcePosition(__LINE__));
    // Every id from 0 to 75 has a case above, so this catches the numbers outside that range.
    default:
        RaiseInvalidArgument(__LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
