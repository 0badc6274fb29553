#include "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.cpp";
} // namespace

ETRelationalConvert::ETRelationalConvert(Support::AutoPtr<ETRelationalExpr> operand,
                                         const std::vector<Support::SqlTypeMetadata*>& sourceTypes,
                                         Support::IWarningListener* listener)
    : ETUnaryRelationalExpr(std::move(operand)), m_converters(sourceTypes.size()), m_listener(listener)
{
    for (Support::SqlTypeMetadata* type : sourceTypes)
    {
        std::unique_ptr<ETDataRequest> request;
        if (nullptr != type)
        {
            request.reset(new ETDataRequest(type, false));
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

bool ETRelationalConvert::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (column >= m_sourceRequests.size())
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    ETDataRequest* source = m_sourceRequests[column].get();
    if (nullptr == source)
    {
        return GetOperand()->RetrieveData(column, request);
    }
    Support::SqlData* value = source->GetData();
    value->SetNull(false);
    value->SetLength(0);
    // A value converted into a fixed-size type is read whole: a piece of it
    // would not convert.
    const Support::SqlTypeMetadata* target = request.GetData()->GetMetadata();
    const bool isPieced = target->m_isBinary || target->IsCharacterOrWide();
    source->SetOffset(isPieced ? request.GetOffset() : 0);
    source->SetMaxSize(isPieced ? request.GetMaxSize() : -1);
    const bool hasMore = GetOperand()->RetrieveData(column, *source);
    Support::AutoPtr<Support::ISqlToSqlConverter>& converter = m_converters[column];
    if (converter.IsNull())
    {
        converter = Support::SqlConverterFactory::GetInstance()->CreateSqlToSqlConverter(
            *value, *request.GetData(), m_listener);
    }
    Support::AutoPtr<Support::ConversionResult> result(converter->Convert(*value, *request.GetData()));
    if (!result.IsNull())
    {
        result->RaiseAsDiagnostic(m_listener, static_cast<int16_t>(column + 1), 0);
    }
    return hasMore;
}

} // namespace SQLEngine
} // namespace Orvel
