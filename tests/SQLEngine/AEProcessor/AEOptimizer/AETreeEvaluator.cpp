/*
 * Computes the rows of a relational tree in memory by walking its nodes. SortedRows starts
 * Evaluate at the given node; Evaluate recurses into the operands and yields a Relation, whose
 * m_sources tell which node and column number stand behind the cell at the same position of a row.
 * Holds and Value work out conditions and values for one row through a resolver from ResolverFor,
 * and go back into Evaluate for sub-queries. m_tables must be filled before a tree with unscripted
 * tables is evaluated. Node types without a case end in Unsupported, which throws.
 */
#include "tests/SQLEngine/AEProcessor/AEOptimizer/AETreeEvaluator.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/ScriptedHandlerFactory.h"
#include "tests/SQLEngine/Executor/ETree/Boolean/ComparisonTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

bool AsNumber(const std::string& text, double& number)
{
    // Without this check an empty text would count as the number 0, since strtod stops at its
    // start and finds the terminator there.
    if (text.empty())
    {
        return false;
    }
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    // The whole text has to parse: "12" is a number, while "12x" stops at the x and stays text.
    return '\0' == *end;
}

// -1, 0 or 1.
int Compare(const std::string& left, const std::string& right)
{
    double l = 0;
    double r = 0;
    // One side that is not a number makes both compare as text: "10" against "9" gives 1, but "10"
    // against "9a" gives -1.
    if (AsNumber(left, l) && AsNumber(right, r))
    {
        return (l < r) ? -1 : ((l > r) ? 1 : 0);
    }
    return (left < right) ? -1 : ((left > right) ? 1 : 0);
}

// Being noreturn, it can end a function that returns a value, as in Holds, Value and Evaluate. The
// exception type matters too: the scripted handlers' SetRows catches std::logic_error and marks
// the result as having no rows.
[[noreturn]] void Unsupported(const AENode* node)
{
    throw std::logic_error("not evaluated: " + node->GetLogString().ToUtf8String());
}

} // namespace

std::optional<bool> AETreeEvaluator::Holds(AENode* condition, const ColumnResolver& resolve,
                                           const AETreeEvaluator* subQueries)
{
    switch (condition->GetNodeType())
    {
    case AE_NT_BOOLEAN_TRUE:
        return true;
    case AE_NT_AND:
    {
        // Both operands are worked out before either is looked at, so an unsupported node on the
        // right throws even when the left side is already false.
        const std::optional<bool> left = Holds(condition->GetChild(0), resolve, subQueries);
        const std::optional<bool> right = Holds(condition->GetChild(1), resolve, subQueries);
        // An empty optional is not equal to false, so this matches a known false only. False wins
        // over unknown: NULL = 1 AND 1 = 2 is false.
        if ((left == false) || (right == false))
        {
            return false;
        }
        // In a boolean context an optional tells whether it has a value, not which one. With false
        // ruled out above, two known operands must both be true; otherwise the result is unknown.
        return (left && right) ? std::optional<bool>(true) : std::nullopt;
    }
    case AE_NT_OR:
    {
        const std::optional<bool> left = Holds(condition->GetChild(0), resolve, subQueries);
        const std::optional<bool> right = Holds(condition->GetChild(1), resolve, subQueries);
        if ((left == true) || (right == true))
        {
            return true;
        }
        // The mirror image of AND: true was ruled out above, so two known operands are both false,
        // and one unknown operand leaves the result unknown.
        return (left && right) ? std::optional<bool>(false) : std::nullopt;
    }
    case AE_NT_NOT:
    {
        const std::optional<bool> operand = Holds(condition->GetChild(0), resolve, subQueries);
        return operand ? std::optional<bool>(!*operand) : std::nullopt;
    }
    case AE_NT_NULL_PREDICATE:
        // IS NULL gives true or false and never unknown, unlike a comparison with a NULL operand.
        return !Value(condition->GetChild(0), resolve, subQueries).has_value();
    case AE_NT_COMPARISON:
    {
        const Cell left = Value(condition->GetChild(0), resolve, subQueries);
        const Cell right = Value(condition->GetChild(1), resolve, subQueries);
        if (!left || !right)
        {
            return std::nullopt;
        }
        return ComparisonTest::Holds(condition->GetAsBooleanExpr()->GetAsComparison()->GetComparisonOp(),
                                     Compare(*left, *right));
    }
    case AE_NT_IN_PREDICATE:
    {
        AENode* list = condition->GetChild(1);
        // An IN whose right side is not a value list, such as a sub-query, leaves the switch and
        // is refused below.
        if (AE_NT_VALUE_LIST != list->GetNodeType())
        {
            break;
        }
        const Cell probe = Value(condition->GetChild(0), resolve, subQueries);
        // Like an OR of equalities.
        std::optional<bool> holds = false;
        for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
        {
            const Cell element = Value(list->GetChild(i), resolve, subQueries);
            if (probe && element && (0 == Compare(*probe, *element)))
            {
                return true;
            }
            // A NULL on either side makes the answer unknown unless a later element matches: 1 IN
            // (NULL, 2) is unknown, 1 IN (NULL, 1) is true. An empty list stays false.
            if (!probe || !element)
            {
                holds = std::nullopt;
            }
        }
        return holds;
    }
    case AE_NT_EXISTS_PREDICATE:
        if (nullptr != subQueries)
        {
            // The current resolver becomes the outer one of the sub-query, which is how a
            // correlated column reaches the enclosing row.
            return !subQueries->Evaluate(condition->GetChild(0), &resolve).m_rows.empty();
        }
        break;
    default:
        break;
    }
    Unsupported(condition);
}

