#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/ETNode.h"
#include "Support/UnsafeSharedObject.h"

namespace Orvel {
namespace SQLEngine {

class ETProcedureCall;
class ETQuery;
class ETRowCountStatement;

// The head of an execution tree: a statement that executes. Shared by the
// result factory and its results through the unlocked count here.
class ETStatement : public Support::UnsafeSharedObjectT<ETNode>
{
public:
    uint64_t GetChildCount() const override { return 1; }

    // The statement as one of its kinds; other kinds raise "InvalidOperation".
    virtual ETProcedureCall* GetAsProcedureCall();
    virtual ETQuery* GetAsQuery();
    virtual ETRowCountStatement* GetAsRowCountStatement();
};

// A statement that answers the rows it affected: opened for a number of
// parameter sets, executed once per set, then closed.
class ETRowCountStatement : public ETStatement
{
public:
    ETRowCountStatement* GetAsRowCountStatement() override { return this; }

    // Rows affected by the last Execute; -1 when the statement reports none.
    virtual int64_t GetRowCount() = 0;
    // Prepares to execute once per parameter set; sets the open state.
    virtual void Open(uint64_t parameterSetCount) = 0;
    // Executes for the current parameter values.
    virtual int64_t Execute() = 0;
    // Clears the open state.
    virtual void Close() = 0;
    // Rows of the executions since Open the target has written for certain,
    // in the order they were produced; -1 when every row counted is written
    // once Close succeeded.
    virtual int64_t GetWrittenRowCount() { return -1; }
    // Rows of the executions since Open that went to the target's data
    // store, written or not, in the order they were produced; -1 when not
    // known.
    virtual int64_t GetSentRowCount() { return -1; }

    bool IsOpen() const noexcept { return IsOpenForExecution(); }
    // Execute on an open statement ("InvalidOperation" otherwise); a failing
    // Execute closes the statement before the failure goes on.
    int64_t ExecuteCurrentParamSet();

protected:
    bool IsOpenForExecution() const noexcept { return 1 == m_openState; }
    void SetOpenForExecution(bool isOpen) noexcept { m_openState = isOpen ? 1 : 0; }
    // For destructors: an open statement is closed, ignoring any failure.
    void CloseIfOpen() noexcept;

private:
    int32_t m_openState = 0;
};

} // namespace SQLEngine
} // namespace Orvel
