/*
 * Fills a temporary table from the operand once and serves later reads from it. The constructor
 * fixes which operand columns are kept and has the table built for them; Open fills it and leaves
 * a rewind pending, which the next DoMove turns into a move to the first row. RetrieveData takes
 * the operand's column numbers and translates them into the table's. When no column is kept there
 * is no table, and the same calls work on a bare row count.
 */
#include "SQLEngine/Executor/ETree/Relational/ETRelationalCache.h"

#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETRelationalCache.cpp";
constexpr uint64_t BLOCK_SIZE = 16384;
// Read again from its start for each outer row: resident while the memory
// manager allows (no limit by block count), swapped out beyond.
constexpr uint32_t SWAP_PARAMETER = 0;

} // namespace

ETRelationalCache::ETRelationalCache(Support::AutoPtr<ETRelationalExpr> operand,
                                     std::unique_ptr<DSI::IColumns> columns,
                                     const std::atomic<bool>* cancelFlag, CopiedColumns copied)
    : ETUnaryRelationalExpr(std::move(operand)), m_columns(std::move(columns)), m_cancelFlag(cancelFlag)
{
    if (!m_columns)
    {
        RaiseInvalidArgument("ETRelationalCache", SOURCE_UNIT, __LINE__);
    }
    const uint16_t count = m_columns->GetColumnCount();
    // -1 stands for an operand column the table does not hold; RetrieveData refuses such a column.
    m_tableColumnOf.assign(count, -1);
    for (uint16_t column = 0; column < count; ++column)
    {
        // Table columns are numbered in the order kept. With four operand columns of which 1 and 3
        // are needed, m_sourceColumns becomes {1, 3} and m_tableColumnOf {-1, 0, -1, 1}.
        if ((CopiedColumns::ALL == copied) || GetOperand()->IsDataNeeded(column))
        {
            m_tableColumnOf[column] = static_cast<int32_t>(m_sourceColumns.size());
            m_sourceColumns.push_back(column);
        }
    }
    if (m_sourceColumns.empty())
    {
        return; // the rows are only counted
    }
    m_tableColumns.reset(new ColumnSubsetView(m_sourceColumns, m_columns.get()));
    const bool isAll = (CopiedColumns::ALL == copied);
    m_table = MakeTemporaryTable(m_tableColumns.get(), GetOperand(), BLOCK_SIZE, SWAP_PARAMETER, isAll);
    // With ALL the two numberings are identical, so only a reduced table is told which operand
    // column feeds each of its own.
    for (size_t j = 0; !isAll && (j < m_sourceColumns.size()); ++j)
    {
        m_table->SetColumnMapping(static_cast<uint16_t>(j), m_sourceColumns[j]);
    }
}

ETRelationalCache::~ETRelationalCache() {}

void ETRelationalCache::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitRelationalCache(this);
}

Support::orvel_wstring ETRelationalCache::GetLogString() const
{
    return Support::orvel_wstring(u"ETRelationalCache");
}

void ETRelationalCache::Open(uint32_t cursorType)
{
    // An Open without a Close before it skips the filling and only rewinds. The flag is set after
    // the last row is in, so a fill ended by an exception is started again by the next Open.
    if (!m_isFilled)
    {
        GetOperand()->Open(0u);
        if (m_table.IsNull())
        {
            m_countedRows = 0;
            for (ETMoveRequest next; GetOperand()->Move(next);)
            {
                ++m_countedRows;
                // The flag is polled on each row, as counting a large operand may take long before
                // Open returns.
                if (nullptr != m_cancelFlag)
                {
                    CheckOperationCanceled(m_cancelFlag->load());
                }
            }
        }
        else
        {
            FillTemporaryTable(m_tableColumns.get(), GetOperand(), m_table.Get(), m_cancelFlag, &m_sourceColumns);
        }
        m_isFilled = true;
    }
    GetOperand()->Reset();
    if (!m_table.IsNull())
    {
        m_table->SetCursorType(static_cast<int32_t>(cursorType));
    }
    m_isRewindPending = true;
}

void ETRelationalCache::Close()
{
    GetOperand()->Close();
    // Clearing the flag is what makes the next Open read the operand again.
    if (m_isFilled)
    {
        m_isFilled = false;
        if (!m_table.IsNull())
        {
            m_table->CloseCursor();
        }
    }
    m_isRewindPending = true;
}

DSI::IColumn* ETRelationalCache::GetColumn(uint16_t /*column*/)
{
    RaiseInvalidOperation("GetColumn", SOURCE_UNIT, __LINE__);
}

DSI::IColumns* ETRelationalCache::GetColumns()
{
    RaiseInvalidOperation("GetColumns", SOURCE_UNIT, __LINE__);
}

bool ETRelationalCache::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (m_table.IsNull())
    {
        RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    if ((column >= m_tableColumnOf.size()) || (m_tableColumnOf[column] < 0))
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    return m_table->RetrieveData(static_cast<uint16_t>(m_tableColumnOf[column]), request.GetData(),
                                 request.GetOffset(), request.GetMaxSize());
}

bool ETRelationalCache::DoMove(const ETMoveRequest& request)
{
    if (nullptr != m_cancelFlag)
    {
        CheckOperationCanceled(m_cancelFlag->load());
    }
    // The request's direction and offset play no part here. With two counted rows, the moves after
    // Open reach positions 1 and 2 and return true; the third reaches 3 and returns false.
    if (m_table.IsNull())
    {
        // Rows without a column to read: a count, read forward.
        m_countPosition = m_isRewindPending ? 1 : (m_countPosition + 1);
        m_isRewindPending = false;
        return m_isFilled && (m_countPosition <= m_countedRows);
    }
    // The first move after Open or Reset goes to the first row whatever direction was asked for;
    // only later moves follow the request.
    if (m_isRewindPending)
    {
        m_isRewindPending = false;
        return m_table->Move(TemporaryTable::DIRECTION_FIRST, request.m_offset);
    }
    return m_table->Move(request.m_direction, request.m_offset);
}

} // namespace SQLEngine
} // namespace Orvel
