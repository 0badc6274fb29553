#pragma once

#include <map>

#include "DSI/Client/DSIMetadataColumnTag.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// What the application asked for in a catalog call, by column tag.
typedef std::map<DSIMetadataColumnTag, Support::orvel_wstring> DSIMetadataRestrictions;

// The restriction of the tag; NULL when the call gave none.
inline Support::orvel_wstring GetRestriction(const DSIMetadataRestrictions& restrictions, DSIMetadataColumnTag tag)
{
    const auto found = restrictions.find(tag);
    return (restrictions.end() == found) ? Support::orvel_wstring() : found->second;
}

} // namespace DSI
} // namespace Orvel
