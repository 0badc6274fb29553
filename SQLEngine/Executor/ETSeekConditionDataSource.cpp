/*
 * Evaluates the value expressions of an index seek into key segments, either directly or through a
 * conversion to the column's type. UpdateData does the work only while the source is invalidated:
 * the operand is read into the request's holder, converted where needed, and m_key is pointed at
 * the bytes. The status tells how the key relates to the value, and callers must look at it before
 * GetData, which raises for values out of range. Keys own no memory, so they last only until the
 * holder behind them is written again.
 */
#include "SQLEngine/Executor/ETSeekConditionDataSource.h"

#include <cmath>
#include <cstring>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETSeekConditionDataSource.cpp";

// The key of a NULL read as the empty text: a pointer that is not null.
const unsigned char EMPTY_TEXT[1] = {0};

bool IsApproximate(const Support::SqlData& value)
{
    const Support::TDWType type = value.GetMetadata()->GetTDWType();
    return (Support::TDW_SQL_DOUBLE == type) || (Support::TDW_SQL_FLOAT == type) || (Support::TDW_SQL_REAL == type);
}

// The value of a DOUBLE, FLOAT or REAL record.
double ApproximateOf(const Support::SqlData& value)
{
    // A REAL's buffer holds a float, the other two types a double, so the width read has to follow
    // the type; reading a double from a REAL would run past its value.
    if (Support::TDW_SQL_REAL == value.GetMetadata()->GetTDWType())
    {
        float number = 0;
        std::memcpy(&number, value.GetBuffer(), sizeof(number));
        return number;
    }
    double number = 0;
    std::memcpy(&number, value.GetBuffer(), sizeof(number));
    return number;
}

uint32_t CodeUnitWidth(const Support::SqlTypeMetadata& type)
{
    return static_cast<uint32_t>(Support::EncodingRegistry::GetCodeUnitWidth(type.m_encoding));
}

} // namespace

ETSeekConditionDataSource::ETSeekConditionDataSource(Support::SharedPtr<ETValueExpr> operand,
                                                     Support::SqlTypeMetadata* valueType, bool treatNullAsEmpty)
    : m_operand(std::move(operand)), m_treatNullAsEmpty(treatNullAsEmpty)
{
    if (m_operand.IsNull() || (nullptr == valueType))
    {
        ETNode::RaiseInvalidArgument("ETSeekConditionDataSource", SOURCE_UNIT, __LINE__);
    }
    if (0 != valueType->m_usesAttachedBuffer)
    {
        ETNode::RaiseInvalidOperation("ETSeekConditionDataSource", SOURCE_UNIT, __LINE__);
    }
    m_request.SetMetadata(valueType, true);
    m_request.SetMaxSize(-1);
}

ETSeekConditionDataSource::~ETSeekConditionDataSource() {}

DSIExtKeySegment ETSeekConditionDataSource::GetData() const
{
    // Rounded and unheld values still give their key here, so only the status tells a caller that
    // the key differs from the value. Nothing checks for invalidation either: until UpdateData
    // runs again this is the previous key.
    if ((ET_CONVERSION_BELOW_RANGE == m_status) || (ET_CONVERSION_ABOVE_RANGE == m_status))
    {
        ETNode::RaiseInvalidOperation("GetData", SOURCE_UNIT, __LINE__);
    }
    return m_key;
}

void ETSeekConditionDataSource::Evaluate()
{
    Support::SqlData& value = *m_request.GetData();
    // The holder is reused, so the mark of an earlier NULL is taken off before the operand writes
    // its next value.
    value.SetNull(false);
    m_operand->RetrieveData(m_request);
}

void ETSeekConditionDataSource::SetKeyFrom(Support::SqlData& data)
{
    if (data.IsNull())
    {
        // A null pointer stands for NULL, while the empty text is a valid pointer with length 0;
        // callers tell the two apart by m_data alone.
        m_key.m_data = m_treatNullAsEmpty ? EMPTY_TEXT : nullptr;
        m_key.m_length = 0;
        return;
    }
    m_key.m_data = data.GetBuffer();
    m_key.m_length = data.GetLength();
}

ETConversionlessSeekConditionDataSource::ETConversionlessSeekConditionDataSource(
    Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandType, bool treatNullAsEmpty)
    : ETSeekConditionDataSource(std::move(operand), operandType,
                                treatNullAsEmpty && (nullptr != operandType) && operandType->IsCharacterOrWide())
{}

