#pragma once

namespace Orvel {
namespace SQLEngine {

class IBookmarkComparator;

// A walk over row bookmarks that a table follows instead of scanning (the
// execution tree's index and sort results implement it).
class DSIExtBookmarkSource
{
public:
    virtual ~DSIExtBookmarkSource() = default;

    // The bookmarks come in ascending comparator order.
    virtual bool IsSorted() = 0;
    // Advances to the next bookmark; false when there is none.
    virtual bool MoveToNextBookmark() = 0;
    virtual bool IsUnique() = 0;
    // Back to before the first bookmark; true when the bookmarks may differ
    // from those of the previous walk.
    virtual bool Reset() = 0;

    // The current bookmark; SEInvalidOperationException "GetBookmark" when
    // there is none. Valid until the next move, reset or close.
    const unsigned char* GetBookmark();
    // Orders this source's bookmarks; not owned.
    IBookmarkComparator* GetComparator() const noexcept { return m_comparator; }

protected:
    // SEInvalidOperationException "DSIExtBookmarkSource" without a comparator.
    explicit DSIExtBookmarkSource(IBookmarkComparator* comparator);

    // The current bookmark, or null.
    virtual const unsigned char* GetCurrentBookmark() = 0;

private:
    IBookmarkComparator* m_comparator;
};

} // namespace SQLEngine
} // namespace Orvel
