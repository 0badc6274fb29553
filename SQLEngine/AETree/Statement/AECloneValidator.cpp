/*
 * Walks a copied statement once and makes its column references point into the copy. Relational
 * nodes that columns may name are entered in a map from the source node to its copy; each column
 * then looks up the source node it still names and is moved to the mapped copy. Most other visits
 * only pass the walk on to the children. The result depends on visiting order: a relational node
 * has to be in the map before a column that names it is reached, otherwise the walk ends with a
 * logic error. One validator serves one copy, since the map is not cleared.
 */
#include "SQLEngine/AETree/Statement/AECloneValidator.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Statement/AECloneValidator.cpp";

} // namespace

// Drives the recursion: Accept calls back into the Visit method of the child's own type, which
// decides whether to register, repoint or go deeper. The child order fixes the order of
// registration, so a node's sources have to come before the expressions that use them.
void AECloneValidator::VisitChildren(AENode* node)
{
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        AENode* child = node->GetChild(i);
        if (nullptr != child)
        {
            child->Accept(this);
        }
    }
}

// Expects a relational node, which each caller in this class passes. GetClonedFrom gives the node
// it was copied from, and that address is the key, since copied columns still hold it.
void AECloneValidator::RegisterClone(AENode* node)
{
    AERelationalExpr* relational = node->GetAsRelationalExpr();
    const AERelationalExpr* source = relational->GetClonedFrom();
    // Without a source there is no key for columns to be found by, so running the validator over a
    // tree that was built and not copied stops here.
    if (nullptr == source)
    {
        throw SEInvalidArgumentException("RegisterClone", SOURCE_UNIT, __LINE__);
    }
    // The map owns neither node. Registering another copy of the same source would replace the
    // earlier entry, and later columns would go to the newer copy.
    m_clones[source] = relational;
}

