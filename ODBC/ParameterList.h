#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IParameterList.h"
#include "ODBC/ExecutionParameterSource.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace ODBC {

class ImplParamDescriptor;

// The input or output parameters of one execution: one execution source per
// parameter of that direction, over its IPD record, with a value holder of
// the parameter's type.
class ParameterList : public DSI::IParameterList
{
public:
    // Input and input/output parameters of 1..count; "DescRecNotFound" for a
    // parameter without an IPD record. An input source takes the record's
    // changed flag; for an input/output parameter the output list does.
    static Support::AutoPtr<ParameterList> MakeInputList(ImplParamDescriptor& ipd, uint16_t count);
    // Output and input/output parameters of 1..count.
    static Support::AutoPtr<ParameterList> MakeOutputList(ImplParamDescriptor& ipd, uint16_t count);

    void GetParameters(std::vector<DSI::IParameterSource*>& parameters) override;
    uint16_t GetParameterCount() override { return m_parameterCount; }

    size_t GetSize() const noexcept { return m_sources.size(); }
    ExecutionParameterSource& GetSource(size_t index) { return *m_sources[index]; }
    // The 1-based parameter number of the source at index.
    uint16_t GetNumber(size_t index) const { return m_numbers[index]; }

private:
    ParameterList(ImplParamDescriptor& ipd, uint16_t count, bool isInput);

    Support::AutoVector<ExecutionParameterSource> m_sources;
    std::vector<uint16_t> m_numbers;
    uint16_t m_parameterCount;
};

} // namespace ODBC
} // namespace Orvel
