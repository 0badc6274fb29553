/*
 * Keeps one extreme text or binary value per group, with F deciding whether a new value replaces
 * the kept one. Update compares each fetched value with the kept one and copies it if it wins;
 * RetrieveData writes the kept one out. The value lives in m_buffer with m_length, negative
 * meaning none yet, or, when m_store is set, in that store under m_reference.
 */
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
    // For a binary operand m_comparator stays null, which Compare takes as the sign to use
    // ETBinaryCellComparator.
    if (!GetOperandMetadata().m_isBinary)
    {
        if (collation.IsNull())
        {
            collation = DSI::GetDefaultCollation();
        }
        m_comparator = collation->CreateComparator(GetOperandMetadata().m_encoding);
    }
    // Only a starting size: 40 octets give 40, while 0 or 8000 give 256. Update enlarges the
    // buffer when a value needs more.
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
    if (nullptr != m_store)
    {
        if (ETAggregateValueStore::NO_VALUE != m_reference)
        {
            const unsigned char* kept = nullptr;
            uint32_t keptLength = 0;
            m_store->Get(m_reference, kept, keptLength);
            if (!F::Replaces(Compare(data->GetBuffer(), length, kept, keptLength)))
            {
                return;
            }
        }
        // Put may move the value to a larger slot, so the returned reference has to replace the
        // old one.
        m_reference = m_store->Put(m_reference, data->GetBuffer(), length);
        return;
    }
    // A length of 0 is a kept empty value and is compared like others; only a negative length lets
    // the first value in without a comparison.
    if ((m_length >= 0) &&
        !F::Replaces(Compare(data->GetBuffer(), length, m_buffer.data(), static_cast<uint32_t>(m_length))))
    {
        return;
    }
    if (m_buffer.size() < length)
    {
        m_buffer.resize(2 * static_cast<size_t>(length)); // a failure keeps the value kept so far
    }
    // memcpy needs valid pointers even for zero bytes, so an empty value skips it.
    if (0 != length)
    {
        std::memcpy(m_buffer.data(), data->GetBuffer(), length);
    }
    // The buffer is often longer than the value, so m_length alone marks where the value ends.
    m_length = length;
}

// The new value goes first and the kept one second; F::Replaces reads the result in that order, so
// swapping them would turn MIN and MAX around.
template <typename F>
int32_t ETExtremeCharAggrFn<F>::Compare(const void* value, uint32_t length, const unsigned char* kept,
                                        uint32_t keptLength) const
{
    if (m_comparator.IsNull())
    {
        return ETBinaryCellComparator().Compare(value, static_cast<int32_t>(length), kept,
                                                static_cast<int32_t>(keptLength));
    }
    return m_comparator->Compare(value, static_cast<int32_t>(length), kept, static_cast<int32_t>(keptLength));
}

template <typename F> bool ETExtremeCharAggrFn<F>::RetrieveData(ETDataRequest& request)
{
    const unsigned char* kept = m_buffer.data();
    // Without a value the cast of a negative m_length means nothing, but it is not used: the store
    // branch overwrites it and the other branch returns NULL first.
    uint32_t keptLength = static_cast<uint32_t>(m_length);
    if (nullptr != m_store)
    {
        if (ETAggregateValueStore::NO_VALUE == m_reference)
        {
            return ETAggregateResult::WriteNull(request);
        }
        m_store->Get(m_reference, kept, keptLength);
    }
    else if (m_length < 0)
    {
        return ETAggregateResult::WriteNull(request);
    }
    // The empty text still needs an address: no address means NULL.
    static const unsigned char s_empty = 0;
    return DSI::DSITypeUtilities::OutputBinaryData((0 == keptLength) ? &s_empty : kept, keptLength,
                                                   request.GetData(), request.GetOffset(),
                                                   request.GetMaxSize());
}

// The member templates are defined in this source file, so another functor needs its own
// instantiation here to link.
template class ETExtremeCharAggrFn<ETMaxCharFunctor>;
template class ETExtremeCharAggrFn<ETMinCharFunctor>;

} // namespace SQLEngine
} // namespace Orvel