// Nodes that no column names directly need no map entry, so this visit and the similar ones below
// only descend to reach the relations and columns underneath.
void AECloneValidator::VisitAnd(AEAnd* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitComparison(AEComparison* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitExistsPredicate(AEExistsPredicate* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitInPredicate(AEInPredicate* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitLikePredicate(AELikePredicate* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitNot(AENot* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitNullPredicate(AENullPredicate* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitOr(AEOr* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitQuantifiedComparison(AEQuantifiedComparison* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitCrossJoin(AECrossJoin* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitDistinct(AEDistinct* node)
{
    VisitChildren(AsNode(node));
}

// Joins are not registered: columns name the tables or sub-queries below, which are entered while
// the operands are visited.
void AECloneValidator::VisitJoin(AEJoin* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitProject(AEProject* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSelect(AESelect* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitTop(AETop* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitTopNSort(AETopNSort* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitQuery(AEQuery* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSearchedDelete(AESearchedDelete* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSearchedUpdate(AESearchedUpdate* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSetClause(AESetClause* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSetClauseList(AESetClauseList* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitAdd(AEAdd* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitAggrFunction(AEAggrFunction* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitCustomAggregateFn(AECustomAggregateFn* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitCustomScalarFn(AECustomScalarFn* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitDivide(AEDivide* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitMultiply(AEMultiply* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitNegate(AENegate* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitProcedureCall(AEProcedureCall* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitRename(AERename* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitScalarFn(AEScalarFn* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSearchedCase(AESearchedCase* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSearchedWhenClause(AESearchedWhenClause* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSimpleCase(AESimpleCase* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSimpleWhenClause(AESimpleWhenClause* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSubtract(AESubtract* node)
{
    VisitChildren(AsNode(node));
}

// The sub-query's relations go into the same map as those of the enclosing statement, so a column
// inside it that names an outer table is resolved too, provided that table was visited earlier.
void AECloneValidator::VisitValueSubQuery(AEValueSubQuery* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitValueList(AEValueList* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitSort(AESort* node)
{
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitInsertionTable(AEInsertionTable* node)
{
    VisitChildren(AsNode(node));
}

// An AEInsert puts its column list at index 2, after the target table and the source, so the table
// is already registered when the listed columns look it up.
void AECloneValidator::VisitInsert(AEInsert* node)
{
    VisitChildren(AsNode(node));
}

// This visit and the empty ones after it end the descent: nothing is registered or repointed at or
// below these nodes.
void AECloneValidator::VisitBooleanTrue(AEBooleanTrue*) {}

void AECloneValidator::VisitDummyTable(AEDummyTable*) {}

void AECloneValidator::VisitCountStarAggrFunction(AECountStarAggrFunction*) {}

void AECloneValidator::VisitDefault(AEDefault*) {}

void AECloneValidator::VisitLiteral(AELiteral*) {}

void AECloneValidator::VisitLiteralList(AELiteralList*) {}

void AECloneValidator::VisitIntervalLiteral(AEIntervalLiteral*) {}

void AECloneValidator::VisitNull(AENull*) {}

void AECloneValidator::VisitParameter(AEParameter*) {}

void AECloneValidator::VisitAggregate(AEAggregate* node)
{
    AENode* aggregate = AsNode(node);
    // Registered before its children, so that a column inside the aggregate that names the
    // aggregate itself can be resolved.
    RegisterClone(aggregate);
    // The first two children are visited even when they have no children, because a childless one
    // may still need its own visit: a table has to be registered, for example.
    for (uint64_t i = 0; i < aggregate->GetNumChildren(); ++i)
    {
        AENode* child = aggregate->GetChild(i);
        // The third child counts only when it has children of its own.
        if ((nullptr != child) && ((i < 2) || (child->GetNumChildren() > 0)))
        {
            child->Accept(this);
        }
    }
}

void AECloneValidator::VisitSubQuery(AESubQuery* node)
{
    // The columns inside name nodes inside; those that name the sub-query
    // stand above it and are reached later.
    VisitChildren(AsNode(node));
    // Because this comes after the children, a column inside that named this same sub-query would
    // not be found and would raise the logic error.
    RegisterClone(AsNode(node));
}

void AECloneValidator::VisitTable(AETable* node)
{
    // A table is entered in the map and the walk goes no deeper.
    RegisterClone(AsNode(node));
}

void AECloneValidator::VisitTableConstructor(AETableConstructor* node)
{
    // Entered before its rows are visited, the opposite order to VisitSubQuery, so expressions
    // below may already name it.
    RegisterClone(AsNode(node));
    VisitChildren(AsNode(node));
}

void AECloneValidator::VisitUnion(AEUnion* node)
{
    // Also registered first, so columns that name the union resolve both inside its operands and
    // above it.
    RegisterClone(AsNode(node));
    VisitChildren(AsNode(node));
}

// The engine runs neither set operation: the application is told so.
void AECloneValidator::VisitExcept(AEExcept*)
{
    // Thrown in the middle of the walk, when some columns may already be repointed, so the
    // half-adjusted copy must be discarded; AEInsert::Clone does so through its AutoPtr.
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported), {Support::orvel_wstring(u"EXCEPT")});
}

void AECloneValidator::VisitIntersect(AEIntersect*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported), {Support::orvel_wstring(u"INTERSECT")});
}

void AECloneValidator::VisitProcedure(AEProcedure* node)
{
    // The arguments are reached through GetArguments and not through the child loop. The procedure
    // itself is not entered in the map.
    node->GetArguments()->Accept(this);
}

// The copied column still names the source tree's relation; that pointer is used as the key and
// the column is moved to the mapped copy. For a column of table T, copied as T2, the map holds T
// to T2 and the column ends up naming T2.
void AECloneValidator::VisitColumn(AEColumn* node)
{
    AENamedRelationalExpr* source = node->GetNamedRelationalExpr();
    if (nullptr == source)
    {
        throw AEInvalidAetException(
            Support::MakeSourcePositionParameters("VisitColumn", SOURCE_UNIT, __LINE__));
    }
    auto found = m_clones.find(source);
    // Reached when the named relation lies outside the cloned tree or has not been registered yet.
    // A second walk over the same copy would also end here, since its columns by then name copies,
    // which are not keys.
    if (m_clones.end() == found)
    {
        throw SELogicErrorException(
            Support::MakeSourcePositionParameters("VisitColumn", SOURCE_UNIT, __LINE__));
    }
    // A column needs a named relation, so the general pointer from the map is narrowed before it
    // is handed over.
    node->Repoint(found->second->GetAsNamedRelationalExpr());
}

// Works like VisitColumn, but a proxy column may name any relational expression, such as an
// aggregate, so the mapped node is stored without narrowing.
void AECloneValidator::VisitProxyColumn(AEProxyColumn* node)
{
    AERelationalExpr* source = node->GetRelationalExpr();
    if (nullptr == source)
    {
        throw AEInvalidAetException(
            Support::MakeSourcePositionParameters("VisitProxyColumn", SOURCE_UNIT, __LINE__));
    }
    auto found = m_clones.find(source);
    // Leaving the old pointer in place would tie the copy to the lifetime of the source tree, so a
    // missing entry is an error and not skipped.
    if (m_clones.end() == found)
    {
        throw SELogicErrorException(
            Support::MakeSourcePositionParameters("VisitProxyColumn", SOURCE_UNIT, __LINE__));
    }
    node->SetRelationalExpr(found->second);
}

} // namespace SQLEngine
} // namespace Orvel
