#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IColumns.h"

namespace Orvel {
namespace SQLEngine {

// Chosen columns of another column list, in a chosen order (an index may
// repeat), shown as a list of their own without copying them. The base list
// must outlive the view.
class ColumnSubsetView : public DSI::IColumns
{
public:
    // InvalidArgumentException for 65535 or more indices, or an index that
    // the base does not have.
    ColumnSubsetView(const std::vector<uint16_t>& columnIndices, DSI::IColumns* base);

    // InvalidArgumentException past the last position.
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    uint16_t GetColumnCount() override { return static_cast<uint16_t>(m_columnIndices.size()); }
    void LogColumns(Support::ILogger* logger) override;

private:
    std::vector<uint16_t> m_columnIndices;
    DSI::IColumns* m_base;
};

} // namespace SQLEngine
} // namespace Orvel
