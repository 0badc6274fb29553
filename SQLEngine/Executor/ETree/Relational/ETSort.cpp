/*
 * Sorts a whole input into a temporary table and serves moves, reads and bookmarks from that
 * table. Open fills and sorts at once; Reset only rewinds, unless the cached rows were
 * invalidated, in which case it marks a sort as pending and the next move, row count or bookmark
 * jump runs it. Settings that shape the table are kept in members as well, because the table may
 * be made anew before Open. With duplicates dropped and no long columns, the fill also hashes rows
 * so that repeated ones need not reach the sort.
 */
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"

#include <cstring>

#include "DSI/MemoryManager.h"

#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctRowSet.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETSort.cpp";
// A DISTINCT fill judges whether hashing pays once it has read this many
// rows, and again at every power of two after it.
constexpr uint64_t HASH_TRIAL_ROWS = 16384;

// Every column ascending, in column order, when no key is given.
std::vector<ETSortColumn> KeysOrAllColumns(const std::vector<ETSortColumn>& keys, DSI::IColumns* columns)
{
    if (!keys.empty())
    {
        return keys;
    }
    // Three columns give the keys 0, 1 and 2, so rows compare equal only when all their columns
    // do.
    std::vector<ETSortColumn> all;
    for (uint16_t i = 0; i < columns->GetColumnCount(); ++i)
    {
        all.push_back(ETSortColumn{i, true});
    }
    return all;
}

} // namespace

ETSort::ETSort(Support::AutoPtr<ETRelationalExpr> input, std::unique_ptr<DSI::IColumns> columns,
               const std::vector<ETSortColumn>& keys, const std::atomic<bool>* cancelFlag,
               DSIExtDataEngineContext* context)
    : ETUnaryRelationalExpr(std::move(input)), m_columns(std::move(columns)), m_cancelFlag(cancelFlag),
      m_context(context)
{
    // Checked before the keys are derived, since an empty key list makes KeysOrAllColumns read the
    // columns.
    if (!m_columns)
    {
        RaiseInvalidArgument("ETSort", SOURCE_UNIT, __LINE__);
    }
    m_keys = KeysOrAllColumns(keys, m_columns.get());
    GetOperand()->Open();
    MakeTable();
}

ETSort::~ETSort() {}

void ETSort::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSort(this);
}

Support::orvel_wstring ETSort::GetLogString() const
{
    // "ETSort: " and each key as its column number and direction.
    Support::orvel_wstring text(u"ETSort:");
    // Keys on column 0 ascending and column 2 descending give "ETSort: 0 ASC 2 DESC".
    for (const ETSortColumn& key : m_keys)
    {
        text += Support::orvel_wstring(u" ") +
                Support::NumberConverter::ConvertUInt16ToWString(key.m_column) +
                Support::orvel_wstring(key.m_isAscending ? u" ASC" : u" DESC");
    }
    return text;
}

void ETSort::SetDroppingDuplicates(bool isDropping, DSI::MemoryManager* manager)
{
    // Kept here as well as passed on: MakeTable applies it to each new table, and FillAndSort
    // chooses the kind of fill by it.
    m_isDroppingDuplicates = isDropping;
    m_rowSetManager = (nullptr != manager) ? manager : DSI::MemoryManager::GetInstance();
    m_sortedTable->SetDroppingDuplicates(isDropping);
}

void ETSort::CombineEqualRows(std::unique_ptr<DSI::IColumns> columns, ETStateCombiner* combiner,
                              DSIExtDataEngineContext* context)
{
    if (!columns || (nullptr == combiner) || (0 == columns->GetColumnCount()))
    {
        RaiseInvalidArgument("CombineEqualRows", SOURCE_UNIT, __LINE__);
    }
    // The keys stay as the constructor set them, so their column numbers must also fit the new
    // columns.
    m_columns = std::move(columns);
    m_context = context;
    m_combiner = combiner;
    MakeTable();
}

