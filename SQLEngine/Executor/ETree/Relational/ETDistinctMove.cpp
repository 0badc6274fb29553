/*
 * Collapses runs of equal keys in a sorted input by comparing each row's keys with those of the
 * row before. DoMove flips m_currentSlot, StoreKeys fills that slot, and AreStoredKeysEqual
 * compares the two slots. At a change of key the input is stepped back and the slot flipped back,
 * so both stand on the finished run's last row. RetrieveData depends on that agreement, as it
 * takes some columns from the slot and others from the input. ClearState must follow each
 * repositioning of the operand by Close or Reset.
 */
#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"

#include <algorithm>

#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRowListener.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETDistinctMove.cpp";
// The key store holds its two rows in one block: the append block and the
// read block are then the same.
constexpr uint64_t KEY_ROWS = 2;
constexpr uint64_t KEY_BLOCK_QUOTA = 1;
constexpr uint64_t KEY_RESIDENT_LIMIT = 2;
constexpr uint64_t ROW_OFFSET_ENTRY = 8;
constexpr uint32_t VARIABLE_CELL_HEADER = 8;

} // namespace

ETDistinctMove::ETDistinctMove(Support::AutoPtr<ETRelationalExpr> input,
                               std::unique_ptr<DSI::IColumns> keyDescriptions,
                               const std::vector<uint16_t>& keyColumns, DSIExtDataEngineContext* context)
    : ETUnaryRelationalExpr(std::move(input)), m_columns(std::move(keyDescriptions)), m_keyColumns(keyColumns)
{
    // The null test comes first because the others look into the descriptions.
    if (!m_columns || (0 == m_columns->GetColumnCount()) ||
        (m_keyColumns.size() != m_columns->GetColumnCount()))
    {
        RaiseInvalidArgument("ETDistinctMove", SOURCE_UNIT, __LINE__);
    }
    const uint16_t count = m_columns->GetColumnCount();
    m_keyTruncated.assign(KEY_ROWS * count, false);
    m_wholeKeys.resize(KEY_ROWS * count);
    for (uint16_t i = 0; i < count; ++i)
    {
        std::unique_ptr<ETDataRequest> request(
            new ETDataRequest(m_columns->GetColumn(i)->GetMetadata(), false));
        request->SetMaxSize(-1);
        m_keyRequests.push_back(std::move(request));
    }

    // A block of exactly two rows. Keys longer than their cells are kept
    // whole apart (StoreKeys), so cells need not be as long as declared.
    const uint32_t inlineSize = TemporaryTable::LONG_DATA_INLINE_SIZE;
    const uint32_t cellLimit = TemporaryTable::OVERFLOW_CELL_LIMIT;
    const uint64_t rowSize =
        RowBlockStore::MakeLayout(0, m_columns.get(), nullptr, inlineSize, false, UINT64_MAX, cellLimit).m_rowSize;
    // With a row size of 40 the block takes 2 * (40 + 8) = 96 bytes, just enough for both rows and
    // their offset entries.
    const uint64_t blockSize = KEY_ROWS * (rowSize + ROW_OFFSET_ENTRY);
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    std::unique_ptr<ISwapAssistant> assistant(
        new ETMSSwapAssistant(manager->FilterByStrategy(KEY_RESIDENT_LIMIT), manager));
    // The store gets a raw pointer to m_columns, which is declared before m_keyRows and therefore
    // destroyed after it.
    m_keyRows.reset(new RowBlockStore(blockSize, m_columns.get(), nullptr, inlineSize, KEY_BLOCK_QUOTA,
                                      assistant.release(), manager, false, true, cellLimit));

    const DSI::RowBlockLayout& layout = m_keyRows->GetLayout();
    std::vector<ETKeyColumnDefinition> definitions;
    for (uint16_t i = 0; i < count; ++i)
    {
        DSI::IColumn* column = m_columns->GetColumn(i);
        definitions.push_back(ETKeyColumnDefinition(layout.m_columnSlots[i].m_offset, column->GetMetadata(),
                                                    column->GetCollation(), true));
    }
    m_keySet.reset(new ETKeySet(definitions,
                                (nullptr == context) ? nullptr : context->GetCustomBehaviorProvider(),
                                GetNullCollation(context)));
    for (uint16_t i = 0; i < count; ++i)
    {
        // Long values may exceed their inline cell from the start, so their comparison goes
        // through ReadWholeValue at once. Other columns are switched over by StoreKeys when a cut
        // value first turns up.
        if (m_columns->GetColumn(i)->GetMetadata()->m_isLong && layout.m_columnSlots[i].m_variableLength)
        {
            m_keySet->SetLongValueReader(i, this, i, inlineSize);
        }
    }
}

