#pragma once

#include <cstdint>

#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace DSI {

class MetadataRestrictionGenerator;

// A row filter of a catalog call: the caller writes the row's value of the
// filter's column into the filter's holder (GetFilterData, then the source's
// GetMetadata) and asks Matches.
class IMetadataFilter
{
public:
    explicit IMetadataFilter(int32_t columnTag) : m_columnTag(columnTag) {}
    virtual ~IMetadataFilter() = default;

    IMetadataFilter(const IMetadataFilter&) = delete;
    IMetadataFilter& operator=(const IMetadataFilter&) = delete;

    // Whether the value now in the holder passes.
    virtual bool Matches() = 0;
    // The holder for the next row's value, owned by the filter and reset to
    // an empty non-NULL value, so a row that only marks it NULL is seen as NULL.
    virtual Support::SqlData* GetFilterData() = 0;
    virtual void LogFilter(Support::ILogger* logger) = 0;
    // Hands the filter to the generator's handler for its kind.
    virtual void Accept(MetadataRestrictionGenerator& generator) = 0;

    // The column whose values the filter judges (a DSIMetadataColumnTag).
    int32_t GetColumnTag() const noexcept { return m_columnTag; }

protected:
    const int32_t m_columnTag;
};

} // namespace DSI
} // namespace Orvel
