#include "SQLEngine/AETree/Value/AEParameter.h"

#include <algorithm>
#include <cstring>

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AELiteralList.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEParameter.cpp";

constexpr int32_t CONNECTION_PROPERTY_MAX_BINARY_LITERAL_LEN = 65;
constexpr int32_t CONNECTION_PROPERTY_MAX_CHAR_LITERAL_LEN = 67;
constexpr int32_t ENGINE_PROPERTY_MINIMUM_PARAMETER_LENGTH = 11;
constexpr int32_t ENGINE_PROPERTY_TEXT_PARAMETER_LENGTH = 12;
constexpr int32_t ENGINE_PROPERTY_BINARY_PARAMETER_LENGTH = 13;
// The least text length of a parameter that takes any value: the text of any
// number the parser keeps.
constexpr uint64_t ANY_VALUE_TEXT_LENGTH = 255;

[[noreturn]] void RaiseInvalidAet(int32_t line)
{
    throw AEInvalidAetException(MakeSourcePositionParameters("InferMetadata", SOURCE_UNIT, line));
}

// A decimal that keeps the digits and scale of any exact number it is given.
SqlTypeMetadata* AnyExactNumber()
{
    static const AutoPtr<SqlTypeMetadata> s_type = [] {
        AutoPtr<SqlTypeMetadata> type =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_DECIMAL, false, 0);
        type->SetPrecision(static_cast<int16_t>(TDWExactNumericType::MAX_PARSE_DIGITS));
        type->SetScale(0);
        type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(TDWExactNumericType::MAX_PARSE_DIGITS));
        type->m_isScaleOfValue = true;
        return type;
    }();
    return s_type.Get();
}

// A branch of a searched CASE that has a type of its own: no parameter and
// no NULL.
bool IsTypedBranch(AENode* branch)
{
    return (nullptr != branch) && !AEUtils::IsParameterOrNegatedParameter(branch) &&
           (AE_NT_NULL != branch->GetNodeType());
}

// Whether the value is a table column's own: a column reference, also
// through derived tables and sub-queries, names its base column; an
// expression names none.
bool IsTableColumnValue(DSI::IColumn* value)
{
    orvel_wstring base;
    value->GetBaseColumnName(base);
    return !base.IsNull() && !base.IsEmpty();
}

// Whether a value whose parent is node is compared: an operand of a
// comparison or IN, also through the value list that holds it.
bool IsCompared(AENode* node)
{
    if ((nullptr != node) && (AE_NT_VALUE_LIST == node->GetNodeType()))
    {
        node = node->GetParent();
    }
    if (nullptr == node)
    {
        return false;
    }
    const AENodeType kind = node->GetNodeType();
    return (AE_NT_COMPARISON == kind) || (AE_NT_IN_PREDICATE == kind) || (AE_NT_QUANTIFIED_COMPARISON == kind);
}

// Whether the node is a column of a query's result, of a derived table or of
// a scalar sub-query that is itself one, also through the operands of a set
// operation whose column that is (not of an INSERT's query).
bool IsResultColumn(AENode* item)
{
    AENode* list = item->GetParent();
    while ((nullptr != list) && (AE_NT_RENAME == list->GetNodeType()))
    {
        list = list->GetParent();
    }
    AENode* query = (nullptr != list) ? list->GetParent() : nullptr;
    if ((nullptr == query) || (AE_NT_VALUE_LIST != list->GetNodeType()) || (AE_NT_PROJECT != query->GetNodeType()))
    {
        return false;
    }
    for (; (nullptr != query->GetParent()) && query->GetParent()->IsRelationalExpr(); query = query->GetParent())
    {
        const AENodeType kind = query->GetParent()->GetNodeType();
        if (AE_NT_SUBQUERY == kind)
        {
            return true;
        }
    }
    AENode* above = query->GetParent();
    return (nullptr != above) && ((AE_NT_QUERY == above->GetNodeType()) ||
                                  ((AE_NT_VALUE_SUBQUERY == above->GetNodeType()) && IsResultColumn(above)));
}

// The outermost node whose value is the item's, through the result branches
// (THEN, ELSE) of CASEs (COALESCE and NULLIF are built as CASEs); null for a
// branch of a CASE that stands nowhere.
AENode* CarrierOf(AENode* item)
{
    for (AENode* parent = item->GetParent(); nullptr != parent; parent = item->GetParent())
    {
        const AENodeType kind = parent->GetNodeType();
        const bool isThen = ((AE_NT_SEARCHED_WHEN_CLAUSE == kind) || (AE_NT_SIMPLE_WHEN_CLAUSE == kind)) &&
                            (parent->GetChild(1) == item);
        if (isThen && (nullptr != parent->GetParent()))
        {
            item = parent->GetParent()->GetParent();
        }
        else if (((AE_NT_SEARCHED_CASE == kind) && (parent->GetChild(0) != item)) ||
                 ((AE_NT_SIMPLE_CASE == kind) && (parent->GetNumChildren() > 2) && (parent->GetChild(2) == item)))
        {
            item = parent;
        }
        else
        {
            return item;
        }
        if (nullptr == item)
        {
            return nullptr;
        }
    }
    return item;
}

// Whether the query hands the item's value back as it is: a result column,
// or a result branch of a CASE that is one.
bool IsHandedBack(AENode* item)
{
    AENode* carrier = CarrierOf(item);
    return (nullptr != carrier) && IsResultColumn(carrier);
}

// Whether the item is compared by a simple CASE: its operand, or a WHEN
// value.
bool IsComparedByCase(AENode* item)
{
    AENode* parent = item->GetParent();
    if ((nullptr == parent) || (parent->GetChild(0) != item))
    {
        return false;
    }
    const AENodeType kind = parent->GetNodeType();
    return (AE_NT_SIMPLE_CASE == kind) || (AE_NT_SIMPLE_WHEN_CLAUSE == kind);
}

// Whether a parameter that nothing types takes any value: the query hands
// it back as it is (SELECT ?, COALESCE(?, ?), CASE ... THEN ? ELSE ? END),
// or compares it only with values nothing types either (? = ?, ? LIKE ?,
// ? BETWEEN ? AND ?, CASE ? WHEN ? ...), which then compare in the types
// they are bound with.
bool TakesAnyValueAt(AENode* item)
{
    AENode* parent = item->GetParent();
    return IsHandedBack(item) || IsCompared(parent) || IsComparedByCase(item) ||
           ((nullptr != parent) && (AE_NT_LIKE_PREDICATE == parent->GetNodeType()));
}

