#pragma once

#include <atomic>
#include <memory>

#include "SQLEngine/Executor/ETCachedBookmarkSource.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"

namespace Orvel {
namespace SQLEngine {

// A cached source whose stored bookmarks are sorted ascending by the
// comparator after each fill (equal bookmarks are kept).
class ETSortedBookmarkSource : public ETCachedBookmarkSource
{
public:
    // Takes the child ("InvalidArgument" for none). The cancel flag (may be
    // null) is the statement's: a cancel stops the sort with
    // "OperationCanceled".
    ETSortedBookmarkSource(Support::AutoPtr<ETBookmarkSource> child, const std::atomic<bool>* cancelFlag);
    ~ETSortedBookmarkSource() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SORTED_BOOKMARK_SOURCE; }
    Support::orvel_wstring GetLogString() const override;

    bool IsSorted() override { return true; }
    bool IsUnique() override { return false; }

protected:
    void OnFilled() override;

private:
    const std::atomic<bool>* m_cancelFlag;
    std::unique_ptr<ETKeySet> m_keySet;
};

} // namespace SQLEngine
} // namespace Orvel
