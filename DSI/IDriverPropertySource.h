#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace DSI {

// Read access to the driver's property table for the process-wide services
// that configure themselves from it (the memory manager).
class IDriverPropertySource
{
public:
    virtual ~IDriverPropertySource() = default;

    // The property's value, owned by the driver; null when the driver has none.
    virtual const Support::AttributeData* FindProperty(int32_t propertyId) = 0;
};

} // namespace DSI
} // namespace Orvel
