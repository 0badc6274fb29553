/*
 * Rejects a missing comparator at construction and a missing current bookmark at reading. Both
 * cases throw, so callers of GetComparator and GetBookmark receive non-null pointers and need no
 * check of their own.
 */
#include "SQLEngine/DSIExt/DSIExtBookmarkSource.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

DSIExtBookmarkSource::DSIExtBookmarkSource(IBookmarkComparator* comparator) : m_comparator(comparator)
{
    if (nullptr == comparator)
    {
        throw SEInvalidOperationException("DSIExtBookmarkSource", "DSIExtBookmarkSource", __LINE__);
    }
}

const unsigned char* DSIExtBookmarkSource::GetBookmark()
{
    const unsigned char* bookmark = GetCurrentBookmark();
    if (nullptr == bookmark)
    {
        throw SEInvalidOperationException("GetBookmark", "DSIExtBookmarkSource", __LINE__);
    }
    return bookmark;
}

} // namespace SQLEngine
} // namespace Orvel