// The first WHEN value of a simple CASE that is no parameter: what the CASE
// operand is compared with; null when every one is a parameter.
AENode* FirstTypedWhenValue(AENode* whenList)
{
    for (uint64_t i = 0; i < whenList->GetNumChildren(); ++i)
    {
        AENode* whenValue = whenList->GetChild(i)->GetChild(0);
        if (!AEUtils::IsParameterOrNegatedParameter(whenValue))
        {
            return whenValue;
        }
    }
    return nullptr;
}

// Whether arithmetic beside the operand computes with a number: the operand
// is one, or a parameter (which then takes any number, of its own scale,
// that any binding converts into exactly).
bool ComputesWithNumber(AENode* operand)
{
    return (nullptr == operand) || AEUtils::IsParameterOrNegatedParameter(operand) ||
           (operand->IsValueExpr() &&
            SqlDataTypeUtilities::GetInstance()->IsNumeric(operand->GetAsValueExpr()->GetMetadata()->GetSqlType()));
}

// The MIN or MAX of a parameter the value is (also through the proxy column
// that reads it); null for any other value.
AEAggrFunction* ExtremumOfParameter(AEValueExpr* value)
{
    if ((nullptr != value) && (AE_NT_PROXY_COLUMN == value->GetNodeType()))
    {
        value = value->GetAsProxyColumn()->GetExpression().Get();
    }
    if ((nullptr == value) || (AE_NT_AGGR_FUNCTION != value->GetNodeType()))
    {
        return nullptr;
    }
    AEAggrFunction* aggregate = value->GetAsAggrFunction();
    const SEAggrFunctionKind kind = aggregate->GetKind();
    const bool isExtremum = (SE_FUNCT_MAX == kind) || (SE_FUNCT_MIN == kind);
    return (isExtremum && (AE_NT_PARAMETER == aggregate->GetOperand()->GetNodeType())) ? aggregate : nullptr;
}

// Whether arithmetic computes with the value as a number: it is negated, or
// an operand beside one that computes with a number.
bool IsComputedWithNumber(AENode* value)
{
    AENode* operation = value->GetParent();
    if (nullptr == operation)
    {
        return false;
    }
    switch (operation->GetNodeType())
    {
    case AE_NT_NEGATE:
        return true;
    case AE_NT_ADD:
    case AE_NT_DIVIDE:
    case AE_NT_MULTIPLY:
    case AE_NT_SUBTRACT:
        return ComputesWithNumber((operation->GetChild(0) == value) ? operation->GetChild(1) : operation->GetChild(0));
    default:
        return false;
    }
}

// The type a scalar function expects of the parameter as its argument; null
// for a parameter that is no scalar function's argument.
const SqlTypeMetadata* ExpectedFunctionArgument(AENode* parameter)
{
    AENode* arguments = parameter->GetParent();
    AENode* function = (nullptr != arguments) ? arguments->GetParent() : nullptr;
    if ((nullptr == function) || (AE_NT_VALUE_LIST != arguments->GetNodeType()) ||
        (AE_NT_SCALAR_FN != function->GetNodeType()))
    {
        return nullptr;
    }
    const auto& expected = function->GetAsValueExpr()->GetAsScalarFn()->GetArgumentMetadata();
    for (uint64_t i = 0; (i < arguments->GetNumChildren()) && (i < expected.size()); ++i)
    {
        if (arguments->GetChild(i) == parameter)
        {
            return expected[i];
        }
    }
    return nullptr;
}

// The position of the node among the parent's children, by identity.
uint64_t PositionIn(AENode* parent, AENode* child)
{
    for (uint64_t i = 0; i < parent->GetNumChildren(); ++i)
    {
        if (parent->GetChild(i) == child)
        {
            return i;
        }
    }
    throw SELogicErrorException(MakeSourcePositionParameters("InferMetadata", SOURCE_UNIT, __LINE__));
}

} // namespace

AEParameter::AEParameter(uint16_t parameterNumber, bool isDefault, DSIExtDataEngineContext* context)
    : m_parameterType(PARAM_INPUT), m_inputData(nullptr), m_outputData(nullptr),
      m_parameterNumber(parameterNumber), m_inputDataLength(0), m_maxCharLiteralLength(0),
      m_maxBinaryLiteralLength(0), m_nullable(1), m_hasDefault(false), m_isDefault(isDefault),
      m_isPassdownInProgress(false), m_useMaxLiteralLengths(false), m_textParameterLength(0),
      m_binaryParameterLength(0), m_isInferring(false), m_isContextFree(false), m_takesAnyNumber(false),
      m_isReadIntoColumnType(false), m_takesAnyValue(false), m_takesDeclaredType(false), m_anyValue(nullptr),
      m_isFunctionInteger(false)
{
    if ((0 == parameterNumber) || ((DEFAULT_PARAMETER_NUMBER == parameterNumber) && !isDefault))
    {
        RaiseInvalidArgument("AEParameter", SOURCE_UNIT, __LINE__);
    }
    if (nullptr != context)
    {
        m_maxBinaryLiteralLength =
            context->GetConnectionProperty(CONNECTION_PROPERTY_MAX_BINARY_LITERAL_LEN)->GetUInt32Value();
        m_maxCharLiteralLength =
            context->GetConnectionProperty(CONNECTION_PROPERTY_MAX_CHAR_LITERAL_LEN)->GetUInt32Value();
        const orvel_wstring* minimum =
            context->GetEngineProperty(ENGINE_PROPERTY_MINIMUM_PARAMETER_LENGTH)->GetWStringValue();
        m_useMaxLiteralLengths =
            (nullptr != minimum) && !minimum->IsNull() && (orvel_wstring(u"Y") == *minimum);
        m_textParameterLength =
            context->GetEngineProperty(ENGINE_PROPERTY_TEXT_PARAMETER_LENGTH)->GetUInt32Value();
        m_binaryParameterLength =
            context->GetEngineProperty(ENGINE_PROPERTY_BINARY_PARAMETER_LENGTH)->GetUInt32Value();
    }
    SetContainsParameter(true);
    GetOwnColumnMetadata()->m_collatingCoercibility = 0;
}

