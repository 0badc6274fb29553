/*
 * Ties a procedure's current result to the call that produced it, so that closing the cursor also
 * closes the procedure and setting a cursor type can open it again.
 */
#include "SQLEngine/Executor/ETProcedureResult.h"

#include "SQLEngine/Executor/ETree/Relational/ETProcedure.h"

namespace Orvel {
namespace SQLEngine {

ETProcedureResult::ETProcedureResult(Support::AutoPtr<AEProcedureCall> statement,
                                     Support::SharedPtr<ETProcedureCall> call)
    : m_statement(std::move(statement)), m_call(std::move(call)), m_current(nullptr)
{
    if (m_call.IsNull())
    {
        ETNode::RaiseInvalidArgument("ETProcedureResult", "SQLEngine/Executor/ETProcedureResult.cpp",
                                     __LINE__);
    }
    m_current = m_call->GetProcedure()->GetCurrentResult();
}

void ETProcedureResult::CloseCursor()
{
    m_current->CloseCursor();
    m_call->GetProcedure()->Close();
}

void ETProcedureResult::SetCursorType(int32_t cursorType)
{
    ETProcedure* procedure = m_call->GetProcedure();
    if (!procedure->IsOpen())
    {
        procedure->Open(static_cast<uint32_t>(cursorType));
    }
    // Fetched again even if the procedure was already open: a reopened procedure may have a
    // different result, and the pointer from before CloseCursor must not be used.
    m_current = procedure->GetCurrentResult();
    m_current->SetCursorType(cursorType);
}

} // namespace SQLEngine
} // namespace Orvel
