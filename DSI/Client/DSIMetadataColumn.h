#pragma once

#include <cstdint>

#include "DSI/Client/DSIColumn.h"

namespace Orvel {
namespace DSI {

// Column kinds of a catalog result column.
constexpr int32_t METADATA_COLUMN_FROM_SOURCE = 200; // the source delivers it under the tag
constexpr int32_t METADATA_COLUMN_ALWAYS_NULL = 201;

// A column of a catalog result: a DSIColumn with the tag under which the
// metadata source delivers its values, and its kind.
class DSIMetadataColumn : public DSIColumn
{
public:
    // Takes ownership of both metadata objects.
    DSIMetadataColumn(Support::SqlTypeMetadata* metadata, DSIColumnMetadata* columnMetadata,
                      int32_t columnTag, int32_t columnKind)
        : DSIColumn(metadata, columnMetadata), m_columnTag(columnTag), m_columnKind(columnKind)
    {}

    int32_t GetColumnTag() const noexcept { return m_columnTag; }
    int32_t GetColumnKind() const noexcept { return m_columnKind; }

private:
    int32_t m_columnTag;
    int32_t m_columnKind;
};

} // namespace DSI
} // namespace Orvel
