#pragma once

#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEProject;
class AERelationalExpr;

// A data store's select list over one table.
class IProjectionHandler
{
public:
    virtual ~IProjectionHandler() = default;

    // The table that replaces the whole projection when every value was
    // taken; null otherwise (the projection may have been rewritten in place
    // over a table delivering part of it).
    virtual Support::AutoPtr<AERelationalExpr> Passdown(AEProject* projection) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
