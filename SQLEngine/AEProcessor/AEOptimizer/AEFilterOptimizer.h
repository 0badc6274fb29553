#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>

#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizer.h"

namespace Orvel {
namespace SQLEngine {

class AENode;
class AEBooleanExpr;
class AERelationalExpr;
class DSIExtDataEngineContext;
class DSIExtPassdownInformation;

// The tables a condition refers to, each with a found flag. A table is a
// named relational expression of the tree (a table or a derived table),
// known by identity, never by name: two tables of one name stay apart, and
// the tables inside a derived table are never the derived table.
using AEFilterTableKeys = std::map<AERelationalExpr*, bool>;

// What the search for a condition's target learned of one join or cross join.
struct AEFilterJoinRecord
{
    AERelationalExpr* m_join = nullptr;
    // The condition names a table on the left side.
    bool m_referencesLeft = false;
    bool m_isScanningLeft = true;
    AEFilterTableKeys m_keys;
};

// The filter stage of the optimizer: moves every condition of a query (WHERE
// conjuncts, join-condition conjuncts, conditions of derived tables and
// sub-queries) as deep into the relational tree as it can go without
// changing the rows: down to the deepest join or table that holds all its
// tables, never into the null-supplying side of an outer join it belongs
// above, never below an aggregation or TOP. A condition that must stay is
// flagged as pushed down (settled), so the stage ends. Then inner joins left
// with TRUE become cross joins, selections left with TRUE go and selections
// over cross joins become inner joins.
class AEFilterOptimizer : public AEOptimizer
{
public:
    // Neither is owned; the context serves the negated comparisons, the
    // pass-down information advises the moves.
    AEFilterOptimizer(DSIExtDataEngineContext* context, DSIExtPassdownInformation* passdownInformation);
    ~AEFilterOptimizer() override;

    void Optimize(AEStatement* statement) override;

    // The main loop over the tree under the root, in the current scope.
    void OptimizeScope(AENode* root);
    // Decides what happens to one condition that is not settled yet.
    void ProcessCondition(AEBooleanExpr* condition);
    // Moves the condition to the deepest place that holds all its tables.
    void PushCondition(AEBooleanExpr* condition);
    // Whether the join (or cross join) has a side that holds all the
    // condition's tables and may take it; fills the newest join record.
    // Other nodes are "InvalidArgument".
    bool ExamineJoin(AERelationalExpr* join);
    // Settles the conjuncts of an outer join's condition that name its
    // preserved side; join types other than the outer ones are
    // "InvalidArgument".
    void PrepareOuterJoinCondition(AERelationalExpr* join, int32_t joinType, AEBooleanExpr* condition);
    void ClassifyOuterJoinCondition(AEBooleanExpr* condition);
    bool ReferencesPreservedSide(AEBooleanExpr* condition);
    void CleanUp(AEStatement* statement);

private:
    void CollectConditionKeys(AEBooleanExpr* condition, AEFilterTableKeys& keys);
    void FindTargetAndPush(AEBooleanExpr* condition, const AEFilterTableKeys& keys);
    // The deepest place under start (or the target given) that holds the
    // condition's tables; with isStoppedByGuards never below an inner join
    // that guards a condition that may raise.
    AERelationalExpr* FindTarget(AEBooleanExpr* condition, const AEFilterTableKeys& keys, AENode* start,
                                 AERelationalExpr* target, bool isStoppedByGuards);
    // A conjunct held where it stands by a guard: its copy below the guard.
    void PushCopyBelowGuards(AEBooleanExpr* condition);
    // Pushes a copy of the condition that keeps the rows it raises on to the
    // place it would take without guards (the walk from start, from the
    // initial place), where that lies below held, the place of the condition
    // itself (null: where it stands).
    void PushCopy(AEBooleanExpr* condition, const AEFilterTableKeys& keys, AENode* start,
                  AERelationalExpr* initial, const AERelationalExpr* held);
    void OptimizeSubScope(AENode* subQuery);
    void ProcessConjunction(AEBooleanExpr* conjunction);
    void ProcessNegation(AEBooleanExpr* negation);

    std::deque<AEFilterJoinRecord> m_joinRecords;
    AENode* m_scopeRoot = nullptr;
    std::set<AERelationalExpr*> m_preservedKeys;
    // The conditions a copy was made of.
    std::set<const AEBooleanExpr*> m_copiedConditions;
    DSIExtDataEngineContext* m_context;
    DSIExtPassdownInformation* m_passdownInformation;
};

} // namespace SQLEngine
} // namespace Orvel