AEParameter::AEParameter(const AEParameter& other)
    : AETerminalExprT<AEValueExpr>(other), m_columnName(other.m_columnName),
      m_parameterType(other.m_parameterType), m_inputData(other.m_inputData),
      m_outputData(other.m_outputData), m_parameterNumber(other.m_parameterNumber),
      m_inputDataLength(other.m_inputDataLength), m_maxCharLiteralLength(other.m_maxCharLiteralLength),
      m_maxBinaryLiteralLength(other.m_maxBinaryLiteralLength), m_nullable(other.m_nullable),
      m_hasDefault(other.m_hasDefault), m_isDefault(other.m_isDefault),
      m_isPassdownInProgress(other.m_isPassdownInProgress),
      m_useMaxLiteralLengths(other.m_useMaxLiteralLengths),
      m_textParameterLength(other.m_textParameterLength),
      m_binaryParameterLength(other.m_binaryParameterLength), m_isInferring(false),
      m_isContextFree(other.m_isContextFree), m_takesAnyNumber(other.m_takesAnyNumber),
      m_isReadIntoColumnType(other.m_isReadIntoColumnType), m_takesAnyValue(other.m_takesAnyValue),
      m_takesDeclaredType(other.m_takesDeclaredType), m_anyValue(nullptr), m_isFunctionInteger(other.m_isFunctionInteger)
{
    if (!other.m_describedMetadata.IsNull())
    {
        m_describedMetadata = AEUtils::CloneSqlTypeMetadata(other.m_describedMetadata.Get());
    }
    if (!other.m_boundMetadata.IsNull())
    {
        m_boundMetadata = AEUtils::CloneSqlTypeMetadata(other.m_boundMetadata.Get());
    }
}

void AEParameter::Accept(AENodeVisitor* visitor)
{
    visitor->VisitParameter(this);
}

AENode* AEParameter::Clone() const
{
    return new AEParameter(*this);
}

orvel_wstring AEParameter::GetLogString() const
{
    return orvel_wstring(u"AEParameter");
}

bool AEParameter::IsNodeEqual(const AENode* other) const
{
    if (!AENode::IsNodeEqual(other))
    {
        return false;
    }
    const AEParameter* parameter = other->GetAsValueExpr()->GetAsParameter();
    return (m_parameterNumber == parameter->m_parameterNumber) &&
           (m_parameterType == parameter->m_parameterType);
}

bool AEParameter::IsDefaultValue() const
{
    if (m_isPassdownInProgress)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(CannotQueryParameterValueDuringPassdown), {});
    }
    return m_isDefault;
}

const void* AEParameter::GetInputData(uint32_t& length) const
{
    if (m_isPassdownInProgress)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(CannotQueryParameterValueDuringPassdown), {});
    }
    length = m_inputDataLength;
    return m_inputData;
}

SqlTypeMetadata* AEParameter::GetMetadata()
{
    if (nullptr == GetOwnMetadata())
    {
        if (m_isInferring)
        {
            RaiseInvalidAet(__LINE__);
        }
        m_isInferring = true;
        try
        {
            InferMetadata();
        }
        catch (...)
        {
            m_isInferring = false;
            throw;
        }
        m_isInferring = false;
    }
    return GetOwnMetadata();
}

void AEParameter::SetMetadata(SqlTypeMetadata* metadata)
{
    if (nullptr == metadata)
    {
        RaiseInvalidArgument("SetMetadata", SOURCE_UNIT, __LINE__);
    }
    AEValueExpr::SetMetadata(metadata);
    GetOwnColumnMetadata()->m_columnLength = static_cast<uint32_t>(metadata->m_lengthOrIntervalPrecision);
}

void AEParameter::TakeBinding(AutoPtr<SqlTypeMetadata> bound)
{
    if (bound.IsNull())
    {
        RaiseInvalidArgument("TakeBinding", SOURCE_UNIT, __LINE__);
    }
    if (m_describedMetadata.IsNull())
    {
        SqlTypeMetadata* model = m_isContextFree ? ModelFromColumnUses() : nullptr;
        if (nullptr != model)
        {
            // The statement is whole now: a derived table's column takes the
            // type its uses give it.
            m_isContextFree = false;
            m_takesAnyNumber = (AnyExactNumber() == model);
            MakeTypeLike(model, static_cast<uint64_t>(model->m_lengthOrIntervalPrecision),
                         static_cast<uint64_t>(model->m_octetLength), true);
        }
        m_describedMetadata = AEUtils::CloneSqlTypeMetadata(GetMetadata());
    }
    const SqlTypeMetadata& described = *m_describedMetadata;
    m_boundMetadata.Reset();
    m_isFunctionInteger = false;
    if (m_takesAnyNumber && bound->m_isApproximateNumeric)
    {
        // A double or float makes what is computed with it approximate: it
        // is read as itself, so that the expressions over it compute in
        // floating point on the exact value it holds.
        SetMetadata(bound.Detach());
        return;
    }
    if (m_takesAnyNumber || (described.m_isScaleOfValue && bound->IsCharacterOrWide()))
    {
        // Bytes of an exact number carry their own scale: read as they are.
        if (!(bound->m_isExactNumeric && bound->m_isScaleOfValue))
        {
            m_boundMetadata = std::move(bound);
        }
        SetMetadata(AEUtils::CloneSqlTypeMetadata(m_describedMetadata.Get()).Detach());
        TakeValueScale();
        return;
    }
    // A set operation's column or a CASE's value of another operand's type:
    // the value is read into it, as a cast would read it. A bit where the
    // statement takes a number is that number, 0 or 1 (ODBC converts a bit to
    // every numeric type): the parameter keeps the number's type, which
    // unites, compares and is stored as such.
    const bool isReadIntoColumnType =
        m_isReadIntoColumnType && !(described.IsCharacterOrWide() && bound->IsCharacterOrWide());
    const bool isBitAsNumber =
        (SQL_BIT == bound->GetSqlType()) &&
        (described.m_isExactNumeric || described.m_isInteger || described.m_isApproximateNumeric);
    // A scalar function's integer argument (a length, a position, a count of
    // places) is the bound number cut to an integer as the execution reads
    // it, which tells the digits it cut.
    const SqlTypeMetadata* expected = ExpectedFunctionArgument(this);
    const bool isFunctionInteger = described.m_isInteger && (nullptr != expected) && expected->m_isInteger &&
                                   (bound->IsCharacterOrWide() || bound->m_isExactNumeric ||
                                    bound->m_isApproximateNumeric);
    m_isFunctionInteger = isFunctionInteger;
    if (isReadIntoColumnType || isBitAsNumber || isFunctionInteger)
    {
        m_boundMetadata = std::move(bound);
        SetMetadata(AEUtils::CloneSqlTypeMetadata(m_describedMetadata.Get()).Detach());
        return;
    }
    // A varint's value bound as text, or as described, keeps all its digits.
    const bool isAsDescribed = described.m_isPrecisionOfValue &&
                               (bound->GetSqlType() == described.GetSqlType()) &&
                               ((bound->m_precision == described.m_precision) ||
                                (bound->m_precision == GetDescribedPrecision(described))) &&
                               (bound->m_scale == described.m_scale);
    if (described.m_isPrecisionOfValue && (bound->IsCharacterOrWide() || isAsDescribed))
    {
        if (!isAsDescribed)
        {
            m_boundMetadata = std::move(bound);
        }
        SetMetadata(AEUtils::CloneSqlTypeMetadata(m_describedMetadata.Get()).Detach());
        return;
    }
    // A decimal declared DECIMAL(p,s) holds the digits it was given (text
    // keeps its own): its scale is the value's.
    const bool isDecimal = bound->m_isExactNumeric && !bound->m_isPrecisionOfValue;
    bound->m_isScaleOfValue = bound->m_isScaleOfValue || isDecimal;
    SetMetadata(bound.Detach());
    if (isDecimal)
    {
        TakeValueScale();
    }
}

