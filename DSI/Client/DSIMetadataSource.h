#pragma once

#include <cstdint>

#include "DSI/Client/DSIMetadataColumnTag.h"
#include "DSI/Client/DSIMetadataRestrictions.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace DSI {

class DSIMetadataColumn;
class IMetadataFilter;

// The base of every source of catalog rows.
class DSIMetadataSource
{
public:
    explicit DSIMetadataSource(const DSIMetadataRestrictions& restrictions) : m_restrictions(restrictions) {}
    virtual ~DSIMetadataSource() = default;

    DSIMetadataSource(const DSIMetadataSource&) = delete;
    DSIMetadataSource& operator=(const DSIMetadataSource&) = delete;

    virtual void CloseCursor() = 0;
    // Appends the source's own columns; none by default.
    virtual void GetCustomColumns(Support::AutoVector<DSIMetadataColumn>& columns);
    // Writes the current row's value of the tag; true when more of it remains.
    virtual bool GetMetadata(DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                             int64_t maxSize) = 0;
    // Throws DSIException "FuncNotSupported".
    virtual bool GetCustomMetadata(DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                                   int64_t maxSize);
    // A source that applies filters itself takes them out of the vector;
    // none does by default.
    virtual void TakeFilters(Support::AutoVector<IMetadataFilter>& filters);
    // True while positioned on a row.
    virtual bool Move(int32_t direction, int64_t offset) = 0;

protected:
    DSIMetadataRestrictions m_restrictions;
};

} // namespace DSI
} // namespace Orvel
