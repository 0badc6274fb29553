#include "SQLEngine/Executor/ETree/Value/ETConvert.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <sqlext.h>

#include "DSI/IColumn.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETStringFnOperations.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlCharacterConverters.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// A literal, or the negation of one.
bool IsLiteralOperand(ETValueExpr& operand)
{
    if (ET_NT_LITERAL == operand.GetNodeType())
    {
        return true;
    }
    return (ET_NT_UNARY_ARITHMETIC_EXPR == operand.GetNodeType()) && (1 == operand.GetChildCount()) &&
           (ET_NT_LITERAL == operand.GetChild(0)->GetNodeType());
}

bool IsPieceWise(const Support::SqlTypeMetadata& type) noexcept
{
    return type.m_isBinary || type.IsCharacterOrWide();
}

// An exact number brought to the type of value: to its scale, digits below
// it rounded half away from zero, and checked against its precision (none
// for a type whose values have their own).
Support::ConversionResult* FitExactNumber(const Support::SqlData& source, Support::SqlData& value)
{
    const Support::SqlTypeMetadata& type = *value.GetMetadata();
    Support::TDWExactNumericType number;
    std::memcpy(static_cast<void*>(&number), source.GetBuffer(), sizeof(number));
    if ((0 == number.IsInvalid) && (-static_cast<int32_t>(number.Exponent) > type.m_scale))
    {
        number.RoundToExponent(static_cast<int16_t>(-type.m_scale));
    }
    Support::TDWExactNumericType fitted;
    Support::ConversionResultCollector fitting;
    // Any source precision: the digits are always counted.
    Support::ConversionUtilities::ExactNumericToType(number, INT32_MAX, &fitted, type, fitting);
    Support::AutoPtr<Support::ConversionResult> result(fitting.TakeResult());
    if (result.IsNull() || result->IsWarning())
    {
        Support::ConversionUtilities::StoreRecord(value, &fitted, sizeof(fitted));
    }
    return result.Detach();
}

// Text brought to the type's length in characters: cut silently (text) or
// refused (any other value's text), and CHAR padded with blanks.
Support::ConversionResult* FitText(Support::SqlData& value, bool fromText)
{
    const Support::SqlTypeMetadata& type = *value.GetMetadata();
    const int64_t limit = type.m_lengthOrIntervalPrecision;
    const bool isFixed = (SQL_CHAR == type.GetSqlType()) || (SQL_WCHAR == type.GetSqlType());
    const int64_t width = Support::EncodingRegistry::GetCodeUnitWidth(type.m_encoding);
    // No more code units than the length: no more characters either.
    if ((limit <= 0) || (!isFixed && (static_cast<int64_t>(value.GetLength()) <= limit * width)))
    {
        return nullptr;
    }
    std::u16string text = Support::orvel_wstring::FromCharData(value).ToStdWString();
    const size_t end = ETStringFnOperations::CharacterEnd(text, static_cast<uint64_t>(limit));
    if (end < text.size())
    {
        // Another value's text must fit, blanks past the length aside.
        if (!fromText && (std::u16string::npos != text.find_first_not_of(u' ', end)))
        {
            return new Support::ConversionResult(Support::ConversionResult::GetStrRightTruncErr());
        }
        text.resize(end);
    }
    else
    {
        // Only CHAR pads.
        const uint64_t length = static_cast<uint64_t>(limit);
        const uint64_t count = isFixed ? ETStringFnOperations::CharacterCount(text) : length;
        if (count >= length)
        {
            return nullptr;
        }
        text.append(static_cast<size_t>(length - count), u' ');
    }
    const std::string bytes = Support::orvel_wstring(text).ToString(type.m_encoding);
    value.SetTag(static_cast<int64_t>(bytes.size()));
    value.SetLength(static_cast<uint32_t>(bytes.size()));
    std::memcpy(value.GetBuffer(), bytes.data(), bytes.size());
    return nullptr;
}

// A binary value brought to the type's declared length in bytes: a binary
// value cut silently (as text is cut to a text type), any other value's
// bytes refused when they do not fit; BINARY padded with zero bytes.
Support::ConversionResult* FitBinary(Support::SqlData& value, bool fromBinary)
{
    const Support::SqlTypeMetadata& type = *value.GetMetadata();
    const int64_t limit = type.m_lengthOrIntervalPrecision;
    const int64_t length = static_cast<int64_t>(value.GetLength());
    if ((limit <= 0) || ((length < limit) && (SQL_BINARY != type.GetSqlType())) || (length == limit))
    {
        return nullptr;
    }
    if ((length > limit) && !fromBinary)
    {
        return new Support::ConversionResult(Support::ConversionResult::GetStrRightTruncErr());
    }
    std::string bytes(static_cast<const char*>(value.GetBuffer()), static_cast<size_t>(std::min(length, limit)));
    bytes.resize(static_cast<size_t>(limit), '\0');
    value.SetLength(static_cast<uint32_t>(limit));
    value.SetTag(limit);
    std::memcpy(value.GetBuffer(), bytes.data(), bytes.size());
    return nullptr;
}

} // namespace

