#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

// The bookmark face of a result or relational node: a bookmark is a fixed
// number of bytes that names a row and can bring the cursor back to it.
class IBookmarkable
{
public:
    virtual ~IBookmarkable() = default;

    // The size of a bookmark in bytes; 0 when rows cannot be bookmarked.
    virtual uint32_t GetBookmarkSize() = 0;
    // Writes the current row's bookmark (GetBookmarkSize bytes).
    virtual void GetBookmark(unsigned char* bookmark) = 0;
    // True when the row of the bookmark exists and is now current.
    virtual bool GotoBookmark(const unsigned char* bookmark) = 0;
};

} // namespace DSI
} // namespace Orvel
