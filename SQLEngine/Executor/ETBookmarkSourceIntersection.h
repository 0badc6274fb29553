#pragma once

#include <atomic>
#include <cstdint>

#include "SQLEngine/Executor/ETBookmarkSource.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A set operation over two bookmark sources, both walked in ascending
// bookmark order (an unsorted operand is wrapped in a sorted source).
class ETBookmarkSourceSetOperation : public ETBookmarkSource
{
public:
    uint64_t GetChildCount() const override { return 2; }
    ETNode* GetChild(uint64_t index) override;

    // Opens both operands and moves each to its first bookmark.
    void Open() override;
    void Close() override;
    bool IsSorted() override { return true; }
    bool IsUnique() override { return false; }
    // Resets both operands and moves each to its first bookmark; true when
    // either reported a change.
    bool Reset() override;

protected:
    // Takes the operands; the comparator is the first's. "InvalidArgument"
    // for a missing operand or bookmarks of different sizes. The cancel flag
    // (may be null) stops the sorts of wrapped operands.
    ETBookmarkSourceSetOperation(Support::AutoPtr<ETBookmarkSource> first,
                                 Support::AutoPtr<ETBookmarkSource> second,
                                 const std::atomic<bool>* cancelFlag);

    const unsigned char* GetCurrentBookmark() override { return m_current; }

    // The operands are on their next candidates: the next step compares them
    // without advancing first.
    static constexpr int32_t STATE_POSITIONED = 2;
    static constexpr int32_t STATE_YIELDED = 0;

    Support::AutoPtr<ETBookmarkSource> m_first;
    bool m_firstHasBookmark = false;
    Support::AutoPtr<ETBookmarkSource> m_second;
    bool m_secondHasBookmark = false;
    int32_t m_state = STATE_POSITIONED;
    const unsigned char* m_current = nullptr;
};

// The bookmarks present in both operands, by one merge pass: a bookmark that
// occurs m times in one and n times in the other is yielded min(m, n) times.
class ETBookmarkSourceIntersection : public ETBookmarkSourceSetOperation
{
public:
    ETBookmarkSourceIntersection(Support::AutoPtr<ETBookmarkSource> first,
                                 Support::AutoPtr<ETBookmarkSource> second,
                                 const std::atomic<bool>* cancelFlag);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_BOOKMARK_SOURCE_INTERSECTION; }
    Support::orvel_wstring GetLogString() const override;

    bool MoveToNextBookmark() override;
};

} // namespace SQLEngine
} // namespace Orvel