ETDistinctMove::~ETDistinctMove() {}

void ETDistinctMove::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitDistinctMove(this);
}

Support::orvel_wstring ETDistinctMove::GetLogString() const
{
    return Support::orvel_wstring(u"ETDistinctMove");
}

void ETDistinctMove::ClearState()
{
    m_runLength = 0;
    // Clearing the store removes both rows, so m_block must be dropped and the bound flag lowered;
    // the next StoreKeys then appends them anew. m_wholeKeys may keep old bytes, because it is
    // read only where a truncation mark is set.
    m_keyRows->Clear();
    m_block = nullptr;
    m_currentSlot = false;
    m_isComparerBound = false;
    m_hasMoreInput = true;
    m_savedBookmark.clear();
    std::fill(m_keyTruncated.begin(), m_keyTruncated.end(), false);
}

void ETDistinctMove::Close()
{
    GetOperand()->Close();
    ClearState();
}

void ETDistinctMove::Reset()
{
    GetOperand()->Reset();
    ClearState();
}

void ETDistinctMove::BindRows()
{
    if (m_isComparerBound)
    {
        return;
    }
    // Both rows are appended before the block is fetched, so that RowOf can switch between them by
    // position alone.
    for (uint64_t i = 0; i < KEY_ROWS; ++i)
    {
        m_keyRows->AppendRow();
    }
    m_block = nullptr;
    m_keyRows->GetRow(m_block, 0);
    m_isComparerBound = true;
}

const unsigned char* ETDistinctMove::RowOf(bool slot)
{
    RowBlockStore::PositionOnRow(m_block, slot ? 1 : 0);
    return m_block->GetDataArea() + m_block->GetCurrentRowOffset();
}

void ETDistinctMove::StoreKeys()
{
    BindRows();
    // Called for its side effect: it positions the block on the slot that SetDataFromSqlData
    // writes to.
    RowOf(m_currentSlot);
    ETRelationalExpr* input = GetOperand();
    for (uint16_t i = 0; i < m_keyRequests.size(); ++i)
    {
        ETDataRequest& request = *m_keyRequests[i];
        request.GetData()->SetNull(false);
        const bool hasMore = input->RetrieveData(m_keyColumns[i], request);
        Support::SqlData* data = request.GetData();
        const bool isCut = m_block->SetDataFromSqlData(i, data, 0);
        const size_t index = TruncatedIndex(m_currentSlot, i);
        // A value is incomplete when the input has more than the request took or when the cell
        // could not hold what was read.
        m_keyTruncated[index] = hasMore || isCut;
        if (m_keyTruncated[index])
        {
            const unsigned char* bytes = static_cast<const unsigned char*>(data->GetBuffer());
            m_wholeKeys[index].assign(bytes, bytes + data->GetLength());
            // A value longer than its column's declared length: from now on
            // the key compares whole values where cells may be cut.
            const DSI::RowBlockColumnSlot& slot = m_keyRows->GetLayout().m_columnSlots[i];
            // The reader is set once per column and stays for later rows. The cell's own capacity
            // is its width less the header, so a slot 72 bytes wide holds 64 bytes of value.
            if (slot.m_variableLength && (nullptr == m_keySet->GetKeyColumns()[i].m_longValues))
            {
                m_keySet->SetLongValueReader(i, this, i, slot.m_width - VARIABLE_CELL_HEADER);
            }
        }
    }
}

bool ETDistinctMove::AreStoredKeysEqual()
{
    // Both rows lie in the same block, so the first pointer stays valid when the block is moved to
    // the second.
    const unsigned char* previous = RowOf(!m_currentSlot);
    const unsigned char* current = RowOf(m_currentSlot);
    // ReadWholeValue is handed only a row pointer during the comparison and finds the slot by
    // matching it here, so both entries must be set before Equal runs.
    m_slotRows[m_currentSlot ? 1 : 0] = current;
    m_slotRows[m_currentSlot ? 0 : 1] = previous;
    return ETRowComparator::Equal(*m_keySet, previous, current);
}

