#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {
class ErrorException;
class SqlData;
struct BulkDataBlock;
} // namespace Support

namespace DSI {

// The ODBC layer's converter of one bound column on the block path: a
// result that fetches rows in blocks hands each converter the column's rows,
// block after block, and the converter fills the next rows of the bound
// array.
class IBlockColumnConverter
{
public:
    virtual ~IBlockColumnConverter() = default;

    // The 0-based result column the converter fills.
    virtual uint16_t GetColumnIndex() const = 0;
    // Converts the rows of the block into the rows of the bound array that
    // follow those already filled during this fetch.
    virtual void ConvertBlock(const Support::BulkDataBlock& block) = 0;
    // The next row's value could not be read: the row is an error row with
    // this error, its element and lengths are left as they are, and the next
    // block starts at the row after it.
    virtual void SkipRowWithError(const Support::ErrorException& error) = 0;
    // The next row's value in a holder of the column's type, for a value a
    // block cannot carry (an exact number no value record holds, kept by the
    // holder): converted as the row path converts it, into the next row.
    virtual void ConvertRowValue(Support::SqlData& value) = 0;
};

} // namespace DSI
} // namespace Orvel
