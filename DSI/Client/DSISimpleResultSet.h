#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IResult.h"

namespace Orvel {
namespace DSI {

// The forward-only result-set base: counts rows and keeps the per-column
// data-needed flags; the row source is the derived class's.
class DSISimpleResultSet : public IResult
{
public:
    DSISimpleResultSet() = default;

    int64_t BulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters) override;
    void CloseCursor() override;
    // Throws BadColumnException "InvalidColumnNum" for a column past the
    // select columns.
    void SetDataNeeded(uint16_t column, bool needed) override;
    bool IsDataNeeded(uint16_t column) override;
    void MarkCell(uint16_t column) override;
    int32_t GetResultType() override;
    bool IsOptionalFeatureSupported() override;
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t rowsetSize) override;
    bool Move(int32_t direction, int64_t offset) override;

protected:
    virtual void DoCloseCursor() = 0;
    // Throws DSIException "FuncNotSupported".
    virtual int64_t DoBulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters);
    // True while a row is current.
    virtual bool MoveToNextRow() = 0;

    bool IsRowStarted() const noexcept { return m_rowStarted; }
    int64_t GetCurrentRow() const noexcept { return m_currentRow; }

private:
    void CountRow();

    bool m_rowStarted = false;
    int64_t m_currentRow = 0;
    std::vector<unsigned char> m_dataNeeded;
};

} // namespace DSI
} // namespace Orvel