bool AEParameter::TakeSetOperationColumnType(DSI::IColumn* other)
{
    if ((nullptr == other) || IsBound())
    {
        return false;
    }
    // Typed from its place first, when it was not yet.
    GetMetadata();
    if (!m_isContextFree)
    {
        return false;
    }
    SqlTypeMetadata* model = ModelOfOtherColumn(ModelOfColumn(other));
    m_isContextFree = false;
    m_takesAnyNumber = (AnyExactNumber() == model);
    MakeTypeLike(model, static_cast<uint64_t>(model->m_lengthOrIntervalPrecision),
                 static_cast<uint64_t>(model->m_octetLength), true);
    return true;
}

bool AEParameter::TypeAggregatedForArithmetic(AEValueExpr* operand, AEValueExpr* other)
{
    AEAggrFunction* aggregate = ExtremumOfParameter(operand);
    if (nullptr == aggregate)
    {
        return false;
    }
    AEParameter* parameter = aggregate->GetOperand()->GetAsParameter();
    // Beside another such extremum (MAX(?) + MIN(?)) both compute as numbers,
    // as ? + ? does.
    if (parameter->m_takesAnyNumber || !parameter->m_describedMetadata.IsNull() ||
        (!ComputesWithNumber(other) && (nullptr == ExtremumOfParameter(other))))
    {
        return false;
    }
    parameter->m_takesAnyNumber = true;
    parameter->m_isContextFree = false;
    const SqlTypeMetadata* model = AnyExactNumber();
    parameter->MakeTypeLike(model, static_cast<uint64_t>(model->m_lengthOrIntervalPrecision),
                            static_cast<uint64_t>(model->m_octetLength), true);
    aggregate->UpdateMetadata(nullptr);
    return true;
}

void AEParameter::SettleTypeOnceWhole()
{
    if (!m_isContextFree || !m_describedMetadata.IsNull() || GetMetadata()->IsCharacterOrWide())
    {
        return;
    }
    if (TakesAnyValueAt(this))
    {
        const SqlTypeMetadata* any = AnyValue();
        MakeTypeLike(any, static_cast<uint64_t>(any->m_lengthOrIntervalPrecision),
                     static_cast<uint64_t>(any->m_octetLength), true);
        return;
    }
    // A CASE's value that no branch types, computed with as a number
    // (COALESCE(?, ?) + 1): any number, as in ? + 1.
    AENode* carrier = CarrierOf(this);
    if ((carrier == this) || (nullptr == carrier) || !IsComputedWithNumber(carrier))
    {
        return;
    }
    m_isContextFree = false;
    m_takesAnyNumber = true;
    const SqlTypeMetadata* model = AnyExactNumber();
    MakeTypeLike(model, static_cast<uint64_t>(model->m_lengthOrIntervalPrecision),
                 static_cast<uint64_t>(model->m_octetLength), true);
}

void AEParameter::TakeValueScale()
{
    const int16_t scale = ReadValueScale();
    if (scale > GetOwnMetadata()->m_scale)
    {
        GetOwnMetadata()->SetScale(scale);
        GetOwnMetadata()->SetPrecision(std::max(GetOwnMetadata()->m_precision, scale));
    }
}

int16_t AEParameter::ReadValueScale()
{
    if (m_isDefault || !GetOwnMetadata()->m_isExactNumeric)
    {
        return -1;
    }
    uint32_t length = 0;
    const void* bytes = GetInputData(length);
    if (nullptr == bytes)
    {
        return -1;
    }
    AutoPtr<SqlData> given = SqlDataFactory::GetInstance()->MakeNewSqlData(GetValueMetadata());
    given->SetLength(length);
    if (0 != length)
    {
        std::memcpy(given->GetBuffer(), bytes, std::min<uint32_t>(length, given->GetLength()));
    }
    AutoPtr<SqlData> number;
    if (IsReadFromOtherType())
    {
        number = SqlDataFactory::GetInstance()->MakeNewSqlData(GetOwnMetadata());
        try
        {
            AutoPtr<ISqlToSqlConverter> converter =
                SqlConverterFactory::GetInstance()->CreateSqlToSqlConverter(*given, *number, nullptr);
            AutoPtr<ConversionResult> result(converter->Convert(*given, *number));
            if (!result.IsNull())
            {
                return -1;
            }
        }
        catch (const ErrorException&)
        {
            return -1;
        }
    }
    else
    {
        number = std::move(given);
    }
    if (number->IsNull())
    {
        return -1;
    }
    const auto* value = static_cast<const TDWExactNumericType*>(number->GetBuffer());
    return (value->Exponent < 0) ? static_cast<int16_t>(-value->Exponent) : 0;
}

SqlTypeMetadata* AEParameter::GetAnyNumberType()
{
    return AnyExactNumber();
}

int16_t AEParameter::GetDescribedPrecision(const SqlTypeMetadata& type)
{
    constexpr int16_t DIGITS_AND_SIGN = static_cast<int16_t>(TDWExactNumericType::MAX_PARSE_DIGITS + 1);
    return type.m_isPrecisionOfValue ? std::max(type.m_precision, DIGITS_AND_SIGN) : type.m_precision;
}