void ETSort::UseMemoryManager(DSI::MemoryManager* manager)
{
    m_manager = manager;
    MakeTable();
}

void ETSort::MakeTable()
{
    m_sortedTable =
        MakeSortedTemporaryTable(m_keys, m_columns.get(), GetOperand(), m_cancelFlag, m_context, m_manager);
    if (nullptr != m_combiner)
    {
        // The partial states are in the last column: with two keys and one state column, that is
        // index 2.
        m_sortedTable->SetStateCombiner(m_combiner, static_cast<uint16_t>(m_columns->GetColumnCount() - 1));
    }
    m_sortedTable->SetDroppingDuplicates(m_isDroppingDuplicates);
}

void ETSort::CheckCanceled() const
{
    // Without a flag the sort cannot be canceled. The flag is loaded anew at each call, so a
    // cancel set during a long fill is noticed at the next row.
    if (nullptr != m_cancelFlag)
    {
        CheckOperationCanceled(m_cancelFlag->load());
    }
}

void ETSort::FillDistinct()
{
    DSI::IColumns* columns = m_columns.get();
    const uint16_t count = columns->GetColumnCount();
    std::vector<ETDataRequest> requests(count);
    // One set of requests serves all rows. Each row is read into it whole before it is judged, and
    // a row that is kept is written from it without reading the input again.
    InitializeDataRequests(columns, requests);
    ETDistinctRowSet seen(m_rowSetManager);
    bool isHashing = true;
    uint64_t read = 0;
    ETRelationalExpr* input = GetOperand();
    CheckCanceled();
    ETMoveRequest next;
    next.m_offset = 1;
    while (input->Move(next))
    {
        m_rowBytes.clear();
        for (uint16_t i = 0; i < count; ++i)
        {
            Support::SqlData* data = requests[i].GetData();
            // Clears the NULL mark that the previous row may have left in the reused request.
            data->SetNull(false);
            input->RetrieveData(i, requests[i]);
            if (!isHashing)
            {
                // Once hashing has stopped, the value is still read for the table, but no row
                // bytes are built.
                continue;
            }
            m_rowBytes.push_back(data->IsNull() ? 0 : 1);
            if (data->IsNull())
            {
                continue;
            }
            const uint32_t length = data->GetLength();
            const unsigned char* lengthBytes = reinterpret_cast<const unsigned char*>(&length);
            const unsigned char* value = static_cast<const unsigned char*>(data->GetBuffer());
            // The length keeps column borders apart: without it, "ab", "c" and "a", "bc" would
            // give the same bytes, and a distinct row would be dropped.
            m_rowBytes.insert(m_rowBytes.end(), lengthBytes, lengthBytes + sizeof(length));
            m_rowBytes.insert(m_rowBytes.end(), value, value + length);
        }
        ++read;
        // Rows mostly distinct so far: hashing costs more than the sort saves.
        if (isHashing && (read >= HASH_TRIAL_ROWS) && (0 == (read & (read - 1))) &&
            (2 * seen.GetRowCount() > read))
        {
            isHashing = false;
            seen.Clear();
        }
        if (isHashing)
        {
            const ETDistinctRowSet::Outcome outcome =
                seen.Insert(m_rowBytes.data(), static_cast<uint32_t>(m_rowBytes.size()));
            if (ETDistinctRowSet::Outcome::SEEN == outcome)
            {
                // The continue skips the check at the end of the loop, so a long run of duplicates
                // needs its own.
                CheckCanceled();
                continue;
            }
            if (ETDistinctRowSet::Outcome::REFUSED == outcome)
            {
                // The room goes to the table; the sort drops what follows.
                isHashing = false;
                seen.Clear();
            }
        }
        // Reached by new rows and by all rows once hashing is off. Rows written earlier stay in
        // the table, so giving up the set loses nothing.
        m_sortedTable->AppendRow(true);
        for (uint16_t i = 0; i < count; ++i)
        {
            m_sortedTable->WriteData(i, requests[i].GetData(), 0);
        }
        CheckCanceled();
    }
}

