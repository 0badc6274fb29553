#pragma once

#include <cstdint>

#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"

namespace Orvel {
namespace SQLEngine {

// Orders the table bookmarks an index yields. Bookmarks have one fixed size,
// so Compare is called with lengths 0.
class IBookmarkComparator : public ICellComparator
{
public:
    // In bytes.
    virtual uint16_t GetBookmarkSize() = 0;
    // Whether Compare gives an order at all (else only equality is known).
    virtual bool CanOrderBookmarks() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
