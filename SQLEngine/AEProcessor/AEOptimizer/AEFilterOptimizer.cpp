#include "SQLEngine/AEProcessor/AEOptimizer/AEFilterOptimizer.h"

#include <algorithm>
#include <set>
#include <vector>

#include "SQLEngine/AEProcessor/AEManipulator/AEDeMorgansProcessor.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEEqualityClosure.h"
#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEOptimizer/AEFilterOptimizer.cpp";

constexpr int32_t CROSS_JOIN_TYPE = -1;

bool IsOfType(const AENode* node, AENodeType type)
{
    return (nullptr != node) && (type == node->GetNodeType());
}

// The first value sub-query and the first sub-query of a condition in walk
// order, found in one walk; the sub-query is looked for only while no value
// sub-query has been seen (the caller looks again after optimizing that one).
void FindSubQueries(AENode* condition, AENode*& valueSubQuery, AENode*& subQuery)
{
    valueSubQuery = nullptr;
    subQuery = nullptr;
    AETreeWalker walker(condition);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        const AENodeType type = node->GetNodeType();
        if (AE_NT_VALUE_SUBQUERY == type)
        {
            valueSubQuery = node;
            return;
        }
        if ((AE_NT_SUBQUERY == type) && (nullptr == subQuery))
        {
            subQuery = node;
        }
    }
}

bool IsWithin(const AENode* node, const AENode* ancestor)
{
    for (const AENode* current = node; nullptr != current; current = current->GetParent())
    {
        if (current == ancestor)
        {
            return true;
        }
    }
    return false;
}

bool IsNamedRelation(AENode* node)
{
    return node->IsRelationalExpr() && node->GetAsRelationalExpr()->IsNamedRelationalExpr();
}

bool IsSubQuery(const AENode* node)
{
    return IsOfType(node, AE_NT_SUBQUERY) || IsOfType(node, AE_NT_VALUE_SUBQUERY);
}

bool IsJoinOrCrossJoin(const AENode* node)
{
    return IsOfType(node, AE_NT_JOIN) || IsOfType(node, AE_NT_CROSS_JOIN);
}

int32_t JoinTypeOf(AERelationalExpr* join)
{
    return IsOfType(join, AE_NT_JOIN) ? static_cast<int32_t>(join->GetAsJoin()->GetJoinType())
                                      : CROSS_JOIN_TYPE;
}

bool IsOuterJoinType(int32_t joinType)
{
    return (AE_LEFT_OUTER_JOIN == joinType) || (AE_RIGHT_OUTER_JOIN == joinType) ||
           (AE_FULL_OUTER_JOIN == joinType);
}

// Whether a side of a join of that type supplies nulls: nothing may move
// into it from above the join.
bool SuppliesNulls(int32_t joinType, bool isLeftSide)
{
    return (AE_FULL_OUTER_JOIN == joinType) ||
           (isLeftSide ? (AE_RIGHT_OUTER_JOIN == joinType) : (AE_LEFT_OUTER_JOIN == joinType));
}

// Whether every boolean ancestor of the condition is an AND: a condition
// inside an OR or a NOT only moves with it.
bool HasOnlyAndAncestors(AEBooleanExpr* condition)
{
    for (AENode* parent = condition->GetParent(); (nullptr != parent) && parent->IsBooleanExpr();
         parent = parent->GetParent())
    {
        if (AE_NT_AND != parent->GetNodeType())
        {
            return false;
        }
    }
    return true;
}

// Whether the condition reads the results of an aggregation it stands
// above (as HAVING does); those of an aggregation inside its own sub-query
// do not hold it.
bool ReadsAggregationResults(AEBooleanExpr* condition)
{
    for (AETreeWalker walker(condition); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (!IsOfType(node, AE_NT_PROXY_COLUMN))
        {
            continue;
        }
        const AERelationalExpr* aggregation = node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr();
        if ((nullptr == aggregation) || !IsWithin(aggregation, condition))
        {
            return true;
        }
    }
    return false;
}