SqlTypeMetadata* AEParameter::GetValueMetadata()
{
    return m_boundMetadata.IsNull() ? GetMetadata() : m_boundMetadata.Get();
}

void AEParameter::MakeTypeLike(const SqlTypeMetadata* model, uint64_t length, uint64_t octetLength,
                               bool widen)
{
    m_takesAnyValue = (model == m_anyValue);
    AutoPtr<SqlTypeMetadata> type = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
        model->GetSqlType(), model->m_isUnsigned, 0);
    type->SetPrecision(model->m_precision);
    type->SetScale(model->m_scale);
    type->m_isScaleOfValue = model->m_isScaleOfValue;
    type->m_isPrecisionOfValue = model->m_isPrecisionOfValue;
    if (widen)
    {
        if (type->m_isCharacter)
        {
            if (m_useMaxLiteralLengths)
            {
                length = std::max<uint64_t>(length, m_maxCharLiteralLength);
                octetLength = std::max<uint64_t>(static_cast<uint32_t>(octetLength), m_maxCharLiteralLength);
            }
        }
        else if (type->m_isWideCharacter)
        {
            if (m_useMaxLiteralLengths)
            {
                length = std::max<uint64_t>(length, m_maxCharLiteralLength);
            }
            octetLength = length * EncodingRegistry::GetCodeUnitWidth(type->m_encoding);
        }
        else if (type->m_isBinary && m_useMaxLiteralLengths)
        {
            length = std::max<uint64_t>(length, m_maxBinaryLiteralLength);
            octetLength = std::max<uint64_t>(static_cast<uint32_t>(octetLength), m_maxBinaryLiteralLength);
        }
    }
    type->SetLengthOrIntervalPrecision(length);
    type->m_octetLength = static_cast<int64_t>(octetLength);
    AEValueExpr::SetMetadata(type.Detach());
}

void AEParameter::InferMetadata()
{
    AENode* parent = GetParent();
    if (nullptr == parent)
    {
        // Nothing to take a type from: the default of a free-standing marker.
        AEValueExpr::SetMetadata(
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0).Detach());
        return;
    }
    AENode* grandparent = parent->GetParent();
    AENode* greatGrandparent = (nullptr != grandparent) ? grandparent->GetParent() : nullptr;
    if ((AE_NT_VALUE_LIST == parent->GetNodeType()) && (nullptr != grandparent))
    {
        if (AE_NT_SCALAR_FN == grandparent->GetNodeType())
        {
            // A: the function's expected metadata of the first equal argument.
            AEScalarFn* function = grandparent->GetAsValueExpr()->GetAsScalarFn();
            for (uint64_t i = 0; i < parent->GetNumChildren(); ++i)
            {
                if (parent->GetChild(i)->IsEqual(this))
                {
                    if (i >= function->GetArgumentMetadata().size())
                    {
                        break;
                    }
                    const SqlTypeMetadata* expected = function->GetArgumentMetadata()[i];
                    if (expected->m_isApproximateNumeric || expected->m_isExactNumeric)
                    {
                        // A number with a fraction (ABS, ROUND, SQRT): any
                        // number, which the function reads as it needs.
                        expected = AnyExactNumber();
                        m_takesAnyNumber = true;
                    }
                    MakeTypeLike(expected, static_cast<uint64_t>(expected->m_lengthOrIntervalPrecision),
                                 static_cast<uint64_t>(expected->m_octetLength), false);
                    return;
                }
            }
            throw SELogicErrorException(MakeSourcePositionParameters("InferMetadata", SOURCE_UNIT, __LINE__));
        }
        if (AE_NT_PROCEDURE == grandparent->GetNodeType())
        {
            InferFromProcedure(parent, grandparent);
            return;
        }
        if (((AE_NT_TABLE_CONSTRUCTOR == grandparent->GetNodeType()) ||
             (AE_NT_INSERTION_TABLE == grandparent->GetNodeType())) &&
            (nullptr != greatGrandparent) && (AE_NT_INSERT == greatGrandparent->GetNodeType()))
        {
            InferFromInsertTarget(PositionIn(parent, this), greatGrandparent);
            return;
        }
    }
    // A column (named or not) of the query an INSERT inserts, as a VALUES
    // row's: the target column's type.
    AENode* item = this;
    AENode* list = parent;
    while ((nullptr != list) && (AE_NT_RENAME == list->GetNodeType()))
    {
        item = list;
        list = list->GetParent();
    }
    AENode* project = (nullptr != list) ? list->GetParent() : nullptr;
    AENode* insert = (nullptr != project) ? project->GetParent() : nullptr;
    if ((nullptr != insert) && (AE_NT_VALUE_LIST == list->GetNodeType()) &&
        (AE_NT_PROJECT == project->GetNodeType()) && (AE_NT_INSERT == insert->GetNodeType()))
    {
        InferFromInsertTarget(PositionIn(list, item), insert);
        return;
    }
    if (AE_NT_TOP == parent->GetNodeType())
    {
        // D: a row count or a percentage.
        m_takesDeclaredType = true;
        const bool isPercent = parent->GetAsRelationalExpr()->GetAsTop()->IsPercent();
        AEValueExpr::SetMetadata(SqlTypeMetadataFactory::GetInstance()
                                     ->MakeNewSqlTypeMetadata(isPercent ? SQL_DOUBLE : SQL_BIGINT, true, 0)
                                     .Detach());
        return;
    }
    // E: from the surrounding expression; INTEGER when it offers nothing.
    SqlTypeMetadata* model = InferMetadataFromContext(parent, this);
    NameTypingColumn(parent);
    if (nullptr == model)
    {
        model = ModelFromColumnUses();
    }
    m_isContextFree = (nullptr == model);
    m_takesAnyNumber = (AnyExactNumber() == model);
    if ((nullptr == model) && TakesAnyValueAt(this))
    {
        // Nothing types it: text that takes any value, in its own type.
        const SqlTypeMetadata* any = AnyValue();
        MakeTypeLike(any, static_cast<uint64_t>(any->m_lengthOrIntervalPrecision),
                     static_cast<uint64_t>(any->m_octetLength), true);
        return;
    }
    if (nullptr == model)
    {
        AEValueExpr::SetMetadata(
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0).Detach());
        return;
    }
    MakeTypeLike(model, static_cast<uint64_t>(model->m_lengthOrIntervalPrecision),
                 static_cast<uint64_t>(model->m_octetLength), true);
    if (model->m_isPrecisionOfValue && model->m_isExactNumeric && IsCompared(parent))
    {
        // Compared with a varint, a value keeps its fraction as it does
        // beside a decimal ('12.5' finds no 12): only a value stored is cut.
        GetOwnMetadata()->m_isScaleOfValue = true;
    }
}

