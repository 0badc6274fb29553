/*
 * Works out the result and argument types of scalar function calls and supplies the checks,
 * type-name lookups and literal readers that go with them. MakeResultMetadata and CheckArguments
 * bundle a call and pass it to RunResultRule or RunArgumentCheck; the first may run the rule twice
 * when a parameter changes type in between. The only state is a set of constant tables, built on
 * first use. Literals are read through at most one negation, as -5 is a negation over the literal
 * 5. Bad query input ends in a SQL error, a wrong call from the builder in
 * SEInvalidArgumentException.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnRules.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "Support/NumberConverter.h"
#include "Support/ProductException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;
using namespace Orvel::SQLEngine::AEScalarFnRules;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.cpp";

// The types of each argument family, tried in this order: an unknown
// argument type fails on the first one with "InvalidSqlDataType".
const std::vector<int16_t>& GetCategoryTypes(ScalarFnArgCategory category)
{
    // The category is the index into this array, so the rows must keep the order of the
    // enumerators. ARG_CATEGORY_ANY is the array's size and has no row: callers have to deal with
    // it first, as CheckArgumentType does.
    static const std::vector<int16_t> s_types[ARG_CATEGORY_ANY] = {
        {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR},
        {SQL_NUMERIC, SQL_DECIMAL},
        {SQL_FLOAT, SQL_REAL},
        {SQL_INTEGER, SQL_TINYINT, SQL_SMALLINT, SQL_BIGINT},
        {SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, SQL_DATE, SQL_TIMESTAMP, SQL_CHAR, SQL_VARCHAR, SQL_WCHAR,
         SQL_WVARCHAR},
        {SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP, SQL_TIME, SQL_TIMESTAMP, SQL_CHAR, SQL_VARCHAR, SQL_WCHAR,
         SQL_WVARCHAR},
        {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIME, SQL_TYPE_DATE, SQL_TIMESTAMP, SQL_TIME, SQL_DATE, SQL_CHAR,
         SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR},
        {SQL_INTERVAL_DAY, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND,
         SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE,
         SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MONTH, SQL_INTERVAL_SECOND, SQL_INTERVAL_YEAR,
         SQL_INTERVAL_YEAR_TO_MONTH, SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR},
        {SQL_NUMERIC, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER},
    };
    return s_types[category];
}

typedef std::vector<std::pair<orvel_wstring, int16_t>> TypeNameTable;

// Converts the ASCII names once, so that lookups compare wide strings without converting again.
TypeNameTable MakeTypeNameTable(std::initializer_list<std::pair<const char*, int16_t>> rows)
{
    TypeNameTable table;
    table.reserve(rows.size());
    for (const auto& row : rows)
    {
        table.emplace_back(orvel_wstring::FromAscii(row.first), row.second);
    }
    return table;
}

// Answers 0 for a null or unlisted name. In ODBC 0 is SQL_UNKNOWN_TYPE, so it cannot be mistaken
// for the type of a row.
int16_t FindTypeName(const TypeNameTable& table, const orvel_wstring& name)
{
    if (name.IsNull())
    {
        return 0;
    }
    for (const auto& row : table)
    {
        if (row.first.IsEqual(name, false))
        {
            return row.second;
        }
    }
    return 0;
}

// The function name travels as the error's parameter, so the checks of all functions share one
// message.
[[noreturn]] void RaiseDomainError(const char* function)
{
    RaiseSqlError(ScalarFnDomainError, {orvel_wstring::FromAscii(function)});
}

// The literal a literal argument stands for: itself, or the operand of a
// negation over it.
// The operand of a negation, or the argument itself.
AEValueExpr* LookThroughNegation(AEValueExpr* argument)
{
    if (AE_NT_NEGATE != argument->GetNodeType())
    {
        return argument;
    }
    // One level only: for -(-5) the answer is the inner negation, which GetLiteral then refuses.
    AENode* operand = argument->GetChild(0);
    if (nullptr == operand)
    {
        throw SEInvalidArgumentException("LookThroughNegation", SOURCE_UNIT, __LINE__);
    }
    return operand->GetAsValueExpr();
}

// Hands the sign back separately, since the literal's text does not contain it: for -5 the answer
// is the literal 5 with isNegated true. Anything but a literal or a negated literal is an error,
// so callers that are not sure ask IsLiteralValue first.
AELiteral* GetLiteral(AEValueExpr* argument, bool& isNegated)
{
    isNegated = (AE_NT_NEGATE == argument->GetNodeType());
    AEValueExpr* value = LookThroughNegation(argument);
    if (AE_NT_LITERAL != value->GetNodeType())
    {
        throw SEInvalidArgumentException("GetLiteral", SOURCE_UNIT, __LINE__);
    }
    return value->GetAsLiteral();
}

} // namespace

// Runs the function's result rule, which fills the three outputs, then looks for arguments where
// the rule expects a number and an aggregated parameter can take a numeric type. If one was
// retyped, the types derived from it are out of date, and the rule runs a second time from empty
// outputs.
void AEScalarFnMetadataFactory::MakeResultMetadata(DSIExtDataEngineContext* context,
                                                   const orvel_wstring& name, ScalarFnId id,
                                                   AEValueList* arguments,
                                                   AutoPtr<SqlTypeMetadata>& resultMetadata,
                                                   AutoPtr<DSI::DSIColumnMetadata>& columnMetadata,
                                                   AutoVector<SqlTypeMetadata>& argumentMetadata)
{
    if ((id < 0) || (id >= SCALAR_FN_ID_COUNT))
    {
        RaiseSqlError(InvalidScalarFnName, {name});
    }
    const FunctionCall call{context, name, id, arguments};
    // Stands for the caller's own three holders, which is why the code below can read the rule's
    // answers from them and clear them for the second run.
    RuleOutputs outputs{resultMetadata, columnMetadata, argumentMetadata};
    RunResultRule(call, outputs);
    // A MIN or MAX of a parameter where a number goes (ABS(MAX(?)),
    // ROUND(MAX(?), 2)) takes any number, as the parameter would there: the
    // function computes on the value bound.
    bool isRetyped = false;
    // A call without an argument list counts as having no arguments. The loop is also bounded by
    // the metadata, because a rule need not describe every argument.
    const size_t count = (nullptr == arguments) ? 0 : static_cast<size_t>(arguments->GetNumChildren());
    for (size_t i = 0; (i < count) && (i < argumentMetadata.size()); ++i)
    {
        const SqlTypeMetadata* expected = argumentMetadata[i];
        if ((nullptr != expected) && (expected->m_isExactNumeric || expected->m_isApproximateNumeric))
        {
            AEValueExpr* argument = arguments->GetChild(i)->GetAsValueExpr();
            // The call stands to the left of || so that it runs for each numeric position; the
            // other way round, the first retyped argument would keep the later ones from being
            // typed.
            isRetyped = AEParameter::TypeAggregatedForArithmetic(argument, nullptr) || isRetyped;
        }
    }
    if (isRetyped)
    {
        resultMetadata.Reset();
        columnMetadata.Reset();
        // The list has to be emptied because a rule may append to it, as
        // MakeConversionResultMetadata does: two entries from the first run would otherwise become
        // four.
        argumentMetadata.DeleteClear();
        RunResultRule(call, outputs);
    }
}

// Checks the arguments without producing any metadata. The range test on id is the same as in
// MakeResultMetadata, so an unknown function gives the same error on either path.
void AEScalarFnMetadataFactory::CheckArguments(DSIExtDataEngineContext* context, const orvel_wstring& name,
                                               ScalarFnId id, AEValueList* arguments)
{
    if ((id < 0) || (id >= SCALAR_FN_ID_COUNT))
    {
        RaiseSqlError(InvalidScalarFnName, {name});
    }
    RunArgumentCheck(FunctionCall{context, name, id, arguments});
}

// Accepts the argument when it can be converted into at least one type of the family, trying the
// types in table order. The error names the argument's type, its position and the function.
void AEScalarFnMetadataFactory::CheckArgumentType(ScalarFnId id, int16_t argumentType,
                                                  ScalarFnArgCategory category, uint16_t position)
{
    // Keeps the value within the table that GetCategoryTypes indexes without a check of its own.
    if ((category < ARG_CATEGORY_CHARACTER) || (category > ARG_CATEGORY_ANY))
    {
        throw SEInvalidArgumentException("CheckArgumentType", SOURCE_UNIT, __LINE__);
    }
    if (ARG_CATEGORY_ANY == category)
    {
        return;
    }
    // The argument is the source of a conversion into one of the family's types.
    for (int16_t type : GetCategoryTypes(category))
    {
        if (AEUtils::AreTypesCompatible(type, argumentType))
        {
            return;
        }
    }
    RaiseSqlError(IncompatibleArgTypeForScalarFn,
                  {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(argumentType),
                   NumberConverter::ConvertUInt16ToWString(position), GetDisplayName(id)});
}

// Looks up the type names that the ODBC CONVERT function uses. An unknown name answers 0, leaving
// the error to the caller.
int16_t AEScalarFnMetadataFactory::GetSqlTypeForConvertName(const orvel_wstring& name)
{
    static const TypeNameTable s_names = MakeTypeNameTable({
        {"SQL_BIGINT", SQL_BIGINT},
        {"SQL_BINARY", SQL_BINARY},
        {"SQL_BIT", SQL_BIT},
        {"SQL_CHAR", SQL_CHAR},
        {"SQL_DECIMAL", SQL_DECIMAL},
        {"SQL_DOUBLE", SQL_DOUBLE},
        {"SQL_FLOAT", SQL_FLOAT},
        {"SQL_GUID", SQL_GUID},
        {"SQL_INTEGER", SQL_INTEGER},
        {"SQL_LONGVARBINARY", SQL_LONGVARBINARY},
        {"SQL_LONGVARCHAR", SQL_LONGVARCHAR},
        {"SQL_NUMERIC", SQL_NUMERIC},
        {"SQL_REAL", SQL_REAL},
        {"SQL_SMALLINT", SQL_SMALLINT},
        // The ODBC 2 names give the ODBC 3 codes.
        {"SQL_TYPE_DATE", SQL_TYPE_DATE},
        {"SQL_DATE", SQL_TYPE_DATE},
        {"SQL_TYPE_TIME", SQL_TYPE_TIME},
        {"SQL_TIME", SQL_TYPE_TIME},
        {"SQL_TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP},
        {"SQL_TIMESTAMP", SQL_TYPE_TIMESTAMP},
        {"SQL_INTERVAL_DAY", SQL_INTERVAL_DAY},
        {"SQL_INTERVAL_DAY_TO_HOUR", SQL_INTERVAL_DAY_TO_HOUR},
        {"SQL_INTERVAL_DAY_TO_MINUTE", SQL_INTERVAL_DAY_TO_MINUTE},
        {"SQL_INTERVAL_DAY_TO_SECOND", SQL_INTERVAL_DAY_TO_SECOND},
        {"SQL_INTERVAL_HOUR", SQL_INTERVAL_HOUR},
        {"SQL_INTERVAL_HOUR_TO_MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE},
        {"SQL_INTERVAL_HOUR_TO_SECOND", SQL_INTERVAL_HOUR_TO_SECOND},
        {"SQL_INTERVAL_MINUTE", SQL_INTERVAL_MINUTE},
        {"SQL_INTERVAL_MINUTE_TO_SECOND", SQL_INTERVAL_MINUTE_TO_SECOND},
        {"SQL_INTERVAL_MONTH", SQL_INTERVAL_MONTH},
        {"SQL_INTERVAL_SECOND", SQL_INTERVAL_SECOND},
        {"SQL_INTERVAL_YEAR", SQL_INTERVAL_YEAR},
        {"SQL_INTERVAL_YEAR_TO_MONTH", SQL_INTERVAL_YEAR_TO_MONTH},
        {"SQL_TINYINT", SQL_TINYINT},
        {"SQL_VARBINARY", SQL_VARBINARY},
        {"SQL_VARCHAR", SQL_VARCHAR},
        {"SQL_WCHAR", SQL_WCHAR},
        {"SQL_WVARCHAR", SQL_WVARCHAR},
        {"SQL_WLONGVARCHAR", SQL_WLONGVARCHAR},
    });
    return FindTypeName(s_names, name);
}

int16_t AEScalarFnMetadataFactory::GetSqlTypeForCastName(const orvel_wstring& name)
{
    // BIGINT, TINYINT, the binary, long and GUID types are reached by their
    // ODBC names only. Two interval names are written with an underscore, as
    // the dialect has them.
    static const TypeNameTable s_names = MakeTypeNameTable({
        {"CHARACTER", SQL_CHAR},
        {"CHAR", SQL_CHAR},
        {"CHARACTER VARYING", SQL_VARCHAR},
        {"CHAR VARYING", SQL_VARCHAR},
        {"VARCHAR", SQL_VARCHAR},
        {"NATIONAL CHARACTER", SQL_WCHAR},
        {"NATIONAL CHAR", SQL_WCHAR},
        {"NCHAR", SQL_WCHAR},
        {"NATIONAL CHARACTER VARYING", SQL_WVARCHAR},
        {"NATIONAL CHAR VARYING", SQL_WVARCHAR},
        {"NCHAR VARYING", SQL_WVARCHAR},
        {"BIT", SQL_BIT},
        {"NUMERIC", SQL_NUMERIC},
        {"DECIMAL", SQL_DECIMAL},
        {"DEC", SQL_DECIMAL},
        {"INTEGER", SQL_INTEGER},
        {"INT", SQL_INTEGER},
        {"SMALLINT", SQL_SMALLINT},
        {"DATE", SQL_TYPE_DATE},
        {"TIME", SQL_TYPE_TIME},
        {"TIMESTAMP", SQL_TYPE_TIMESTAMP},
        {"FLOAT", SQL_FLOAT},
        {"REAL", SQL_REAL},
        {"DOUBLE PRECISION", SQL_DOUBLE},
        {"INTERVAL DAY", SQL_INTERVAL_DAY},
        {"INTERVAL DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR},
        {"INTERVAL DAY TO MINUTE", SQL_INTERVAL_DAY_TO_MINUTE},
        {"INTERVAL_DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND},
        {"INTERVAL HOUR", SQL_INTERVAL_HOUR},
        {"INTERVAL HOUR TO MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE},
        {"INTERVAL_HOUR TO SECOND", SQL_INTERVAL_HOUR_TO_SECOND},
        {"INTERVAL MINUTE", SQL_INTERVAL_MINUTE},
        {"INTERVAL MINUTE TO SECOND", SQL_INTERVAL_MINUTE_TO_SECOND},
        {"INTERVAL MONTH", SQL_INTERVAL_MONTH},
        {"INTERVAL SECOND", SQL_INTERVAL_SECOND},
        {"INTERVAL YEAR", SQL_INTERVAL_YEAR},
        {"INTERVAL YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH},
    });
    // The dialect's names go first and the ODBC names are the fallback: INT is found in this
    // table, SQL_BIGINT only in the other one, and plain BIGINT in neither, which gives 0.
    const int16_t type = FindTypeName(s_names, name);
    return (0 != type) ? type : GetSqlTypeForConvertName(name);
}

// The interval names that ODBC defines for TIMESTAMPADD and TIMESTAMPDIFF. The static vector lives
// until the program ends, so the reference may be kept.
const std::vector<orvel_wstring>& AEScalarFnMetadataFactory::GetIntervalKeywords()
{
    static const std::vector<orvel_wstring> s_keywords = {
        orvel_wstring(u"SQL_TSI_FRAC_SECOND"), orvel_wstring(u"SQL_TSI_SECOND"),
        orvel_wstring(u"SQL_TSI_MINUTE"),      orvel_wstring(u"SQL_TSI_HOUR"),
        orvel_wstring(u"SQL_TSI_DAY"),         orvel_wstring(u"SQL_TSI_WEEK"),
        orvel_wstring(u"SQL_TSI_MONTH"),       orvel_wstring(u"SQL_TSI_QUARTER"),
        orvel_wstring(u"SQL_TSI_YEAR")};
    return s_keywords;
}

// A null text is answered with false before any comparison.
bool AEScalarFnMetadataFactory::IsIntervalKeyword(const orvel_wstring& text)
{
    if (text.IsNull())
    {
        return false;
    }
    for (const orvel_wstring& keyword : GetIntervalKeywords())
    {
        if (keyword.IsEqual(text, false))
        {
            return true;
        }
    }
    return false;
}

AutoPtr<SqlTypeMetadata> AEScalarFnMetadataFactory::MakeCharacterResultMetadata(int16_t argumentType,
                                                                                uint64_t length)
{
    // Fixed up to 256 characters, varying up to 4097, long beyond.
    static const uint64_t MAX_FIXED = 256;
    static const uint64_t MAX_VARYING = 4097;
    // Picks the column of the two type tables below, which must both stay in the order fixed,
    // varying, long. Length 256 gives 0, 257 and 4097 give 1, and 4098 gives 2.
    const int32_t kind = (length <= MAX_FIXED) ? 0 : ((length <= MAX_VARYING) ? 1 : 2);
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    if (utilities->IsCharacter(argumentType))
    {
        static const int16_t s_narrow[] = {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR};
        AutoPtr<SqlTypeMetadata> result = NewType(s_narrow[kind]);
        result->SetLengthOrIntervalPrecision(length);
        // Narrow text is counted as one octet per character.
        result->m_octetLength = static_cast<int64_t>(length);
        return result;
    }
    static const int16_t s_wide[] = {SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR};
    AutoPtr<SqlTypeMetadata> result = NewType(s_wide[kind]);
    if (utilities->IsWideCharacter(argumentType))
    {
        result->m_encoding = ENC_UTF16_LE;
        result->SetLengthOrIntervalPrecision(length);
    }
    else
    {
        // A non-character argument gives a wide text of the default size in
        // the wide type's own encoding; the length asked chose only the type.
        result->SetLengthOrIntervalPrecision(MAX_FIXED);
    }
    // Asked for last, since the octet count depends on the encoding and the length set in the
    // branches above.
    result->m_octetLength = static_cast<int64_t>(result->GetEncodedOctetLength());
    return result;
}

// A numeric or BIT argument keeps its own type, so an INTEGER stays INTEGER; every other type,
// such as VARCHAR, is computed as DOUBLE. The argument's metadata must not be null.
AutoPtr<SqlTypeMetadata>
AEScalarFnMetadataFactory::MakeNumericResultMetadata(const SqlTypeMetadata* argumentMetadata)
{
    if (argumentMetadata->m_isInteger || argumentMetadata->m_isApproximateNumeric ||
        argumentMetadata->m_isExactNumeric || (SQL_BIT == argumentMetadata->GetSqlType()))
    {
        return AEUtils::CloneSqlTypeMetadata(argumentMetadata);
    }
    return NewType(SQL_DOUBLE);
}

// For a negation this is the type of its operand, not that of the negation node.
// MakeConversionResultMetadata needs the column metadata of the same node, so
// GetValueColumnMetadata looks through negations in the same way.
SqlTypeMetadata* AEScalarFnMetadataFactory::GetValueMetadata(AEValueExpr* argument)
{
    return LookThroughNegation(argument)->GetMetadata();
}

DSI::DSIColumnMetadata* AEScalarFnMetadataFactory::GetValueColumnMetadata(AEValueExpr* argument)
{
    return LookThroughNegation(argument)->GetColumnMetadata();
}

// Answers true in exactly the cases where GetLiteral succeeds. A negation without an operand is
// answered with false here, while LookThroughNegation raises an error for it.
bool AEScalarFnMetadataFactory::IsLiteralValue(const AEValueExpr* argument)
{
    if (AE_NT_LITERAL == argument->GetNodeType())
    {
        return true;
    }
    const AENode* operand = (AE_NT_NEGATE == argument->GetNodeType()) ? argument->GetChild(0) : nullptr;
    return (nullptr != operand) && (AE_NT_LITERAL == operand->GetNodeType());
}

// Converts the unsigned text and applies the sign afterwards. Text that is not a number becomes a
// SQL error quoting that text, so the support library's exception does not reach the caller.
double AEScalarFnMetadataFactory::GetLiteralAsDouble(AEValueExpr* argument)
{
    bool isNegated = false;
    const orvel_wstring& text = GetLiteral(argument, isNegated)->GetLiteralValue();
    double value = 0;
    try
    {
        value = NumberConverter::ConvertWStringToDouble(text);
    }
    catch (const ProductException&)
    {
        RaiseSqlError(ScalarFnLiteralConvError, {text});
    }
    return isNegated ? -value : value;
}

// Works like GetLiteralAsDouble but with an error of its own for integers. The negation is done on
// unsigned values because negating the smallest int32_t as a signed number is undefined in C++:
// for 5, 0u - 5 is 4294967295 - 4, which converts back to -5.
int32_t AEScalarFnMetadataFactory::GetLiteralAsInteger(AEValueExpr* argument)
{
    bool isNegated = false;
    const orvel_wstring& text = GetLiteral(argument, isNegated)->GetLiteralValue();
    int32_t value = 0;
    try
    {
        value = NumberConverter::ConvertWStringToInt32(text, true);
    }
    catch (const ProductException&)
    {
        RaiseSqlError(ScalarFnIntegerLiteralConvError, {text});
    }
    // Two's complement negation: the most negative value stays itself.
    return isNegated ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

TDWTimestamp AEScalarFnMetadataFactory::GetLiteralAsTimestamp(AEValueExpr* argument)
{
    // A negation cannot make a timestamp of its operand: its text is judged
    // as written, and fails as a timestamp.
    bool isNegated = false;
    const orvel_wstring& text = GetLiteral(argument, isNegated)->GetLiteralValue();
    // A text that does not parse gives the same SQL error as in GetLiteralAsDouble, with the
    // literal's text as its parameter.
    try
    {
        return TDWTimestamp(text, true);
    }
    catch (const ProductException&)
    {
        RaiseSqlError(ScalarFnLiteralConvError, {text});
    }
}

// Builds the types of a conversion to target in steps that each refine the one before: a default
// length, then precision or scale taken from the source, then the type parameters written in the
// query. Column metadata is made for text results only; for other targets that output is left as
// it came in.
void AEScalarFnMetadataFactory::MakeConversionResultMetadata(int16_t target, const orvel_wstring& typeName,
                                                             const std::vector<orvel_wstring>& typeParameters,
                                                             AEValueList* arguments,
                                                             AutoPtr<SqlTypeMetadata>& resultMetadata,
                                                             AutoPtr<DSI::DSIColumnMetadata>& columnMetadata,
                                                             AutoVector<SqlTypeMetadata>& argumentMetadata)
{
    resultMetadata = NewType(target);
    SqlTypeMetadata* result = resultMetadata.Get();
    AEValueExpr* source = GetArgument(arguments, 0);
    const SqlTypeMetadata* sourceType = source->GetMetadata();
    const bool isTextResult = result->IsCharacterOrWide();
    const bool isTextSource = sourceType->IsCharacterOrWide();

    // Text to text and binary to binary keep the source's length, so a VARCHAR of 20 converted to
    // CHAR starts with length 20. Other pairs have no length to carry over and start with a
    // default, 9 for an interval's leading precision and 256 otherwise.
    if ((isTextResult && isTextSource) || (result->m_isBinary && sourceType->m_isBinary))
    {
        result->SetLengthOrIntervalPrecision(static_cast<uint64_t>(sourceType->m_lengthOrIntervalPrecision));
    }
    else
    {
        result->SetLengthOrIntervalPrecision(result->m_isInterval ? 9 : 256);
    }

    const bool hasSeconds = IsIntervalWithSeconds(target);
    AELiteral* literal = nullptr;
    if (IsLiteralValue(source))
    {
        bool isNegated = false;
        // The sign is dropped on purpose: it does not change how many digits stand behind the
        // decimal point.
        literal = GetLiteral(source, isNegated);
    }
    bool isHandled = false;
    if ((nullptr != literal) && (PS_LT_CHARSTR == literal->GetLiteralType()))
    {
        orvel_wstring text = literal->GetLiteralValue();
        // Blanks must go before the digits are counted: in '12.345 ' the trailing blank would
        // count as a fourth decimal.
        text.TrimLeft();
        text.TrimRight();
        const int32_t dot = text.IndexOf(orvel_wstring(u"."));
        // Counts the characters behind the first dot: '12.345' has length 6 and its dot at 2, so 6
        // - 2 - 1 = 3. Without a dot the count is 0. A longer text than int16_t can count is held
        // at the limit.
        const int16_t digits = SaturateToInt16((dot < 0) ? 0 : (text.GetLength() - dot - 1));
        // For types with a seconds part the digits are fractional seconds and belong in the
        // precision; for the others they are the scale.
        if (result->m_isDatetime || hasSeconds)
        {
            result->SetPrecision(digits);
        }
        else
        {
            result->SetScale(digits);
        }
        isHandled = true;
    }
    else if ((nullptr != literal) &&
             (sourceType->m_isInteger || sourceType->m_isApproximateNumeric ||
              sourceType->m_isExactNumeric) &&
             SqlDataTypeUtilities::GetInstance()->IsExactNumeric(target))
    {
        // The literal in the tree is itself retyped to the target. Its metadata is read again
        // afterwards, and from the literal rather than from source, which may be the negation
        // above it, so the scale is the one that goes with the new type.
        literal->SetSqlType(target);
        sourceType = literal->GetMetadata();
        result->SetScale(sourceType->m_scale);
        isHandled = true;
    }
    // Covers sources that are no literal as well as literals neither branch took, such as a number
    // converted to a timestamp. With no text to count digits in, seconds get the full nine
    // fractional digits.
    if (!isHandled)
    {
        if (result->m_isDatetime || hasSeconds)
        {
            result->SetPrecision(9);
        }
        else if (result->m_isExactNumeric)
        {
            // Only an exact number has a scale to keep: an INTEGER or
            // VARCHAR result has none.
            result->SetScale(sourceType->m_scale);
        }
    }

    // Runs after the source's scale was set, so that a declaration overrides it: '12.345'
    // converted to a DECIMAL with only a precision ends with scale 0, not 3. The reset in turn
    // precedes ApplyTypeParameters so that it cannot wipe out a scale declared there.
    if (!typeParameters.empty())
    {
        // A declared precision without a scale means scale 0.
        if (result->m_isExactNumeric)
        {
            result->SetScale(0);
        }
        DSIExtColumnFactory::ApplyTypeParameters(*result, typeName, typeParameters);
    }

    if (isTextResult)
    {
        // A text source passes on a copy of its column metadata, taken from below a negation; any
        // other source starts from new metadata. The copy belongs to the result, so changing its
        // length leaves the source alone.
        columnMetadata.Reset(isTextSource ? new DSI::DSIColumnMetadata(*GetValueColumnMetadata(source))
                                          : MakeNewColumnMetadata().Detach());
        // Set after the type parameters were applied, so the column shows the declared length and
        // not the default.
        columnMetadata->m_columnLength = static_cast<uint32_t>(result->m_lengthOrIntervalPrecision);
    }

    // One entry per argument, in call order: the source, expected in the result's own type, then
    // the type name as text, then an INTEGER for each type parameter. A conversion to DECIMAL(10,
    // 2) therefore has four entries. The result is copied because the list owns what it holds, and
    // the copy must come after the last change to the result.
    argumentMetadata.push_back(new SqlTypeMetadata(*result));
    argumentMetadata.push_back(MakeCharacterResultMetadata(SQL_CHAR, 256).Detach());
    for (size_t i = 0; i < typeParameters.size(); ++i)
    {
        argumentMetadata.push_back(NewType(SQL_INTEGER).Detach());
    }
}

// Both ends belong to the domain: -1 and 1 pass, 1.5 does not.
void AEScalarFnMetadataFactory::CheckACosDomain(double x)
{
    if ((x < -1) || (x > 1))
    {
        RaiseDomainError("ACOS");
    }
}

// The same closed range as for ACOS; it is kept apart so that the error names the right function.
void AEScalarFnMetadataFactory::CheckASinDomain(double x)
{
    if ((x < -1) || (x > 1))
    {
        RaiseDomainError("ASIN");
    }
}

// Only the pair (0, 0) has no angle. A single zero is fine: (0, 1) and (1, 0) both pass.
void AEScalarFnMetadataFactory::CheckATan2Domain(double a, double b)
{
    if ((0 == a) && (0 == b))
    {
        RaiseDomainError("ATAN2");
    }
}

// The cotangent divides by the sine, which is 0 at x = 0. The other zeros of the sine are
// multiples of pi, which no double holds exactly, so testing for 0 is enough.
void AEScalarFnMetadataFactory::CheckCotDomain(double x)
{
    if (0 == x)
    {
        RaiseDomainError("COT");
    }
}

// Zero is refused along with the negative numbers, since the logarithm has no finite value there.
void AEScalarFnMetadataFactory::CheckLogDomain(double x)
{
    if (x <= 0)
    {
        RaiseDomainError("LOG");
    }
}

void AEScalarFnMetadataFactory::CheckLog10Domain(double x)
{
    if (x <= 0)
    {
        RaiseDomainError("LOG10");
    }
}

// Zero to a negative power would be a division by zero, as in 1 / 0 for exponent -1. Zero to the
// power 0 or 2 passes, and so does a negative base, because the exponent is a whole number.
void AEScalarFnMetadataFactory::CheckPowerDomain(double base, int32_t exponent)
{
    if ((0 == base) && (exponent < 0))
    {
        RaiseDomainError("POWER");
    }
}

// Zero itself passes, unlike in the logarithm checks.
void AEScalarFnMetadataFactory::CheckSqrtDomain(double x)
{
    if (x < 0)
    {
        RaiseDomainError("SQRT");
    }
}

// Raises the general division error, which takes no parameters, instead of the domain error that
// names a function.
void AEScalarFnMetadataFactory::CheckDivisorNotZero(double divisor)
{
    if (0 == divisor)
    {
        RaiseSqlError(DivisionByZero, {});
    }
}

// The exact-number form of CheckDivisorNotZero, testing the value without a detour through double.
// A zero is reported by the error alone, so whenever the method returns, the answer is false.
bool AEScalarFnMetadataFactory::CheckExactDivisorNotZero(const TDWExactNumericType& divisor)
{
    if (divisor.IsZero())
    {
        RaiseSqlError(DivisionByZero, {});
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