// The tables whose columns the condition reads.
std::set<AERelationalExpr*> TablesRead(AEBooleanExpr* condition)
{
    std::set<AERelationalExpr*> tables;
    for (AETreeWalker walker(condition); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        AERelationalExpr* table =
            IsOfType(node, AE_NT_COLUMN) ? node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr() : nullptr;
        if (nullptr != table)
        {
            tables.insert(table);
        }
    }
    return tables;
}

// Whether the condition stays where it is written whatever tables it reads
// (ProcessCondition moves it nowhere): a negated IN or quantified comparison,
// an IN over a sub-query, another predicate over sub-queries, or one that
// calls RAND.
bool StaysWhereWritten(AEBooleanExpr* condition)
{
    switch (condition->GetNodeType())
    {
    case AE_NT_NOT:
        if (IsOfType(condition->GetChild(0), AE_NT_IN_PREDICATE) ||
            IsOfType(condition->GetChild(0), AE_NT_QUANTIFIED_COMPARISON))
        {
            return true;
        }
        break;
    case AE_NT_IN_PREDICATE:
        if (IsOfType(condition->GetChild(1), AE_NT_SUBQUERY))
        {
            return true;
        }
        break;
    case AE_NT_AND:
    case AE_NT_OR:
    case AE_NT_COMPARISON:
    case AE_NT_EXISTS_PREDICATE:
    case AE_NT_LIKE_PREDICATE:
    case AE_NT_NULL_PREDICATE:
        break;
    default:
        return true;
    }
    return AEUtils::CallsRandom(condition);
}

// Settles each conjunct of the conjunction that may raise while a conjunct
// evaluated before it (one that cannot raise, or one that may and is written
// before it) reads a table it does not: moved as deep as its own tables
// allow, it would be evaluated before that guard. Likewise while another
// conjunct stays where it is written, before or after it: moved alone, it
// would raise on rows that conjunct rejects. It stays where it is,
// evaluated after the others, which move no higher than they stand. Returns
// the conjuncts so held.
std::vector<AEBooleanExpr*> SettleConjunctsAfterGuards(AEBooleanExpr* conjunction)
{
    const std::vector<AEBooleanExpr*> conjuncts = AEUtils::ConjunctsInEvaluationOrder(conjunction);
    const size_t staying = static_cast<size_t>(std::count_if(conjuncts.begin(), conjuncts.end(), StaysWhereWritten));
    std::vector<std::set<AERelationalExpr*>> guards;
    std::vector<AEBooleanExpr*> held;
    for (AEBooleanExpr* conjunct : conjuncts)
    {
        std::set<AERelationalExpr*> own = TablesRead(conjunct);
        if (AEUtils::MayRaise(conjunct))
        {
            bool isHeld = (staying > (StaysWhereWritten(conjunct) ? 1u : 0u));
            for (const std::set<AERelationalExpr*>& guard : guards)
            {
                isHeld = isHeld || !std::includes(own.begin(), own.end(), guard.begin(), guard.end());
            }
            if (isHeld)
            {
                conjunct->MarkPushedDown();
                held.push_back(conjunct);
            }
        }
        guards.push_back(std::move(own));
    }
    return held;
}

// Whether an inner join drops rows the condition would read before it: a
// conjunct of its ON reads a table the condition does not. Evaluated below
// that join, the condition would meet rows the join drops.
bool IsGuardedByJoin(AERelationalExpr* join, AEBooleanExpr* condition)
{
    AEBooleanExpr* on = IsOfType(join, AE_NT_JOIN) ? join->GetAsJoin()->GetJoinCond() : nullptr;
    if ((nullptr == on) || (AE_INNER_JOIN != JoinTypeOf(join)))
    {
        return false;
    }
    const std::set<AERelationalExpr*> own = TablesRead(condition);
    for (AEBooleanExpr* conjunct : AEUtils::ConjunctsInEvaluationOrder(on))
    {
        const std::set<AERelationalExpr*> guard = TablesRead(conjunct);
        if (!std::includes(own.begin(), own.end(), guard.begin(), guard.end()))
        {
            return true;
        }
    }
    return false;
}

