/*
 * Sorts an aggregate's operand into a literal or a table column and hands it to the matching
 * virtual of the data store, whose answer is returned as it is. Any other operand gives false
 * before the data store is asked. Grouping expressions take the same path with columns alone, and
 * no state is kept between calls.
 */
#include "SQLEngine/DSIExt/DSIExtSimpleAggregationHandler.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExt/DSIExtColumnReference.h"

namespace Orvel {
namespace SQLEngine {

// The optimizer offers only aggregates directly over one table, so a column
// reference's table is the handler's.

bool DSIExtSimpleAggregationHandler::PassdownAggregateFunction(SEAggrFunctionKind functionId,
                                                               AEValueExpr* operand, bool isDistinct)
{
    if (nullptr == operand)
    {
        return false;
    }
    // Tests the node's own type, so a negated literal does not match here; it goes on to the
    // column test, which refuses it.
    if (AE_NT_LITERAL == operand->GetNodeType())
    {
        return PassdownAggregateFunctionOnLiteral(functionId, operand->GetAsLiteral(), isDistinct);
    }
    DSIExtColumnReference column;
    return GetColumnReference(operand, column) &&
           PassdownAggregateFunctionOnColumn(functionId, static_cast<uint16_t>(column.m_columnIndex),
                                             isDistinct);
}

// Same order of tests as for the built-in functions, but both targets return false unless the data
// store overrides them.
bool DSIExtSimpleAggregationHandler::PassdownCustomAggregateFunction(
    const Support::orvel_wstring& functionName, AEValueExpr* operand, bool isDistinct)
{
    if (nullptr == operand)
    {
        return false;
    }
    if (AE_NT_LITERAL == operand->GetNodeType())
    {
        return PassdownCustomAggregateFunctionOnLiteral(functionName, operand->GetAsLiteral(), isDistinct);
    }
    DSIExtColumnReference column;
    return GetColumnReference(operand, column) &&
           PassdownCustomAggregateFunctionOnColumn(functionName, static_cast<uint16_t>(column.m_columnIndex),
                                                   isDistinct);
}

bool DSIExtSimpleAggregationHandler::PassdownGroupingExpression(AEValueExpr* expression)
{
    DSIExtColumnReference column;
    return GetColumnReference(expression, column) &&
           PassdownGroupingColumn(static_cast<uint16_t>(column.m_columnIndex));
}

} // namespace SQLEngine
} // namespace Orvel