void AEParameter::InferFromInsertTarget(uint64_t position, AENode* insert)
{
    m_takesDeclaredType = true;
    const SqlTypeMetadata* target;
    uint64_t length;
    if (insert->GetNumChildren() > 2)
    {
        AEValueExpr* column = insert->GetChild(2)->GetChild(position)->GetAsValueExpr();
        target = column->GetMetadata();
        length = column->GetColumnSize();
        m_nullable = column->GetColumnMetadata()->m_nullable;
    }
    else
    {
        DSI::IColumn* column =
            insert->GetChild(0)->GetAsRelationalExpr()->GetColumn(static_cast<uint16_t>(position));
        target = column->GetMetadata();
        length = column->GetColumnMetadata()->m_columnLength;
        m_nullable = column->GetColumnMetadata()->m_nullable;
    }
    GetOwnColumnMetadata()->m_nullable = m_nullable;
    DSI::IColumn* named =
        (insert->GetNumChildren() > 2)
            ? static_cast<DSI::IColumn*>(insert->GetChild(2)->GetChild(position)->GetAsValueExpr())
            : insert->GetChild(0)->GetAsRelationalExpr()->GetColumn(static_cast<uint16_t>(position));
    named->GetName(m_columnName);
    MakeTypeLike(target, length, length, true);
    if (target->m_isInterval)
    {
        GetOwnMetadata()->SetLengthOrIntervalPrecision(
            static_cast<uint64_t>(target->m_lengthOrIntervalPrecision));
    }
}

void AEParameter::InferFromProcedure(AENode* arguments, AENode* procedureNode)
{
    m_takesDeclaredType = true;
    AEProcedure* procedure = procedureNode->GetAsRelationalExpr()->GetAsProcedure();
    int64_t position = static_cast<int64_t>(PositionIn(arguments, this));
    const bool hasReturnValue = procedure->GetProcedure()->HasReturnValue();
    if (procedure->HasReturnPlaceholder() && !hasReturnValue)
    {
        if (0 == position)
        {
            // The placeholder of a procedure without a return value.
            AEValueExpr::SetMetadata(
                SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0).Detach());
            m_parameterType = PARAM_OUTPUT;
            return;
        }
        --position;
    }
    else if (!procedure->HasReturnPlaceholder() && hasReturnValue)
    {
        ++position;
    }
    const Support::AutoVector<SqlTypeMetadata>& expected = procedure->GetExpectedArgMetadata();
    std::vector<DSIExtProcedureParameter>* parameters = procedure->GetProcedure()->GetParameters();
    if ((position < 0) || (static_cast<size_t>(position) >= expected.size()) || (nullptr == parameters))
    {
        throw SELogicErrorException(MakeSourcePositionParameters("InferMetadata", SOURCE_UNIT, __LINE__));
    }
    const SqlTypeMetadata* model = expected[static_cast<size_t>(position)];
    MakeTypeLike(model, static_cast<uint64_t>(model->m_lengthOrIntervalPrecision),
                 static_cast<uint64_t>(model->m_octetLength), false);
    // The description at that position.
    for (const DSIExtProcedureParameter& parameter : *parameters)
    {
        if (parameter.GetPosition() == position)
        {
            m_hasDefault = parameter.HasDefaultValue();
            m_parameterType = parameter.GetParameterType();
            if (!parameter.IsUnnamed())
            {
                parameter.GetName(GetOwnColumnMetadata()->m_name);
                GetOwnColumnMetadata()->m_unnamed = false;
            }
            break;
        }
    }
}

SqlTypeMetadata* AEParameter::ModelOf(AENode* value)
{
    if (AE_NT_SUBQUERY == value->GetNodeType())
    {
        AERelationalExpr* query = value->GetAsRelationalExpr();
        return (0 == query->GetColumnCount()) ? nullptr : ModelOfColumn(query->GetColumn(0));
    }
    AEValueExpr* expression = value->GetAsValueExpr();
    if (nullptr != AELiteral::GetNumberLiteral(expression))
    {
        SqlTypeMetadata* type = expression->GetMetadata();
        return (type->m_isExactNumeric || type->m_isInteger) ? AnyExactNumber() : type;
    }
    return ModelOfColumn(expression);
}

SqlTypeMetadata* AEParameter::ModelOfColumn(DSI::IColumn* column)
{
    SqlTypeMetadata* type = column->GetMetadata();
    const bool isText = type->IsCharacterOrWide();
    const uint64_t length = isText ? m_textParameterLength : (type->m_isBinary ? m_binaryParameterLength : 0);
    if ((0 == length) || type->m_isLong || IsTableColumnValue(column))
    {
        return type;
    }
    const int16_t sqlType = !isText ? SQL_VARBINARY : (type->m_isWideCharacter ? SQL_WVARCHAR : SQL_VARCHAR);
    AutoPtr<SqlTypeMetadata> model =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    const uint64_t modelLength = std::max(length, static_cast<uint64_t>(type->m_lengthOrIntervalPrecision));
    model->SetLengthOrIntervalPrecision(modelLength);
    model->m_octetLength = static_cast<int64_t>(modelLength);
    m_models.push_back(model.Detach());
    return m_models.back();
}

SqlTypeMetadata* AEParameter::AnyValue()
{
    if (nullptr == m_anyValue)
    {
        AutoPtr<SqlTypeMetadata> model =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 0);
        const uint64_t length = std::max<uint64_t>(m_textParameterLength, ANY_VALUE_TEXT_LENGTH);
        model->SetLengthOrIntervalPrecision(length);
        model->m_octetLength = static_cast<int64_t>(length);
        m_models.push_back(model.Detach());
        m_anyValue = m_models.back();
    }
    return m_anyValue;
}