bool AllFound(const AEFilterTableKeys& keys)
{
    for (const auto& key : keys)
    {
        if (!key.second)
        {
            return false;
        }
    }
    return true;
}

} // namespace

AEFilterOptimizer::AEFilterOptimizer(DSIExtDataEngineContext* context,
                                     DSIExtPassdownInformation* passdownInformation)
    : m_context(context), m_passdownInformation(passdownInformation)
{}

AEFilterOptimizer::~AEFilterOptimizer() = default;

void AEFilterOptimizer::Optimize(AEStatement* statement)
{
    m_scopeRoot = statement;
    // What follows from the written equalities moves like a written one.
    AEEqualityClosure(m_context).Derive(statement);
    OptimizeScope(statement);
    CleanUp(statement);
}

void AEFilterOptimizer::OptimizeScope(AENode* root)
{
    bool isRestarting = true;
    while (isRestarting)
    {
        isRestarting = false;
        AETreeWalker walker(root);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (IsSubQuery(node) && (node != root))
            {
                // Its own scope, settled whole.
                OptimizeSubScope(node);
                walker.SkipCurSubTree();
                continue;
            }
            if (!node->IsBooleanExpr())
            {
                continue;
            }
            AEBooleanExpr* condition = node->GetAsBooleanExpr();
            if (condition->IsPushedDown() || IsOfType(condition, AE_NT_BOOLEAN_TRUE))
            {
                continue;
            }
            if (ReadsAggregationResults(condition))
            {
                // A condition on an aggregation's results stays above it.
                condition->MarkPushedDown();
                continue;
            }
            ProcessCondition(condition);
            isRestarting = true;
            break;
        }
    }
}

void AEFilterOptimizer::OptimizeSubScope(AENode* subQuery)
{
    AENode* outerRoot = m_scopeRoot;
    m_scopeRoot = subQuery;
    OptimizeScope(subQuery->GetChild(0));
    m_scopeRoot = outerRoot;
}

void AEFilterOptimizer::ProcessCondition(AEBooleanExpr* condition)
{
    if (!HasOnlyAndAncestors(condition))
    {
        condition->MarkPushedDown();
        return;
    }
    AENode* valueSubQuery = nullptr;
    AENode* subQuery = nullptr;
    FindSubQueries(condition, valueSubQuery, subQuery);
    if (nullptr != valueSubQuery)
    {
        OptimizeSubScope(valueSubQuery);
        // Optimizing it may have reshaped the condition: the sub-query is
        // looked for in the condition as it now stands.
        subQuery = AEUtils::FindNodeOfType(condition, AE_NT_SUBQUERY);
    }
    if (nullptr != subQuery)
    {
        OptimizeSubScope(subQuery);
    }
    AENode* parent = condition->GetParent();
    if (IsOfType(parent, AE_NT_JOIN) && IsOuterJoinType(JoinTypeOf(parent->GetAsRelationalExpr())))
    {
        AERelationalExpr* join = parent->GetAsRelationalExpr();
        PrepareOuterJoinCondition(join, JoinTypeOf(join), condition);
    }
    else
    {
        AENode* holder = parent;
        while ((nullptr != holder) && holder->IsBooleanExpr())
        {
            holder = holder->GetParent();
        }
        if (!IsOfType(holder, AE_NT_SELECT) && !IsOfType(holder, AE_NT_JOIN))
        {
            // CASE WHEN conditions (and any not held by a selection or a
            // join) never move.
            condition->MarkPushedDown();
        }
    }
    if (condition->IsPushedDown())
    {
        return;
    }
    switch (condition->GetNodeType())
    {
    case AE_NT_AND:
        ProcessConjunction(condition);
        break;
    case AE_NT_OR:
        // A disjunction moves as one piece.
        PushCondition(condition);
        condition->MarkPushedDown();
        break;
    case AE_NT_NOT:
        ProcessNegation(condition);
        break;
    case AE_NT_COMPARISON:
    case AE_NT_EXISTS_PREDICATE:
    case AE_NT_LIKE_PREDICATE:
    case AE_NT_NULL_PREDICATE:
        PushCondition(condition);
        break;
    case AE_NT_IN_PREDICATE:
        if (StaysWhereWritten(condition))
        {
            condition->SetIsPushedDown(true);
            break;
        }
        PushCondition(condition);
        break;
    default:
        // Other predicates over sub-queries stay where they are.
        condition->SetIsPushedDown(true);
        break;
    }
}

