#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvel {
namespace DSI {

// The forward-only position of a metadata source over a row count: before
// the first row until the first Move, then on a row, then past the last row,
// where it stays. A source reads a row only while IsOnRow says so, so no read
// ever goes past its rows.
class DSIMetadataRowCursor
{
public:
    // Direction 2 (next) only; any other throws DSIException
    // "ResultSetTraverseDirNotSupported". True while on a row.
    bool Move(int32_t direction, size_t rowCount);
    // Back before the first row.
    void Reset() noexcept { m_isStarted = false; }
    bool IsOnRow(size_t rowCount) const noexcept { return m_isStarted && (m_row < rowCount); }
    // Throws DSIException "MetadataSourceNoCurrentRow" when not on a row.
    size_t GetRow(size_t rowCount) const;

private:
    bool m_isStarted = false;
    size_t m_row = 0;
};

} // namespace DSI
} // namespace Orvel
