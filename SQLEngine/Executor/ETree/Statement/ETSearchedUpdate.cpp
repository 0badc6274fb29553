/*
 * Updates rows in place by scanning the target, testing the condition and, where it is TRUE,
 * writing each SET clause to its column. The constructor prepares one reusable request per
 * assigned column. Open and Close bracket the batch, while Execute rewinds the target and opens
 * and closes the clauses and the condition for its own pass.
 */
#include "SQLEngine/Executor/ETree/Statement/ETSearchedUpdate.h"

#include <exception>
#include <utility>

#include "DSI/IColumn.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Statement/ETDMLWriter.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Statement/ETSearchedUpdate.cpp";
} // namespace

ETSearchedUpdate::ETSearchedUpdate(Support::AutoPtr<ETUpdatableRelationalExpr> target,
                                   Support::AutoPtr<DSI::IColumns> targetColumns,
                                   Support::AutoPtr<ETSetClauseList> setClauses,
                                   Support::AutoPtr<ETBooleanExpr> condition)
    : ETBinaryExprT(std::move(target), std::move(setClauses)), m_condition(std::move(condition))
{
    if (m_condition.IsNull() || targetColumns.IsNull())
    {
        RaiseInvalidArgument("ETSearchedUpdate", SOURCE_UNIT, __LINE__);
    }
    const uint16_t columnCount = targetColumns->GetColumnCount();
    m_writeSlots.resize(columnCount);
    ETSetClauseList* clauses = GetRightOperand();
    for (uint64_t i = 0; i < clauses->GetChildCount(); ++i)
    {
        const uint16_t column = clauses->GetElement(i)->GetColumnNumber();
        if (column >= columnCount)
        {
            RaiseInvalidArgument("ETSearchedUpdate", SOURCE_UNIT, __LINE__);
        }
        // Needs its own copy of the type: targetColumns is a parameter and is destroyed when
        // construction ends, while the request serves every later row. Two clauses on the same
        // column share the slot, the later request replacing the earlier one.
        m_writeSlots[column] = MakeWriteRequest(targetColumns->GetColumn(column)->GetMetadata(), true);
    }
}

ETSearchedUpdate::~ETSearchedUpdate()
{
    CloseIfOpen();
}

void ETSearchedUpdate::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSearchedUpdate(this);
}

ETNode* ETSearchedUpdate::GetChild(uint64_t index)
{
    if (2 == index)
    {
        return m_condition.Get();
    }
    return ETBinaryExprT::GetChild(index);
}

Support::orvel_wstring ETSearchedUpdate::GetLogString() const
{
    return Support::orvel_wstring(u"ETSearchedUpdate");
}

void ETSearchedUpdate::Open(uint64_t /*parameterSetCount*/)
{
    StartDMLRun(*GetLeftOperand(), DML_KIND_UPDATE, -1, m_isBatchStarted);
    SetOpenForExecution(true);
}

int64_t ETSearchedUpdate::Execute()
{
    // The target was opened in Open and keeps its position between Execute calls, so each pass has
    // to go back to the first row.
    GetLeftOperand()->Reset();
    ETSetClauseList* clauses = GetRightOperand();
    try
    {
        for (uint64_t i = 0; i < clauses->GetChildCount(); ++i)
        {
            clauses->GetElement(i)->Open();
        }
        m_condition->Open();
        // Reset after the clauses and the condition have opened; if one of them fails to open, the
        // count of the previous run stays.
        m_rowCount = 0;
        UpdateRows();
    }
    catch (...)
    {
        try
        {
            // Closes all clauses and the condition, including those not yet reached when an Open
            // failed midway, so their Close has to accept that state. A failure in here is dropped
            // in favour of the first one.
            CloseClausesAndCondition();
        }
        catch (...)
        {}
        throw;
    }
    CloseClausesAndCondition();
    return m_rowCount;
}

void ETSearchedUpdate::CloseClausesAndCondition()
{
    ETSetClauseList* clauses = GetRightOperand();
    for (uint64_t i = 0; i < clauses->GetChildCount(); ++i)
    {
        clauses->GetElement(i)->Close();
    }
    m_condition->Close();
}

void ETSearchedUpdate::UpdateRows()
{
    ETUpdatableRelationalExpr* target = GetLeftOperand();
    const ETMoveRequest next;
    while (target->Move(next))
    {
        if (ET_TRUE == m_condition->Evaluate())
        {
            UpdateRow();
            ++m_rowCount;
        }
    }
}

void ETSearchedUpdate::UpdateRow()
{
    ETUpdatableRelationalExpr* target = GetLeftOperand();
    ETSetClauseList* clauses = GetRightOperand();
    // The clause writes must stay between this call and OnFinishRowUpdate, which together frame
    // the changes of one row.
    target->OnStartRowUpdate();
    for (uint64_t i = 0; i < clauses->GetChildCount(); ++i)
    {
        ETSetClause* clause = clauses->GetElement(i);
        const uint16_t column = clause->GetColumnNumber();
        // Amounts go to the target as a difference to add or subtract, through WriteAmount, rather
        // than as a finished column value.
        if (ETSetClause::Kind::VALUE != clause->GetKind())
        {
            ETDataRequest& request = *m_writeSlots[column];
            // The request is reused from row to row, so a NULL mark or an offset left by the
            // previous row is cleared before reading.
            request.GetData()->SetNull(false);
            request.SetOffset(0);
            clause->RetrieveData(request);
            target->WriteAmount(column, request.GetData(),
                                ETSetClause::Kind::SUBTRACTED_AMOUNT == clause->GetKind());
            continue;
        }
        ETWriteSource from;
        from.m_value = clause;
        // The reported column is the clause's place in the SET list, not in the table: in SET c =
        // 1, a = 2 a truncation on a reports column 2.
        WriteColumnValue(*target, column, *m_writeSlots[column], from, static_cast<int32_t>(i + 1),
                         DML_ROW_NUMBER_UNKNOWN);
    }
    target->OnFinishRowUpdate();
}

void ETSearchedUpdate::Close()
{
    // Unmarked first, so a failure in finishing the batch still leaves the statement not open.
    SetOpenForExecution(false);
    FinishDMLRun(*GetLeftOperand(), m_isBatchStarted);
}

} // namespace SQLEngine
} // namespace Orvel
