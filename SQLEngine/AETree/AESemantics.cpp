/*
 * Enforces rules of SQL meaning on AE nodes and, for dynamic parameters, on the parse tree: where
 * aggregates may stand, what grouping and sort keys may hold, and which types and column counts go
 * together. A broken rule ends in Raise, which throws an SESqlErrorException, so a normal return
 * from a check means the input was accepted. GetSingleReferencedRelationalExpr finds the query an
 * expression ranges over, and CheckAggrFunctionPlacement judges the aggregate's clause by it. The
 * methods share no state; ClassifyAggregateUse hands its last column along through a parameter.
 */
#include "SQLEngine/AETree/AESemantics.h"

#include <sqlext.h>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/AESemantics.cpp";

// Marked noreturn so that callers may end without a return value or a break after it. The
// parameters are the texts that go with the error code.
[[noreturn]] void Raise(SESqlError code, const std::vector<orvel_wstring>& parameters = {})
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(code), parameters);
}

// Subqueries count here as well as the aggregate functions, so ContainsAggregate also answers true
// for an expression that merely holds a subquery.
bool IsAggregateKind(AENodeType type)
{
    return (AE_NT_AGGR_FUNCTION == type) || (AE_NT_COUNT_STAR_AGGR_FUNCTION == type) ||
           (AE_NT_VALUE_SUBQUERY == type) || (AE_NT_SUBQUERY == type) || (AE_NT_CUSTOM_AGGREGATE_FN == type);
}

} // namespace

bool AESemantics::ContainsAggregate(AENode* node)
{
    if (nullptr == node)
    {
        return false;
    }
    AETreeWalker walker(node);
    while (walker.HasMore())
    {
        if (IsAggregateKind(walker.GetNext()->GetNodeType()))
        {
            return true;
        }
    }
    return false;
}

// Walks the expression and answers the one query scope its columns belong to. Null means that no
// column with a scope was found or, when raise is false, also that two scopes were mixed; the
// caller cannot tell these apart.
AEQueryScope* AESemantics::GetSingleReferencedRelationalExpr(AENode* expression, bool raise)
{
    AEQueryScope* found = nullptr;
    AETreeWalker walker(expression);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        const AENodeType type = node->GetNodeType();
        if ((AE_NT_VALUE_SUBQUERY == type) || (AE_NT_SUBQUERY == type))
        {
            // Columns inside a nested query belong to that query's own checks, so the whole
            // subtree is left out of the search.
            walker.SkipCurSubTree();
            continue;
        }
        if ((AE_NT_COLUMN != type) && (AE_NT_PROXY_COLUMN != type))
        {
            continue;
        }
        AEQueryScope* scope = (AE_NT_COLUMN == type)
                                  ? node->GetAsValueExpr()->GetAsColumn()->GetQueryScope()
                                  : node->GetAsValueExpr()->GetAsProxyColumn()->GetQueryScope();
        // A column without a scope does not count as a reference and cannot cause a conflict.
        if (nullptr == scope)
        {
            continue;
        }
        if (nullptr == found)
        {
            found = scope;
        }
        else if (scope != found)
        {
            if (raise)
            {
                Raise(MultiColumnsInAggrFn);
            }
            return nullptr;
        }
    }
    return found;
}

// Decides whether an aggregate over this argument may stand in the current clause, and returns the
// scope it ranges over, or null if it references none. For example, SUM(o.x) in the WHERE of a
// subquery is accepted if the outer query that owns o is in its HAVING or select list, but raises
// AggrFunctionInWhere if that outer query is in its own WHERE.
AEQueryScope* AESemantics::CheckAggrFunctionPlacement(AENode* argument, AEQueryScope* current)
{
    AEQueryScope* referenced = GetSingleReferencedRelationalExpr(argument, true);
    const AEClause clause = current->GetCurrentClause();
    // An argument without columns, as in COUNT(1), is treated as belonging to the current query.
    const bool isOwn = (nullptr == referenced) || (referenced == current);
    // A row count (TOP/LIMIT), a SET value or a VALUES row is no place for an
    // aggregate, whatever query it ranges over.
    if (AE_CLAUSE_TOP == clause)
    {
        Raise(AggrFunctionNotInSelListOrHaving);
    }
    if ((AE_CLAUSE_FROM == clause) && isOwn)
    {
        Raise(AggrFunctionInOn);
    }
    if ((AE_CLAUSE_WHERE == clause) && isOwn)
    {
        Raise(AggrFunctionInWhere);
    }
    if (AE_CLAUSE_GROUP_BY == clause)
    {
        Raise(AggrFnAndSubQueryInGroupBy);
    }
    // The isOwn test must come first: referenced may be null, and only then does the short circuit
    // keep it from being dereferenced.
    if (isOwn || (AE_CLAUSE_HAVING == referenced->GetCurrentClause()) ||
        (AE_CLAUSE_SELECT_LIST == referenced->GetCurrentClause()))
    {
        return referenced;
    }
    if (AE_CLAUSE_FROM == clause)
    {
        Raise(AggrFunctionInOn);
    }
    if (AE_CLAUSE_WHERE == clause)
    {
        Raise(AggrFunctionInWhere);
    }
    Raise(AggrFunctionNotInSelListOrHaving);
}

