#pragma once

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AETop;

// A data store's row limit over one table.
class ITopHandler
{
public:
    virtual ~ITopHandler() = default;

    // The limited table; null when the limit is not taken.
    virtual Support::SharedPtr<DSIExtResultSet> Passdown(AETop* top) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