bool ETConversionlessSeekConditionDataSource::UpdateData(int32_t& status)
{
    status = m_status;
    if (!IsInvalidated())
    {
        return false;
    }
    Evaluate();
    SetKeyFrom(*m_request.GetData());
    // Cleared last: if the operand raises, the source stays invalidated and the next call
    // evaluates again instead of offering the old key as current.
    SetInvalidated(false);
    return true;
}

bool ETConversionlessSeekConditionDataSource::PeekKey(ETDataRequest& request, DSIExtKeySegment& key)
{
    Support::SqlData& value = *request.GetData();
    value.SetNull(false);
    GetOperand()->RetrieveData(request);
    // NULL gives no key here even when treatNullAsEmpty is set, unlike in SetKeyFrom. A key that
    // is given points into the caller's request and lasts until that request is read into again.
    if (value.IsNull())
    {
        return false;
    }
    key.m_data = value.GetBuffer();
    key.m_length = value.GetLength();
    return true;
}

// A null source column is passed on as a null type, so the base constructor raises before the body
// dereferences the column.
ETConvertingSeekConditionDataSource::ETConvertingSeekConditionDataSource(
    Support::SharedPtr<ETValueExpr> operand, DSI::IColumn* sourceColumn, const Support::SqlTypeMetadata* columnType,
    Support::IWarningListener* warningListener, bool treatNullAsEmpty)
    : ETSeekConditionDataSource(std::move(operand), (nullptr == sourceColumn) ? nullptr : sourceColumn->GetMetadata(),
                                treatNullAsEmpty && (nullptr != columnType) && columnType->IsCharacterOrWide()),
      m_warningListener(warningListener)
{
    if ((nullptr == columnType) || (nullptr == warningListener))
    {
        ETNode::RaiseInvalidArgument("ETConvertingSeekConditionDataSource", SOURCE_UNIT, __LINE__);
    }
    const Support::SqlTypeMetadata& sourceType = *sourceColumn->GetMetadata();
    const DSI::DSIColumnMetadata* sourceMetadata = sourceColumn->GetColumnMetadata();
    const uint32_t sourceLength = (nullptr == sourceMetadata) ? 0 : sourceMetadata->m_columnLength;
    m_targetType = Support::AutoPtr<Support::SqlTypeMetadata>(new Support::SqlTypeMetadata(*columnType));
    m_targetType->m_usesAttachedBuffer = 0;
    uint64_t bufferBytes = 0;
    if (m_targetType->IsCharacterOrWide())
    {
        // The length comes from the source, not from the column: a display size of 10 against a
        // column of length 5 gives a target of 10, so the tail is kept rather than cut to a
        // shorter key that a row might hold.
        const uint64_t length = sourceType.GetDisplaySize(sourceLength);
        m_targetType->SetLengthOrIntervalPrecision(length);
        bufferBytes = length * CodeUnitWidth(sourceType);
    }
    else if (m_targetType->m_isBinary)
    {
        // Counted in bytes: a wide text of length 10 with 2-byte code units gives 20, a narrow
        // text or binary keeps its length, and any other type uses its octet length.
        uint64_t length = sourceLength;
        if (sourceType.m_isWideCharacter)
        {
            length *= CodeUnitWidth(sourceType);
        }
        if (!sourceType.IsCharacterOrWide() && !sourceType.m_isBinary)
        {
            length = static_cast<uint64_t>(sourceType.m_octetLength);
        }
        m_targetType->SetLengthOrIntervalPrecision(length);
        bufferBytes = length;
    }
    m_converted = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_targetType.Get());
    if (0 != bufferBytes)
    {
        m_converted->SetLength(static_cast<uint32_t>(bufferBytes));
    }
    m_converted->SetLength(0);
    m_converter = Support::SqlConverterFactory::GetInstance()->CreateSqlToSqlConverter(
        *m_request.GetData(), *m_converted, m_warningListener);
}

ETConvertingSeekConditionDataSource::~ETConvertingSeekConditionDataSource() {}

