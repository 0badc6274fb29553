#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizer.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AERelationalExpr;

// Two tables compared in a condition (unordered) and how often.
struct AEJoinPair
{
    AERelationalExpr* m_first;
    AERelationalExpr* m_second;
    int16_t m_count;
};

// The first stage of the optimizer: in a FROM list of three or more tables
// (a tree of cross joins under the WHERE selection) it swaps table positions
// so that the tables compared most often in the condition become the two
// operands of the innermost cross joins, where the filter stage turns them
// into joins. Only positions change: no node is added, removed or rewritten.
// Pairs and positions follow the order of the FROM list, so plans do not
// vary between runs.
class AEReorderer : public AEOptimizer
{
public:
    using TablePairs = std::vector<std::pair<AERelationalExpr*, AERelationalExpr*>>;

    AEReorderer() = default;

    void Optimize(AEStatement* statement) override;

    void ReorderSelect(AERelationalExpr* select);
    // The pairs of different tables whose columns a comparison of the
    // condition holds first on each side, in order of first occurrence.
    void CollectJoinPairs(AEBooleanExpr* condition, std::vector<AEJoinPair>& pairs);
    // Disjoint pairs of the cross-join tree's tables, most compared first,
    // each in the order of the tables in the tree.
    void ChooseTablePairs(AERelationalExpr* crossJoin, const std::vector<AEJoinPair>& pairs,
                          TablePairs& chosenPairs);
    // Puts the i-th pair at the (2i)-th and (2i+1)-th table places, innermost
    // cross joins first.
    void PlacePairs(AERelationalExpr* crossJoin, const TablePairs& chosenPairs);
    // Exchanges two operands of cross joins.
    void SwapTables(AERelationalExpr* first, AERelationalExpr* second);
};

} // namespace SQLEngine
} // namespace Orvel
