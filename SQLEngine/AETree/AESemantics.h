#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AENode.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEColumn;
class AEQueryScope;
class AERelationalExpr;
class AEValueExpr;
class AEValueList;
class PSParseNode;

// The builder's semantic checks: where aggregates may stand, what an ORDER BY
// key may be, select lists that mix aggregates with plain columns, sub-query
// shapes, comparison and set-operation operand types and where dynamic
// parameters are refused. Each returns or raises SESqlErrorException.
namespace AESemantics {

// The non-terminal kind that asks for no LIKE test (one past the last kind).
constexpr int32_t NO_PREDICATE_KIND = 139;

// An aggregate function, COUNT(*), custom aggregate or sub-query in the subtree.
bool ContainsAggregate(AENode* node);
// The single scope whose columns the expression reads (sub-queries not looked
// into), null for none; for a second scope "MultiColumnsInAggrFn" when raise,
// else null.
AEQueryScope* GetSingleReferencedRelationalExpr(AENode* expression, bool raise);
// The scope an aggregate over the argument belongs to, or the placement error.
AEQueryScope* CheckAggrFunctionPlacement(AENode* argument, AEQueryScope* current);
// 1 aggregates only, -1 plain columns of the scope only, 0 neither;
// "NonGroupingColInSelList" for a mix.
int32_t ClassifyAggregateUse(AENode* node, AEQueryScope* scope, AEColumn** lastColumn);
// "DynParamNotAllowed" ("GROUP BY") for a parameter in an aggregate's grouping list.
void CheckGroupByParameters(AENode* node);
void CheckOrderByExpression(AEValueList* selectList, Support::SharedPtr<AEValueExpr> key);
// "LOBInOrderByOrGroupBy" for a LONGVARBINARY key.
void CheckLobSortKey(AEValueExpr* key);
void CheckNoDynamicParameters(PSParseNode* clause, const Support::orvel_wstring& clauseName);
// "MultiExprsInSubQuery" unless the sub-query yields one column.
void CheckSingleColumnSubQuery(AENode* node);
// LIKE (kind 63) needs character operands; a binary operand compares only
// with another.
void CheckComparisonOperandTypes(int16_t leftType, int16_t rightType, int32_t nonTerminalKind);
void CheckSetOperationColumns(AERelationalExpr* left, AERelationalExpr* right,
                              const Support::orvel_wstring& operationName);

} // namespace AESemantics

} // namespace SQLEngine
} // namespace Orvel