bool ETConvertingSeekConditionDataSource::UpdateData(int32_t& status)
{
    if (!IsInvalidated())
    {
        status = m_status;
        return false;
    }
    Evaluate();
    Support::SqlData& converted = *m_converted;
    Support::SqlData& value = *m_request.GetData();
    converted.SetNull(value.IsNull());
    Support::AutoPtr<Support::ConversionResult> result;
    // NULL skips the converter and stays ET_CONVERSION_EXACT; a null result from the converter
    // likewise means exact.
    if (!value.IsNull())
    {
        result = Support::AutoPtr<Support::ConversionResult>(m_converter->Convert(value, converted));
    }
    m_status = ET_CONVERSION_EXACT;
    if (!result.IsNull())
    {
        const int32_t code = result->ConversionResultCode;
        if ((Support::CONV_NUMERIC_VALUE_OUT_OF_RANGE == code) || (Support::CONV_INTERVAL_FIELD_OVERFLOW == code))
        {
            // Out of range is an answer rather than a failure as long as the side is known: for a
            // SMALLINT column 40000 is above and -40000 below.
            if (Support::CONV_OVERFLOW_ABOVE_MAXIMUM == result->OverflowInfo)
            {
                m_status = ET_CONVERSION_ABOVE_RANGE;
            }
            else if (Support::CONV_OVERFLOW_BELOW_MINIMUM == result->OverflowInfo)
            {
                m_status = ET_CONVERSION_BELOW_RANGE;
            }
            else if (IsApproximate(value))
            {
                // A double past a REAL's or an integer's range lies beyond
                // it by its sign; NaN equals no key, and a bound of it fails
                // as its conversion does.
                const double number = ApproximateOf(value);
                // NaN is tested first because it carries a sign bit too; 1e300 against a REAL
                // column gives above, -1e300 below.
                m_status = std::isnan(number)     ? ET_CONVERSION_UNHELD
                           : std::signbit(number) ? ET_CONVERSION_BELOW_RANGE
                                                  : ET_CONVERSION_ABOVE_RANGE;
                m_unheld = std::move(result);
            }
            else
            {
                result->RaiseAsDiagnostic(m_warningListener, 0, 0);
                ETNode::RaiseInvalidOperation("UpdateData", SOURCE_UNIT, __LINE__);
            }
        }
        else if (Support::CONV_FRACTIONAL_TRUNCATION == code)
        {
            // The conversion drops the fraction, so 2.5 leaves key 2, rounded down, and -2.5
            // leaves -2, rounded up; ResolveBound needs the direction to choose the bound.
            if (Support::CONV_FRACTION_NON_NEGATIVE == result->FractionalTruncationInfo)
            {
                m_status = ET_CONVERSION_ROUNDED_DOWN;
            }
            else if (Support::CONV_FRACTION_NEGATIVE == result->FractionalTruncationInfo)
            {
                m_status = ET_CONVERSION_ROUNDED_UP;
            }
            else
            {
                ETNode::RaiseInvalidOperation("UpdateData", SOURCE_UNIT, __LINE__);
            }
        }
        else if ((Support::CONV_INVALID_CHAR_VALUE_FOR_CAST == code) && value.GetMetadata()->IsCharacterOrWide() &&
                 m_targetType->IsCharacterOrWide())
        {
            // Only text to text ends here; a text that fails to become a number goes to the last
            // branch and raises. The result is kept so that RaiseUnheld can report it later.
            m_status = ET_CONVERSION_UNHELD;
            m_unheld = std::move(result);
        }
        else
        {
            // Errors leave as their own diagnostics; a mere warning is no
            // key this source can give.
            result->RaiseAsDiagnostic(m_warningListener, 0, 0);
            ETNode::RaiseInvalidOperation("UpdateData", SOURCE_UNIT, __LINE__);
        }
    }
    if ((ET_CONVERSION_BELOW_RANGE == m_status) || (ET_CONVERSION_ABOVE_RANGE == m_status))
    {
        m_key = DSIExtKeySegment();
    }
    else
    {
        SetKeyFrom(converted);
    }
    SetInvalidated(false);
    status = m_status;
    return true;
}

void ETConvertingSeekConditionDataSource::RaiseUnheld()
{
    if (!m_unheld.IsNull())
    {
        m_unheld->RaiseAsDiagnostic(m_warningListener, 0, 0);
    }
    // Reached when no result was kept or raising it returned, since the method is declared never
    // to return.
    ETNode::RaiseInvalidOperation("RaiseUnheld", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
