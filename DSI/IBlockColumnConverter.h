#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

// The ODBC layer's converter of one bound column on the block path: a
// result that fetches rows in blocks hands each converter the column's block
// (in the data store's own layout, which the connection's block converters
// read) and the converter fills the next rows of the bound array.
class IBlockColumnConverter
{
public:
    virtual ~IBlockColumnConverter() = default;

    // The 0-based result column the converter fills.
    virtual uint16_t GetColumnIndex() const = 0;
    // Converts the rows of the block into the rows of the bound array that
    // follow those already filled during this fetch.
    virtual void ConvertBlock(const void* block) = 0;
};

} // namespace DSI
} // namespace Orvel
