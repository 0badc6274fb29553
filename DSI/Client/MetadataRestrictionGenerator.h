#pragma once

#include <cstdint>
#include <vector>

#include "DSI/Client/DSIMetadataRestrictions.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/Variant.h"

namespace Orvel {
namespace DSI {

class IDMetadataFilter;
class IMetadataFilter;
class OAMetadataFilter;
class PVMetadataFilter;
class SmallIntMetadataFilter;
class VLMetadataFilter;

// Turns the filters of a catalog call, and a few raw arguments, into the
// restrictions the data store receives. Each filter reaches its handler
// through its Accept; a handler writes at most one entry, replacing an
// earlier one under the same tag.
class MetadataRestrictionGenerator
{
public:
    // The restrictions stay the caller's. With applyFilters the metadata
    // result filters the rows itself, so only plain names (no wildcards) and
    // no table-type list reach the data store.
    MetadataRestrictionGenerator(DSIMetadataRestrictions* restrictions, bool applyFilters)
        : m_restrictions(restrictions), m_applyFilters(applyFilters)
    {}
    virtual ~MetadataRestrictionGenerator() = default;

    MetadataRestrictionGenerator(const MetadataRestrictionGenerator&) = delete;
    MetadataRestrictionGenerator& operator=(const MetadataRestrictionGenerator&) = delete;

    // Visits every filter in order, then adds the raw arguments that tables 2,
    // 9 and 10 pass on.
    void GenerateRestrictions(int32_t tableId, const std::vector<Support::Variant>& arguments,
                              Support::AutoVector<IMetadataFilter>& filters);

    // Each throws DSIException "InvalidFilterInMetadataRestrictionGenerator"
    // for a null filter.
    virtual void VisitIDFilter(IDMetadataFilter* filter);
    virtual void VisitOAFilter(OAMetadataFilter* filter);
    virtual void VisitPVFilter(PVMetadataFilter* filter);
    virtual void VisitSmallIntFilter(SmallIntMetadataFilter* filter);
    virtual void VisitVLFilter(VLMetadataFilter* filter);

private:
    void Restrict(int32_t tag, const Support::orvel_wstring& value);

    DSIMetadataRestrictions* m_restrictions;
    bool m_applyFilters;
};

} // namespace DSI
} // namespace Orvel