SqlTypeMetadata* AEParameter::WidestOfList(AENode* list)
{
    SqlTypeMetadata* widest = nullptr;
    AENode* firstOtherLiteral = nullptr;
    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
    {
        AENode* element = list->GetChild(i);
        if (AEUtils::IsParameterOrNegatedParameter(element) || (AE_NT_NULL == element->GetNodeType()))
        {
            continue;
        }
        if ((AE_NT_LITERAL == element->GetNodeType()) &&
            (nullptr == AELiteral::GetNumberLiteral(element->GetAsValueExpr())))
        {
            firstOtherLiteral = (nullptr == firstOtherLiteral) ? element : firstOtherLiteral;
            continue;
        }
        SqlTypeMetadata* type = ModelOf(element);
        if (nullptr == widest)
        {
            widest = type;
            continue;
        }
        const int16_t compared =
            AESqlTypesLookupTable::GetResultType(AESqlTypesLookupTable::BOOLEAN_OPERATION, widest, type);
        const bool isWider =
            (compared == type->GetSqlType()) &&
            ((compared != widest->GetSqlType()) || (type->m_precision > widest->m_precision) ||
             (type->m_lengthOrIntervalPrecision > widest->m_lengthOrIntervalPrecision));
        if (isWider)
        {
            widest = type;
        }
    }
    if ((nullptr == widest) && (nullptr != firstOtherLiteral))
    {
        return ModelOf(firstOtherLiteral);
    }
    return widest;
}

SqlTypeMetadata* AEParameter::GetCaseBranchType(AENode* whenList, AENode* branch)
{
    if (nullptr == whenList)
    {
        return nullptr;
    }
    AENode* typed = nullptr;
    for (uint64_t i = 0; (i < whenList->GetNumChildren()) && (nullptr == typed); ++i)
    {
        AENode* thenValue = whenList->GetChild(i)->GetChild(1);
        typed = ((thenValue != branch) && IsTypedBranch(thenValue)) ? thenValue : nullptr;
    }
    // A simple CASE's operand comes before its WHEN list.
    AENode* caseNode = whenList->GetParent();
    const uint64_t elsePosition =
        ((nullptr != caseNode) && (AE_NT_SIMPLE_CASE == caseNode->GetNodeType())) ? 2 : 1;
    if ((nullptr == typed) && (nullptr != caseNode) && (caseNode->GetNumChildren() > elsePosition))
    {
        AENode* elseValue = caseNode->GetChild(elsePosition);
        typed = ((elseValue != branch) && IsTypedBranch(elseValue)) ? elseValue : nullptr;
    }
    return (nullptr != typed) ? ModelOfOtherColumn(ModelOf(typed)) : nullptr;
}

SqlTypeMetadata* AEParameter::ModelOfOtherColumn(SqlTypeMetadata* model)
{
    if (SqlDataTypeUtilities::GetInstance()->IsNumeric(model->GetSqlType()))
    {
        return AnyExactNumber();
    }
    m_isReadIntoColumnType = true;
    return model;
}

SqlTypeMetadata* AEParameter::ModelFromColumnUses()
{
    AENode* item = this;
    AENode* list = GetParent();
    while ((nullptr != list) && (AE_NT_RENAME == list->GetNodeType()))
    {
        item = list;
        list = list->GetParent();
    }
    AENode* project = (nullptr != list) ? list->GetParent() : nullptr;
    AENode* query = (nullptr != project) ? project->GetParent() : nullptr;
    // A set operation's column is its operands' at the same position.
    while ((nullptr != query) && (AE_NT_UNION == query->GetNodeType()))
    {
        query = query->GetParent();
    }
    if ((nullptr == query) || (AE_NT_VALUE_LIST != list->GetNodeType()) ||
        (AE_NT_PROJECT != project->GetNodeType()) || (AE_NT_SUBQUERY != query->GetNodeType()))
    {
        return nullptr;
    }
    const uint64_t position = PositionIn(list, item);
    for (AEColumn* use : query->GetAsRelationalExpr()->GetColumnReferences())
    {
        if ((use->GetColumnNum() != position) || (nullptr == use->GetParent()))
        {
            continue;
        }
        try
        {
            SqlTypeMetadata* model = InferMetadataFromContext(use->GetParent(), use);
            if (nullptr != model)
            {
                return model;
            }
        }
        catch (const AEInvalidAetException&)
        {
            // A place that offers no type.
        }
    }
    return nullptr;
}

SqlTypeMetadata* AEParameter::TestedBySubQuery(AENode* project)
{
    AENode* query = project;
    while ((nullptr != query->GetParent()) && query->GetParent()->IsRelationalExpr())
    {
        query = query->GetParent();
        if (AE_NT_PROJECT == query->GetNodeType())
        {
            return nullptr;
        }
    }
    AENode* test = query->GetParent();
    if ((nullptr == test) ||
        ((AE_NT_QUANTIFIED_COMPARISON != test->GetNodeType()) && (AE_NT_IN_PREDICATE != test->GetNodeType())) ||
        (test->GetNumChildren() < 2) || (test->GetChild(1) != query))
    {
        return nullptr;
    }
    AENode* tested = test->GetChild(0);
    if ((AE_NT_VALUE_LIST == tested->GetNodeType()) && (1 == tested->GetNumChildren()))
    {
        tested = tested->GetChild(0);
    }
    if (AEUtils::IsParameterOrNegatedParameter(tested) || !tested->IsValueExpr())
    {
        return nullptr;
    }
    return ModelOf(tested);
}

void AEParameter::NameTypingColumn(AENode* parent)
{
    // A comparison's operands are rows: a row of one value stands for it.
    const auto single = [](AENode* node) {
        return ((nullptr != node) && (AE_NT_VALUE_LIST == node->GetNodeType()) && (1 == node->GetNumChildren()))
                   ? node->GetChild(0)
                   : node;
    };
    AENode* from = this;
    if ((AE_NT_VALUE_LIST == parent->GetNodeType()) && (1 == parent->GetNumChildren()) &&
        (nullptr != parent->GetParent()))
    {
        from = parent;
        parent = parent->GetParent();
    }
    AENode* column = nullptr;
    switch (parent->GetNodeType())
    {
    case AE_NT_COMPARISON:
    case AE_NT_LIKE_PREDICATE:
        column = single((parent->GetChild(0) == from) ? parent->GetChild(1) : parent->GetChild(0));
        break;
    case AE_NT_SET_CLAUSE:
        column = parent->GetChild(0);
        break;
    default:
        break;
    }
    if ((nullptr != column) && (AE_NT_COLUMN == column->GetNodeType()))
    {
        column->GetAsValueExpr()->GetName(m_columnName);
    }
}

