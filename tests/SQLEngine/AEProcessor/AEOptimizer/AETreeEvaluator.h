#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvel {
namespace SQLEngine {

class AEColumn;
class AENode;

namespace Test {

// A small evaluator of AE trees for the optimizer's tests, where no
// execution tree exists yet: tables (the rig's base tables by name, and the
// scripted store's results with the rows they carry), selections,
// projections of values, joins of every kind, cross joins, derived tables,
// DISTINCT and ORDER BY (rows come back sorted anyway); conditions of AND,
// OR, NOT, comparisons, IS NULL and IN lists over columns, literals and NULL,
// in SQL's three-valued logic; and, given the evaluator, EXISTS and value
// sub-queries, correlated ones too (columns of enclosing rows resolve
// outwards). Anything else fails the evaluation (std::logic_error).
//
// Cells are text (numbers compare as numbers when both sides are numbers);
// a NULL cell is empty.
class AETreeEvaluator
{
public:
    using Cell = std::optional<std::string>;
    using Row = std::vector<Cell>;
    // Resolves a column reference to its cell in the row being evaluated.
    using ColumnResolver = std::function<Cell(AEColumn*)>;

    // The rows of a relational node (or a query's operand), as sorted rows
    // of text with NULL as "NULL", the form of the SQLite oracle.
    std::vector<std::vector<std::string>> SortedRows(AENode* node) const;

    // Whether the condition holds (true), fails (false) or is unknown. The
    // evaluator, when given, evaluates sub-queries, whose columns of
    // enclosing rows go to the resolver.
    static std::optional<bool> Holds(AENode* condition, const ColumnResolver& resolve,
                                     const AETreeEvaluator* subQueries = nullptr);
    static Cell Value(AENode* value, const ColumnResolver& resolve, const AETreeEvaluator* subQueries = nullptr);

    // The base tables' rows, by table name.
    std::map<std::string, std::vector<Row>> m_tables;

private:
    struct Relation
    {
        // Per column: the named relational node and its column number.
        std::vector<std::pair<const AENode*, uint16_t>> m_sources;
        std::vector<Row> m_rows;
    };

    // The outer resolver, when given, resolves columns of enclosing rows.
    Relation Evaluate(AENode* node, const ColumnResolver* outer = nullptr) const;
    Relation EvaluateJoin(AENode* node, const ColumnResolver* outer) const;
    static ColumnResolver ResolverFor(const Relation& relation, const Row& row,
                                      const ColumnResolver* outer = nullptr);
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
