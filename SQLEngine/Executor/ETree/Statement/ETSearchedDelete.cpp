/*
 * Deletes rows by scanning the target and testing the condition on each row it stands on. Open
 * starts the batch once, each Execute rewinds the target and makes a full pass with the condition
 * open, and Close finishes the batch.
 */
#include "SQLEngine/Executor/ETree/Statement/ETSearchedDelete.h"

#include <utility>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Statement/ETDMLWriter.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Statement/ETSearchedDelete.cpp";
} // namespace

ETSearchedDelete::ETSearchedDelete(Support::AutoPtr<ETUpdatableRelationalExpr> target,
                                   Support::AutoPtr<ETBooleanExpr> condition)
    : ETUnaryExprT(std::move(target)), m_condition(std::move(condition))
{
    if (m_condition.IsNull())
    {
        RaiseInvalidArgument("ETSearchedDelete", SOURCE_UNIT, __LINE__);
    }
}

ETSearchedDelete::~ETSearchedDelete()
{
    CloseIfOpen();
}

void ETSearchedDelete::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSearchedDelete(this);
}

ETNode* ETSearchedDelete::GetChild(uint64_t index)
{
    if (1 == index)
    {
        return m_condition.Get();
    }
    return ETUnaryExprT::GetChild(index);
}

Support::orvel_wstring ETSearchedDelete::GetLogString() const
{
    return Support::orvel_wstring(u"ETSearchedDelete");
}

void ETSearchedDelete::Open(uint64_t /*parameterSetCount*/)
{
    // The condition decides how many rows go, so the expected count is given as unknown, -1.
    StartDMLRun(*GetOperand(), DML_KIND_DELETE, -1, m_isBatchStarted);
    SetOpenForExecution(true);
}

int64_t ETSearchedDelete::Execute()
{
    m_rowCount = 0;
    // The target stays open between Execute calls, so without the reset a second parameter set
    // would start where the first one ended.
    GetOperand()->Reset();
    m_condition->Open();
    try
    {
        DeleteRows();
    }
    catch (...)
    {
        // The condition is closed on failure too, and a failure of that close gives way to the
        // original one.
        try
        {
            m_condition->Close();
        }
        catch (...)
        {}
        throw;
    }
    m_condition->Close();
    return m_rowCount;
}

void ETSearchedDelete::DeleteRows()
{
    ETUpdatableRelationalExpr* target = GetOperand();
    const ETMoveRequest next;
    while (target->Move(next))
    {
        // For a condition x > 5 over rows with x = 3, NULL and 9, the results are FALSE, UNKNOWN
        // and TRUE: one row is deleted and the count is 1.
        if (ET_TRUE == m_condition->Evaluate())
        {
            target->DeleteRow();
            ++m_rowCount;
        }
    }
}

void ETSearchedDelete::Close()
{
    SetOpenForExecution(false);
    FinishDMLRun(*GetOperand(), m_isBatchStarted);
}

} // namespace SQLEngine
} // namespace Orvel