// The returned bytes belong to this object and hold until StoreKeys writes the same slot again.
const unsigned char* ETDistinctMove::ReadWholeValue(uint32_t, const unsigned char* row, uint16_t column,
                                                    uint32_t& length)
{
    const size_t index = TruncatedIndex(row == m_slotRows[1], column);
    if (m_keyTruncated[index])
    {
        length = static_cast<uint32_t>(m_wholeKeys[index].size());
        return m_wholeKeys[index].data();
    }
    const unsigned char* cell = row + m_keyRows->GetLayout().m_columnSlots[column].m_offset;
    length = DSI::GetVariableCellLength(cell);
    return DSI::GetVariableCellData(cell);
}

// For input keys A, A, B the first move stores A in slot 1 and A in slot 0, then B in slot 1. B
// differs, so the input steps back and slot 0 becomes current again, with a run length of 2. The
// second move reads B again into slot 1, meets the end of the input and returns true with a run
// length of 1. The third returns false at once.
bool ETDistinctMove::DoMove(const ETMoveRequest& request)
{
    if (!m_hasMoreInput)
    {
        return false;
    }
    // The input is about to leave the remembered row, so a later GotoBookmark to it has to seek
    // again.
    m_savedBookmark.clear();
    m_runLength = 0;
    ETRelationalExpr* input = GetOperand();
    for (;;)
    {
        m_currentSlot = !m_currentSlot;
        if (!input->Move(request))
        {
            m_hasMoreInput = false;
            // Nothing was stored in the slot just chosen; the last row's keys are in the other
            // one. With an empty input the run length is 0 and the result is false.
            m_currentSlot = !m_currentSlot;
            return m_runLength > 0;
        }
        StoreKeys();
        m_hasMoreInput = true;
        if ((0 != m_runLength) && !AreStoredKeysEqual())
        {
            // The row starts the next run: step back so that the next move
            // reads it again.
            ETMoveRequest prior;
            prior.m_direction = TemporaryTable::DIRECTION_PRIOR;
            input->Move(prior);
            m_currentSlot = !m_currentSlot;
            return true;
        }
        ++m_runLength;
        // The listener hears of a row once it is known to belong to the run, while the input still
        // stands on it. A row that is stepped back over is reported by the next move.
        if (nullptr != m_rowListener)
        {
            m_rowListener->OnRow();
        }
    }
}

size_t ETDistinctMove::TruncatedIndex(bool slot, uint16_t key) const noexcept
{
    // The marks of slot 0 come first, then those of slot 1: with three keys, key 1 of slot 1 is at
    // 3 + 1 = 4.
    return (slot ? m_keyColumns.size() : 0) + key;
}

int32_t ETDistinctMove::FindKey(uint16_t column) const
{
    for (size_t i = 0; i < m_keyColumns.size(); ++i)
    {
        if (m_keyColumns[i] == column)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool ETDistinctMove::RetrieveData(uint16_t column, ETDataRequest& request)
{
    const int32_t key = FindKey(column);
    // Before any keys are stored, the input alone can answer. It also answers for a cut key, whose
    // cell holds only part of the value.
    if ((key < 0) || !m_isComparerBound ||
        m_keyTruncated[TruncatedIndex(m_currentSlot, static_cast<uint16_t>(key))])
    {
        return GetOperand()->RetrieveData(column, request);
    }
    RowOf(m_currentSlot);
    return m_block->GetData(static_cast<uint16_t>(key), request.GetData(), request.GetOffset(),
                            request.GetMaxSize());
}

bool ETDistinctMove::GotoBookmark(const unsigned char* bookmark)
{
    const uint32_t size = GetOperand()->GetBookmarkSize();
    // The test for empty is needed because an empty range compares equal to any bookmark.
    if (!m_savedBookmark.empty() && std::equal(m_savedBookmark.begin(), m_savedBookmark.end(), bookmark))
    {
        return true;
    }
    if (!GetOperand()->GotoBookmark(bookmark))
    {
        return false;
    }
    m_savedBookmark.assign(bookmark, bookmark + size);
    // The keys overwrite the current slot without a flip, so RetrieveData serves the new row
    // directly.
    StoreKeys();
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
