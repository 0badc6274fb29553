#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/AETreeEvaluator.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace Orvel {
namespace SQLEngine {

class AENode;
class AERelationalExpr;

namespace Test {

// A condition or value as one line, for scripts and records: columns as
// "table.column", literals by their text, comparisons as "t.a GT 1",
// "(x AND y)", "(x OR y)", "NOT x", "x IS NULL"; other nodes by their log
// string with their children in parentheses.
std::string ConditionText(const AENode* node);

// A result set of the scripted data store: the columns it delivers, a table
// name ("t" for results over t, "agg", "project" and "join" for new shapes)
// and what it stands for, shown as its catalog in braces ("{t[t.a GT 1]}",
// "{agg(t)}", "{AE_INNER_JOIN(t,u)[t.a EQ u.a]}" ...). A joined result
// resolves the columns of its two sides (left columns first), unless told to
// resolve none.
class ScriptedResult : public TestTable
{
public:
    ScriptedResult(const std::string& description, const std::string& name,
                   const std::vector<TestColumn>& columns);

    int16_t ResolveColumn(Support::SharedPtr<DSIExtResultSet> joinedTable, uint16_t columnNumber) override;
    using TestTable::ResolveColumn;

    std::string m_description;
    // The rows it delivers, when the store could work them out (filters,
    // joins, projections of values, DISTINCT and sorts over rows it knows).
    bool m_hasRows = false;
    std::vector<AETreeEvaluator::Row> m_rows;
    DSIExtResultSet* m_left = nullptr;
    DSIExtResultSet* m_right = nullptr;
    uint16_t m_leftColumnCount = 0;
    bool m_resolvesNothing = false;
};

// The description of a table of the store: a scripted result's, else the
// table's name; and the table's name alone.
std::string DescribeTable(DSIExtResultSet* table);
std::string TableName(DSIExtResultSet* table);
// The columns a result over the expression (or the table) delivers.
std::vector<TestColumn> ColumnsOf(AERelationalExpr* expression);
std::vector<TestColumn> ColumnsOf(DSIExtResultSet* table);

// A data store whose pass-down handlers follow a script and record every
// offer. Every creator makes a handler unless its kind is in m_noHandler;
// the kinds are "filter", "join", "aggregate", "union", "project",
// "distinct", "top" and "sort".
//
// Filter and join handlers take the conditions listed (by ConditionText);
// their result is null when nothing was taken (unless m_resultWhenNothingTaken)
// or when m_nullResult is set. A filter over a filtered result keeps the
// earlier conditions: its description adds "[condition]" for each one taken.
// The other handlers take their operation when its kind is in m_accepting;
// the sort handler then takes m_sortKeys keys (-1: all) with m_sortCode.
//
// The record (m_record) has one line per call, such as
//   "filter t: t.a GT 1 -> yes", "filter t: result t[t.a GT 1]",
//   "aggregate t -> agg(t)", "sort t: 2 keys, code 0 -> sort(t)".
class ScriptedHandlerFactory : public DSIExtOperationHandlerFactory
{
public:
    void SetPassdownContext(int64_t passdownContext) override;
    Support::AutoPtr<IAggregationHandler>
    CreateAggregationHandler(Support::SharedPtr<DSIExtResultSet> table) override;
    Support::AutoPtr<IBooleanExprHandler>
    CreateFilterHandler(Support::SharedPtr<DSIExtResultSet> table) override;
    Support::AutoPtr<IJoinHandler> CreateJoinHandler(Support::SharedPtr<DSIExtResultSet> leftTable,
                                                     Support::SharedPtr<DSIExtResultSet> rightTable,
                                                     int32_t joinType) override;
    Support::AutoPtr<IUnionHandler>
    CreateUnionHandler(Support::SharedPtr<DSIExtResultSet> leftTable,
                       Support::SharedPtr<DSIExtResultSet> rightTable) override;
    Support::AutoPtr<IProjectionHandler>
    CreateProjectionHandler(Support::SharedPtr<DSIExtResultSet> table) override;
    Support::AutoPtr<IDistinctHandler>
    CreateDistinctHandler(Support::SharedPtr<DSIExtResultSet> table) override;
    Support::AutoPtr<ITopHandler> CreateTopHandler(Support::SharedPtr<DSIExtResultSet> table) override;
    Support::AutoPtr<ISortHandler> CreateSortHandler(Support::SharedPtr<DSIExtResultSet> table) override;

    // Back to the first script: every creator makes a handler that takes
    // nothing; the record is emptied.
    void Reset();
    // The record as one text, a line each.
    std::string Record() const;
    bool Makes(const char* kind) const { return 0 == m_noHandler.count(kind); }
    bool Accepts(const char* kind) const { return 0 != m_accepting.count(kind); }

    std::set<std::string> m_noHandler;
    std::set<std::string> m_accepting;
    std::set<std::string> m_filterClauses;
    std::set<std::string> m_joinClauses;
    bool m_canHandleMoreClauses = true;
    bool m_resultWhenNothingTaken = false;
    bool m_nullResult = false;
    bool m_joinResolvesNothing = false;
    // A condition (ConditionText) on whose offer the handler throws
    // ("COExecutionFailed").
    std::string m_throwOn;
    int32_t m_sortKeys = -1;
    int32_t m_sortCode = 0;
    std::vector<std::string> m_record;
    // The rows of the base tables by name, from which results get theirs;
    // none when null.
    const std::map<std::string, std::vector<AETreeEvaluator::Row>>* m_data = nullptr;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