void AEFilterOptimizer::ProcessConjunction(AEBooleanExpr* conjunction)
{
    for (AEBooleanExpr* held : SettleConjunctsAfterGuards(conjunction))
    {
        PushCopyBelowGuards(held);
    }
    AEBooleanExpr* left = conjunction->GetChild(0)->GetAsBooleanExpr();
    AEBooleanExpr* right = conjunction->GetChild(1)->GetAsBooleanExpr();
    if (left->IsPushedDown() && right->IsPushedDown())
    {
        conjunction->SetIsPushedDown(true);
        return;
    }
    // Moving the left operand can remove the AND from the tree: it is not
    // touched again.
    ProcessCondition(left);
    ProcessCondition(right);
}

void AEFilterOptimizer::ProcessNegation(AEBooleanExpr* negation)
{
    AENode* operand = negation->GetChild(0);
    if (IsOfType(operand, AE_NT_COMPARISON))
    {
        ProcessCondition(AEDeMorgansProcessor::Process(m_context, negation));
        return;
    }
    // A negated conjunction, disjunction or EXISTS moves whole, or not at all.
    negation->MarkPushedDown();
    if (StaysWhereWritten(negation))
    {
        return;
    }
    PushCondition(negation);
}

void AEFilterOptimizer::PushCondition(AEBooleanExpr* condition)
{
    if (AEUtils::CallsRandom(condition))
    {
        // Below a join it would keep or drop a row of one side together
        // with all its partners.
        condition->MarkPushedDown();
        return;
    }
    AEFilterTableKeys keys;
    CollectConditionKeys(condition, keys);
    FindTargetAndPush(condition, keys);
}

void AEFilterOptimizer::CollectConditionKeys(AEBooleanExpr* condition, AEFilterTableKeys& keys)
{
    m_joinRecords.clear();
    keys.clear();
    AETreeWalker walker(condition);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (!IsOfType(node, AE_NT_COLUMN))
        {
            continue;
        }
        AERelationalExpr* table = node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
        // Tables of this scope count, also when a sub-query of the condition
        // names them; tables of enclosing scopes and of the condition's own
        // sub-queries do not.
        if ((nullptr != table) && IsWithin(table, m_scopeRoot) && !IsWithin(table, condition))
        {
            keys.emplace(table, false);
        }
    }
}

