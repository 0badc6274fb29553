/*
 * Moves tables that are compared with each other into the same cross join. For a selection over
 * nested cross joins it counts the comparisons between two tables, picks disjoint pairs greedily
 * by that count, and swaps them into the table places, innermost cross joins first. The steps
 * share plain pointers to tree nodes and own none of them; a swap moves nodes between parents
 * without deleting them, so the pointers stay valid from counting to placing.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEReorderer.h"

#include <algorithm>
#include <set>

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Ranks of cross joins that are not innermost come after every innermost one.
constexpr int32_t OUTER_RANK_BASE = 100000;

bool IsOfType(const AENode* node, AENodeType type)
{
    return (nullptr != node) && (type == node->GetNodeType());
}

bool IsNamedRelation(const AENode* node)
{
    return node->IsRelationalExpr() && const_cast<AENode*>(node)->GetAsRelationalExpr()->IsNamedRelationalExpr();
}

// The relation of the first value of a comparison operand, when a column.
AERelationalExpr* ColumnRelation(AENode* valueList)
{
    // Only the first value of a side is looked at, so a row comparison of several columns counts
    // once. An expression such as A.x + 1 is no column and yields null.
    if ((nullptr == valueList) || (0 == valueList->GetNumChildren()))
    {
        return nullptr;
    }
    AENode* first = valueList->GetChild(0);
    if (!IsOfType(first, AE_NT_COLUMN))
    {
        return nullptr;
    }
    return first->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
}

// The tables of the cross-join tree under the root: named operands reached
// through cross joins only, in pre-order.
std::vector<AERelationalExpr*> TablesOf(AERelationalExpr* crossJoin)
{
    std::vector<AERelationalExpr*> tables;
    AETreeWalker walker(crossJoin);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (IsOfType(node, AE_NT_CROSS_JOIN))
        {
            continue;
        }
        if (IsNamedRelation(node))
        {
            tables.push_back(node->GetAsRelationalExpr());
        }
        // Nothing below a table or another operator is entered. For A, B and a derived table D
        // that reads C, the list is A, B, D, without C.
        walker.SkipCurSubTree();
    }
    return tables;
}

// One table place: a side of a cross join of the tree.
struct Place
{
    AERelationalExpr* m_crossJoin;
    uint64_t m_side;
    int32_t m_rank;
};

} // namespace

void AEReorderer::Optimize(AEStatement* statement)
{
    // Selections first: a swap moves derived tables, and with them the
    // selections inside them, through the tree.
    std::vector<AERelationalExpr*> selects;
    AETreeWalker walker(statement);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (IsOfType(node, AE_NT_SELECT))
        {
            selects.push_back(node->GetAsRelationalExpr());
        }
    }
    for (AERelationalExpr* select : selects)
    {
        ReorderSelect(select);
    }
}

void AEReorderer::ReorderSelect(AERelationalExpr* select)
{
    AESelect* selection = select->GetAsSelect();
    AERelationalExpr* crossJoin = selection->GetOperand();
    // A single cross join of two tables is already innermost, so a swap could gain nothing.
    if (!IsOfType(crossJoin, AE_NT_CROSS_JOIN) ||
        !(IsOfType(crossJoin->GetChild(0), AE_NT_CROSS_JOIN) || IsOfType(crossJoin->GetChild(1), AE_NT_CROSS_JOIN)))
    {
        return;
    }
    std::vector<AEJoinPair> pairs;
    CollectJoinPairs(selection->GetSelectCond(), pairs);
    TablePairs chosenPairs;
    ChooseTablePairs(crossJoin, pairs, chosenPairs);
    PlacePairs(crossJoin, chosenPairs);
}

void AEReorderer::CollectJoinPairs(AEBooleanExpr* condition, std::vector<AEJoinPair>& pairs)
{
    // Comparisons count alike under AND, OR and NOT and with whatever operator. That is harmless,
    // as the counts only steer positions and the condition is not changed.
    AETreeWalker walker(condition);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (!node->IsBooleanExpr())
        {
            // Values and sub-queries are not entered, so comparisons inside a sub-query do not
            // count for this selection.
            walker.SkipCurSubTree();
            continue;
        }
        if (!IsOfType(node, AE_NT_COMPARISON))
        {
            continue;
        }
        AERelationalExpr* left = ColumnRelation(node->GetChild(0));
        AERelationalExpr* right = ColumnRelation(node->GetChild(1));
        if ((nullptr == left) || (nullptr == right) || (left == right))
        {
            continue;
        }
        // Unordered: the order of the tables is fixed when pairs are chosen.
        auto same = std::find_if(pairs.begin(), pairs.end(), [left, right](const AEJoinPair& pair) {
            return ((pair.m_first == left) && (pair.m_second == right)) ||
                   ((pair.m_first == right) && (pair.m_second == left));
        });
        if (pairs.end() == same)
        {
            // A.x = B.x AND B.y = A.y gives one entry for A and B with a count of 2, because the
            // second comparison matches it in reverse.
            pairs.push_back({left, right, 1});
        }
        else if (same->m_count < INT16_MAX)
        {
            // The count stops at the largest int16_t value instead of overflowing.
            ++same->m_count;
        }
    }
}

void AEReorderer::ChooseTablePairs(AERelationalExpr* crossJoin, const std::vector<AEJoinPair>& pairs,
                                   TablePairs& chosenPairs)
{
    const std::vector<AERelationalExpr*> tables = TablesOf(crossJoin);
    auto positionOf = [&tables](AERelationalExpr* table) {
        return std::find(tables.begin(), tables.end(), table) - tables.begin();
    };
    // A search that fails yields the number of tables as its position. This drops pairs with a
    // table outside the tree, such as one of an outer query.
    const auto notFound = static_cast<std::ptrdiff_t>(tables.size());
    std::vector<AEJoinPair> candidates;
    for (const AEJoinPair& pair : pairs)
    {
        const std::ptrdiff_t first = positionOf(pair.m_first);
        const std::ptrdiff_t second = positionOf(pair.m_second);
        if ((notFound != first) && (notFound != second))
        {
            // The pair in the order of the tables in the FROM list.
            candidates.push_back((first < second) ? pair : AEJoinPair{pair.m_second, pair.m_first, pair.m_count});
        }
    }
    // The stable sort keeps pairs with equal counts in order of first occurrence, so the choice is
    // repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const AEJoinPair& a, const AEJoinPair& b) { return a.m_count > b.m_count; });
    std::set<AERelationalExpr*> taken;
    for (const AEJoinPair& pair : candidates)
    {
        // A table joins one pair at most. With B-C counted 3 times, C-D twice and A-B once, B-C is
        // chosen and the other two fall away, as each shares a table with it.
        if ((0 == taken.count(pair.m_first)) && (0 == taken.count(pair.m_second)))
        {
            taken.insert(pair.m_first);
            taken.insert(pair.m_second);
            chosenPairs.emplace_back(pair.m_first, pair.m_second);
        }
    }
}

void AEReorderer::PlacePairs(AERelationalExpr* crossJoin, const TablePairs& chosenPairs)
{
    if (chosenPairs.empty())
    {
        return;
    }
    // The places are sides of cross joins, which no swap moves; a table a
    // swap has moved is found where it now stands.
    std::vector<Place> places;
    int32_t innerRank = 0;
    int32_t outerRank = OUTER_RANK_BASE;
    AETreeWalker walker(crossJoin);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (!IsOfType(node, AE_NT_CROSS_JOIN))
        {
            walker.SkipCurSubTree();
            continue;
        }
        const bool isInnermost =
            !IsOfType(node->GetChild(0), AE_NT_CROSS_JOIN) && !IsOfType(node->GetChild(1), AE_NT_CROSS_JOIN);
        // For ((A x B) x C) x D the innermost join gets rank 0, the root 100000 and the middle one
        // 100001, so the places sort as those of A, B, D, C.
        const int32_t rank = isInnermost ? innerRank++ : outerRank++;
        for (uint64_t side = 0; side < 2; ++side)
        {
            // A side without a named relation offers no place, so what stands there is not moved.
            if (IsNamedRelation(node->GetChild(side)))
            {
                places.push_back({node->GetAsRelationalExpr(), side, rank});
            }
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.m_rank < b.m_rank; });
    // Chosen pairs are disjoint, so a later swap does not disturb a pair already placed. The
    // second test guards against running out of places.
    for (size_t i = 0; (i < chosenPairs.size()) && (2 * i + 1 < places.size()); ++i)
    {
        const Place& first = places[2 * i];
        // To place B and C in ((A x B) x C) x D, A and B change places first. The second place
        // then holds A, which is exchanged with C, giving ((B x C) x A) x D. Reading the occupant
        // anew before each swap is what makes this work.
        SwapTables(first.m_crossJoin->GetChild(first.m_side)->GetAsRelationalExpr(), chosenPairs[i].first);
        const Place& second = places[2 * i + 1];
        SwapTables(second.m_crossJoin->GetChild(second.m_side)->GetAsRelationalExpr(), chosenPairs[i].second);
    }
}

void AEReorderer::SwapTables(AERelationalExpr* first, AERelationalExpr* second)
{
    if (first == second)
    {
        return;
    }
    // Both nodes must be operands of cross joins, which holds for the tables that TablesOf lists.
    AECrossJoin* firstParent = first->GetParent()->GetAsRelationalExpr()->GetAsCrossJoin();
    AECrossJoin* secondParent = second->GetParent()->GetAsRelationalExpr()->GetAsCrossJoin();
    // The sides are noted while both operands are still in place; once they are taken out they can
    // no longer be compared.
    const bool isFirstLeft = (firstParent->GetLeftOperand() == first);
    const bool isSecondLeft = (secondParent->GetLeftOperand() == second);
    AutoPtr<AERelationalExpr> firstNode = isFirstLeft ? firstParent->TakeLeftOperand() : firstParent->TakeRightOperand();
    // Both nodes are out before either is set again. This also covers two operands of one cross
    // join, where A x B simply becomes B x A.
    AutoPtr<AERelationalExpr> secondNode =
        isSecondLeft ? secondParent->TakeLeftOperand() : secondParent->TakeRightOperand();
    if (isFirstLeft)
    {
        firstParent->SetLeftOperand(std::move(secondNode));
    }
    else
    {
        firstParent->SetRightOperand(std::move(secondNode));
    }
    if (isSecondLeft)
    {
        secondParent->SetLeftOperand(std::move(firstNode));
    }
    else
    {
        secondParent->SetRightOperand(std::move(firstNode));
    }
}

} // namespace SQLEngine
} // namespace Orvel
