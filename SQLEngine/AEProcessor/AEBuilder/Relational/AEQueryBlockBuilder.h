#pragma once

#include <cstdint>
#include <map>

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// One query block, SELECT [DISTINCT] list [FROM ...] [WHERE ...]
// [GROUP BY ...] [HAVING ...] with TOP or LIMIT, built clause by clause
// (the scope's clause follows: FROM, WHERE, GROUP BY, HAVING, select list,
// ORDER BY, TOP/LIMIT) and assembled bottom-up: the FROM tree (or
// AEDummyTable), AESelect (WHERE), AEAggregate, AESelect (HAVING), AEProject
// (unnamed values renamed EXPR_n), AEDistinct, AETop. A statement ORDER BY
// pending in the scope is resolved against the select list; keys not in it
// become hidden select-list columns.
//
// HAVING without GROUP BY makes the whole input one group: the query
// aggregates (with no grouping expression) and the HAVING filter stands
// above the aggregation, so SELECT 1 FROM t HAVING 1 = 0 returns no row.
class AEQueryBlockBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    // A null scope is "InvalidArgument".
    explicit AEQueryBlockBuilder(AEQueryScope* scope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    void BuildWhere(PSParseNode* node);
    void BuildGroupBy(PSParseNode* node, PSParseNode* selectList);
    void BuildHaving(PSParseNode* node);
    void BuildSelectList(PSParseNode* node);
    void BuildOrderBy(PSParseNode* node);
    // Refuses a column of this query that a sub-query of the select list or
    // ORDER BY read raw, now that the query turns out to aggregate.
    void CheckNonGroupedColumns();
    void BuildAggregation();
    void NameColumns();
    void BuildTop(PSParseNode* node);

    Support::AutoPtr<AEValueList> m_groupingList;
    std::map<uint64_t, uint64_t> m_groupingMap;
    Support::AutoPtr<AEBooleanExpr> m_havingCondition;
    Support::AutoPtr<AEValueList> m_selectList;
};

} // namespace SQLEngine
} // namespace Orvel
