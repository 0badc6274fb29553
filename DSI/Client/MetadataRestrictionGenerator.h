#pragma once

namespace Orvel {
namespace DSI {

class IDMetadataFilter;
class OAMetadataFilter;
class PVMetadataFilter;
class SmallIntMetadataFilter;
class VLMetadataFilter;

// Turns the filters of a catalog call into the restrictions the data store
// receives: one handler per filter kind, reached through the filter's Accept.
class MetadataRestrictionGenerator
{
public:
    virtual ~MetadataRestrictionGenerator() = default;

    virtual void VisitIDFilter(IDMetadataFilter* filter) = 0;
    virtual void VisitOAFilter(OAMetadataFilter* filter) = 0;
    virtual void VisitPVFilter(PVMetadataFilter* filter) = 0;
    virtual void VisitSmallIntFilter(SmallIntMetadataFilter* filter) = 0;
    virtual void VisitVLFilter(VLMetadataFilter* filter) = 0;
};

} // namespace DSI
} // namespace Orvel
