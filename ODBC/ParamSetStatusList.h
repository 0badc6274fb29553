#pragma once

#include <cstdint>

#include "DSI/IParamSetStatusList.h"

namespace Orvel {
namespace ODBC {

// The data store's view of the application's parameter status array (the
// IPD's SQL_DESC_ARRAY_STATUS_PTR) during one execution. A status that says
// more than the entry already holds replaces it: an error stays an error,
// and success does not overwrite success with information.
class ParamSetStatusList : public DSI::IParamSetStatusList
{
public:
    // count: the APD's array size; statuses: the IPD's status array, or null.
    ParamSetStatusList(uint64_t count, uint16_t* statuses) : m_count(count), m_statuses(statuses) {}

    // Without a status array: error. An entry the application's codes do not
    // name raises "InvalidExecStatusCode".
    int32_t GetParamSetStatus(uint64_t parameterSet) override;
    // Sets outside 1..count are refused with "InvalidExecStatusCode".
    void SetParamSetStatus(uint64_t parameterSet, int32_t status) override;
    uint64_t GetParamSetCount() override { return m_count; }
    bool IsEmpty() override { return 0 == m_count; }
    // The highest set given a status other than unused: the sets processed
    // (the data store processes them in order), with or without an array.
    uint64_t GetProcessedCount() const noexcept { return m_processed; }
    // Whether a set was reported failed, with or without an array.
    bool HasFailedSet() const noexcept { return m_hasFailedSet; }

private:
    uint16_t& Entry(uint64_t parameterSet);

    uint64_t m_count;
    uint16_t* m_statuses;
    uint64_t m_processed = 0;
    bool m_hasFailedSet = false;
};

} // namespace ODBC
} // namespace Orvel
