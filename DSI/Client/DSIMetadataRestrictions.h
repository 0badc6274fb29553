#pragma once

#include <map>

#include "DSI/Client/DSIMetadataColumnTag.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// What the application asked for in a catalog call, by column tag.
typedef std::map<DSIMetadataColumnTag, Support::orvel_wstring> DSIMetadataRestrictions;

} // namespace DSI
} // namespace Orvel
