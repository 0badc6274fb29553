/*
 * Stands in for a catalog source that has nothing to report: Move finds no row, and a cell asked
 * for anyway becomes NULL with nothing more to fetch.
 */
#pragma once

#include "DSI/Client/DSIMetadataSource.h"

namespace Orvel {
namespace DSI {

// A source without rows.
class DSIEmptyMetadataSource : public DSIMetadataSource
{
public:
    explicit DSIEmptyMetadataSource(const DSIMetadataRestrictions& restrictions)
        : DSIMetadataSource(restrictions)
    {}

    void CloseCursor() override {}

    bool GetMetadata(DSIMetadataColumnTag, Support::SqlData* data, int64_t, int64_t) override
    {
        data->SetNull(true);
        return false;
    }

    bool Move(int32_t, int64_t) override { return false; }
};

} // namespace DSI
} // namespace Orvel
