#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

class IParameterSource;

// Handed to the data store while it describes a prepared statement's
// parameters: one registration per parameter number it can describe.
class IParameterRegistrar
{
public:
    virtual ~IParameterRegistrar() = default;

    // The source through which the parameter's description is written
    // (numbers from 1); owned by the registrar and valid only until the
    // description ends.
    virtual IParameterSource* RegisterParameter(uint16_t parameterNumber) = 0;
};

} // namespace DSI
} // namespace Orvel
