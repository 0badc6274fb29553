#pragma once

#include <cstdint>
#include <memory>

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/Executor/ETBookmarkSource.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class RowBlock;
}
namespace SQLEngine {

// The bookmarks of another source kept in a swappable row store, so that a
// repeated scan replays them without walking the source again: Reset refills
// only when the source reports a change.
class ETCachedBookmarkSource : public ETBookmarkSource
{
public:
    // Takes the child; its comparator is this source's. "InvalidArgument"
    // for none.
    explicit ETCachedBookmarkSource(Support::AutoPtr<ETBookmarkSource> child);
    ~ETCachedBookmarkSource() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_CACHED_BOOKMARK_SOURCE; }
    uint64_t GetChildCount() const override { return 1; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    // Opens the child and stores its bookmarks.
    void Open() override;
    // Closes the child and empties the store.
    void Close() override;
    bool IsSorted() override { return m_child->IsSorted(); }
    bool IsUnique() override { return m_child->IsUnique(); }
    bool MoveToNextBookmark() override;
    // Resets the child and refills only when it reports a change; returns
    // the child's verdict.
    bool Reset() override;

protected:
    const unsigned char* GetCurrentBookmark() override { return m_current; }
    // Called after each fill; the store's rows may be reordered here.
    virtual void OnFilled() {}

    std::unique_ptr<RowBlockStore>& GetStore() noexcept { return m_store; }
    // Where the bookmark's cell lies in a stored row.
    uint64_t GetCellOffset() const noexcept { return m_cellOffset; }

private:
    void Fill();
    void ReleaseReadBlock();

    Support::AutoPtr<ETBookmarkSource> m_child;
    uint64_t m_cellOffset = 0;
    std::unique_ptr<RowBlockStore> m_store;
    DSI::RowBlock* m_readBlock = nullptr;
    DSI::DSIResultSetColumns m_columns;
    uint64_t m_position = 0;
    bool m_isRestart = true;
    uint32_t m_bookmarkSize;
    const unsigned char* m_current = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
