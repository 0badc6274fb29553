#pragma once

#include "SQLEngine/DSIExt/DSIExtBookmarkSource.h"
#include "SQLEngine/DSIExt/IBookmarkComparator.h"
#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

// A bookmark source of the execution tree. Created closed; its consumer opens
// it before the first move, resets it for each repetition of the scan and
// closes it.
class ETBookmarkSource : public ETNode, public DSIExtBookmarkSource
{
public:
    virtual void Open() = 0;
    virtual void Close() = 0;

protected:
    explicit ETBookmarkSource(IBookmarkComparator* comparator) : DSIExtBookmarkSource(comparator) {}
};

} // namespace SQLEngine
} // namespace Orvel