// The place a condition goes is found by walking down from where it stands;
// a condition that may raise stops above an inner join that guards it. Such
// a condition of one table also leaves a copy below that guard, at the place
// it would take without it, which keeps the rows it raises on: the rows that
// do not match are dropped before the join, and only those the join keeps
// reach the condition itself.
void AEFilterOptimizer::FindTargetAndPush(AEBooleanExpr* condition, const AEFilterTableKeys& keys)
{
    AENode* start = condition->GetParent();
    while ((nullptr != start) && !start->IsRelationalExpr() && (start != m_scopeRoot))
    {
        start = start->GetParent();
    }
    AERelationalExpr* target = nullptr;
    const bool mayRaise = AEUtils::MayRaise(condition);
    if (IsOfType(start, AE_NT_JOIN))
    {
        // A conjunct of a LEFT or RIGHT join's ON that reached here reads
        // only the NULL-supplying side: it filters that side's rows before
        // the join as well, and goes below it (the ON's conjuncts of the
        // preserved side guard one that may raise: that one stays).
        AEJoin* join = start->GetAsRelationalExpr()->GetAsJoin();
        const int32_t joinType = join->GetJoinType();
        if (((AE_LEFT_OUTER_JOIN == joinType) || (AE_RIGHT_OUTER_JOIN == joinType)) &&
            IsWithin(condition, join->GetJoinCond()))
        {
            if (mayRaise)
            {
                condition->SetIsPushedDown(true);
                AERelationalExpr* side =
                    join->GetChild((AE_LEFT_OUTER_JOIN == joinType) ? 1 : 0)->GetAsRelationalExpr();
                PushCopy(condition, keys, side, side, nullptr);
                return;
            }
            start = join->GetChild((AE_LEFT_OUTER_JOIN == joinType) ? 1 : 0);
            target = start->GetAsRelationalExpr();
        }
    }
    AERelationalExpr* initial = target;
    target = FindTarget(condition, keys, start, target, mayRaise);
    if (mayRaise)
    {
        PushCopy(condition, keys, start, initial, target);
    }
    if (nullptr != target)
    {
        AETreeManipulator::PushDown(m_passdownInformation, condition, target);
    }
    condition->SetIsPushedDown(true);
}

AERelationalExpr* AEFilterOptimizer::FindTarget(AEBooleanExpr* condition, const AEFilterTableKeys& keys,
                                                AENode* start, AERelationalExpr* target, bool isStoppedByGuards)
{
    m_joinRecords.clear();
    if (nullptr == start)
    {
        return target;
    }
    AETreeWalker walker(start);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (node == start)
        {
            // The start node is examined like any other.
        }
        else if ((node == condition) || IsSubQuery(node) || IsOfType(node, AE_NT_AGGREGATE) ||
                 IsOfType(node, AE_NT_TOP))
        {
            // Never into the condition itself, another scope, or below
            // an aggregation or TOP, whose rows a filter would change.
            walker.SkipCurSubTree();
            continue;
        }
        if ((nullptr != target) && !IsWithin(node, target))
        {
            // A deeper place lies inside the place found so far: the
            // other side of that join may supply nulls.
            walker.SkipCurSubTree();
            continue;
        }
        if (!IsJoinOrCrossJoin(node))
        {
            continue;
        }
        AERelationalExpr* join = node->GetAsRelationalExpr();
        if (isStoppedByGuards && IsGuardedByJoin(join, condition))
        {
            // Its rows are the join's: the condition goes no deeper.
            walker.SkipCurSubTree();
            continue;
        }
        AEFilterJoinRecord record;
        record.m_join = join;
        record.m_keys = keys;
        m_joinRecords.push_back(record);
        if (ExamineJoin(join))
        {
            const AEFilterJoinRecord& examined = m_joinRecords.back();
            target = examined.m_isScanningLeft
                         ? join->GetChild(0)->GetAsRelationalExpr()
                         : (examined.m_referencesLeft ? join : join->GetChild(1)->GetAsRelationalExpr());
        }
        else if ((join != start) && IsOuterJoinType(JoinTypeOf(join)))
        {
            // An outer join that does not take the condition on its
            // preserved side holds no place for it: below it the
            // condition would only null-extend rows it must remove.
            walker.SkipCurSubTree();
        }
    }
    return target;
}

