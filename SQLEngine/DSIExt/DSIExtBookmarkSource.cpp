#include "SQLEngine/DSIExt/DSIExtBookmarkSource.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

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
