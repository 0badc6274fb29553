#pragma once

#include "DSI/IResult.h"

namespace Orvel {
namespace DSI {

// The result of a statement that only reports a row count (-1: none). Every
// cursor and data operation fails.
class DSIRowCountResult : public IResult
{
public:
    explicit DSIRowCountResult(int64_t rowCount) : m_rowCount(rowCount) {}

    int64_t BulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t column, bool needed) override;
    bool IsDataNeeded(uint16_t column) override;
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    void MarkCell(uint16_t column) override;
    int32_t GetResultType() override;
    bool HasRowCount() override;
    int64_t GetRowCount() override;
    IColumns* GetSelectColumns() override;
    bool IsOptionalFeatureSupported() override;
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t rowsetSize) override;
    bool Move(int32_t direction, int64_t offset) override;

    virtual void SetRowCount(int64_t rowCount);

private:
    [[noreturn]] static void RaiseNotAResultSet();

    int64_t m_rowCount;
};

} // namespace DSI
} // namespace Orvel
