#pragma once

#include <cstdint>
#include <vector>

#include "DSI/ICollation.h"
#include "DSI/ICollationComparator.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateValueStore.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The direction of ETExtremeCharAggrFn: whether a new value whose order
// against the kept one is the collation's answer replaces it. Ties keep the
// earlier value.
struct ETMaxCharFunctor
{
    static constexpr int32_t FUNCTION_KIND = SE_FUNCT_MAX;
    static bool Replaces(int32_t order) noexcept { return order > 0; }
};

struct ETMinCharFunctor
{
    static constexpr int32_t FUNCTION_KIND = SE_FUNCT_MIN;
    static bool Replaces(int32_t order) noexcept { return order < 0; }
};

// MIN and MAX over character and wide-character values, compared whole by
// the collation of the aggregate's column in the operand's encoding, and
// over binary values, compared whole as unsigned bytes (a proper prefix
// first; the collation is not used). The
// kept value is a copy; the empty string is a value, not NULL. The result is
// read in pieces by the request's offset and maximum size. Under a value
// store the kept value lies there and the state is its reference.
// Instantiated in ETExtremeCharAggrFn.cpp for the two functors.
template <typename F> class ETExtremeCharAggrFn final : public ETAggregateFn
{
public:
    // A null collation means the default one.
    ETExtremeCharAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
                        Support::SharedPtr<DSI::ICollation> collation);

    Support::orvel_wstring GetLogString() const override;
    // The kept bytes stay allocated for the next group.
    void Reset() override
    {
        m_length = -1;
        m_reference = ETAggregateValueStore::NO_VALUE;
    }
    void Update() override;
    bool RetrieveData(ETDataRequest& request) override;

    uint32_t GetStateSize() const noexcept override { return sizeof(m_reference); }
    void SaveState(unsigned char* state) const noexcept override { SaveBytes(m_reference, state); }
    void LoadState(const unsigned char* state) noexcept override { LoadBytes(m_reference, state); }
    void UseValueStore(ETAggregateValueStore* store) noexcept override
    {
        m_store = store;
        Reset();
    }

private:
    // Orders the new value against the kept one (of the given bytes).
    int32_t Compare(const void* value, uint32_t length, const unsigned char* kept, uint32_t keptLength) const;

    Support::AutoPtr<DSI::ICollationComparator> m_comparator; // null for binary values
    std::vector<unsigned char> m_buffer;
    int64_t m_length = -1; // -1: no value
    ETAggregateValueStore* m_store = nullptr;
    uint64_t m_reference = ETAggregateValueStore::NO_VALUE; // the kept value under the store
};

extern template class ETExtremeCharAggrFn<ETMaxCharFunctor>;
extern template class ETExtremeCharAggrFn<ETMinCharFunctor>;

} // namespace SQLEngine
} // namespace Orvel