void RethrowUnreadableNamingColumn(const Support::ErrorException& error, DSI::IColumn& column,
                                   const char16_t* textKey, const char16_t* plainKey,
                                   const char16_t* outOfRangeKey)
{
    const bool isOutOfRange = (nullptr != outOfRangeKey) &&
                              (error.GetMessageKey() == Support::orvel_wstring(u"TextOutOfRange")) &&
                              error.HasParameters();
    if (isOutOfRange && !error.IsMessageFormatted())
    {
        textKey = outOfRangeKey;
    }
    else if ((Support::DIAG_22018 != error.GetDiagState()) || error.IsMessageFormatted() ||
             (error.GetMessageKey() != Support::orvel_wstring(u"InvalidCharValForCast")))
    {
        return;
    }
    Support::orvel_wstring name;
    column.GetName(name);
    std::vector<Support::orvel_wstring> parameters = {name, column.GetMetadata()->GetTypeName()};
    const std::vector<Support::orvel_wstring>& given = error.GetMessageParameters();
    if (!given.empty())
    {
        // The text that was given, as the conversion named it.
        parameters.push_back(given[0]);
    }
    throw SESqlEngineException(error.GetDiagState(),
                               Support::orvel_wstring(given.empty() ? plainKey : textKey), parameters,
                               error.GetRowNumber(), error.GetColumnNumber());
}

ETConvert::ETConvert(Support::SqlTypeMetadata* sourceMetadata, Support::SharedPtr<ETValueExpr> operand,
                     Support::IWarningListener* warningListener)
    : ETUnaryValueExpr(std::move(operand)), m_warningListener(warningListener),
      m_operandIsLiteral(IsLiteralOperand(*GetOperand()))
{
    m_request.SetMetadata(sourceMetadata, true);
    m_request.SetMaxSize(-1);
}

ETConvert::ETConvert(Support::SqlTypeMetadata* sourceMetadata, Support::SharedPtr<ETValueExpr> operand,
                     Support::IWarningListener* warningListener, Support::SqlTypeMetadata* castTarget)
    : ETConvert(sourceMetadata, std::move(operand), warningListener)
{
    m_converted.SetMetadata(castTarget, true);
    m_isCast = true;
    // A type of whole numbers of their own length is cut toward zero, as an
    // integer type is and as a value written into it is.
    if (castTarget->m_isExactNumeric && !castTarget->m_isScaleOfValue && !castTarget->m_isPrecisionOfValue)
    {
        // The value is converted with every digit it has, then rounded to
        // the cast's scale: a converter would cut the digits below it.
        m_unrounded.SetMetadata(castTarget, true);
        m_unrounded.GetMetadata()->m_isScaleOfValue = true;
    }
    if (castTarget->IsCharacterOrWide())
    {
        // Text is written from a number too long for its record as from
        // any other.
        m_request.GetData()->AcceptLongNumbers();
    }
}

void ETConvert::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitConvert(this);
}

Support::orvel_wstring ETConvert::GetLogString() const
{
    return Support::orvel_wstring(u"ETConvert");
}

void ETConvert::RaiseResult(const Support::ConversionResult& result)
{
    if (m_writtenFunction.IsEmpty())
    {
        RaiseConversionOfText(result, m_warningListener, 0, *m_request.GetData());
        return;
    }
    try
    {
        RaiseConversionOfText(result, m_warningListener, 0, *m_request.GetData());
    }
    catch (const Support::ErrorException& error)
    {
        // The written function's own failure names it: a write or a
        // comparison that holds it would otherwise blame its column.
        const Support::orvel_wstring key = error.GetMessageKey();
        const bool isUnreadable = (Support::orvel_wstring(u"InvalidCharValForCast") == key);
        const bool isOutOfRange = (Support::orvel_wstring(u"TextOutOfRange") == key);
        if ((!isUnreadable && !isOutOfRange) || error.IsMessageFormatted() || !error.HasParameters())
        {
            throw;
        }
        // The type as SQL writes it: DATE, not the name of SQL_TYPE_DATE.
        Support::orvel_wstring type = m_converted.GetMetadata()->GetTypeName();
        const Support::orvel_wstring prefix(u"TYPE_");
        if (0 == type.IndexOf(prefix))
        {
            type = type.Substr(prefix.GetLength());
        }
        throw SESqlEngineException(
            error.GetDiagState(),
            Support::orvel_wstring(isUnreadable ? u"InvalidTextForCast" : u"TextOutOfRangeForCast"),
            {m_writtenFunction, error.GetMessageParameters()[0], type}, error.GetRowNumber(),
            error.GetColumnNumber());
    }
}

