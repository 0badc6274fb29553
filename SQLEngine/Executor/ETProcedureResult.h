/*
 * Presents a procedure's result set as an engine result by passing column, row and fetch calls
 * straight on to the procedure's current result. CloseCursor closes the procedure too, so
 * SetCursorType has to come before the next fetch: it reopens the procedure and renews the pointer
 * that the forwarded calls go through.
 */
#pragma once

#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/Executor/ETResult.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A result set a procedure produced, read through the procedure's current
// result; SetCursorType runs the procedure again after a CloseCursor.
class ETProcedureResult : public ETResult
{
public:
    // Takes the statement (the clone that was materialized).
    ETProcedureResult(Support::AutoPtr<AEProcedureCall> statement, Support::SharedPtr<ETProcedureCall> call);

    void CloseCursor() override;
    void SetDataNeeded(uint16_t column, bool needed) override { m_current->SetDataNeeded(column, needed); }
    bool IsDataNeeded(uint16_t column) override { return m_current->IsDataNeeded(column); }
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override
    {
        return m_current->RetrieveData(column, data, offset, maxSize);
    }
    void MarkCell(uint16_t column) override { m_current->MarkCell(column); }
    int32_t GetResultType() override { return DSI::RESULT_TYPE_RESULT_SET; }
    bool HasRowCount() override { return m_current->HasRowCount(); }
    int64_t GetRowCount() override { return m_current->GetRowCount(); }
    DSI::IColumns* GetSelectColumns() override { return m_current->GetSelectColumns(); }
    bool IsOptionalFeatureSupported() override { return false; }
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t) override {}
    bool Move(int32_t direction, int64_t offset) override { return m_current->Move(direction, offset); }
    ETProcedureResult* GetAsProcedureResult() override { return this; }

private:
    // Declared ahead of m_call and so destroyed after it: this result lets go of the execution
    // tree first and deletes the statement second.
    Support::AutoPtr<AEProcedureCall> m_statement;
    // Shared with the factory, which holds on to the last tree for its log text.
    Support::SharedPtr<ETProcedureCall> m_call;
    // Not owned. It comes from the procedure under m_call, and SetCursorType refreshes it.
    DSI::IResult* m_current;
};

} // namespace SQLEngine
} // namespace Orvel