void ETSort::FillAndSort()
{
    // Emptied first, or a repeated fill would add to the rows of the earlier one.
    m_sortedTable->CloseCursor();
    bool hasLongData = false;
    for (uint16_t i = 0; i < m_columns->GetColumnCount(); ++i)
    {
        hasLongData = hasLongData || m_columns->GetColumn(i)->GetMetadata()->m_isLong;
    }
    m_sortedTable->KeepRoomFromJoin();
    // Long data is read a piece at a time: its rows are not hashed whole.
    if (m_isDroppingDuplicates && !hasLongData)
    {
        FillDistinct();
    }
    else
    {
        FillTemporaryTable(m_columns.get(), GetOperand(), m_sortedTable.Get(), m_cancelFlag);
    }
    m_sortedTable->Sort();
    // Taken from the member, so that a sort run later by SortIfPending gets the type given to
    // Open.
    m_sortedTable->SetCursorType(m_cursorType);
    // The table now matches the input's current state; only a later invalidation makes Reset sort
    // again.
    SetInvalidated(false);
    m_isPositioned = false;
    m_isSortPending = false;
}

void ETSort::Open(uint32_t cursorType)
{
    m_cursorType = static_cast<int32_t>(cursorType);
    GetOperand()->Open(0u);
    FillAndSort();
}

void ETSort::Reset()
{
    // If nothing was invalidated, the input is left alone and the sorted rows are replayed.
    if (IsInvalidated())
    {
        GetOperand()->Reset();
        m_isSortPending = true;
    }
    m_isPositioned = false;
}

void ETSort::SortIfPending()
{
    if (m_isSortPending)
    {
        m_isSortPending = false;
        FillAndSort();
    }
}

int64_t ETSort::GetRowCount()
{
    if (m_sortedTable.IsNull())
    {
        return -1;
    }
    // Without this, the count after a Reset could be that of the previous outer row.
    SortIfPending();
    return m_sortedTable->GetRowCount();
}

void ETSort::Close()
{
    // A sort still pending is dropped, since it would read the input closed below.
    m_isSortPending = false;
    GetOperand()->Close();
    m_sortedTable->CloseCursor();
    m_isPositioned = false;
}

DSI::IColumn* ETSort::GetColumn(uint16_t column)
{
    if (column >= m_columns->GetColumnCount())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return m_columns->GetColumn(column);
}

bool ETSort::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (m_sortedTable.IsNull())
    {
        RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    return m_sortedTable->RetrieveData(column, request.GetData(), request.GetOffset(), request.GetMaxSize());
}

bool ETSort::DoMove(const ETMoveRequest& request)
{
    CheckCanceled();
    SortIfPending();
    if (m_isPositioned)
    {
        return m_sortedTable->Move(request.m_direction, request.m_offset);
    }
    // The first move ignores the request: a step of one must land on row 0, not on row 1.
    m_isPositioned = true;
    return m_sortedTable->Move(TemporaryTable::DIRECTION_FIRST, 0);
}

void ETSort::GetBookmark(unsigned char* bookmark)
{
    const uint64_t row = m_sortedTable->GetPosition();
    // Copied bytewise, as the caller's buffer need not be aligned for a 64-bit value.
    std::memcpy(bookmark, &row, sizeof(row));
}

bool ETSort::GotoBookmark(const unsigned char* bookmark)
{
    SortIfPending();
    uint64_t row = 0;
    std::memcpy(&row, bookmark, sizeof(row));
    // A row past the table (or beyond the signed range) is no row of it.
    if (row >= static_cast<uint64_t>(m_sortedTable->GetRowCount()))
    {
        return false;
    }
    // Marks the cursor as placed, so that the next move goes on from this row instead of starting
    // at the first.
    m_isPositioned = true;
    return m_sortedTable->Move(TemporaryTable::DIRECTION_ABSOLUTE, static_cast<int64_t>(row));
}

} // namespace SQLEngine
} // namespace Orvel
