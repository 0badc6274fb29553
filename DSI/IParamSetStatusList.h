#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

// The data store's statuses of parameter sets.
enum ParamSetStatus : int32_t
{
    PARAM_SET_SUCCESS = 0,
    PARAM_SET_SUCCESS_WITH_INFO = 1,
    PARAM_SET_UNUSED = 2,
    PARAM_SET_DIAG_UNAVAILABLE = 3,
    PARAM_SET_ERROR = 4,
};

// Where the data store reports the outcome of each parameter set (numbered
// from 1) of one execution.
class IParamSetStatusList
{
public:
    virtual ~IParamSetStatusList() {}

    virtual int32_t GetParamSetStatus(uint64_t parameterSet) = 0;
    virtual void SetParamSetStatus(uint64_t parameterSet, int32_t status) = 0;
    virtual uint64_t GetParamSetCount() = 0;
    virtual bool IsEmpty() = 0;
};

} // namespace DSI
} // namespace Orvel
