#pragma once

#include <map>
#include <string>
#include <vector>

namespace Orvel {
namespace SQLEngine {

class AENode;

namespace Test {

// A small evaluator of query trees over rows held in memory, for holding the
// rows a rewritten tree gives against SQLite's rows for the same SQL text.
// It knows tables, derived tables, selections, joins of every kind,
// projections of values, DISTINCT, ORDER BY (ignored: rows come back
// sorted), comparisons, AND, OR, NOT, IS NULL, IN lists, EXISTS and value
// sub-queries (correlated ones too), columns, literals and NULL; anything
// else fails the running test with its log string.
//
// Cells are text in SQLite's forms, "NULL" for NULL; a cell that reads whole
// as a number compares as a number, any other as text.
class AETreeEvaluator
{
public:
    using Row = std::vector<std::string>;
    using Rows = std::vector<Row>;

    // The rows of each table, by table name.
    explicit AETreeEvaluator(std::map<std::string, Rows> tables) : m_tables(std::move(tables)) {}

    // The rows of a query statement, sorted.
    Rows Evaluate(AENode* statement) const;

private:
    std::map<std::string, Rows> m_tables;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