void AEFilterOptimizer::PushCopyBelowGuards(AEBooleanExpr* condition)
{
    AEFilterTableKeys keys;
    CollectConditionKeys(condition, keys);
    AENode* start = condition->GetParent();
    while ((nullptr != start) && !start->IsRelationalExpr() && (start != m_scopeRoot))
    {
        start = start->GetParent();
    }
    if (!IsOfType(start, AE_NT_JOIN) || !IsOuterJoinType(JoinTypeOf(start->GetAsRelationalExpr())))
    {
        PushCopy(condition, keys, start, nullptr, nullptr);
        return;
    }
    // In an outer join's ON only a conjunct of the NULL-supplying side
    // filters rows, those of that side.
    const int32_t joinType = JoinTypeOf(start->GetAsRelationalExpr());
    if ((AE_FULL_OUTER_JOIN == joinType) || (1 != keys.size()))
    {
        return;
    }
    AENode* side = start->GetChild((AE_LEFT_OUTER_JOIN == joinType) ? 1 : 0);
    if (IsWithin(keys.begin()->first, side))
    {
        PushCopy(condition, keys, side, side->GetAsRelationalExpr(), nullptr);
    }
}

void AEFilterOptimizer::PushCopy(AEBooleanExpr* condition, const AEFilterTableKeys& keys, AENode* start,
                                 AERelationalExpr* initial, const AERelationalExpr* held)
{
    // Once (a conjunction rebuilt above it is settled again); one table (a
    // join's ON would take the copy as a key, computed outside it); no
    // sub-query (a scope of its own) and no parameter (bound to the
    // statement's own node); nothing drawn anew at each evaluation.
    if (condition->KeepsRowsItRaisesOn() || !m_copiedConditions.insert(condition).second || (1 != keys.size()) ||
        (nullptr != AEUtils::FindNodeOfType(condition, AE_NT_SUBQUERY)) ||
        (nullptr != AEUtils::FindNodeOfType(condition, AE_NT_VALUE_SUBQUERY)) ||
        (nullptr != AEUtils::FindNodeOfType(condition, AE_NT_PARAMETER)) || AEUtils::CallsRandom(condition))
    {
        return;
    }
    AERelationalExpr* free = FindTarget(condition, keys, start, initial, false);
    if ((nullptr == free) || (free == held) || IsJoinOrCrossJoin(free) ||
        ((nullptr != held) && !IsWithin(free, held)))
    {
        return;
    }
    Support::AutoPtr<AEBooleanExpr> copy(condition->Clone()->GetAsBooleanExpr());
    copy->SetKeepsRowsItRaisesOn(true);
    AETreeManipulator::PushDown(m_passdownInformation, copy.Get(), free);
    if (nullptr != copy->GetParent())
    {
        // The tree holds it now.
        copy.Detach();
    }
}

bool AEFilterOptimizer::ExamineJoin(AERelationalExpr* join)
{
    if (!IsJoinOrCrossJoin(join) || m_joinRecords.empty())
    {
        throw SEInvalidArgumentException("ExamineJoin", SOURCE_UNIT, __LINE__);
    }
    AEFilterJoinRecord& record = m_joinRecords.back();
    const int32_t joinType = JoinTypeOf(join);
    for (uint64_t side = 0; side < 2; ++side)
    {
        const bool isLeftSide = (0 == side);
        record.m_isScanningLeft = isLeftSide;
        AETreeWalker walker(join->GetChild(side));
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (IsNamedRelation(node))
            {
                auto key = record.m_keys.find(node->GetAsRelationalExpr());
                const bool isKey = (record.m_keys.end() != key);
                if (isKey)
                {
                    key->second = true;
                }
                // A condition without tables counts as one on the first
                // table of the left side.
                if ((isKey || record.m_keys.empty()) && SuppliesNulls(joinType, isLeftSide))
                {
                    return false;
                }
                if (isKey && isLeftSide)
                {
                    record.m_referencesLeft = true;
                }
                if (AllFound(record.m_keys))
                {
                    return true;
                }
            }
            if (IsSubQuery(node))
            {
                // A derived table is one table: its inner tables are not
                // this scope's.
                walker.SkipCurSubTree();
            }
        }
    }
    return false;
}