AETreeEvaluator::Cell AETreeEvaluator::Value(AENode* value, const ColumnResolver& resolve,
                                             const AETreeEvaluator* subQueries)
{
    switch (value->GetNodeType())
    {
    case AE_NT_VALUE_LIST:
    case AE_NT_RENAME:
        // A wrapper around a single value stands for that value; a longer list has no single cell
        // and is refused.
        if (1 == value->GetNumChildren())
        {
            return Value(value->GetChild(0), resolve, subQueries);
        }
        break;
    case AE_NT_NULL:
        return std::nullopt;
    case AE_NT_LITERAL:
        return static_cast<AELiteral*>(value->GetAsValueExpr())->GetLiteralValue().ToUtf8String();
    case AE_NT_COLUMN:
        return resolve(value->GetAsValueExpr()->GetAsColumn());
    case AE_NT_VALUE_SUBQUERY:
        if (nullptr != subQueries)
        {
            // The first row's cell, NULL without rows.
            const Relation rows = subQueries->Evaluate(value->GetChild(0), &resolve);
            return rows.m_rows.empty() ? Cell() : rows.m_rows.front().front();
        }
        break;
    default:
        break;
    }
    Unsupported(value);
}

AETreeEvaluator::ColumnResolver AETreeEvaluator::ResolverFor(const Relation& relation, const Row& row,
                                                             const ColumnResolver* outer)
{
    // The relation and the row are captured by reference and the outer resolver by pointer, so the
    // resolver must not outlive them. The callers use it within the expression that creates it.
    return [&relation, &row, outer](AEColumn* column) -> Cell {
        for (size_t i = 0; i < relation.m_sources.size(); ++i)
        {
            // Columns are matched by the address of the node they name, not by text, so two uses
            // of one table under different nodes stay apart.
            if ((relation.m_sources[i].first == column->GetNamedRelationalExpr()) &&
                (relation.m_sources[i].second == column->GetColumnNum()))
            {
                return row[i];
            }
        }
        if (nullptr != outer)
        {
            // The enclosing rows are asked after the own row, one level at a time, until a
            // resolver without an outer one throws.
            return (*outer)(column);
        }
        Unsupported(column);
    };
}

