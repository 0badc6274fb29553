#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETExtremeCharAggrFn.h"

#include <cstring>
#include <utility>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"

namespace Orvel {
namespace SQLEngine {

template <typename F>
ETExtremeCharAggrFn<F>::ETExtremeCharAggrFn(Support::SharedPtr<ETValueExpr> operand,
                                            Support::SqlTypeMetadata* operandMetadata,
                                            Support::SharedPtr<DSI::ICollation> collation)
    : ETAggregateFn(std::move(operand), operandMetadata, F::FUNCTION_KIND, 0)
{
    // Values are compared whole, never by a prefix.
    ReadWholeValues();
    if (!GetOperandMetadata().m_isBinary)
    {
        if (collation.IsNull())
        {
            collation = DSI::GetDefaultCollation();
        }
        m_comparator = collation->CreateComparator(GetOperandMetadata().m_encoding);
    }
    const int64_t octets = GetOperandMetadata().m_octetLength;
    m_buffer.resize(((octets > 0) && (octets <= 256)) ? static_cast<size_t>(octets) : 256);
}

template <typename F> Support::orvel_wstring ETExtremeCharAggrFn<F>::GetLogString() const
{
    return Support::orvel_wstring(u"ETExtremeCharAggrFn");
}

template <typename F> void ETExtremeCharAggrFn<F>::Update()
{
    if (!FetchOperand())
    {
        return;
    }
    const Support::SqlData* data = GetOperandRequest().GetData();
    const uint32_t length = data->GetLength();
    if ((m_length >= 0) && !F::Replaces(Compare(data->GetBuffer(), length)))
    {
        return;
    }
    if (m_buffer.size() < length)
    {
        m_buffer.resize(2 * static_cast<size_t>(length)); // a failure keeps the value kept so far
    }
    if (0 != length)
    {
        std::memcpy(m_buffer.data(), data->GetBuffer(), length);
    }
    m_length = length;
}

template <typename F> int32_t ETExtremeCharAggrFn<F>::Compare(const void* value, uint32_t length) const
{
    if (m_comparator.IsNull())
    {
        return ETBinaryCellComparator().Compare(value, static_cast<int32_t>(length), m_buffer.data(),
                                                static_cast<int32_t>(m_length));
    }
    return m_comparator->Compare(value, static_cast<int32_t>(length), m_buffer.data(),
                                 static_cast<int32_t>(m_length));
}

template <typename F> bool ETExtremeCharAggrFn<F>::RetrieveData(ETDataRequest& request)
{
    if (m_length < 0)
    {
        return ETAggregateResult::WriteNull(request);
    }
    // The empty text still needs an address: no address means NULL.
    static const unsigned char s_empty = 0;
    return DSI::DSITypeUtilities::OutputBinaryData(m_buffer.empty() ? &s_empty : m_buffer.data(),
                                                   static_cast<uint32_t>(m_length), request.GetData(),
                                                   request.GetOffset(), request.GetMaxSize());
}

template class ETExtremeCharAggrFn<ETMaxCharFunctor>;
template class ETExtremeCharAggrFn<ETMinCharFunctor>;

} // namespace SQLEngine
} // namespace Orvel