void RaiseConversionOfText(const Support::ConversionResult& result, Support::IWarningListener* listener,
                           int16_t column, const Support::SqlData& source)
{
    try
    {
        result.RaiseAsDiagnostic(listener, column, 0);
    }
    catch (const Support::ErrorException& error)
    {
        // NaN, the infinities or too many digits (22003): its parameter is
        // no text.
        const bool isOutOfRange = (Support::DIAG_22003 == error.GetDiagState()) &&
                                  (error.GetMessageKey() == Support::orvel_wstring(u"NumericValOutOfRange"));
        if (((Support::DIAG_22018 != error.GetDiagState()) && !isOutOfRange) || error.IsMessageFormatted() ||
            (error.HasParameters() && !isOutOfRange) || source.IsNull() ||
            !source.GetMetadata()->IsCharacterOrWide())
        {
            throw;
        }
        Support::orvel_wstring text = Support::orvel_wstring::FromCharData(source);
        constexpr int32_t QUOTED_LENGTH = 64;
        if (text.GetLength() > QUOTED_LENGTH)
        {
            text = text.Substr(0, QUOTED_LENGTH) + Support::orvel_wstring(u"...");
        }
        if (isOutOfRange)
        {
            throw SESqlEngineException(error.GetDiagState(), Support::orvel_wstring(u"TextOutOfRange"), {text},
                                       error.GetRowNumber(), error.GetColumnNumber());
        }
        throw Support::ErrorException(error.GetDiagState(), error.GetComponentId(), error.GetMessageKey(),
                                      {text}, error.GetRowNumber(), error.GetColumnNumber());
    }
}

void ETConvert::MakeConverter(Support::SqlData& target)
{
    if (m_converter.IsNull())
    {
        m_converter = Support::SqlConverterFactory::GetInstance()->CreateSqlToSqlConverter(
            *m_request.GetData(), target, m_warningListener);
    }
}

bool ETConvert::PassesUnchanged(Support::SqlData& target)
{
    if (Passing::UNKNOWN == m_passing)
    {
        const Support::SqlTypeMetadata& source = *m_request.GetMetadata();
        const Support::SqlTypeMetadata& type = *target.GetMetadata();
        // A holder's length bounds the text some operands write (a
        // collection's, say); its custom type code only matters to a write.
        const bool sameHolder = (source.IsCharacterOrWide() || source.m_isBinary) &&
                                (source.GetSqlType() == type.GetSqlType()) &&
                                (source.m_encoding == type.m_encoding) &&
                                (source.m_lengthOrIntervalPrecision == type.m_lengthOrIntervalPrecision) &&
                                (source.m_octetLength == type.m_octetLength);
        using ByteCopy = Support::SqlToSqlConverter<Support::TDW_SQL_BINARY, Support::TDW_SQL_BINARY>;
        if (sameHolder)
        {
            MakeConverter(target);
        }
        m_passing = (sameHolder && (nullptr != dynamic_cast<ByteCopy*>(m_converter.Get()))) ? Passing::YES
                                                                                          : Passing::NO;
    }
    return Passing::YES == m_passing;
}

Support::AutoPtr<Support::ConversionResult> ETConvert::ConvertInto(Support::SqlData& target)
{
    Support::SqlData& source = *m_request.GetData();
    source.SetNull(false);
    source.SetLength(0);
    m_request.SetOffset(0);
    m_request.SetMaxSize(-1);
    GetOperand()->RetrieveData(m_request);
    MakeConverter(target);
    return Support::AutoPtr<Support::ConversionResult>(m_converter->Convert(source, target));
}

bool ETConvert::ServeConverted(ETDataRequest& request)
{
    return request.ServeWholeValue(*m_converted.GetData());
}

