#pragma once

#include "SQLEngine/Executor/ETBookmarkSource.h"
#include "SQLEngine/Executor/ETScreeningPredicate.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndex.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The table bookmarks of one index read, of the entries that pass the
// screening predicate (when there is one; FALSE and UNKNOWN both reject).
class ETIndexBookmarkSource : public ETBookmarkSource
{
public:
    // Takes the index node and the predicate (may be null).
    // "InvalidArgument" for no index node or an index without table
    // bookmarks; "InvalidOperation" ("DSIExtBookmarkSource") when the index
    // has no bookmark comparator.
    ETIndexBookmarkSource(Support::AutoPtr<ETIndex> index, Support::AutoPtr<ETScreeningPredicate> screening);
    ~ETIndexBookmarkSource() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INDEX_BOOKMARK_SOURCE; }
    // The index node, then the screening condition when there is one.
    uint64_t GetChildCount() const override { return m_screening.IsNull() ? 1 : 2; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    void Open() override;
    void Close() override;
    // When both the index and its description keep bookmark order.
    bool IsSorted() override;
    bool IsUnique() override { return m_isUnique; }
    bool MoveToNextBookmark() override;
    // Seeks again; true when the seek changed or the screening predicate's
    // inputs did.
    bool Reset() override;

protected:
    const unsigned char* GetCurrentBookmark() override { return m_current; }

private:
    Support::AutoPtr<ETIndex> m_index;
    bool m_isUnique = false;
    Support::AutoPtr<ETScreeningPredicate> m_screening;
    const unsigned char* m_current = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
