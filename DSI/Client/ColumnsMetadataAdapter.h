#pragma once

#include <map>

#include "DSI/IColumns.h"

namespace Orvel {
namespace DSI {

// Shows another column list with some columns replaced. Owns the
// replacements; the wrapped list belongs to the wrapped result.
class ColumnsMetadataAdapter : public IColumns
{
public:
    explicit ColumnsMetadataAdapter(IColumns* wrapped) : m_wrapped(wrapped) {}
    ~ColumnsMetadataAdapter() override;

    ColumnsMetadataAdapter(const ColumnsMetadataAdapter&) = delete;
    ColumnsMetadataAdapter& operator=(const ColumnsMetadataAdapter&) = delete;

    IColumn* GetColumn(uint16_t columnNumber) override;
    uint16_t GetColumnCount() override;
    void LogColumns(Support::ILogger* logger) override;

    // Takes ownership of the column; a column it replaces is deleted.
    void SetColumn(uint16_t columnNumber, IColumn* column);

private:
    IColumns* m_wrapped;
    std::map<uint16_t, IColumn*> m_replacements;
};

} // namespace DSI
} // namespace Orvel