Support::AutoPtr<Support::ConversionResult>
ETConvert::FitCastValue(Support::AutoPtr<Support::ConversionResult> result)
{
    Support::SqlData& value = *m_converted.GetData();
    if (nullptr != m_unrounded.GetData())
    {
        value.SetNull(m_unrounded.GetData()->IsNull());
    }
    if ((!result.IsNull() && !result->IsWarning()) || value.IsNull())
    {
        return result;
    }
    const Support::SqlTypeMetadata& type = *value.GetMetadata();
    const bool fromText = m_request.GetMetadata()->IsCharacterOrWide();
    // The fraction (or a timestamp's time) that the target type has no
    // room for, and the characters of text past its length, are what a cast
    // asks to drop. No warning: the only one there is (01004) would read as
    // a value cut by the application's buffer.
    if (!result.IsNull() && ((Support::CONV_FRACTIONAL_TRUNCATION == result->ConversionResultCode) ||
                             (fromText && type.IsCharacterOrWide() &&
                              (Support::CONV_STRING_RIGHT_TRUNCATION == result->ConversionResultCode))))
    {
        result.Reset();
    }
    Support::AutoPtr<Support::ConversionResult> fitted;
    if (!fromText && type.IsCharacterOrWide() && !result.IsNull() &&
        (Support::CONV_STRING_RIGHT_TRUNCATION == result->ConversionResultCode))
    {
        // A number's (or a date's) text must fit whole.
        fitted.Reset(new Support::ConversionResult(Support::ConversionResult::GetStrRightTruncErr()));
    }
    else if (type.m_isExactNumeric && (nullptr != m_unrounded.GetData()))
    {
        fitted.Reset(FitExactNumber(*m_unrounded.GetData(), value));
    }
    else if (type.IsCharacterOrWide())
    {
        fitted.Reset(FitText(value, fromText));
    }
    else if (type.m_isBinary && m_isLengthDeclared)
    {
        fitted.Reset(FitBinary(value, m_request.GetMetadata()->m_isBinary));
    }
    return fitted.IsNull() ? std::move(result) : std::move(fitted);
}

bool ETConvert::ServeLiteral(ETDataRequest& request)
{
    const bool hasMore = ServeConverted(request);
    Support::SqlData& converted = *m_converted.GetData();
    if (!hasMore && m_literalResult.IsNull() && !converted.IsNull() &&
        (converted.GetLength() > LARGE_LITERAL_BYTES))
    {
        // So long a value is converted again when it is asked for again,
        // rather than held meanwhile beside the copies its reader makes.
        m_converted.SetMetadata(m_converted.GetMetadata(), true);
        m_literalFilled = false;
    }
    return hasMore;
}

bool ETConvert::RetrieveData(ETDataRequest& request)
{
    if (m_operandIsLiteral && m_literalFilled)
    {
        if (!m_literalResult.IsNull())
        {
            RaiseResult(*m_literalResult);
        }
        return ServeLiteral(request);
    }

    Support::SqlData& target = *request.GetData();
    const bool wholeIntoCaller =
        !m_operandIsLiteral && ((0 == request.GetOffset()) && (-1 == request.GetMaxSize()));
    if (!m_isCast && (wholeIntoCaller || !IsPieceWise(*target.GetMetadata())))
    {
        if (!m_operandIsLiteral)
        {
            m_convertedValid = false;
            if (wholeIntoCaller && PassesUnchanged(target))
            {
                target.SetNull(false);
                target.SetLength(0);
                return GetOperand()->RetrieveData(request);
            }
            Support::AutoPtr<Support::ConversionResult> result = ConvertInto(target);
            if (!result.IsNull())
            {
                RaiseResult(*result);
            }
            return false;
        }
    }

    // Pieces of a character or binary value, a literal or a cast: through
    // the whole converted value.
    if (m_operandIsLiteral || (0 == request.GetOffset()) || !m_convertedValid)
    {
        if (nullptr == m_converted.GetData())
        {
            m_converted.SetMetadata(target.GetMetadata(), true);
        }
        m_convertedValid = false;
        Support::AutoPtr<Support::ConversionResult> result =
            ConvertInto((nullptr != m_unrounded.GetData()) ? *m_unrounded.GetData() : *m_converted.GetData());
        if (m_isCast)
        {
            result = FitCastValue(std::move(result));
        }
        if (m_operandIsLiteral)
        {
            m_literalFilled = true;
            if (!result.IsNull())
            {
                // An error leaves the cache filled and NULL: every later
                // retrieval raises it again.
                if (!result->IsWarning())
                {
                    m_converted.GetData()->SetNull(true);
                }
                m_literalResult = std::move(result);
                RaiseResult(*m_literalResult);
            }
        }
        else if (!result.IsNull())
        {
            RaiseResult(*result);
        }
        if (m_operandIsLiteral && m_literalResult.IsNull())
        {
            // The literal is served from its converted value from now on:
            // the operand's copy goes (a failure would quote it).
            m_request.SetMetadata(m_request.GetMetadata(), true);
        }
        m_convertedValid = true;
    }
    return m_operandIsLiteral ? ServeLiteral(request) : ServeConverted(request);
}

} // namespace SQLEngine
} // namespace Orvel
