#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtColumnCondition.h"

namespace Orvel {
namespace DSI {
class IColumns;
}
namespace SQLEngine {

class DSIExtSeekCondition;

// An opened index of a data store's table, which the engine reads through
// seek conditions. No data store of this system exposes indexes yet; how an
// index carries out a seek and yields rows is the data store's affair.
class DSIExtIndex
{
public:
    virtual ~DSIExtIndex() = default;

    // The key columns in key order; each column's GetMetadata is the type
    // of its key values. Owned by the index.
    virtual DSI::IColumns* GetKeyColumns() = 0;
    // Whether a seek may give fewer equality values than there are key
    // columns.
    virtual bool IsPartialKeySeekSupported() = 0;
    // Whether a condition of the kind is accepted on the key column at the
    // position (from 0).
    virtual bool IsColumnConditionSupported(DSIExtColumnConditionType type, uint16_t position) = 0;
    // Positions the index on the rows the condition describes (all rows for
    // null). The condition's segments are valid only during the call.
    virtual void Seek(const DSIExtSeekCondition* condition) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