// Answers 1 for an aggregate, -1 for a bare column of the scope and 0 for neither. Siblings are
// combined on the way up, and 1 meeting -1 raises. The caller must set *lastColumn to null
// beforehand, because it is written only when a matching column is found but read for the error.
int32_t AESemantics::ClassifyAggregateUse(AENode* node, AEQueryScope* scope, AEColumn** lastColumn)
{
    switch (node->GetNodeType())
    {
    case AE_NT_AGGR_FUNCTION:
    case AE_NT_COUNT_STAR_AGGR_FUNCTION:
    case AE_NT_CUSTOM_AGGREGATE_FN:
        // Returns without looking at the argument, so the column in SUM(b) does not count as a
        // bare one.
        return 1;
    case AE_NT_SUBQUERY:
    case AE_NT_LITERAL:
    case AE_NT_VALUE_SUBQUERY:
        return 0;
    case AE_NT_COLUMN:
    {
        AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
        if (column->GetQueryScope() != scope)
        {
            return 0;
        }
        *lastColumn = column;
        return -1;
    }
    case AE_NT_PROXY_COLUMN:
        // A proxy column counts like a column but does not set lastColumn, so the error may carry
        // an empty name.
        return (node->GetAsValueExpr()->GetAsProxyColumn()->GetQueryScope() == scope) ? -1 : 0;
    default:
        break;
    }
    int32_t result = 0;
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        AENode* child = node->GetChild(i);
        if (nullptr == child)
        {
            continue;
        }
        const int32_t answer = ClassifyAggregateUse(child, scope, lastColumn);
        if (0 == answer)
        {
            continue;
        }
        if (0 == result)
        {
            // The first nonzero answer sets the side. In a + SUM(b), a gives -1 and the sum gives
            // 1, which equals -(-1), so the error names a; SUM(b) + 1 gives 1 and then 0 and stays
            // 1.
            result = answer;
        }
        else if (result == -answer)
        {
            orvel_wstring name;
            if (nullptr != *lastColumn)
            {
                name = AEUtils::GetQualifiedColumnName(*lastColumn);
            }
            Raise(NonGroupingColInSelList, {name});
        }
    }
    return result;
}

void AESemantics::CheckGroupByParameters(AENode* node)
{
    if (AE_NT_AGGREGATE != node->GetNodeType())
    {
        return;
    }
    // Child 1 of an aggregate node is taken as its grouping list, so a change to the child order
    // there must be matched here.
    AENode* groupingList = node->GetChild(1);
    for (uint64_t i = 0; i < groupingList->GetNumChildren(); ++i)
    {
        if (AE_NT_PARAMETER == groupingList->GetChild(i)->GetNodeType())
        {
            Raise(DynParamNotAllowed, {orvel_wstring(u"GROUP BY")});
        }
    }
}

