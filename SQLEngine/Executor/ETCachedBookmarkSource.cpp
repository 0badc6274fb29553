/*
 * Copies the child's bookmarks into a row store and replays scans from there. Open, and a Reset
 * that reports a change, drain the child through Fill, one row per bookmark, after which OnFilled
 * may reorder the rows. MoveToNextBookmark walks the rows by position and holds one read block
 * between moves, which goes back to the store before the store is cleared or destroyed. The
 * restart flag makes the next move begin at row 0.
 */
#include "SQLEngine/Executor/ETCachedBookmarkSource.h"

#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETCachedBookmarkSource.cpp";
constexpr uint64_t BLOCK_SIZE = 65536;
constexpr uint32_t LONG_DATA_INLINE_SIZE = 256;
constexpr uint64_t RESERVED_BLOCKS = 3;
constexpr uint64_t SWAP_PARAMETER = 256;
// The cell's presence byte and stored length come before the bookmark.
constexpr uint64_t CELL_DATA_OFFSET = 8;

IBookmarkComparator* ComparatorOf(const Support::AutoPtr<ETBookmarkSource>& child)
{
    if (child.IsNull())
    {
        ETNode::RaiseInvalidArgument("ETCachedBookmarkSource", SOURCE_UNIT, __LINE__);
    }
    return child->GetComparator();
}

} // namespace

ETCachedBookmarkSource::ETCachedBookmarkSource(Support::AutoPtr<ETBookmarkSource> child)
    : ETBookmarkSource(ComparatorOf(child)), m_child(std::move(child)),
      m_bookmarkSize(GetComparator()->GetBookmarkSize())
{
    // The column is added first because the store receives the column list by pointer and the cell
    // offset is read from its layout below.
    m_columns.AddColumn(MakeBinaryColumn(m_bookmarkSize));
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    std::unique_ptr<ISwapAssistant> assistant(
        new ETMSSwapAssistant(manager->FilterByStrategy(SWAP_PARAMETER), manager));
    // The store takes the assistant, also when it fails.
    m_store.reset(new RowBlockStore(BLOCK_SIZE, &m_columns, nullptr, LONG_DATA_INLINE_SIZE, RESERVED_BLOCKS,
                                    assistant.release(), manager));
    m_cellOffset = m_store->GetLayout().m_columnSlots[0].m_offset;
}

ETCachedBookmarkSource::~ETCachedBookmarkSource()
{
    // The block must go back while the store still exists; members are destroyed only after this
    // body.
    ReleaseReadBlock();
}

void ETCachedBookmarkSource::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitCachedBookmarkSource(this);
}

ETNode* ETCachedBookmarkSource::GetChild(uint64_t index)
{
    if (0 != index)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_child.Get();
}

Support::orvel_wstring ETCachedBookmarkSource::GetLogString() const
{
    return Support::orvel_wstring(u"ETCachedBookmarkSource");
}

void ETCachedBookmarkSource::ReleaseReadBlock()
{
    if (nullptr != m_readBlock)
    {
        m_store->ReleaseReadBlock(m_readBlock);
        m_readBlock = nullptr;
    }
    // The current bookmark points into the read block, so it must not outlive it.
    m_current = nullptr;
}

void ETCachedBookmarkSource::Fill()
{
    ReleaseReadBlock();
    m_store->Clear();
    while (m_child->MoveToNextBookmark())
    {
        DSI::RowBlock* block = m_store->AppendRow();
        block->SetData(0, m_child->GetBookmark(), m_bookmarkSize, 0);
    }
    m_store->ReleaseAppendAndReadBlocks();
    OnFilled();
}

void ETCachedBookmarkSource::Open()
{
    m_child->Open();
    Fill();
    m_isRestart = true;
}

void ETCachedBookmarkSource::Close()
{
    m_child->Close();
    ReleaseReadBlock();
    m_store->Clear();
    m_isRestart = true;
}

bool ETCachedBookmarkSource::MoveToNextBookmark()
{
    if (m_isRestart)
    {
        m_position = 0;
        m_isRestart = false;
    }
    else if (m_position < m_store->GetRowCount())
    {
        ++m_position;
    }
    // The position stops at the row count, so calls after the end keep answering false: with 2
    // rows it goes 0, 1, 2 and then stays at 2. An empty store ends at once.
    if (m_position >= m_store->GetRowCount())
    {
        ReleaseReadBlock();
        return false;
    }
    m_store->GetRow(m_readBlock, m_position);
    const unsigned char* cell =
        m_readBlock->GetDataArea() + m_readBlock->GetCurrentRowOffset() + m_cellOffset;
    // A presence byte of 0 gives a null bookmark, yet the move still answers true.
    m_current = (0 == cell[0]) ? nullptr : cell + CELL_DATA_OFFSET;
    return true;
}

bool ETCachedBookmarkSource::Reset()
{
    ReleaseReadBlock();
    const bool isChanged = m_child->Reset();
    if (isChanged)
    {
        Fill();
    }
    // Needed in both cases: an unchanged child keeps its stored rows, but the scan must still
    // start over.
    m_isRestart = true;
    return isChanged;
}

} // namespace SQLEngine
} // namespace Orvel
