#pragma once

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;

// A data store's filter over one table: the optimizer offers it a condition
// (or the conjuncts of an AND one by one) and then asks for the filtered table.
class IBooleanExprHandler
{
public:
    virtual ~IBooleanExprHandler() = default;

    // Asked after each conjunct offered alone; false ends the offering.
    virtual bool CanHandleMoreClauses() = 0;
    // True when the data store takes the whole expression.
    virtual bool Passdown(AEBooleanExpr* expression) = 0;
    // The table filtered by every condition taken; null when none was.
    virtual Support::SharedPtr<DSIExtResultSet> CreateResult() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
