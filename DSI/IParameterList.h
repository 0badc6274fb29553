#pragma once

#include <cstdint>
#include <vector>

namespace Orvel {
namespace DSI {

class IParameterSource;

// The parameters of one side (input or output) of an execution, in
// parameter order; the ODBC layer owns them.
class IParameterList
{
public:
    virtual ~IParameterList() = default;

    // Appends the parameters to the caller's vector.
    virtual void GetParameters(std::vector<IParameterSource*>& parameters) = 0;
    // The statement's parameter count.
    virtual uint16_t GetParameterCount() = 0;
};

} // namespace DSI
} // namespace Orvel
