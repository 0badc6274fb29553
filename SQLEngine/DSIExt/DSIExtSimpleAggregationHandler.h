#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtAbstractAggregationHandler.h"

namespace Orvel {
namespace SQLEngine {

class AELiteral;

// An aggregation handler for data stores that take aggregates over a column
// of the table or over a literal, and grouping by columns of the table;
// aggregates over expressions (negated literals included) are refused. The
// columns are numbers within the handler's table.
class DSIExtSimpleAggregationHandler : public DSIExtAbstractAggregationHandler
{
public:
    bool PassdownAggregateFunction(SEAggrFunctionKind functionId, AEValueExpr* operand,
                                   bool isDistinct) override;
    bool PassdownCustomAggregateFunction(const Support::orvel_wstring& functionName, AEValueExpr* operand,
                                         bool isDistinct) override;
    bool PassdownGroupingExpression(AEValueExpr* expression) override;

    virtual bool PassdownAggregateFunctionOnColumn(SEAggrFunctionKind functionId, uint16_t column,
                                                   bool isDistinct) = 0;
    virtual bool PassdownCustomAggregateFunctionOnColumn(const Support::orvel_wstring&, uint16_t, bool)
    {
        return false;
    }
    virtual bool PassdownAggregateFunctionOnLiteral(SEAggrFunctionKind functionId, AELiteral* literal,
                                                    bool isDistinct) = 0;
    virtual bool PassdownCustomAggregateFunctionOnLiteral(const Support::orvel_wstring&, AELiteral*, bool)
    {
        return false;
    }
    virtual bool PassdownGroupingColumn(uint16_t column) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