// An unsigned integer literal is read as a position in the select list; any other key must contain
// a column or a random function. The reserved flags of the items have to be set before this runs,
// since an unflagged one is refused.
void AESemantics::CheckOrderByExpression(AEValueList* selectList, SharedPtr<AEValueExpr> key)
{
    if ((AE_NT_LITERAL == key->GetNodeType()) && (PS_LT_USINT == key->GetAsLiteral()->GetLiteralType()))
    {
        const uint32_t position =
            NumberConverter::ConvertWStringToUInt32(key->GetAsLiteral()->GetLiteralValue());
        // Positions start at 1. Zero has to be refused before the subtraction below, which would
        // wrap around in unsigned arithmetic; ORDER BY 2 reads child 1.
        if (0 == position)
        {
            Raise(OrderByPositionNumberOutOfRange);
        }
        if (position <= selectList->GetNumChildren())
        {
            AEValueExpr* item = selectList->GetChild(position - 1)->GetAsValueExpr();
            if (!item->IsReservedFlagSet())
            {
                Raise(InvalidOrderByColumn, {AEUtils::GetQualifiedColumnName(item)});
            }
        }
        // Leaves before the walk, which would reject a bare literal as a constant.
        return;
    }
    AETreeWalker walker(key.Get());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        switch (node->GetNodeType())
        {
        case AE_NT_COLUMN:
        {
            AEValueExpr* column = node->GetAsValueExpr();
            if (!column->IsReservedFlagSet())
            {
                Raise(InvalidOrderByColumn, {AEUtils::GetQualifiedColumnName(column)});
            }
            return;
        }
        case AE_NT_PARAMETER:
        case AE_NT_SEARCHED_CASE:
        case AE_NT_SIMPLE_CASE:
        case AE_NT_VALUE_SUBQUERY:
            // Raise does not return, so control never falls into the next case.
            Raise(InvalidOrderByExpression);
        case AE_NT_SCALAR_FN:
            // A value drawn for each row shuffles the rows.
            if (node->GetAsValueExpr()->GetAsScalarFn()->IsRandom())
            {
                return;
            }
            break;
        default:
            break;
        }
    }
    // Reached when the walk met neither a column nor a random function, as for 1 + 2: such a key
    // is the same for every row and orders nothing.
    Raise(ConstantOrderByExpression);
}

void AESemantics::CheckLobSortKey(AEValueExpr* key)
{
    if (SQL_LONGVARBINARY == key->GetMetadata()->GetSqlType())
    {
        Raise(LOBInOrderByOrGroupBy);
    }
}

void AESemantics::CheckNoDynamicParameters(PSParseNode* clause, const orvel_wstring& clauseName)
{
    for (uint64_t i = 0; i < clause->GetChildCount(); ++i)
    {
        PSParseNode* child = clause->GetChild(i);
        // A child slot of a parse node may be null and is passed over, as the walker is given only
        // real nodes.
        if (nullptr == child)
        {
            continue;
        }
        PSTreeWalker walker(child);
        while (walker.HasMore())
        {
            if (PS_DT_PARAMETER == walker.GetNext()->GetNodeType())
            {
                Raise(DynParamNotAllowed, {clauseName});
            }
        }
    }
}

void AESemantics::CheckSingleColumnSubQuery(AENode* node)
{
    AERelationalExpr* relational;
    if (AE_NT_VALUE_SUBQUERY == node->GetNodeType())
    {
        relational = node->GetChild(0)->GetAsRelationalExpr();
    }
    else if (AE_NT_SUBQUERY == node->GetNodeType())
    {
        relational = node->GetAsRelationalExpr();
    }
    else
    {
        // Another node kind is a mistake of the calling code and not of the SQL text, hence a
        // different exception.
        throw SEInvalidArgumentException("CheckSingleColumnSubQuery", SOURCE_UNIT, __LINE__);
    }
    if (1 != relational->GetColumnCount())
    {
        Raise(MultiExprsInSubQuery);
    }
}

void AESemantics::CheckComparisonOperandTypes(int16_t leftType, int16_t rightType, int32_t nonTerminalKind)
{
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    if ((PS_NT_LIKE == nonTerminalKind) &&
        (!utilities->IsCharacterOrWide(leftType) || !utilities->IsCharacterOrWide(rightType)))
    {
        Raise(LikePredicateRequiresCharTypes);
    }
    // Binary values compare with binary values only.
    if (utilities->IsBinary(leftType) != utilities->IsBinary(rightType))
    {
        Raise(CompareBinaryTypesNotSupported);
    }
}

void AESemantics::CheckSetOperationColumns(AERelationalExpr* left, AERelationalExpr* right,
                                           const orvel_wstring& operationName)
{
    const uint16_t count = left->GetColumnCount();
    // Equal counts are checked first, so the index below is valid on both sides.
    if (count != right->GetColumnCount())
    {
        Raise(InvalidNumberColumnsSet, {operationName});
    }
    for (uint16_t i = 0; i < count; ++i)
    {
        const int16_t a = left->GetColumn(i)->GetMetadata()->GetSqlType();
        const int16_t b = right->GetColumn(i)->GetMetadata()->GetSqlType();
        if (!AEUtils::AreTypesCompatible(a, b))
        {
            SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
            Raise(IncompatibleSetColumnTypes,
                  {operationName, utilities->GetSqlTypeName(a), utilities->GetSqlTypeName(b)});
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
