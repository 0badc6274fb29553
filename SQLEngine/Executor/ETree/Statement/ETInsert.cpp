/*
 * Runs an INSERT by pulling rows from the source relation and writing them column by column into
 * the target table. The constructor settles the column mapping once, as one slot per table column,
 * and the row loop works from those slots. Open starts the table's batch, Execute opens and closes
 * the source around its own pass over the rows, and Close finishes the batch. A failing row closes
 * the source but leaves the batch to Close.
 */
#include "SQLEngine/Executor/ETree/Statement/ETInsert.h"

#include <utility>

#include "DSI/IColumn.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Statement/ETDMLWriter.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Statement/ETInsert.cpp";
} // namespace

// Turns the column list from source order into table order. For a table (a, b, c) and the list (c,
// a), slot c takes source position 0, slot a takes position 1, and slot b gets no request, which
// later means its default. A source with more columns than are inserted is accepted, and the
// surplus is not read.
ETInsert::ETInsert(Support::AutoPtr<ETTable> table, Support::AutoPtr<DSI::IColumns> targetColumns,
                   Support::AutoPtr<ETValueList> columnList, Support::AutoPtr<ETRelationalExpr> source,
                   const std::atomic<bool>* cancelFlag)
    : ETBinaryExprT(std::move(table), std::move(source)), m_columnList(std::move(columnList)),
      m_targetColumns(std::move(targetColumns)), m_cancelFlag(cancelFlag)
{
    if (m_targetColumns.IsNull())
    {
        RaiseInvalidArgument("ETInsert", SOURCE_UNIT, __LINE__);
    }
    const uint16_t columnCount = m_targetColumns->GetColumnCount();
    std::vector<uint16_t> inserted;
    if (m_columnList.IsNull())
    {
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            inserted.push_back(column);
        }
    }
    else
    {
        for (uint64_t i = 0; i < m_columnList->GetChildCount(); ++i)
        {
            inserted.push_back(m_columnList->GetElement(i)->GetAsColumnRef()->GetColumnNumber());
        }
    }
    // Reads past the source's columns or writes past the table's would
    // reach no column: refused here rather than at the first row.
    if (inserted.size() > GetRightOperand()->GetColumnCount())
    {
        RaiseInvalidArgument("ETInsert", SOURCE_UNIT, __LINE__);
    }
    m_writeSlots.resize(columnCount);
    for (size_t position = 0; position < inserted.size(); ++position)
    {
        const uint16_t column = inserted[position];
        if (column >= columnCount)
        {
            RaiseInvalidArgument("ETInsert", SOURCE_UNIT, __LINE__);
        }
        WriteSlot& slot = m_writeSlots[column];
        // The request can do without its own copy of the type because m_targetColumns stays a
        // member and, being declared before m_writeSlots, is destroyed after it.
        slot.m_request = MakeWriteRequest(m_targetColumns->GetColumn(column)->GetMetadata(), false);
        slot.m_sourcePosition = static_cast<uint16_t>(position);
    }
}

ETInsert::~ETInsert()
{
    // Has to happen in this destructor: once it ends, the members that Close uses are gone and
    // virtual calls no longer reach this class.
    CloseIfOpen();
}

void ETInsert::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitInsert(this);
}

uint64_t ETInsert::GetChildCount() const
{
    return m_columnList.IsNull() ? 2 : 3;
}

ETNode* ETInsert::GetChild(uint64_t index)
{
    // Without a list, index 2 goes to the base class like any other index, in step with a child
    // count of 2.
    if ((2 == index) && !m_columnList.IsNull())
    {
        return m_columnList.Get();
    }
    return ETBinaryExprT::GetChild(index);
}

Support::orvel_wstring ETInsert::GetLogString() const
{
    return Support::orvel_wstring(u"ETInsert");
}

void ETInsert::Open(uint64_t parameterSetCount)
{
    if (!m_columnList.IsNull())
    {
        m_columnList->OpenElements();
    }
    // The count is asked for before the source is opened. A source of 10 rows with 3 parameter
    // sets gives 30, an unknown count gives -1.
    const int64_t expectedRows = ExpectedInsertRows(GetRightOperand()->GetRowCount(), parameterSetCount);
    StartDMLRun(*GetLeftOperand(), DML_KIND_INSERT, expectedRows, m_isBatchStarted);
    SetOpenForExecution(true);
}

int64_t ETInsert::Execute()
{
    m_rowCount = 0;
    ETRelationalExpr* source = GetRightOperand();
    source->Open(0);
    try
    {
        InsertRows();
    }
    catch (...)
    {
        // A second failure while closing is dropped, so the caller sees the one that stopped the
        // rows.
        try
        {
            source->Close();
        }
        catch (...)
        {}
        throw;
    }
    source->Close();
    return m_rowCount;
}

void ETInsert::InsertRows()
{
    ETTable* table = GetLeftOperand();
    ETRelationalExpr* source = GetRightOperand();
    const ETMoveRequest next;
    const uint16_t columnCount = static_cast<uint16_t>(m_writeSlots.size());
    while (true)
    {
        if (!source->Move(next))
        {
            break;
        }
        // Before each row, never after the last: a cancel then ends the
        // statement at a set whose rows were all finished.
        if (nullptr != m_cancelFlag)
        {
            CheckOperationCanceled(m_cancelFlag->load());
        }
        table->AppendRow();
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            WriteSlot& slot = m_writeSlots[column];
            const int32_t reportedColumn = slot.m_sourcePosition + 1;
            if (slot.m_request.IsNull())
            {
                // There is no source position to report here, so a truncated default names the
                // table column, counted from 1.
                WriteColumnDefault(*table, column, column + 1, Support::UNKNOWN_ROW_NUMBER);
                continue;
            }
            ETWriteSource from;
            from.m_relation = source;
            from.m_column = slot.m_sourcePosition;
            WriteColumnValue(*table, column, *slot.m_request, from, reportedColumn,
                             Support::UNKNOWN_ROW_NUMBER);
        }
        table->OnFinishRowUpdate();
        ++m_rowCount;
    }
}

void ETInsert::Close()
{
    // Cleared before anything that can throw, so a failed close does not leave the statement
    // marked open.
    SetOpenForExecution(false);
    if (!m_columnList.IsNull())
    {
        try
        {
            m_columnList->CloseElements();
        }
        catch (...)
        {
            FinishDMLRun(*GetLeftOperand(), m_isBatchStarted);
            throw;
        }
    }
    FinishDMLRun(*GetLeftOperand(), m_isBatchStarted);
}

} // namespace SQLEngine
} // namespace Orvel
