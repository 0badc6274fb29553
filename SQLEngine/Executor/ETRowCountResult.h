#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IResults.h"
#include "SQLEngine/Executor/ETResult.h"

namespace Orvel {
namespace SQLEngine {

// The row counts of a statement executed over its parameter sets: one
// cumulative count (unknown, -1, once any set's count is unknown or the sum
// would overflow), or one result per set through the results face.
class ETRowCountResult : public ETResult, public DSI::IResults
{
public:
    ETRowCountResult(uint64_t expectedCount, bool isCumulative);

    // One parameter set's row count.
    void AddRowCount(int64_t rowCount);
    // How many parameter sets recorded a row count.
    uint64_t GetRecordedCount() const noexcept { return m_recordedCount; }
    // After a failure: only the first sets' counts stay, and a cumulative
    // count becomes the rows written; rows the failed set wrote before it
    // stopped count as that set's (also when no set finished).
    void KeepWritten(uint64_t sets, int64_t writtenRows);

    void CloseCursor() override {}
    void SetDataNeeded(uint16_t, bool) override {}
    bool IsDataNeeded(uint16_t) override { return true; }
    // "InvalidOperation".
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    void MarkCell(uint16_t column) override;
    int32_t GetResultType() override { return DSI::RESULT_TYPE_ROW_COUNT; }
    bool HasRowCount() override { return -1 != GetRowCount(); }
    int64_t GetRowCount() override;
    DSI::IColumns* GetSelectColumns() override { return nullptr; }
    bool IsOptionalFeatureSupported() override { return false; }
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t) override {}
    bool Move(int32_t direction, int64_t offset) override;
    ETRowCountResult* GetAsRowCountResult() override { return this; }

    DSI::IResult* GetCurrentResult() override;
    uint64_t GetResultCount() override;
    bool MoveToNextResult() override;
    void Reset() override { m_currentIndex = 0; }

private:
    uint64_t m_recordedCount = 0;
    bool m_isCumulative;
    std::vector<int64_t> m_rowCounts;
    uint64_t m_currentIndex = 0;
    int64_t m_sum = 0;
    bool m_isWrittenKept = false;
};

} // namespace SQLEngine
} // namespace Orvel
