#pragma once

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/IAggregationHandler.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;

// The base of a data store's aggregation handler: Passdown offers each value
// of the aggregate list (aggregate functions, COUNT(*), grouping values) to
// the operation of its kind, and asks for the result only when every value
// was taken.
class DSIExtAbstractAggregationHandler : public IAggregationHandler
{
public:
    // The first refusal ends the offer with null. COUNT(*) over an operand
    // that is not a table, and a grouping value in an aggregate without a
    // grouping list, are "LogicError".
    Support::SharedPtr<DSIExtResultSet> Passdown(AEAggregate* aggregate) override;

    virtual Support::SharedPtr<DSIExtResultSet> CreateResult() = 0;
    // The function id is always SE_FUNCT_COUNT_STAR.
    virtual bool PassdownCountStar(SEAggrFunctionKind functionId) = 0;
    virtual bool PassdownAggregateFunction(SEAggrFunctionKind functionId, AEValueExpr* operand,
                                           bool isDistinct) = 0;
    virtual bool PassdownCustomAggregateFunction(const Support::orvel_wstring& functionName,
                                                 AEValueExpr* operand, bool isDistinct) = 0;
    virtual bool PassdownGroupingExpression(AEValueExpr* expression) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
