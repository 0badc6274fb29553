#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

// The key under which metadata sources deliver catalog values, one per
// catalog result column. Its numbers are part of the contract with every
// data store.
enum DSIMetadataColumnTag : int32_t
{
    TAG_TABLE_TYPE = 3,
    TAG_SCOPE = 65,
};

} // namespace DSI
} // namespace Orvel
