/*
 * Decides, for a call of a built-in scalar function, what type comes out, what type each argument
 * is brought to, and whether the arguments are acceptable. Two constant tables indexed by function
 * id drive it: RunResultRule reads a row of the first and fills the RuleOutputs through RunRow or
 * through the row's own function, and RunArgumentCheck reads a row of the second and raises or
 * returns. Rules build the result first, because column lengths and several argument types are
 * taken from it, and then append the argument types in argument order. Errors in the SQL text go
 * out through RaiseSqlError, while SEInvalidArgumentException marks a broken expectation inside
 * the engine. Nothing is kept between calls, so the same call can be typed and checked again.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnRules.h"

#include <sqlext.h>

#include <algorithm>

#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/ICoercionHandler.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace AEScalarFnRules {

using namespace Orvel::Support;
typedef AEScalarFnMetadataFactory Factory;

namespace {

// Goes with __LINE__ into the SEInvalidArgumentException throws, which report an internal misuse
// and not an SQL error.
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AEScalarFnRules.cpp";

// These ids are also row positions in s_resultRules and s_checks. Moving a function to another id
// means moving its row in both tables and changing its constant here, or the shared rules below
// take the wrong branch.
constexpr ScalarFnId FN_LCASE = 4;
constexpr ScalarFnId FN_UCASE = 18;
constexpr ScalarFnId FN_CURRENT_TIME_PRECISION = 23;
constexpr ScalarFnId FN_LOCATE_START = 8;
constexpr ScalarFnId FN_EXTRACT = 30;
constexpr ScalarFnId FN_TIMESTAMPADD = 38;
constexpr ScalarFnId FN_ATAN2 = 47;
constexpr ScalarFnId FN_IFNULL = 69;
constexpr ScalarFnId FN_CAST = 73;
constexpr ScalarFnId FN_LOWER = 74;
constexpr ScalarFnId FN_UPPER = 75;

// Column-merge operations of CONCAT and INSERT: anything but a comparison,
// so that two incompatible collations give no collation instead of an error.
constexpr int32_t MERGE_CONCAT = 4;
constexpr int32_t MERGE_INSERT = 5;

// A type a row asks for, of the result or of one argument.
enum TypeKind : uint8_t
{
    // Must stay 0: a row that lists fewer than four argument types leaves the others
    // zero-initialised, and RunRow skips them. {T1, INTEGER_T} thus yields two argument types, and
    // {} yields none.
    NO_TYPE = 0,
    // New metadata of m_sqlType.
    FIXED_TYPE,
    // Character metadata of m_sqlType's kind and m_length characters.
    FIXED_TEXT,
    // Character metadata of the kind and length of argument 1.
    TEXT_OF_ARG1,
    // Of the kind argument 1's length gives, long enough for its case
    // mapping (LCASE, UCASE).
    TEXT_OF_ARG1_CASE_MAPPED,
    // A numeric copy of argument 1; any number, exact, for a dynamic
    // parameter not yet bound.
    NUMERIC_OPERAND,
};

// The type and length are read for the two FIXED kinds alone; the other kinds take both from
// argument 1 and carry zeros here. A fixed length has to fit 16 bits, so a rule that needs a
// longer text, such as REPLACE with 2147483647, is a function and not a row.
struct TypeRule
{
    TypeKind m_kind;
    int16_t m_sqlType;
    uint16_t m_length;
};

constexpr TypeRule FixedType(int16_t sqlType)
{
    return TypeRule{FIXED_TYPE, sqlType, 0};
}

constexpr TypeRule FixedText(int16_t sqlType, uint16_t length)
{
    return TypeRule{FIXED_TEXT, sqlType, length};
}

constexpr TypeRule NO_TYPE_RULE{NO_TYPE, 0, 0};
constexpr TypeRule INTEGER_T = FixedType(SQL_INTEGER);
constexpr TypeRule DOUBLE_T = FixedType(SQL_DOUBLE);
constexpr TypeRule TIMESTAMP_T = FixedType(SQL_TYPE_TIMESTAMP);
constexpr TypeRule DATE_T = FixedType(SQL_TYPE_DATE);
constexpr TypeRule TIME_T = FixedType(SQL_TYPE_TIME);
// These three read argument 1 when they are resolved. A row that uses one therefore has to state
// its argument count, so that a call without arguments gets the count error and not the internal
// exception of GetArgument.
constexpr TypeRule T1{TEXT_OF_ARG1, 0, 0};
constexpr TypeRule T1_MAPPED{TEXT_OF_ARG1_CASE_MAPPED, 0, 0};
constexpr TypeRule N1{NUMERIC_OPERAND, 0, 0};

// The column attributes of a character result.
enum ColumnKind : uint8_t
{
    // The node keeps its default record.
    COLUMN_UNTOUCHED = 0,
    // A copy of argument 1's.
    COLUMN_COPIED,
    // New, collating coercibility 0.
    COLUMN_NEW,
    // New for a dynamic parameter, else copied (LCASE).
    COLUMN_NEW_FOR_PARAMETER,
};

typedef void (*ResultRuleFunction)(const FunctionCall& call, RuleOutputs& outputs);

struct ResultRule
{
    // The number of arguments the rule reads; -1 when it reads none and
    // leaves the count to the check.
    int8_t m_count;
    // Resolved before the column, whose length is copied from it.
    TypeRule m_result;
    ColumnKind m_column;
    // In argument order and without gaps: RunRow appends the entries it finds, so a NO_TYPE
    // between two types would shift the later ones to the wrong argument.
    TypeRule m_expected[4];
    // Replaces the row.
    ResultRuleFunction m_function;
};

// The row's other fields are placeholders. RunResultRule tests the function first and does not
// reach RunRow, where the NO_TYPE result would end in MakeType's exception.
constexpr ResultRule Special(ResultRuleFunction function)
{
    return ResultRule{-1,
                      NO_TYPE_RULE,
                      COLUMN_UNTOUCHED,
                      {NO_TYPE_RULE, NO_TYPE_RULE, NO_TYPE_RULE, NO_TYPE_RULE},
                      function};
}

// What the check does with a literal argument once the types are checked.
enum LiteralHandling : uint8_t
{
    // The zero value, so a row with {} for its literals converts none of them while types are
    // still checked.
    LITERAL_KEPT = 0,
    AS_INTEGER,
    AS_DOUBLE,
    AS_TIMESTAMP,
};

// A check reports by raising and returns nothing, so returning normally means that the value is
// accepted.
typedef void (*DomainCheck)(double value);
typedef void (*CheckFunction)(const FunctionCall& call);

struct ArgumentCheck
{
    // The name reported with a wrong argument count.
    const char* m_name;
    // The number of arguments; 0 accepts an absent or empty list; -1 leaves
    // everything to the function.
    int8_t m_count;
    // An element left out is zero, which is ARG_CATEGORY_CHARACTER and not ARG_CATEGORY_ANY. A row
    // therefore has to name a family for each of its m_count arguments, with ANY written out where
    // its own function does the type check.
    ScalarFnArgCategory m_categories[4];
    LiteralHandling m_literals[4];
    // Applied to the double a literal converted to.
    DomainCheck m_domains[4];
    // Runs after the row's checks.
    CheckFunction m_function;
};

// Looks at the node itself: a parameter under a negation does not count as one.
bool IsParameter(const AEValueExpr* argument)
{
    return AE_NT_PARAMETER == argument->GetNodeType();
}

// The operand of a string function: a dynamic parameter counts as text of
// the data store's text columns (CHAR(255) when it gives no length).
struct StringOperand
{
    int16_t m_type;
    uint64_t m_length;
};

// A parameter is judged by its text length and not by its metadata: a length of 40 gives VARCHAR
// 40, and 0 gives CHAR 255. Other arguments go through GetValueMetadata, so a negated value is
// seen as its operand. The type returned need not be a character type; MakeText deals with that.
StringOperand GetStringOperand(AEValueExpr* argument)
{
    if (IsParameter(argument))
    {
        const uint32_t length = argument->GetAsParameter()->GetTextParameterLength();
        return (0 == length) ? StringOperand{SQL_CHAR, 255} : StringOperand{SQL_VARCHAR, length};
    }
    const SqlTypeMetadata* metadata = Factory::GetValueMetadata(argument);
    return StringOperand{metadata->GetSqlType(),
                         static_cast<uint64_t>(metadata->m_lengthOrIntervalPrecision)};
}

// The type asked for gives the narrow or wide kind, while the length picks CHAR, VARCHAR or long.
// SQL_CHAR with 300 characters thus comes back as a VARCHAR, and a non-character type comes back
// as wide text of 256.
AutoPtr<SqlTypeMetadata> MakeText(int16_t type, uint64_t length)
{
    return Factory::MakeCharacterResultMetadata(type, length);
}

// The greatest length of a character result; beyond it a text is long.
constexpr uint64_t MAX_TEXT_LENGTH = 2147483647u;

// A full case mapping turns one character (or UTF-16 code unit) into up to
// three.
constexpr uint64_t MAX_CASE_MAPPING_GROWTH = 3;

// The length of a result made of count pieces of length each, within the
// greatest length.
uint64_t TextLengthProduct(uint64_t length, uint64_t count)
{
    // The limit is divided instead of multiplying first, so the product cannot overflow before it
    // is compared. For 4096 characters and a count of 1000000 the quotient is 2147, which 4096
    // exceeds, so the result is the greatest length. A count of 0 skips the division and gives 0.
    return ((0 != count) && (length > MAX_TEXT_LENGTH / count)) ? MAX_TEXT_LENGTH : length * count;
}

// Keeps the low 32 bits without saturating, unlike SizeOf. The lengths of long texts still fit:
// even two strings of 2147483647 characters joined give 4294967294, below the 32-bit limit.
uint32_t LowBits(int64_t length)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(length));
}

// Saturates where LowBits would wrap, so an oversized length is offered to the coercion handler as
// the largest size and not as a small one.
uint32_t SizeOf(const SqlTypeMetadata* type)
{
    return static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(type->m_lengthOrIntervalPrecision), UINT32_MAX));
}

// Functions with a second spelling. A wrong argument count is reported under the name in the call,
// while a wrong argument type goes through GetCheckedId and is reported under LCASE or UCASE.
bool UsesNameAsCalled(ScalarFnId id)
{
    return (FN_LCASE == id) || (FN_UCASE == id) || (FN_LOWER == id) || (FN_UPPER == id);
}

// The id under which argument types are reported: LOWER and UPPER as LCASE
// and UCASE.
ScalarFnId GetCheckedId(ScalarFnId id)
{
    return (FN_LOWER == id) ? FN_LCASE : ((FN_UPPER == id) ? FN_UCASE : id);
}

// Declared ahead because it reads s_checks, which is defined after the rules that raise the count
// error.
orvel_wstring GetCountName(const FunctionCall& call);

[[noreturn]] void RaiseArgumentCount(const FunctionCall& call)
{
    RaiseSqlError(InvalidScalarFnArgCount, {GetCountName(call)});
}

void RequireCount(const FunctionCall& call, uint64_t count)
{
    // A null list is a mismatch even for a count of 0, which is why functions without arguments
    // use RequireNoArguments. Rules call this before they read an argument, since GetArgument
    // answers a missing one with an internal exception.
    if ((nullptr == call.m_arguments) || (GetArgumentCount(call.m_arguments) != count))
    {
        RaiseArgumentCount(call);
    }
}

void RequireNoArguments(const FunctionCall& call)
{
    // GetArgumentCount gives 0 for a null list, so NOW with an absent list and NOW with an empty
    // one both pass.
    if (0 != GetArgumentCount(call.m_arguments))
    {
        RaiseArgumentCount(call);
    }
}

// The coercion handler of the data store; none means the engine's rules.
ICoercionHandler* GetCoercionHandler(const FunctionCall& call)
{
    // A missing context is an error here, while a missing provider or handler is a normal answer.
    // The rules that ask for a common type therefore need a context; CAST and CONVERT do not come
    // through here and work without one.
    if (nullptr == call.m_context)
    {
        throw SEInvalidArgumentException("GetCoercionHandler", SOURCE_UNIT, __LINE__);
    }
    DSIExtCustomBehaviorProvider* provider = call.m_context->GetCustomBehaviorProvider();
    return (nullptr == provider) ? nullptr : provider->GetCoercionHandler();
}

// The type two string arguments are both received in: the data store's
// answer, else the type the two compare in.
int16_t GetCommonStringType(ICoercionHandler* handler, AEValueExpr* left, AEValueExpr* right)
{
    // The handler may decline by returning null, and then the engine's table decides. Only the
    // type of its answer is used: the length it proposes is dropped, since callers compute lengths
    // from the operands themselves.
    if (nullptr != handler)
    {
        AutoPtr<SqlTypeMetadata> answer = handler->GetUnionResultMetadata(
            left->GetMetadata(), right->GetMetadata(), left->GetColumnSize(), right->GetColumnSize());
        if (!answer.IsNull())
        {
            return answer->GetSqlType();
        }
    }
    return AESqlTypesLookupTable::GetResultType(AESqlTypesLookupTable::BOOLEAN_OPERATION, left->GetMetadata(),
                                                right->GetMetadata());
}

// The text (type-name or keyword) of an argument the parser makes a literal.
const orvel_wstring& GetKeywordText(AEValueList* arguments, uint64_t index)
{
    AEValueExpr* argument = GetArgument(arguments, index);
    // The grammar puts a literal in this position, so another node is reported as an internal
    // error and not as a mistake in the SQL text.
    if (AE_NT_LITERAL != argument->GetNodeType())
    {
        throw SEInvalidArgumentException("GetKeywordText", SOURCE_UNIT, __LINE__);
    }
    return argument->GetAsLiteral()->GetLiteralValue();
}

// The number of characters after a "." of the text (the first or the last),
// 0 without one.
int16_t CountFractionDigits(const orvel_wstring& text, bool afterLast)
{
    const orvel_wstring dot(u".");
    const int32_t position = afterLast ? text.LastIndexOf(dot) : text.IndexOf(dot);
    // For "12:30:45.123" the length is 12 and the dot is at 8, giving 12 - 8 - 1 = 3. With several
    // dots the flag matters: "1.2.34" gives 4 after the first dot and 2 after the last. The cap
    // keeps a very long text within the 16 bits of a precision.
    return (position < 0) ? 0 : SaturateToInt16(text.GetLength() - position - 1);
}

bool IsTextLiteral(AEValueExpr* argument)
{
    // The node type is tested first because GetAsLiteral is meant for literal nodes. A negation
    // over a literal is not a text literal.
    return (AE_NT_LITERAL == argument->GetNodeType()) &&
           (PS_LT_CHARSTR == argument->GetAsLiteral()->GetLiteralType());
}

// Makes a new object on each call, owned by the caller. The result and the argument types may
// therefore come from the same rule, as in ABS with N1 for both, and still be changed or released
// separately. NO_TYPE has to be filtered out before the call.
AutoPtr<SqlTypeMetadata> MakeType(const TypeRule& typeRule, const FunctionCall& call)
{
    switch (typeRule.m_kind)
    {
    case FIXED_TYPE:
        return NewType(typeRule.m_sqlType);
    case FIXED_TEXT:
        return MakeText(typeRule.m_sqlType, typeRule.m_length);
    case TEXT_OF_ARG1:
    {
        const StringOperand operand = GetStringOperand(GetArgument(call.m_arguments, 0));
        return MakeText(operand.m_type, operand.m_length);
    }
    case TEXT_OF_ARG1_CASE_MAPPED:
    {
        // The argument's kind (LCASE of a VARCHAR stays a VARCHAR), at the
        // length its case mapping can reach; the text of any other type is
        // ASCII.
        const StringOperand operand = GetStringOperand(GetArgument(call.m_arguments, 0));
        // The kind is chosen from the argument's own length and the length is raised afterwards. A
        // CHAR of 100 becomes a CHAR of 300; asking MakeText for 300 directly would turn it into a
        // VARCHAR.
        AutoPtr<SqlTypeMetadata> result = MakeText(operand.m_type, operand.m_length);
        if (!SqlDataTypeUtilities::GetInstance()->IsCharacterOrWide(operand.m_type))
        {
            return result;
        }
        const uint64_t length = TextLengthProduct(operand.m_length, MAX_CASE_MAPPING_GROWTH);
        result->SetLengthOrIntervalPrecision(static_cast<int64_t>(length));
        // Has to follow the new length, because the encoded size of a wide text is computed from
        // it. A narrow text counts one octet for each character.
        result->m_octetLength = result->m_isCharacter ? static_cast<int64_t>(length)
                                                      : static_cast<int64_t>(result->GetEncodedOctetLength());
        return result;
    }
    case NUMERIC_OPERAND:
    {
        AEValueExpr* argument = GetArgument(call.m_arguments, 0);
        // A parameter that is already bound falls through and is typed by its metadata like any
        // other value.
        if (IsParameter(argument) && !argument->GetAsParameter()->IsBound())
        {
            // Any number, exact: the parameter is the number bound.
            return AEUtils::CloneSqlTypeMetadata(AEParameter::GetAnyNumberType());
        }
        // Copies a numeric type and gives DOUBLE for the rest, so ABS over a character column is
        // typed as DOUBLE.
        return Factory::MakeNumericResultMetadata(Factory::GetValueMetadata(argument));
    }
    default:
        throw SEInvalidArgumentException("MakeType", SOURCE_UNIT, __LINE__);
    }
}

// The column attributes of argument 1, at the result's length.
void CopyFirstColumn(const FunctionCall& call, RuleOutputs& outputs)
{
    // Needs outputs.m_result in place, since the length is taken from it. The rest is argument 1's
    // own record: SOUNDEX of a 200-character column keeps that column's attributes with a length
    // of 4.
    outputs.m_column.Reset(
        new DSI::DSIColumnMetadata(*Factory::GetValueColumnMetadata(GetArgument(call.m_arguments, 0))));
    outputs.m_column->m_columnLength = LowBits(outputs.m_result->m_lengthOrIntervalPrecision);
}

void RunRow(const ResultRule& rule, const FunctionCall& call, RuleOutputs& outputs)
{
    // Comes first because the type rules may read argument 1. A row with -1 reads none, so ACOS
    // without an argument gets its DOUBLE here and fails later in RunArgumentCheck.
    if (rule.m_count >= 0)
    {
        RequireCount(call, static_cast<uint64_t>(rule.m_count));
    }
    outputs.m_result = MakeType(rule.m_result, call);
    ColumnKind column = rule.m_column;
    if (COLUMN_NEW_FOR_PARAMETER == column)
    {
        // Settled before the two branches below, so that they handle just a copy or a new record.
        // A parameter has no column attributes of its own worth copying for LCASE and LOWER.
        column = IsParameter(GetArgument(call.m_arguments, 0)) ? COLUMN_NEW : COLUMN_COPIED;
    }
    if (COLUMN_COPIED == column)
    {
        CopyFirstColumn(call, outputs);
    }
    else if (COLUMN_NEW == column)
    {
        outputs.m_column = MakeNewColumnMetadata();
        outputs.m_column->m_columnLength = LowBits(outputs.m_result->m_lengthOrIntervalPrecision);
    }
    for (const TypeRule& expected : rule.m_expected)
    {
        if (NO_TYPE != expected.m_kind)
        {
            // Detach hands the object to the vector, which owns it from then on. Entries are
            // appended, so position 0 belongs to argument 1 only if the list was empty at the
            // start.
            outputs.m_arguments.push_back(MakeType(expected, call).Detach());
        }
    }
}

// CONCAT and INSERT: the result in the common type of the two strings, as
// long as both together, with their column attributes merged.
int16_t JoinStrings(const FunctionCall& call, RuleOutputs& outputs, uint64_t leftIndex, uint64_t rightIndex,
                    int32_t mergeOperation)
{
    AEValueExpr* left = GetArgument(call.m_arguments, leftIndex);
    AEValueExpr* right = GetArgument(call.m_arguments, rightIndex);
    ICoercionHandler* handler = GetCoercionHandler(call);
    const int16_t common = GetCommonStringType(handler, left, right);
    // The lengths are added in 64 bits. A 100-character column joined with a parameter of unknown
    // length gives 100 + 255 = 355, and two CHAR values of 200 and 100 give a VARCHAR of 300,
    // since MakeText picks the kind from the sum.
    outputs.m_result = MakeText(common, GetStringOperand(left).m_length + GetStringOperand(right).m_length);
    AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
    // Filled in a local record that is moved out at the end, so an error raised by a merge leaves
    // the column attributes as the caller gave them.
    AEMetadataUtils::MergeColumnMetadata(mergeOperation, left->GetColumnMetadata(),
                                         right->GetColumnMetadata(), column.Get());
    // Runs after the engine's merge on the same record, which gives the data store the last word
    // on the attributes.
    if (nullptr != handler)
    {
        handler->UpdateUnionColumnMetadata(left->GetColumnMetadata(), right->GetColumnMetadata(),
                                           column.Get());
    }
    // Set after both merges, so that the length agrees with the result type whatever the merges
    // wrote.
    column->m_columnLength = LowBits(outputs.m_result->m_lengthOrIntervalPrecision);
    outputs.m_column = std::move(column);
    return common;
}

void PushText(RuleOutputs& outputs, int16_t type, AEValueExpr* argument)
{
    // Takes the common type but the argument's own length. In a CONCAT of 10 and 20 characters the
    // result is 30 long while the arguments are received at 10 and 20.
    outputs.m_arguments.push_back(MakeText(type, GetStringOperand(argument).m_length).Detach());
}

void PushType(RuleOutputs& outputs, int16_t type)
{
    outputs.m_arguments.push_back(NewType(type).Detach());
}

void ConcatRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 2);
    const int16_t common = JoinStrings(call, outputs, 0, 1, MERGE_CONCAT);
    // The order of the pushes is the order of the arguments; both get the common type so that the
    // function works on two texts of one kind.
    PushText(outputs, common, GetArgument(call.m_arguments, 0));
    PushText(outputs, common, GetArgument(call.m_arguments, 1));
}

void InsertRule(const FunctionCall& call, RuleOutputs& outputs)
{
    // Has to precede JoinStrings, which reads the fourth argument.
    RequireCount(call, 4);
    // The two strings are arguments 1 and 4. Their full lengths are added although characters may
    // be removed: the sum is what results when nothing is deleted, so it bounds every case.
    const int16_t common = JoinStrings(call, outputs, 0, 3, MERGE_INSERT);
    PushText(outputs, common, GetArgument(call.m_arguments, 0));
    PushType(outputs, SQL_INTEGER);
    PushType(outputs, SQL_INTEGER);
    PushText(outputs, common, GetArgument(call.m_arguments, 3));
}

// A literal whole number, negated or not: its value is known when the
// statement is prepared.
bool IsWholeNumberLiteral(AEValueExpr* argument)
{
    if (!Factory::IsLiteralValue(argument))
    {
        return false;
    }
    // IsLiteralValue admits one negation at most, so a single step down reaches the literal. -5 is
    // accepted through its 5, while 5.0 and '5' are not of this literal type.
    AENode* literal = (AE_NT_NEGATE == argument->GetNodeType()) ? argument->GetChild(0) : argument;
    return PS_LT_USINT == literal->GetAsValueExpr()->GetAsLiteral()->GetLiteralType();
}

// REPEAT: the argument's type, at least 4096 long, and as long as the count
// makes it; a count known only when the statement runs bounds nothing.
void RepeatRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 2);
    AEValueExpr* text = GetArgument(call.m_arguments, 0);
    AEValueExpr* count = GetArgument(call.m_arguments, 1);
    const StringOperand operand = GetStringOperand(text);
    uint64_t largest = MAX_TEXT_LENGTH;
    if (IsWholeNumberLiteral(count))
    {
        // A negative count is taken as 0, which gives an empty text. GetLiteralAsInteger raises
        // for a number beyond 32 bits, so such a count already fails while the result is typed,
        // before the argument check.
        largest = TextLengthProduct(operand.m_length,
                                    static_cast<uint64_t>(std::max(Factory::GetLiteralAsInteger(count), 0)));
    }
    // A temporary table keeps no more of a value than its declared length.
    outputs.m_result = MakeText(operand.m_type, std::max<uint64_t>({operand.m_length, 4096, largest}));
    // Follows the result for its length. For a VARCHAR of 2000 and a count of 3, the maximum of
    // 2000, 4096 and 6000 gives 6000. For 'ab' and 10 the product is 20 and 4096 stands, and a
    // count from a column gives 2147483647.
    CopyFirstColumn(call, outputs);
    PushText(outputs, operand.m_type, text);
    PushType(outputs, SQL_INTEGER);
}

void LocateRule(const FunctionCall& call, RuleOutputs& outputs)
{
    // Both forms share this rule, and the id, not the length of the list, says which one was
    // called. A third argument given under the two-argument id is therefore a count error.
    const bool hasStart = (FN_LOCATE_START == call.m_id);
    RequireCount(call, hasStart ? 3 : 2);
    AEValueExpr* pattern = GetArgument(call.m_arguments, 0);
    AEValueExpr* text = GetArgument(call.m_arguments, 1);
    // The common type serves the two strings alone: they must be of one kind to be compared. The
    // result is a position, so no column attributes are set.
    const int16_t common = GetCommonStringType(GetCoercionHandler(call), pattern, text);
    outputs.m_result = NewType(SQL_INTEGER);
    PushText(outputs, common, pattern);
    PushText(outputs, common, text);
    if (hasStart)
    {
        PushType(outputs, SQL_INTEGER);
    }
}

// The longest value of REPLACE(s, pattern, by): each replaced piece, as long
// as a literal pattern or at least one character, becomes "by".
uint64_t GetLargestReplacement(AEValueExpr* const (&arguments)[3])
{
    const uint64_t length = GetStringOperand(arguments[0]).m_length;
    // A pattern that is not a literal may match a single character, which lets the text grow the
    // most.
    const uint64_t piece = IsTextLiteral(arguments[1]) ? GetStringOperand(arguments[1]).m_length : 1;
    const uint64_t by = GetStringOperand(arguments[2]).m_length;
    // A replacement no longer than what it replaces cannot lengthen the text. A piece of 0 is
    // caught here too, before it becomes a divisor below.
    if ((0 == piece) || (by <= piece))
    {
        return length;
    }
    // For 1000 characters, a pattern of 2 and a replacement of 5, there are at most 500 pieces
    // growing by 3 each, so 1000 + 1500 = 2500. With an unknown pattern it is 1000 + 1000 * 4 =
    // 5000. Characters left over by the division are covered, because the full length is the
    // starting point.
    return std::min(length + TextLengthProduct(length / piece, by - piece), MAX_TEXT_LENGTH);
}

void ReplaceRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 3);
    AEValueExpr* arguments[3] = {GetArgument(call.m_arguments, 0), GetArgument(call.m_arguments, 1),
                                 GetArgument(call.m_arguments, 2)};
    SqlTypeMetadata* m1 = arguments[0]->GetMetadata();
    SqlTypeMetadata* m2 = arguments[1]->GetMetadata();
    SqlTypeMetadata* m3 = arguments[2]->GetMetadata();
    const StringOperand third = GetStringOperand(arguments[2]);
    // The comparison table takes type codes with a separate unsigned flag. The pair counts as
    // unsigned only if both of its members are.
    const bool pairUnsigned = m1->m_isUnsigned && m2->m_isUnsigned;
    ICoercionHandler* handler = GetCoercionHandler(call);
    AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
    AutoPtr<SqlTypeMetadata> pair;
    if (nullptr != handler)
    {
        // The handler combines two types at a time, so the text and the pattern are combined first
        // and the replacement is added to that answer.
        pair = handler->GetUnionResultMetadata(m1, m2, arguments[0]->GetColumnSize(),
                                               arguments[1]->GetColumnSize());
    }
    int16_t common = 0;
    if (!pair.IsNull())
    {
        // Has to run before the second question to the handler, which is given this record's
        // column length as the size of the pair.
        handler->UpdateUnionColumnMetadata(arguments[0]->GetColumnMetadata(),
                                           arguments[1]->GetColumnMetadata(), column.Get());
        AutoPtr<SqlTypeMetadata> all = handler->GetUnionResultMetadata(pair.Get(), m3, column->m_columnLength,
                                                                       arguments[2]->GetColumnSize());
        // The handler may answer for the pair and decline for the triple; the engine's table then
        // continues from the handler's pair type.
        common = !all.IsNull() ? all->GetSqlType()
                               : AESqlTypesLookupTable::GetComparisonResultType(
                                     pair->GetSqlType(), pairUnsigned, third.m_type, m3->m_isUnsigned);
    }
    else
    {
        const int16_t pairType =
            AESqlTypesLookupTable::GetResultType(AESqlTypesLookupTable::BOOLEAN_OPERATION, m1, m2);
        // The attributes come from the text and the pattern. The replacement takes part in the
        // choice of the type but not in this merge, as in the handler's branch above.
        AEMetadataUtils::MergeComparedColumnMetadata(m1, arguments[0]->GetColumnMetadata(), m2,
                                                     arguments[1]->GetColumnMetadata(), column.Get());
        common = AESqlTypesLookupTable::GetComparisonResultType(pairType, pairUnsigned, third.m_type,
                                                                m3->m_isUnsigned);
    }
    // Only the kind of the common type and the operands' lengths decide;
    // the result is long also when its value can be longer than 4096.
    bool isLong = false;
    for (AEValueExpr* argument : arguments)
    {
        isLong = isLong || (GetStringOperand(argument).m_length > 4096);
    }
    // With a 1000-character text and a 5-character replacement, an unknown pattern can reach 5000
    // and makes the result long, while a 2-character literal pattern reaches 2500 and does not.
    isLong = isLong || (GetLargestReplacement(arguments) > 4096);
    const bool isWide = SqlDataTypeUtilities::GetInstance()->IsWideCharacter(common);
    const int16_t resultType =
        isWide ? (isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR) : (isLong ? SQL_LONGVARCHAR : SQL_VARCHAR);
    // The length is one of two fixed sizes and not the computed one. Both agree with the type
    // chosen above: MakeText gives a VARCHAR at 4096 and a long type at 2147483647.
    outputs.m_result = MakeText(resultType, isLong ? 2147483647u : 4096u);
    column->m_columnLength = LowBits(outputs.m_result->m_lengthOrIntervalPrecision);
    outputs.m_column = std::move(column);
    for (AEValueExpr* argument : arguments)
    {
        PushText(outputs, common, argument);
    }
}

void ModRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 2);
    AEValueExpr* dividend = GetArgument(call.m_arguments, 0);
    AEValueExpr* divisor = GetArgument(call.m_arguments, 1);
    // Unbound means that no value is known yet. A bound parameter is typed by its metadata like a
    // column.
    const auto isUnbound = [](AEValueExpr* argument) {
        return IsParameter(argument) && !argument->GetAsParameter()->IsBound();
    };
    if (isUnbound(dividend) && isUnbound(divisor))
    {
        // Any numbers, exact: the parameters are the numbers bound (a
        // remainder of fractions or of values past BIGINT among them).
        outputs.m_result = AEUtils::CloneSqlTypeMetadata(AEParameter::GetAnyNumberType());
        // Separate copies, because the result and the two entries of the vector each have their
        // own owner. This path returns before the coercion handler is asked, so it needs no
        // context.
        outputs.m_arguments.push_back(AEUtils::CloneSqlTypeMetadata(outputs.m_result.Get()).Detach());
        outputs.m_arguments.push_back(AEUtils::CloneSqlTypeMetadata(outputs.m_result.Get()).Detach());
        return;
    }
    // An unbound parameter beside a value is any number too.
    const auto operandType = [&isUnbound](AEValueExpr* argument) {
        return isUnbound(argument) ? AEUtils::CloneSqlTypeMetadata(AEParameter::GetAnyNumberType())
                                   : Factory::MakeNumericResultMetadata(Factory::GetValueMetadata(argument));
    };
    AutoPtr<SqlTypeMetadata> a = operandType(dividend);
    AutoPtr<SqlTypeMetadata> b = operandType(divisor);
    ICoercionHandler* handler = GetCoercionHandler(call);
    AutoPtr<SqlTypeMetadata> answer;
    if (nullptr != handler)
    {
        // The handler sees the numeric types made above and not the raw ones: a character operand
        // has already become DOUBLE.
        answer = handler->GetUnionResultMetadata(a.Get(), b.Get(), a->GetColumnSize(SizeOf(a.Get())),
                                                 b->GetColumnSize(SizeOf(b.Get())));
    }
    if (!answer.IsNull())
    {
        // Taken whole, with the precision and scale the handler gave; the computation below
        // applies to the engine's own type.
        outputs.m_result = std::move(answer);
    }
    else
    {
        const int16_t type =
            AESqlTypesLookupTable::GetResultType(AESqlTypesLookupTable::BOOLEAN_OPERATION, a.Get(), b.Get());
        outputs.m_result = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
            type, a->m_isUnsigned && b->m_isUnsigned, 0);
        if (SqlDataTypeUtilities::GetInstance()->IsExactNumeric(type))
        {
            // Keeps the longer fraction and the longer whole part. For DECIMAL(10,2) and
            // DECIMAL(5,4) the scale is max(2, 4) = 4 and the whole digits are max(8, 1) = 8,
            // which gives DECIMAL(12,4).
            const int32_t scale = std::max<int32_t>(a->m_scale, b->m_scale);
            const int32_t digits =
                std::max<int32_t>(a->m_precision - a->m_scale, b->m_precision - b->m_scale);
            // Added in 32 bits and capped before it is narrowed to the 16 bits of a precision. The
            // scale has its own, lower cap.
            outputs.m_result->SetPrecision(static_cast<int16_t>(std::min<int32_t>(scale + digits, 72)));
            outputs.m_result->SetScale(static_cast<int16_t>(std::min<int32_t>(scale, 37)));
            // The remainder keeps every digit of an operand that carries its
            // own scale or length (a decimal, a varint): the arguments are
            // brought to this type first.
            outputs.m_result->m_isScaleOfValue = a->m_isScaleOfValue || b->m_isScaleOfValue;
            outputs.m_result->m_isPrecisionOfValue = a->m_isPrecisionOfValue || b->m_isPrecisionOfValue;
        }
    }
    // Both operands are brought to the result's type, so the remainder is computed between two
    // values of one type and needs no further conversion.
    outputs.m_arguments.push_back(AEUtils::CloneSqlTypeMetadata(outputs.m_result.Get()).Detach());
    outputs.m_arguments.push_back(AEUtils::CloneSqlTypeMetadata(outputs.m_result.Get()).Detach());
}

// CURRENT_TIME(p) and CURRENT_TIMESTAMP(p): a literal precision, else 9.
void CurrentTimeWithPrecisionRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 1);
    AEValueExpr* precision = GetArgument(call.m_arguments, 0);
    outputs.m_result = NewType((FN_CURRENT_TIME_PRECISION == call.m_id) ? SQL_TYPE_TIME : SQL_TYPE_TIMESTAMP);
    // CURRENT_TIME(3) gets precision 3 at once. A parameter is not known yet, so 9 leaves room for
    // whatever precision it brings. A literal that is no integer raises here.
    outputs.m_result->SetPrecision(
        Factory::IsLiteralValue(precision) ? SaturateToInt16(Factory::GetLiteralAsInteger(precision)) : 9);
    PushType(outputs, SQL_INTEGER);
}

void ExtractRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 2);
    const bool isSecond = GetKeywordText(call.m_arguments, 0).IsEqual(orvel_wstring(u"SECOND"), false);
    // Seconds can carry a fraction and need a decimal with a scale; the other fields are whole
    // numbers.
    outputs.m_result = NewType(isSecond ? SQL_NUMERIC : SQL_INTEGER);
    SqlTypeMetadata* result = outputs.m_result.Get();
    outputs.m_arguments.push_back(MakeText(SQL_CHAR, 256).Detach());

    AEValueExpr* value = GetArgument(call.m_arguments, 1);
    const SqlTypeMetadata* type = value->GetMetadata();
    if (type->m_isInterval)
    {
        // An interval is handed over in its own type, since it has no meaning as a timestamp.
        outputs.m_arguments.push_back(new SqlTypeMetadata(*type));
        const int16_t sqlType = type->GetSqlType();
        if (isSecond && IsIntervalWithSeconds(sqlType))
        {
            // INTERVAL SECOND counts seconds without larger fields, so its declared leading
            // precision applies: (4, 3) gives NUMERIC(7,3). In the other types the seconds stay
            // below 60 and take two digits: DAY TO SECOND(6) gives NUMERIC(8,6).
            const int64_t leading = (SQL_INTERVAL_SECOND == sqlType) ? type->m_lengthOrIntervalPrecision : 2;
            result->SetPrecision(SaturateToInt16(leading + type->m_precision));
            result->SetScale(type->m_precision);
        }
    }
    else if (!type->m_isDatetime && type->IsCharacterOrWide())
    {
        AutoPtr<SqlTypeMetadata> timestamp = NewType(SQL_TYPE_TIMESTAMP);
        // Nine digits unless a literal says otherwise, so that no digit of a text column is cut
        // when it is turned into a timestamp.
        timestamp->SetPrecision(9);
        if (isSecond)
        {
            if (AE_NT_LITERAL == value->GetNodeType())
            {
                // The literal's own digits size both types. '2024-01-31 10:20:30.25' has 2, which
                // gives NUMERIC(4,2), two digits being the seconds, and a timestamp of precision
                // 2.
                const int16_t digits = CountFractionDigits(value->GetAsLiteral()->GetLiteralValue(), false);
                result->SetPrecision(SaturateToInt16(digits + 2));
                result->SetScale(digits);
                timestamp->SetPrecision(digits);
            }
            else
            {
                // Two digits for the seconds and nine for the longest fraction.
                result->SetPrecision(11);
                result->SetScale(9);
            }
        }
        outputs.m_arguments.push_back(timestamp.Detach());
    }
    else if (!type->m_isDatetime)
    {
        // Raised while the result is typed, because no argument type can be derived from a number
        // or a binary value.
        RaiseSqlError(IncompatibleArgTypeForScalarFn,
                      {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(type->GetSqlType()),
                       orvel_wstring(u"2"), GetDisplayName(FN_EXTRACT)});
    }
    else
    {
        // ODBC has two codes for a timestamp, and columns may carry either. Both are passed on as
        // they are, while a DATE or TIME becomes a timestamp below.
        if ((SQL_TYPE_TIMESTAMP == type->GetSqlType()) || (SQL_TIMESTAMP == type->GetSqlType()))
        {
            outputs.m_arguments.push_back(new SqlTypeMetadata(*type));
        }
        else
        {
            AutoPtr<SqlTypeMetadata> timestamp = NewType(SQL_TYPE_TIMESTAMP);
            // Keeps the source's fraction digits: a TIME(3) is received as TIMESTAMP(3), and its
            // SECOND is NUMERIC(5,3).
            timestamp->SetPrecision(type->m_precision);
            outputs.m_arguments.push_back(timestamp.Detach());
        }
        if (isSecond)
        {
            result->SetPrecision(SaturateToInt16(type->m_precision + 2));
            result->SetScale(type->m_precision);
        }
    }
}

// The unit keyword of TIMESTAMPADD and TIMESTAMPDIFF, checked.
const orvel_wstring& GetIntervalUnit(const FunctionCall& call)
{
    const orvel_wstring& unit = GetKeywordText(call.m_arguments, 0);
    // Called by the rules and again by the check, so an unknown keyword is reported whichever of
    // them runs first. The argument count must have been checked before.
    if (!Factory::IsIntervalKeyword(unit))
    {
        RaiseSqlError((FN_TIMESTAMPADD == call.m_id) ? InvalidFirstArgForTSAddFn : InvalidFirstArgForTSDiffFn,
                      {});
    }
    return unit;
}

void TimestampAddRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 3);
    const orvel_wstring& unit = GetIntervalUnit(call);
    outputs.m_result = NewType(SQL_TYPE_TIMESTAMP);
    // The fraction digits the timestamp argument can carry: a literal's own,
    // a datetime's precision, and all nine of anything else, so that no
    // digit of a text column is cut.
    AEValueExpr* timestamp = GetArgument(call.m_arguments, 2);
    const SqlTypeMetadata* type = timestamp->GetMetadata();
    int16_t digits = 9;
    if (IsTextLiteral(timestamp))
    {
        // Called for its error alone. It comes before the digits are counted, so they are counted
        // in a text that is a valid timestamp.
        Factory::GetLiteralAsTimestamp(timestamp);
        digits = CountFractionDigits(timestamp->GetAsLiteral()->GetLiteralValue(), true);
    }
    else if (type->m_isDatetime)
    {
        digits = type->m_precision;
    }
    const bool isFraction = unit.IsEqual(orvel_wstring(u"SQL_TSI_FRAC_SECOND"), false);
    // ODBC counts SQL_TSI_FRAC_SECOND in billionths of a second, so adding one can fill all nine
    // digits whatever the argument had. Larger units leave the fraction as it was: a literal
    // ending in ".1234" gives precision 4.
    outputs.m_result->SetPrecision(isFraction ? 9 : digits);
    outputs.m_arguments.push_back(MakeText(SQL_CHAR, 256).Detach());
    PushType(outputs, SQL_BIGINT);
    AutoPtr<SqlTypeMetadata> expected = NewType(SQL_TYPE_TIMESTAMP);
    // The argument keeps its own digits even when the result has nine; the widening is for the
    // sum.
    expected->SetPrecision(digits);
    outputs.m_arguments.push_back(expected.Detach());
}

void TimestampDiffRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 3);
    // Called for its error alone: the unit changes the value but not the types.
    GetIntervalUnit(call);
    // A difference in billionths of a second leaves 32 bits quickly: three seconds are 3000000000,
    // beyond 2147483647.
    outputs.m_result = NewType(SQL_BIGINT);
    outputs.m_arguments.push_back(MakeText(SQL_CHAR, 256).Detach());
    for (int i = 0; i < 2; ++i)
    {
        AutoPtr<SqlTypeMetadata> expected = NewType(SQL_TYPE_TIMESTAMP);
        expected->SetPrecision(9);
        outputs.m_arguments.push_back(expected.Detach());
    }
}

bool IsTextOrBinary(const SqlTypeMetadata* type)
{
    return type->m_isBinary || type->IsCharacterOrWide();
}

void IfNullRule(const FunctionCall& call, RuleOutputs& outputs)
{
    RequireCount(call, 2);
    const SqlTypeMetadata* first = GetArgument(call.m_arguments, 0)->GetMetadata();
    const SqlTypeMetadata* second = GetArgument(call.m_arguments, 1)->GetMetadata();
    // The first argument decides the type, and CheckIfNull later demands that the second converts
    // into it.
    outputs.m_result = AEUtils::CloneSqlTypeMetadata(first);
    if (IsTextOrBinary(first) && IsTextOrBinary(second))
    {
        // Without this a longer second value would not fit: IFNULL of a VARCHAR(10) and a
        // VARCHAR(50) gets length 50. With a number on either side the first argument's length
        // stands.
        outputs.m_result->SetLengthOrIntervalPrecision(
            std::max(static_cast<uint64_t>(first->m_lengthOrIntervalPrecision),
                     static_cast<uint64_t>(second->m_lengthOrIntervalPrecision)));
    }
    // Copied after the length was raised, so both arguments are received at the result's length.
    outputs.m_arguments.push_back(AEUtils::CloneSqlTypeMetadata(outputs.m_result.Get()).Detach());
    outputs.m_arguments.push_back(AEUtils::CloneSqlTypeMetadata(outputs.m_result.Get()).Detach());
}

// NULL(): one character of the wide type in its default encoding.
void NullRule(const FunctionCall&, RuleOutputs& outputs)
{
    outputs.m_result = NewType(SQL_WCHAR);
    outputs.m_result->SetLengthOrIntervalPrecision(1);
    // Computed after the length is set to 1, since it follows from that length.
    outputs.m_result->m_octetLength = static_cast<int64_t>(outputs.m_result->GetEncodedOctetLength());
    outputs.m_column = MakeNewColumnMetadata();
    outputs.m_column->m_columnLength = 1;
}

// The target of CAST or CONVERT: argument 1 names it, arguments 2 and 3,
// when present, are the parameters declared with it.
struct ConversionTarget
{
    // Not 0 once ResolveConversionTarget has returned, since an unknown name raises there.
    int16_t m_type;
    orvel_wstring m_name;
    std::vector<orvel_wstring> m_parameters;
};

ConversionTarget ResolveConversionTarget(const FunctionCall& call)
{
    const uint64_t count = GetArgumentCount(call.m_arguments);
    // A lower bound only: what follows the type name is collected as its parameters. The table
    // rows of CAST and CONVERT state no count, so this is where too few arguments are reported.
    if (count < 2)
    {
        RaiseArgumentCount(call);
    }
    ConversionTarget target{0, GetKeywordText(call.m_arguments, 1), {}};
    if (FN_CAST == call.m_id)
    {
        // The data store's own type names first, then the SQL and ODBC names.
        if (nullptr != call.m_context)
        {
            // Asked first, so a name that the data store defines wins over the same name in SQL.
            // Without a context the SQL and ODBC names alone are tried.
            target.m_type = call.m_context->GetSqlTypeFromTypeName(target.m_name);
        }
        if (0 == target.m_type)
        {
            target.m_type = Factory::GetSqlTypeForCastName(target.m_name);
        }
        if (0 == target.m_type)
        {
            RaiseSqlError(InvalidSqlDataTypeSpecified, {target.m_name});
        }
    }
    else
    {
        // CONVERT knows ODBC names such as SQL_VARCHAR and takes no plain SQL names or names of
        // the data store.
        target.m_type = Factory::GetSqlTypeForConvertName(target.m_name);
        if (0 == target.m_type)
        {
            RaiseSqlError(InvalidSecondArgForConvertFn, {});
        }
    }
    for (uint64_t i = 2; i < count; ++i)
    {
        // CAST to DECIMAL(10, 2) gives the texts "10" and "2", in the order written.
        target.m_parameters.push_back(GetKeywordText(call.m_arguments, i));
    }
    return target;
}

void ConversionRule(const FunctionCall& call, RuleOutputs& outputs)
{
    const ConversionTarget target = ResolveConversionTarget(call);
    // Does the whole conversion for ordinary types. What follows adjusts its outputs, so it has to
    // run first.
    Factory::MakeConversionResultMetadata(target.m_type, target.m_name, target.m_parameters, call.m_arguments,
                                          outputs.m_result, outputs.m_column, outputs.m_arguments);
    // Narrows the special case to a CAST whose exact type came from the data store: a name that
    // GetSqlTypeForCastName knows gives nonzero and is left alone, and so is a type with declared
    // parameters.
    if ((FN_CAST == call.m_id) && (nullptr != call.m_context) && target.m_parameters.empty() &&
        SqlDataTypeUtilities::GetInstance()->IsExactNumeric(target.m_type) &&
        (0 == Factory::GetSqlTypeForCastName(target.m_name)))
    {
        // A data store's own exact type of whole numbers of each value's
        // length (Cassandra's varint) is that type, as its columns are.
        IColumnFactory* factory = call.m_context->GetCustomBehaviorProvider()->GetColumnFactory();
        // A throwaway column without names, made to read how the data store describes this type
        // and released at the end of the block. Without a factory it stays null and the types
        // above stand.
        AutoPtr<DSI::IColumn> column =
            (nullptr == factory) ? AutoPtr<DSI::IColumn>()
                                 : factory->CreateColumn(orvel_wstring(), orvel_wstring(), orvel_wstring(),
                                                         orvel_wstring(), target.m_name, {}, SQL_NULLABLE);
        if (!column.IsNull() && column->GetMetadata()->m_isPrecisionOfValue)
        {
            // The result and argument 1 are changed together. If the argument kept the general
            // precision, a long value would be limited on its way in, before it reached the result
            // type.
            for (SqlTypeMetadata* type : {outputs.m_result.Get(), outputs.m_arguments[0]})
            {
                type->SetPrecision(column->GetMetadata()->m_precision);
                type->SetScale(0);
                type->m_isScaleOfValue = false;
                type->m_isPrecisionOfValue = true;
            }
        }
    }
}

// clang-format off
const ResultRule s_resultRules[SCALAR_FN_ID_COUNT] = {
    /*  0 ASCII */              {1, INTEGER_T, COLUMN_UNTOUCHED, {T1}, nullptr},
    /*  1 CHAR */               {-1, FixedText(SQL_CHAR, 1), COLUMN_UNTOUCHED, {INTEGER_T}, nullptr},
    /*  2 CONCAT */             Special(&ConcatRule),
    /*  3 INSERT */             Special(&InsertRule),
    // LCASE receives its argument at the argument's own length, as UCASE does.
    /*  4 LCASE */              {1, T1_MAPPED, COLUMN_NEW_FOR_PARAMETER, {T1}, nullptr},
    /*  5 LEFT */               {2, T1, COLUMN_COPIED, {T1, INTEGER_T}, nullptr},
    /*  6 LENGTH */             {1, INTEGER_T, COLUMN_UNTOUCHED, {T1}, nullptr},
    /*  7 LOCATE */             Special(&LocateRule),
    /*  8 LOCATE (3) */         Special(&LocateRule),
    /*  9 LTRIM */              {1, T1, COLUMN_COPIED, {T1}, nullptr},
    /* 10 REPEAT */             Special(&RepeatRule),
    /* 11 REPLACE */            Special(&ReplaceRule),
    /* 12 RIGHT */              {2, T1, COLUMN_COPIED, {T1, INTEGER_T}, nullptr},
    /* 13 RTRIM */              {1, T1, COLUMN_COPIED, {T1}, nullptr},
    /* 14 SOUNDEX */            {1, FixedText(SQL_CHAR, 4), COLUMN_COPIED, {T1}, nullptr},
    /* 15 SPACE */              {-1, FixedText(SQL_WCHAR, 256), COLUMN_NEW, {INTEGER_T}, nullptr},
    /* 16 SUBSTRING (3) */      {3, T1, COLUMN_COPIED, {T1, INTEGER_T, INTEGER_T}, nullptr},
    /* 17 SUBSTRING (2) */      {2, T1, COLUMN_COPIED, {T1, INTEGER_T}, nullptr},
    /* 18 UCASE */              {1, T1_MAPPED, COLUMN_COPIED, {T1}, nullptr},
    /* 19 CURDATE */            {-1, DATE_T, COLUMN_UNTOUCHED, {}, nullptr},
    /* 20 CURTIME */            {-1, TIME_T, COLUMN_UNTOUCHED, {}, nullptr},
    /* 21 CURRENT_DATE */       {-1, DATE_T, COLUMN_UNTOUCHED, {}, nullptr},
    /* 22 CURRENT_TIME */       {-1, TIME_T, COLUMN_UNTOUCHED, {}, nullptr},
    /* 23 CURRENT_TIME (p) */   Special(&CurrentTimeWithPrecisionRule),
    /* 24 CURRENT_TIMESTAMP */  {-1, TIMESTAMP_T, COLUMN_UNTOUCHED, {}, nullptr},
    /* 25 CURRENT_TIMESTAMP (p) */ Special(&CurrentTimeWithPrecisionRule),
    /* 26 DAYNAME */            {-1, FixedText(SQL_WCHAR, 64), COLUMN_NEW, {TIMESTAMP_T}, nullptr},
    /* 27 DAYOFMONTH */         {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 28 DAYOFWEEK */          {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 29 DAYOFYEAR */          {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 30 EXTRACT */            Special(&ExtractRule),
    /* 31 HOUR */               {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 32 MINUTE */             {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 33 MONTH */              {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 34 MONTHNAME */          {-1, FixedText(SQL_WCHAR, 64), COLUMN_NEW, {TIMESTAMP_T}, nullptr},
    /* 35 NOW */                {-1, TIMESTAMP_T, COLUMN_UNTOUCHED, {}, nullptr},
    /* 36 QUARTER */            {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 37 SECOND */             {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 38 TIMESTAMPADD */       Special(&TimestampAddRule),
    /* 39 TIMESTAMPDIFF */      Special(&TimestampDiffRule),
    /* 40 WEEK */               {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 41 WEEK_ISO */           {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 42 YEAR */               {-1, INTEGER_T, COLUMN_UNTOUCHED, {TIMESTAMP_T}, nullptr},
    /* 43 ABS */                {1, N1, COLUMN_UNTOUCHED, {N1}, nullptr},
    /* 44 ACOS */               {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 45 ASIN */               {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 46 ATAN */               {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 47 ATAN2 */              {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T, DOUBLE_T}, nullptr},
    /* 48 CEILING */            {1, N1, COLUMN_UNTOUCHED, {N1}, nullptr},
    /* 49 COS */                {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 50 COT */                {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 51 DEGREES */            {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 52 EXP */                {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 53 FLOOR */              {1, N1, COLUMN_UNTOUCHED, {N1}, nullptr},
    /* 54 LOG */                {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 55 LOG10 */              {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 56 MOD */                Special(&ModRule),
    /* 57 PI */                 {-1, DOUBLE_T, COLUMN_UNTOUCHED, {}, nullptr},
    /* 58 POWER */              {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T, INTEGER_T}, nullptr},
    /* 59 RADIANS */            {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 60 RAND */               {-1, DOUBLE_T, COLUMN_UNTOUCHED, {}, nullptr},
    /* 61 RAND (seed) */        {-1, DOUBLE_T, COLUMN_UNTOUCHED, {INTEGER_T}, nullptr},
    /* 62 ROUND */              {2, N1, COLUMN_UNTOUCHED, {N1, INTEGER_T}, nullptr},
    /* 63 SIGN */               {1, N1, COLUMN_UNTOUCHED, {N1}, nullptr},
    /* 64 SIN */                {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 65 SQRT */               {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 66 TAN */                {-1, DOUBLE_T, COLUMN_UNTOUCHED, {DOUBLE_T}, nullptr},
    /* 67 TRUNCATE */           {2, N1, COLUMN_UNTOUCHED, {N1, INTEGER_T}, nullptr},
    /* 68 DATABASE */           {-1, FixedText(SQL_WCHAR, 31), COLUMN_NEW, {}, nullptr},
    /* 69 IFNULL */             Special(&IfNullRule),
    /* 70 NULL */               Special(&NullRule),
    /* 71 USER */               {-1, FixedText(SQL_WCHAR, 128), COLUMN_NEW, {}, nullptr},
    /* 72 CONVERT */            Special(&ConversionRule),
    /* 73 CAST */               Special(&ConversionRule),
    /* 74 LOWER */              {1, T1_MAPPED, COLUMN_NEW_FOR_PARAMETER, {T1}, nullptr},
    /* 75 UPPER */              {1, T1_MAPPED, COLUMN_COPIED, {T1}, nullptr},
};
// clang-format on

// Argument checks that do not fit a row.

void CheckBothLiterals(const FunctionCall& call)
{
    AEValueExpr* first = GetArgument(call.m_arguments, 0);
    AEValueExpr* second = GetArgument(call.m_arguments, 1);
    // The domain depends on the pair of values, so one literal beside a column proves nothing at
    // this point and is not even converted.
    if (!Factory::IsLiteralValue(first) || !Factory::IsLiteralValue(second))
    {
        return;
    }
    if (FN_ATAN2 == call.m_id)
    {
        // The second literal is converted first, here and for POWER, so when neither text converts
        // the error names the second one.
        const double x = Factory::GetLiteralAsDouble(second);
        Factory::CheckATan2Domain(Factory::GetLiteralAsDouble(first), x);
    }
    else
    {
        const int32_t exponent = Factory::GetLiteralAsInteger(second);
        Factory::CheckPowerDomain(Factory::GetLiteralAsDouble(first), exponent);
    }
}

void CheckExtract(const FunctionCall& call)
{
    AEValueExpr* value = GetArgument(call.m_arguments, 1);
    // An interval is accepted for extraction as it is and has no timestamp text to try.
    if (value->GetMetadata()->m_isInterval)
    {
        return;
    }
    // The row leaves both families at ANY because of the interval case, so the type is checked
    // here, with the position the user sees.
    Factory::CheckArgumentType(FN_EXTRACT, value->GetMetadata()->GetSqlType(), ARG_CATEGORY_TIMESTAMP, 2);
    if (Factory::IsLiteralValue(value))
    {
        Factory::GetLiteralAsTimestamp(value);
    }
}

void CheckTimestampArithmetic(const FunctionCall& call)
{
    GetIntervalUnit(call);
    AEValueExpr* second = GetArgument(call.m_arguments, 1);
    AEValueExpr* third = GetArgument(call.m_arguments, 2);
    const bool isAdd = (FN_TIMESTAMPADD == call.m_id);
    // The table row cannot express this, since the family of argument 2 depends on the function:
    // an amount for TIMESTAMPADD, a timestamp for TIMESTAMPDIFF. GetValueMetadata lets a negated
    // amount such as -3 pass as the integer under it.
    Factory::CheckArgumentType(call.m_id, Factory::GetValueMetadata(second)->GetSqlType(),
                               isAdd ? ARG_CATEGORY_INTEGER : ARG_CATEGORY_TIMESTAMP, 2);
    Factory::CheckArgumentType(call.m_id, Factory::GetValueMetadata(third)->GetSqlType(),
                               ARG_CATEGORY_TIMESTAMP, 3);
    if (Factory::IsLiteralValue(second))
    {
        // The conversions are made for their errors and the values dropped, so a malformed literal
        // is reported before the statement runs.
        if (isAdd)
        {
            Factory::GetLiteralAsInteger(second);
        }
        else
        {
            Factory::GetLiteralAsTimestamp(second);
        }
    }
    if (Factory::IsLiteralValue(third))
    {
        Factory::GetLiteralAsTimestamp(third);
    }
}

// The second value must convert into the first one's type, which is the
// result's.
void CheckIfNull(const FunctionCall& call)
{
    const int16_t first = GetArgument(call.m_arguments, 0)->GetMetadata()->GetSqlType();
    const int16_t second = GetArgument(call.m_arguments, 1)->GetMetadata()->GetSqlType();
    // The receiving type goes first and the source second, as in CheckConversion; swapping them
    // would test the opposite conversion.
    if (!AEUtils::AreTypesCompatible(first, second))
    {
        RaiseSqlError(IncompatibleArgTypeForScalarFn,
                      {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(second), orvel_wstring(u"2"),
                       GetDisplayName(FN_IFNULL)});
    }
}

void CheckConversion(const FunctionCall& call)
{
    // Resolved anew from the arguments, so the check does not depend on what the result rule
    // found. It also guarantees two arguments before argument 1 is read.
    const ConversionTarget target = ResolveConversionTarget(call);
    const int16_t source = Factory::GetValueMetadata(GetArgument(call.m_arguments, 0))->GetSqlType();
    if (!AEUtils::AreTypesCompatible(target.m_type, source))
    {
        RaiseSqlError((FN_CAST == call.m_id) ? CastConversionNotSupported : ConvertConversionNotSupported,
                      {});
    }
}

constexpr ScalarFnArgCategory CHR = ARG_CATEGORY_CHARACTER;
constexpr ScalarFnArgCategory EXA = ARG_CATEGORY_EXACT;
constexpr ScalarFnArgCategory APX = ARG_CATEGORY_APPROXIMATE;
constexpr ScalarFnArgCategory INTG = ARG_CATEGORY_INTEGER;
constexpr ScalarFnArgCategory DAT = ARG_CATEGORY_DATE;
constexpr ScalarFnArgCategory TIM = ARG_CATEGORY_TIME;
constexpr ScalarFnArgCategory CNT = ARG_CATEGORY_COUNT;
constexpr ScalarFnArgCategory ANY = ARG_CATEGORY_ANY;

// clang-format off
const ArgumentCheck s_checks[SCALAR_FN_ID_COUNT] = {
    /*  0 */ {"ASCII", 1, {CHR}, {}, {}, nullptr},
    /*  1 */ {"CHAR", 1, {INTG}, {AS_INTEGER}, {}, nullptr},
    /*  2 */ {"CONCAT", 2, {CHR, CHR}, {}, {}, nullptr},
    /*  3 */ {"INSERT", 4, {CHR, CNT, CNT, CHR}, {}, {}, nullptr},
    /*  4 */ {"LCASE", 1, {CHR}, {}, {}, nullptr},
    /*  5 */ {"LEFT", 2, {CHR, CNT}, {}, {}, nullptr},
    /*  6 */ {"LENGTH", 1, {CHR}, {}, {}, nullptr},
    /*  7 */ {"LOCATE", 2, {CHR, CHR}, {}, {}, nullptr},
    /*  8 */ {"LOCATE", 3, {CHR, CHR, CNT}, {}, {}, nullptr},
    /*  9 */ {"LTRIM", 1, {CHR}, {}, {}, nullptr},
    /* 10 */ {"REPEAT", 2, {CHR, INTG}, {LITERAL_KEPT, AS_INTEGER}, {}, nullptr},
    /* 11 */ {"REPLACE", 3, {CHR, CHR, CHR}, {}, {}, nullptr},
    /* 12 */ {"RIGHT", 2, {CHR, CNT}, {}, {}, nullptr},
    /* 13 */ {"RTRIM", 1, {CHR}, {}, {}, nullptr},
    /* 14 */ {"SOUNDEX", 1, {CHR}, {}, {}, nullptr},
    /* 15 */ {"SPACE", 1, {CNT}, {AS_INTEGER}, {}, nullptr},
    /* 16 */ {"SUBSTRING", 3, {CHR, CNT, CNT}, {}, {}, nullptr},
    /* 17 */ {"SUBSTRING", 2, {CHR, CNT}, {}, {}, nullptr},
    /* 18 */ {"UCASE", 1, {CHR}, {}, {}, nullptr},
    /* 19 */ {"CURDATE", 0, {}, {}, {}, nullptr},
    /* 20 */ {"CURTIME", 0, {}, {}, {}, nullptr},
    /* 21 */ {"CURRENT_DATE", 0, {}, {}, {}, nullptr},
    /* 22 */ {"CURRENT_TIME", 0, {}, {}, {}, nullptr},
    /* 23 */ {"CURRENT_TIME", 1, {CNT}, {AS_INTEGER}, {}, nullptr},
    /* 24 */ {"CURRENT_TIMESTAMP", 0, {}, {}, {}, nullptr},
    /* 25 */ {"CURRENT_TIMESTAMP", 1, {CNT}, {AS_INTEGER}, {}, nullptr},
    /* 26 */ {"DAYNAME", 1, {DAT}, {AS_TIMESTAMP}, {}, nullptr},
    /* 27 */ {"DAYOFMONTH", 1, {DAT}, {AS_TIMESTAMP}, {}, nullptr},
    /* 28 */ {"DAYOFWEEK", 1, {DAT}, {AS_TIMESTAMP}, {}, nullptr},
    /* 29 */ {"DAYOFYEAR", 1, {DAT}, {AS_TIMESTAMP}, {}, nullptr},
    /* 30 */ {"EXTRACT", 2, {ANY, ANY}, {}, {}, &CheckExtract},
    /* 31 */ {"HOUR", 1, {TIM}, {AS_TIMESTAMP}, {}, nullptr},
    /* 32 */ {"MINUTE", 1, {TIM}, {AS_TIMESTAMP}, {}, nullptr},
    /* 33 */ {"MONTH", 1, {DAT}, {}, {}, nullptr},
    /* 34 */ {"MONTHNAME", 1, {DAT}, {}, {}, nullptr},
    /* 35 */ {"NOW", 0, {}, {}, {}, nullptr},
    /* 36 */ {"QUARTER", 1, {DAT}, {}, {}, nullptr},
    /* 37 */ {"SECOND", 1, {TIM}, {AS_TIMESTAMP}, {}, nullptr},
    /* 38 */ {"TIMESTAMPADD", 3, {ANY, ANY, ANY}, {}, {}, &CheckTimestampArithmetic},
    /* 39 */ {"TIMESTAMPDIFF", 3, {ANY, ANY, ANY}, {}, {}, &CheckTimestampArithmetic},
    /* 40 */ {"WEEK", 1, {DAT}, {AS_TIMESTAMP}, {}, nullptr},
    /* 41 */ {"WEEK_ISO", 1, {DAT}, {AS_TIMESTAMP}, {}, nullptr},
    /* 42 */ {"YEAR", 1, {DAT}, {}, {}, nullptr},
    /* 43 */ {"ABS", 1, {EXA}, {AS_DOUBLE}, {}, nullptr},
    /* 44 */ {"ACOS", 1, {APX}, {AS_DOUBLE}, {&Factory::CheckACosDomain}, nullptr},
    /* 45 */ {"ASIN", 1, {APX}, {AS_DOUBLE}, {&Factory::CheckASinDomain}, nullptr},
    /* 46 */ {"ATAN", 1, {APX}, {AS_DOUBLE}, {}, nullptr},
    /* 47 */ {"ATAN2", 2, {APX, APX}, {}, {}, &CheckBothLiterals},
    /* 48 */ {"CEILING", 1, {EXA}, {AS_DOUBLE}, {}, nullptr},
    /* 49 */ {"COS", 1, {APX}, {AS_DOUBLE}, {}, nullptr},
    /* 50 */ {"COT", 1, {APX}, {AS_DOUBLE}, {&Factory::CheckCotDomain}, nullptr},
    /* 51 */ {"DEGREES", 1, {EXA}, {AS_DOUBLE}, {}, nullptr},
    /* 52 */ {"EXP", 1, {APX}, {AS_DOUBLE}, {}, nullptr},
    /* 53 */ {"FLOOR", 1, {EXA}, {AS_DOUBLE}, {}, nullptr},
    /* 54 */ {"LOG", 1, {APX}, {AS_DOUBLE}, {&Factory::CheckLogDomain}, nullptr},
    /* 55 */ {"LOG10", 1, {APX}, {AS_DOUBLE}, {&Factory::CheckLog10Domain}, nullptr},
    /* 56 */ {"MOD", 2, {EXA, EXA}, {AS_DOUBLE, AS_DOUBLE}, {nullptr, &Factory::CheckDivisorNotZero}, nullptr},
    /* 57 */ {"PI", 0, {}, {}, {}, nullptr},
    /* 58 */ {"POWER", 2, {EXA, INTG}, {}, {}, &CheckBothLiterals},
    /* 59 */ {"RADIANS", 1, {EXA}, {AS_DOUBLE}, {}, nullptr},
    /* 60 */ {"RAND", 0, {}, {}, {}, nullptr},
    /* 61 */ {"RAND", 1, {INTG}, {AS_INTEGER}, {}, nullptr},
    /* 62 */ {"ROUND", 2, {EXA, INTG}, {AS_DOUBLE, AS_INTEGER}, {}, nullptr},
    /* 63 */ {"SIGN", 1, {EXA}, {AS_DOUBLE}, {}, nullptr},
    /* 64 */ {"SIN", 1, {APX}, {AS_DOUBLE}, {}, nullptr},
    /* 65 */ {"SQRT", 1, {APX}, {AS_DOUBLE}, {&Factory::CheckSqrtDomain}, nullptr},
    /* 66 */ {"TAN", 1, {APX}, {AS_DOUBLE}, {}, nullptr},
    /* 67 */ {"TRUNCATE", 2, {EXA, INTG}, {AS_DOUBLE, AS_INTEGER}, {}, nullptr},
    /* 68 */ {"DATABASE", 0, {}, {}, {}, nullptr},
    /* 69 */ {"IFNULL", 2, {ANY, ANY}, {}, {}, &CheckIfNull},
    /* 70 */ {"NULL", 0, {}, {}, {}, nullptr},
    /* 71 */ {"USER", 0, {}, {}, {}, nullptr},
    /* 72 */ {"CONVERT", -1, {}, {}, {}, &CheckConversion},
    /* 73 */ {"CAST", -1, {}, {}, {}, &CheckConversion},
    /* 74 */ {"LOWER", 1, {CHR}, {}, {}, nullptr},
    /* 75 */ {"UPPER", 1, {CHR}, {}, {}, nullptr},
};
// clang-format on

orvel_wstring GetCountName(const FunctionCall& call)
{
    // The names in s_checks serve this error alone; type errors take theirs from GetDisplayName or
    // the factory. A null m_name in a row would break the count error of that function.
    return UsesNameAsCalled(call.m_id) ? call.m_name : orvel_wstring::FromAscii(s_checks[call.m_id].m_name);
}

} // namespace

void RunResultRule(const FunctionCall& call, RuleOutputs& outputs)
{
    // The id is used as an index without a test, so callers pass one below SCALAR_FN_ID_COUNT.
    const ResultRule& rule = s_resultRules[call.m_id];
    if (nullptr != rule.m_function)
    {
        rule.m_function(call, outputs);
        return;
    }
    RunRow(rule, call, outputs);
}

void RunArgumentCheck(const FunctionCall& call)
{
    const ArgumentCheck& check = s_checks[call.m_id];
    // Three cases: 0 accepts an absent list, a positive count wants exactly that many, and -1
    // leaves the counting to the row's function.
    if (0 == check.m_count)
    {
        RequireNoArguments(call);
    }
    else if (check.m_count > 0)
    {
        RequireCount(call, static_cast<uint64_t>(check.m_count));
    }
    // Becomes 0 for -1 as well, so both loops are skipped for CAST and CONVERT and their function
    // does all the work.
    const uint64_t count = (check.m_count > 0) ? static_cast<uint64_t>(check.m_count) : 0;
    const ScalarFnId checkedId = GetCheckedId(call.m_id);
    // The types of all arguments are checked before a literal is converted. In ROUND, a second
    // argument of a wrong type is therefore reported ahead of a first literal that is no number.
    for (uint64_t i = 0; i < count; ++i)
    {
        if (ARG_CATEGORY_ANY != check.m_categories[i])
        {
            Factory::CheckArgumentType(
                checkedId, Factory::GetValueMetadata(GetArgument(call.m_arguments, i))->GetSqlType(),
                check.m_categories[i], static_cast<uint16_t>(i + 1));
        }
    }
    // Literals last: the conversion only proves that the text converts.
    for (uint64_t i = 0; i < count; ++i)
    {
        AEValueExpr* argument = GetArgument(call.m_arguments, i);
        // A column or a parameter has no value yet, so its domain can only be tested when the
        // statement runs.
        if ((LITERAL_KEPT == check.m_literals[i]) || !Factory::IsLiteralValue(argument))
        {
            continue;
        }
        switch (check.m_literals[i])
        {
        case AS_INTEGER:
            Factory::GetLiteralAsInteger(argument);
            break;
        case AS_DOUBLE:
        {
            const double value = Factory::GetLiteralAsDouble(argument);
            // A row may check some arguments and not others. MOD has no check for the dividend and
            // one for the divisor, so MOD(0, 3) passes and MOD(10, 0) raises.
            if (nullptr != check.m_domains[i])
            {
                check.m_domains[i](value);
            }
            break;
        }
        // Only AS_TIMESTAMP arrives here, since LITERAL_KEPT was skipped above. A value added to
        // LiteralHandling needs its own case, or it would be read as a timestamp.
        default:
            Factory::GetLiteralAsTimestamp(argument);
            break;
        }
    }
    if (nullptr != check.m_function)
    {
        // Runs last because these functions read their arguments by position and rely on the count
        // checked above.
        check.m_function(call);
    }
}

void RaiseSqlError(int32_t sqlError, const std::vector<orvel_wstring>& parameters)
{
    // Does not return, and callers count on that: after a raise they go on without a return of
    // their own. The parameters fill the message in order, for instance type name, position and
    // function name for an incompatible argument.
    throw SESqlErrorException(SEUtils::MakeErrorInfo(sqlError), parameters);
}

AutoPtr<SqlTypeMetadata> NewType(int16_t sqlType)
{
    // The type is signed; ModRule, which may need an unsigned one, calls the factory itself.
    return SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
}

AutoPtr<DSI::DSIColumnMetadata> MakeNewColumnMetadata()
{
    // The length is left unset here; RunRow and NullRule set it once the result type has its own.
    AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
    column->m_collatingCoercibility = 0;
    return column;
}

uint64_t GetArgumentCount(const AEValueList* arguments)
{
    return (nullptr == arguments) ? 0 : arguments->GetNumChildren();
}

AEValueExpr* GetArgument(AEValueList* arguments, uint64_t index)
{
    // An index past the end means that a rule skipped its count check, so it is an internal error.
    // The node returned still belongs to the list.
    if ((nullptr == arguments) || (index >= arguments->GetNumChildren()))
    {
        throw SEInvalidArgumentException("GetArgument", SOURCE_UNIT, __LINE__);
    }
    return arguments->GetChild(index)->GetAsValueExpr();
}

bool IsIntervalWithSeconds(int16_t sqlType)
{
    // The four ODBC interval types with a seconds field; EXTRACT takes a precision and scale for
    // SECOND from these and from no other interval.
    return (SQL_INTERVAL_SECOND == sqlType) || (SQL_INTERVAL_DAY_TO_SECOND == sqlType) ||
           (SQL_INTERVAL_HOUR_TO_SECOND == sqlType) || (SQL_INTERVAL_MINUTE_TO_SECOND == sqlType);
}

int16_t SaturateToInt16(int64_t value)
{
    // Clamps instead of casting: 40000 becomes 32767, where a plain cast would wrap it to -25536
    // and turn a large precision into a negative one.
    return static_cast<int16_t>(std::max<int64_t>(INT16_MIN, std::min<int64_t>(INT16_MAX, value)));
}

orvel_wstring GetDisplayName(ScalarFnId id)
{
    // EXTRACT gets its name here, and the other ids take theirs from the general list of function
    // names.
    return (FN_EXTRACT == id) ? orvel_wstring(u"EXTRACT") : SEUtils::GetScalarFnName(id);
}

} // namespace AEScalarFnRules
} // namespace SQLEngine
} // namespace Orvel