AETreeEvaluator::Relation AETreeEvaluator::Evaluate(AENode* node, const ColumnResolver* outer) const
{
    Relation relation;
    switch (node->GetNodeType())
    {
    case AE_NT_QUERY:
    case AE_NT_SORT:
        return Evaluate(node->GetChild(0), outer);
    case AE_NT_TABLE:
    {
        AETable* table = node->GetAsRelationalExpr()->GetAsTable();
        for (uint16_t i = 0; i < table->GetColumnCount(); ++i)
        {
            relation.m_sources.emplace_back(node, i);
        }
        ScriptedResult* scripted = dynamic_cast<ScriptedResult*>(table->GetTable().Get());
        if (nullptr != scripted)
        {
            // A scripted result whose rows could not be worked out must not pass for an empty
            // table, so it fails the evaluation.
            if (!scripted->m_hasRows)
            {
                Unsupported(node);
            }
            relation.m_rows = scripted->m_rows;
            return relation;
        }
        auto found = m_tables.find(TableName(table->GetTable().Get()));
        if (m_tables.end() == found)
        {
            Unsupported(node);
        }
        relation.m_rows = found->second;
        return relation;
    }
    case AE_NT_SELECT:
    {
        Relation operand = Evaluate(node->GetChild(0), outer);
        relation.m_sources = operand.m_sources;
        for (const Row& row : operand.m_rows)
        {
            // Unknown drops the row just as false does, hence the comparison with true.
            if (Holds(node->GetChild(1), ResolverFor(operand, row, outer), this) == true)
            {
                relation.m_rows.push_back(row);
            }
        }
        return relation;
    }
    case AE_NT_PROJECT:
    {
        Relation operand = Evaluate(node->GetChild(0), outer);
        AENode* list = node->GetChild(1);
        for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
        {
            // From here on the columns belong to the projection node, numbered by list position;
            // the operand's sources are visible to the list's values alone.
            relation.m_sources.emplace_back(node, static_cast<uint16_t>(i));
        }
        for (const Row& row : operand.m_rows)
        {
            Row projected;
            for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
            {
                projected.push_back(Value(list->GetChild(i), ResolverFor(operand, row, outer), this));
            }
            relation.m_rows.push_back(projected);
        }
        return relation;
    }
    case AE_NT_SUBQUERY:
    {
        relation = Evaluate(node->GetChild(0), outer);
        for (size_t i = 0; i < relation.m_sources.size(); ++i)
        {
            // The rows stay as they are, but columns outside the derived table name this node
            // instead of the nodes within.
            relation.m_sources[i] = {node, static_cast<uint16_t>(i)};
        }
        return relation;
    }
    case AE_NT_DISTINCT:
    {
        relation = Evaluate(node->GetChild(0), outer);
        std::set<Row> seen;
        std::vector<Row> rows;
        for (const Row& row : relation.m_rows)
        {
            // The first of equal rows is kept, in order. Empty cells equal each other, so NULLs
            // count as duplicates; cells compare as text here, so "1" and "1.0" stay two rows.
            if (seen.insert(row).second)
            {
                rows.push_back(row);
            }
        }
        relation.m_rows = rows;
        return relation;
    }
    case AE_NT_JOIN:
    case AE_NT_CROSS_JOIN:
        return EvaluateJoin(node, outer);
    default:
        break;
    }
    Unsupported(node);
}

AETreeEvaluator::Relation AETreeEvaluator::EvaluateJoin(AENode* node, const ColumnResolver* outer) const
{
    const Relation left = Evaluate(node->GetChild(0), outer);
    const Relation right = Evaluate(node->GetChild(1), outer);
    const bool isJoin = (AE_NT_JOIN == node->GetNodeType());
    // A cross join counts as an inner join whose condition is not looked at, so no unmatched rows
    // are added for it.
    const int32_t type = isJoin ? node->GetAsRelationalExpr()->GetAsJoin()->GetJoinType() : AE_INNER_JOIN;
    Relation relation;
    // The sources must be complete before the loop, since the resolver for the condition looks up
    // columns of both sides in them.
    relation.m_sources = left.m_sources;
    relation.m_sources.insert(relation.m_sources.end(), right.m_sources.begin(), right.m_sources.end());
    std::vector<bool> rightMatched(right.m_rows.size(), false);
    for (const Row& l : left.m_rows)
    {
        bool matched = false;
        for (size_t r = 0; r < right.m_rows.size(); ++r)
        {
            Row joined = l;
            joined.insert(joined.end(), right.m_rows[r].begin(), right.m_rows[r].end());
            if (!isJoin || (Holds(node->GetChild(2), ResolverFor(relation, joined, outer), this) == true))
            {
                matched = true;
                rightMatched[r] = true;
                relation.m_rows.push_back(joined);
            }
        }
        if (!matched && ((AE_LEFT_OUTER_JOIN == type) || (AE_FULL_OUTER_JOIN == type)))
        {
            Row joined = l;
            // The added cells are empty, that is NULL: a left row of 3 cells joined with a side of
            // 2 columns grows to 5.
            joined.resize(relation.m_sources.size());
            relation.m_rows.push_back(joined);
        }
    }
    // Right rows can be judged unmatched only after the last left row has been tried.
    if ((AE_RIGHT_OUTER_JOIN == type) || (AE_FULL_OUTER_JOIN == type))
    {
        for (size_t r = 0; r < right.m_rows.size(); ++r)
        {
            if (!rightMatched[r])
            {
                Row joined(left.m_sources.size());
                joined.insert(joined.end(), right.m_rows[r].begin(), right.m_rows[r].end());
                relation.m_rows.push_back(joined);
            }
        }
    }
    return relation;
}

std::vector<std::vector<std::string>> AETreeEvaluator::SortedRows(AENode* node) const
{
    std::vector<std::vector<std::string>> rows;
    // The temporary relation lives until the loop ends, because the loop's range reference binds
    // to its member.
    for (const Row& row : Evaluate(node).m_rows)
    {
        std::vector<std::string> text;
        for (const Cell& cell : row)
        {
            text.push_back(cell ? *cell : std::string("NULL"));
        }
        rows.push_back(text);
    }
    // The order is that of text, so "10" comes before "9"; rows to compare with must be sorted the
    // same way. Duplicate rows are kept.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
