/*
 * Moves in step with its operand and converts a value only when a reader asks for it. RetrieveData
 * passes a column through, delivers it as an exact floating value, converts it straight into the
 * reader's holder, or cuts a piece from a converted copy kept for the row. The last two share
 * ConvertInto, which reads the source value whole. DoMove marks the copies stale, so the pieces of
 * a value are to be read before the next move.
 */
#include "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETExactFloating.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.cpp";
} // namespace

ETRelationalConvert::ETRelationalConvert(Support::AutoPtr<ETRelationalExpr> operand,
                                         const std::vector<Support::SqlTypeMetadata*>& sourceTypes,
                                         Support::IWarningListener* listener, bool isExactFloating)
    : ETUnaryRelationalExpr(std::move(operand)), m_convertedValues(sourceTypes.size()),
      m_isConvertedValid(sourceTypes.size(), false), m_converters(sourceTypes.size()), m_listener(listener),
      m_isExactFloating(isExactFloating)
{
    // m_sourceRequests gets an entry for every column, null for one that passes through, so its
    // size is the column count and the one bound RetrieveData checks.
    for (Support::SqlTypeMetadata* type : sourceTypes)
    {
        std::unique_ptr<ETDataRequest> request;
        if (nullptr != type)
        {
            // An exact read's type is the comparison's own, made for it.
            request.reset(new ETDataRequest(type, isExactFloating));
            request->SetMaxSize(-1);
        }
        m_sourceRequests.push_back(std::move(request));
    }
}

ETRelationalConvert::~ETRelationalConvert() {}

void ETRelationalConvert::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitRelationalConvert(this);
}

Support::orvel_wstring ETRelationalConvert::GetLogString() const
{
    return Support::orvel_wstring(u"ETRelationalConvert");
}

DSI::IColumns* ETRelationalConvert::GetColumns()
{
    RaiseInvalidOperation("GetColumns", SOURCE_UNIT, __LINE__);
}

bool ETRelationalConvert::DoMove(const ETMoveRequest& request)
{
    // Only the marks are cleared; the holders stay and are refilled for later rows.
    m_isConvertedValid.assign(m_isConvertedValid.size(), false);
    return GetOperand()->Move(request);
}

Support::AutoPtr<Support::ConversionResult> ETRelationalConvert::ConvertInto(uint16_t column,
                                                                             Support::SqlData& target)
{
    ETDataRequest& source = *m_sourceRequests[column];
    Support::SqlData* value = source.GetData();
    // The request is reused from row to row, so the null mark and length of the previous value are
    // cleared and it is set to read from the start without a size limit.
    value->SetNull(false);
    value->SetLength(0);
    source.SetOffset(0);
    source.SetMaxSize(-1);
    GetOperand()->RetrieveData(column, source);
    Support::AutoPtr<Support::ISqlToSqlConverter>& converter = m_converters[column];
    // The converter is chosen from the first source and target and then reused for whatever target
    // comes later, so a column is to be read into the same type throughout.
    if (converter.IsNull())
    {
        converter =
            Support::SqlConverterFactory::GetInstance()->CreateSqlToSqlConverter(*value, target, m_listener);
    }
    return Support::AutoPtr<Support::ConversionResult>(converter->Convert(*value, target));
}

bool ETRelationalConvert::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (column >= m_sourceRequests.size())
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    if (nullptr == m_sourceRequests[column])
    {
        return GetOperand()->RetrieveData(column, request);
    }
    ETDataRequest& source = *m_sourceRequests[column];
    // When DeliverExactFloating returns false, the value goes on to the ordinary conversion below,
    // which reads it from the operand again.
    if (m_isExactFloating && IsDeliveredExactFloating(*source.GetData()->GetMetadata()))
    {
        source.GetData()->SetNull(false);
        GetOperand()->RetrieveData(column, source);
        if (DeliverExactFloating(*source.GetData(), *request.GetData()))
        {
            return false;
        }
    }
    const Support::SqlTypeMetadata* target = request.GetData()->GetMetadata();
    // A character read at offset 0 with a maximum of 100 counts as pieced even if the value is
    // shorter; an integer read never does.
    const bool isPieced = (target->m_isBinary || target->IsCharacterOrWide()) &&
                          ((0 != request.GetOffset()) || (-1 != request.GetMaxSize()));
    if (!isPieced)
    {
        Support::AutoPtr<Support::ConversionResult> result = ConvertInto(column, *request.GetData());
        if (!result.IsNull())
        {
            // Columns are reported counting from 1, so column 0 is passed as 1.
            RaiseConversionOfText(*result, m_listener, static_cast<int16_t>(column + 1),
                                  *m_sourceRequests[column]->GetData());
        }
        return false;
    }
    std::unique_ptr<ETDataRequest>& converted = m_convertedValues[column];
    // Reading at offsets 0, 100 and 200 converts once, at 0, and cuts the other two pieces from
    // the copy. A read starting at 100 on a new row finds the mark cleared and converts first.
    if ((0 == request.GetOffset()) || !m_isConvertedValid[column] || (nullptr == converted))
    {
        if (nullptr == converted)
        {
            // The holder takes its own copy of the type, as it is kept after this request is gone.
            converted.reset(new ETDataRequest(request.GetData()->GetMetadata(), true));
        }
        // Cleared before converting and set again only afterwards, so that a copy left half
        // written by a raised error is not served to a later read.
        m_isConvertedValid[column] = false;
        Support::AutoPtr<Support::ConversionResult> result = ConvertInto(column, *converted->GetData());
        if (!result.IsNull())
        {
            RaiseConversionOfText(*result, m_listener, static_cast<int16_t>(column + 1),
                                  *m_sourceRequests[column]->GetData());
        }
        m_isConvertedValid[column] = true;
    }
    return request.ServeWholeValue(*converted->GetData());
}

} // namespace SQLEngine
} // namespace Orvel
