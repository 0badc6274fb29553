#pragma once

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETResult.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A query's or procedure's result set before execution: its columns for
// SQLDescribeCol after SQLPrepare, and no rows.
class ETPreparedMetadataResult : public ETResult
{
public:
    explicit ETPreparedMetadataResult(Support::AutoPtr<DSI::IColumns> columns);

    void CloseCursor() override {}
    void SetDataNeeded(uint16_t, bool) override {}
    bool IsDataNeeded(uint16_t) override { return true; }
    // "InvalidOperation": nothing ran.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    void MarkCell(uint16_t) override {}
    int32_t GetResultType() override { return DSI::RESULT_TYPE_RESULT_SET; }
    bool HasRowCount() override { return false; }
    int64_t GetRowCount() override { return -1; }
    DSI::IColumns* GetSelectColumns() override { return m_columns.Get(); }
    bool IsOptionalFeatureSupported() override { return false; }
    void SetCursorType(int32_t) override {}
    void SetRowsetSize(uint64_t) override {}
    bool Move(int32_t, int64_t) override { return false; }

private:
    Support::AutoPtr<DSI::IColumns> m_columns;
};

} // namespace SQLEngine
} // namespace Orvel
