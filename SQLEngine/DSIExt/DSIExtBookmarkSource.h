#pragma once

namespace Orvel {
namespace SQLEngine {

// A walk over row bookmarks that a table follows instead of scanning (the
// execution tree's index and sort results implement it).
class DSIExtBookmarkSource
{
public:
    virtual ~DSIExtBookmarkSource() = default;

    virtual bool IsSorted() = 0;
    // Advances to the next bookmark; false when there is none.
    virtual bool MoveToNextBookmark() = 0;
    virtual bool IsUnique() = 0;
    // Back to before the first bookmark.
    virtual void Reset() = 0;

    // The current bookmark; SEInvalidOperationException "GetBookmark" when
    // there is none.
    const unsigned char* GetBookmark();

protected:
    // The current bookmark, or null.
    virtual const unsigned char* GetCurrentBookmark() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