void AEFilterOptimizer::PrepareOuterJoinCondition(AERelationalExpr* join, int32_t joinType,
                                                  AEBooleanExpr* condition)
{
    if (!IsOuterJoinType(joinType))
    {
        throw SEInvalidArgumentException("PrepareOuterJoinCondition", SOURCE_UNIT, __LINE__);
    }
    m_preservedKeys.clear();
    // LEFT preserves the left side, RIGHT the right one, FULL both.
    for (uint64_t side = 0; side < 2; ++side)
    {
        if (((AE_LEFT_OUTER_JOIN == joinType) && (1 == side)) ||
            ((AE_RIGHT_OUTER_JOIN == joinType) && (0 == side)))
        {
            continue;
        }
        AETreeWalker walker(join->GetChild(side));
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (IsNamedRelation(node))
            {
                m_preservedKeys.insert(node->GetAsRelationalExpr());
            }
        }
    }
    ClassifyOuterJoinCondition(condition);
}

void AEFilterOptimizer::ClassifyOuterJoinCondition(AEBooleanExpr* condition)
{
    if (IsOfType(condition, AE_NT_AND))
    {
        AEBooleanExpr* left = condition->GetChild(0)->GetAsBooleanExpr();
        AEBooleanExpr* right = condition->GetChild(1)->GetAsBooleanExpr();
        ClassifyOuterJoinCondition(left);
        ClassifyOuterJoinCondition(right);
        if (left->IsPushedDown() && right->IsPushedDown())
        {
            condition->SetIsPushedDown(true);
        }
        return;
    }
    // A conjunct on the preserved side decides which rows are null-extended,
    // not which rows remain: it stays in the join condition. So does one
    // without tables, which cannot be placed on the null-supplying side.
    if (ReferencesPreservedSide(condition))
    {
        condition->MarkPushedDown();
    }
}

bool AEFilterOptimizer::ReferencesPreservedSide(AEBooleanExpr* condition)
{
    if (IsOfType(condition, AE_NT_AND) || IsOfType(condition, AE_NT_OR))
    {
        return ReferencesPreservedSide(condition->GetChild(0)->GetAsBooleanExpr()) ||
               ReferencesPreservedSide(condition->GetChild(1)->GetAsBooleanExpr());
    }
    AEFilterTableKeys keys;
    CollectConditionKeys(condition, keys);
    if (keys.empty())
    {
        return true;
    }
    for (const auto& key : keys)
    {
        if (0 != m_preservedKeys.count(key.first))
        {
            return true;
        }
    }
    return false;
}

void AEFilterOptimizer::CleanUp(AEStatement* statement)
{
    bool isChanged = true;
    while (isChanged)
    {
        isChanged = false;
        AETreeWalker walker(statement);
        while (walker.HasMore() && !isChanged)
        {
            AENode* node = walker.GetNext();
            if (IsOfType(node, AE_NT_JOIN) && (AE_INNER_JOIN == JoinTypeOf(node->GetAsRelationalExpr())) &&
                IsOfType(node->GetAsRelationalExpr()->GetAsJoin()->GetJoinCond(), AE_NT_BOOLEAN_TRUE))
            {
                AETreeManipulator::ConvertJoinToCrossJoin(node->GetAsRelationalExpr());
                isChanged = true;
            }
            else if (IsOfType(node, AE_NT_SELECT))
            {
                AESelect* select = node->GetAsRelationalExpr()->GetAsSelect();
                if (IsOfType(select->GetSelectCond(), AE_NT_BOOLEAN_TRUE))
                {
                    // Left in place where its operand cannot take its place.
                    if (AETreeManipulator::CanRemoveUnder(select->GetParent()))
                    {
                        AETreeManipulator::RemoveUnaryRelationalExpr(select);
                        isChanged = true;
                    }
                }
                else if (IsOfType(select->GetOperand(), AE_NT_CROSS_JOIN))
                {
                    AETreeManipulator::ConvertCrossJoinToJoin(select->GetOperand(), select);
                    isChanged = true;
                }
            }
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