SqlTypeMetadata* AEParameter::InferMetadataFromContext(AENode* node, AENode* from)
{
    if (nullptr == node)
    {
        return nullptr;
    }
    switch (node->GetNodeType())
    {
    case AE_NT_NEGATE:
    {
        // A number, typed by where the negation stands.
        SqlTypeMetadata* type = InferMetadataFromContext(node->GetParent(), node);
        return (nullptr != type) ? type : AnyExactNumber();
    }
    case AE_NT_RENAME:
        return InferMetadataFromContext(node->GetParent(), node);
    case AE_NT_ADD:
    case AE_NT_DIVIDE:
    case AE_NT_MULTIPLY:
    case AE_NT_SUBTRACT:
    {
        AENode* other = (node->GetChild(0) == from) ? node->GetChild(1) : node->GetChild(0);
        return ComputesWithNumber(other) ? AnyExactNumber() : ModelOf(other);
    }
    case AE_NT_COMPARISON:
    case AE_NT_IN_PREDICATE:
    case AE_NT_QUANTIFIED_COMPARISON:
    case AE_NT_LIKE_PREDICATE:
    {
        AENode* other = (node->GetChild(0) == from) ? node->GetChild(1) : node->GetChild(0);
        if ((nullptr == other) || AEUtils::IsParameterOrNegatedParameter(other))
        {
            return nullptr;
        }
        if (AE_NT_VALUE_LIST == other->GetNodeType())
        {
            const bool isTestedByList =
                (AE_NT_IN_PREDICATE == node->GetNodeType()) && (node->GetChild(0) == from);
            return isTestedByList ? WidestOfList(other) : InferMetadataFromContext(other, node);
        }
        if (AE_NT_LITERAL_LIST == other->GetNodeType())
        {
            // As for a value list: the first value's type.
            return ModelOf(other->GetAsLiteralList()->GetValues().GetModel(0));
        }
        return ModelOf(other);
    }
    case AE_NT_VALUE_LIST:
    {
        AENode* parent = node->GetParent();
        if ((nullptr != parent) && (AE_NT_PROJECT == parent->GetNodeType()) && (node->GetChild(0) == from))
        {
            // The column of a sub-query that IN, ANY or ALL tests a value
            // with: the tested value's type.
            SqlTypeMetadata* tested = TestedBySubQuery(parent);
            if (nullptr != tested)
            {
                return tested;
            }
        }
        const bool isRowList = (nullptr != parent) && ((AE_NT_AGGREGATE == parent->GetNodeType()) ||
                                                       (AE_NT_PROJECT == parent->GetNodeType()) ||
                                                       (AE_NT_SELECT == parent->GetNodeType()));
        // In IN's list, the tested value comes before the list's other values.
        const bool isInList = (nullptr != parent) && (parent != from) &&
                              (AE_NT_IN_PREDICATE == parent->GetNodeType()) && (parent->GetChild(0) != node);
        if (isInList)
        {
            SqlTypeMetadata* tested = InferMetadataFromContext(parent, node);
            if (nullptr != tested)
            {
                return tested;
            }
        }
        if (!isRowList)
        {
            for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
            {
                AENode* element = node->GetChild(i);
                if ((element != from) && !AEUtils::IsParameterOrNegatedParameter(element))
                {
                    return ModelOf(element);
                }
            }
        }
        if (isInList)
        {
            return nullptr;
        }
        if ((nullptr != parent) && (AE_NT_NULL_PREDICATE == parent->GetNodeType()))
        {
            // Only tested for NULL: any value.
            return AnyValue();
        }
        if ((nullptr == parent) || (parent == from) ||
            ((AE_NT_COMPARISON != parent->GetNodeType()) && (AE_NT_IN_PREDICATE != parent->GetNodeType()) &&
             (AE_NT_QUANTIFIED_COMPARISON != parent->GetNodeType())))
        {
            return nullptr;
        }
        return InferMetadataFromContext(parent, node);
    }
    case AE_NT_SET_CLAUSE:
        m_takesDeclaredType = (from == this);
        return node->GetChild(0)->GetAsValueExpr()->GetMetadata();
    case AE_NT_AGGR_FUNCTION:
        switch (node->GetAsValueExpr()->GetAsAggrFunction()->GetKind())
        {
        case SE_FUNCT_COUNT:
        case SE_FUNCT_MAX:
        case SE_FUNCT_MIN:
            return AnyValue();
        default:
            // Sums, averages and variances: a number of its own digits.
            return AnyExactNumber();
        }
    case AE_NT_SIMPLE_WHEN_CLAUSE:
        if (node->GetChild(0) == this)
        {
            // Compared with the CASE operand; a parameter there is compared
            // with the typed WHEN values, else with nothing typed.
            AESimpleCase* simpleCase = node->GetParent()->GetParent()->GetAsValueExpr()->GetAsSimpleCase();
            AENode* operand = simpleCase->GetCaseOperand();
            if (AEUtils::IsParameterOrNegatedParameter(operand))
            {
                operand = FirstTypedWhenValue(simpleCase->GetWhenList());
            }
            return (nullptr != operand) ? ModelOf(operand) : nullptr;
        }
        // A THEN value is typed as the other branches of its CASE.
        return GetCaseBranchType(node->GetParent(), from);
    case AE_NT_SIMPLE_CASE:
    {
        if ((node->GetNumChildren() > 2) && (node->GetChild(2) == from))
        {
            // The ELSE value, likewise.
            return GetCaseBranchType(node->GetChild(1), from);
        }
        // The CASE operand is compared with the WHEN values: the first WHEN
        // value that is not a parameter gives the type.
        AENode* whenValue = FirstTypedWhenValue(node->GetChild(1));
        return (nullptr != whenValue) ? ModelOf(whenValue) : nullptr;
    }
    case AE_NT_SEARCHED_WHEN_CLAUSE:
        // A THEN value (COALESCE(b, ?) among others) is typed as the other
        // branches of its CASE.
        return (node->GetChild(1) == from) ? GetCaseBranchType(node->GetParent(), from) : nullptr;
    case AE_NT_SEARCHED_CASE:
        // The ELSE value, likewise.
        return GetCaseBranchType(node->GetChild(0), from);
    case AE_NT_SUBQUERY:
    case AE_NT_TOP:
    case AE_NT_TOP_N_SORT:
        return nullptr;
    default:
        RaiseInvalidAet(__LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
