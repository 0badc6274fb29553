/*
 * Walks an aggregate's list in order and hands each value, by its node type, to a virtual
 * operation of the derived handler, which answers whether it took the value. The outcome is all or
 * nothing: the first refusal returns null, and CreateResult is reached only when the loop ends
 * without one. Operations called before a refusal have already run, so a derived handler may hold
 * state for an aggregate that is then not passed down.
 */
#include "SQLEngine/DSIExt/DSIExtAbstractAggregationHandler.h"

#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtCustomAggregateFn.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtAbstractAggregationHandler.cpp";

} // namespace

SharedPtr<DSIExtResultSet> DSIExtAbstractAggregationHandler::Passdown(AEAggregate* aggregate)
{
    AEValueList* values = aggregate->GetAggregationList();
    // A null list runs no iteration and goes straight to CreateResult.
    for (uint64_t i = 0; (nullptr != values) && (i < values->GetNumChildren()); ++i)
    {
        AEValueExpr* value = values->GetChild(i)->GetAsValueExpr();
        bool isTaken = false;
        switch (value->GetNodeType())
        {
        case AE_NT_AGGR_FUNCTION:
        {
            AEAggrFunction* function = value->GetAsAggrFunction();
            isTaken = PassdownAggregateFunction(function->GetKind(), function->GetOperand(),
                                                SE_SET_QUANTIFIER_DISTINCT == function->GetSetQuantifier());
            break;
        }
        case AE_NT_COUNT_STAR_AGGR_FUNCTION:
        {
            // COUNT(*) has no operand of its own to hand over, so the aggregate's operand is
            // checked here instead; PassdownCountStar receives just the function id.
            AERelationalExpr* operand = aggregate->GetOperand();
            if ((nullptr == operand) || (AE_NT_TABLE != operand->GetNodeType()))
            {
                throw SELogicErrorException(MakeSourcePositionParameters("Passdown", SOURCE_UNIT, __LINE__));
            }
            isTaken = PassdownCountStar(SE_FUNCT_COUNT_STAR);
            break;
        }
        case AE_NT_CUSTOM_AGGREGATE_FN:
        {
            AECustomAggregateFn* function = value->GetAsCustomAggregateFn();
            isTaken = PassdownCustomAggregateFunction(function->GetFunctionName(), function->GetOperand(),
                                                      SE_SET_QUANTIFIER_DISTINCT ==
                                                          function->GetFunction()->GetSetQuantifier());
            break;
        }
        default:
        {
            // Every other node kind counts as a grouping value: in SELECT a, COUNT(*) ... GROUP BY
            // a, the value a arrives here.
            AEValueList* grouping = aggregate->GetGroupingList();
            if ((nullptr == grouping) || (0 == grouping->GetNumChildren()))
            {
                throw SELogicErrorException(MakeSourcePositionParameters("Passdown", SOURCE_UNIT, __LINE__));
            }
            isTaken = PassdownGroupingExpression(value);
            break;
        }
        }
        if (!isTaken)
        {
            // With COUNT(*), SUM(x) and SUM refused, PassdownCountStar has been called by now, but
            // CreateResult never is.
            return SharedPtr<DSIExtResultSet>();
        }
    }
    return CreateResult();
}

} // namespace SQLEngine
} // namespace Orvel
