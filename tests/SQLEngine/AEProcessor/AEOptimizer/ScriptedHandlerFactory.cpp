/*
 * Plays a data store whose handlers accept or refuse operations by a test's script and write down
 * what they were asked. ScriptedHandlerFactory creates a handler per operation where Makes agrees;
 * the handler gets conditions or a whole node through Passdown and answers with a ScriptedResult
 * in place of the operand. Filters, joins and sorts take their parts first and build the result in
 * CreateResult. Handlers share the factory's settings and its m_record by plain pointer, so the
 * factory must outlive them. Where operand rows are known, filters, joins, projections, DISTINCT
 * and sorts also give their results rows, using AETreeEvaluator for conditions and values.
 */
#include "tests/SQLEngine/AEProcessor/AEOptimizer/ScriptedHandlerFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

#include "DSI/IColumns.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using namespace Orvel::Support;

namespace {

std::string Utf8(const orvel_wstring& text)
{
    return text.ToUtf8String();
}

// The text after the log string's "Class: " prefix.
std::string LogTail(const AENode* node)
{
    const std::string log = Utf8(node->GetLogString());
    // The first ": " ends the prefix, so "X: a: b" gives "a: b"; a log string without one is
    // returned whole.
    const size_t colon = log.find(": ");
    return (std::string::npos == colon) ? log : log.substr(colon + 2);
}

// Calls back into ConditionText, so the two recurse down the tree together; a null child reads
// "null".
std::string ChildText(const AENode* node, uint64_t index)
{
    return ConditionText(node->GetChild(index));
}

TestColumn ColumnOf(DSI::IColumn* column)
{
    orvel_wstring name;
    column->GetName(name);
    const int16_t sqlType = column->GetMetadata()->GetSqlType();
    // The column size is kept for these four character types; other types get 0.
    const bool isCharacter = (SQL_CHAR == sqlType) || (SQL_VARCHAR == sqlType) || (SQL_WCHAR == sqlType) ||
                             (SQL_WVARCHAR == sqlType);
    return TestColumn{name, sqlType, isCharacter ? static_cast<uint32_t>(column->GetColumnSize()) : 0u,
                      column->GetColumnMetadata()->m_nullable};
}

using Row = AETreeEvaluator::Row;

// The rows of a table as the store knows them; false when it does not.
bool RowsOf(ScriptedHandlerFactory* factory, DSIExtResultSet* table, std::vector<Row>& rows)
{
    // A scripted result answers for itself and is not looked up in m_data, even when its name
    // equals that of a base table.
    ScriptedResult* scripted = dynamic_cast<ScriptedResult*>(table);
    if (nullptr != scripted)
    {
        rows = scripted->m_rows;
        // The rows are copied even when they are not valid, so callers must go by the returned
        // flag.
        return scripted->m_hasRows;
    }
    if (nullptr == factory->m_data)
    {
        return false;
    }
    // Base rows are found by table name alone, without catalog or schema.
    auto found = factory->m_data->find(TableName(table));
    if (factory->m_data->end() == found)
    {
        return false;
    }
    rows = found->second;
    return true;
}

// A column of a condition or value over one table, by its number.
AETreeEvaluator::ColumnResolver ByNumber(const Row& row)
{
    // The row is captured by reference and must outlive the resolver. The table the column names
    // is ignored, which is right for a single operand only. A number beyond the row makes at()
    // throw std::out_of_range, a std::logic_error that SetRows catches.
    return [&row](AEColumn* column) { return row.at(column->GetColumnNum()); };
}

// Works out the rows of a new result; a result whose rows the evaluator
// cannot work out has none.
void SetRows(ScriptedResult* result, const std::function<std::vector<Row>()>& rows)
{
    try
    {
        // The rows are assigned after the function has returned, so a failure halfway leaves no
        // partial rows behind.
        result->m_rows = rows();
        result->m_hasRows = true;
    }
    catch (const std::logic_error&)
    {
        // The result itself stays usable for checks of the tree's shape; evaluating a tree that
        // contains it throws. Exceptions of other kinds pass through.
        result->m_hasRows = false;
    }
}

// One boolean handler for filters and joins: takes the scripted conditions
// and describes its result by what it took.
class ScriptedConditionHandler : public IJoinHandler
{
public:
    // The clause set is held by pointer and read at each Passdown, so changes a test makes to the
    // factory's set count for handlers that exist already.
    ScriptedConditionHandler(ScriptedHandlerFactory* factory, const std::string& kind,
                             const std::string& subject, const std::set<std::string>* clauses)
        : m_factory(factory), m_kind(kind), m_subject(subject), m_clauses(clauses)
    {}

    bool CanHandleMoreClauses() override { return m_factory->m_canHandleMoreClauses; }
    bool Passdown(AEBooleanExpr* expression) override
    {
        const std::string text = ConditionText(expression);
        // Comes before the recording, so a clause that throws leaves no line in m_record.
        if (text == m_factory->m_throwOn)
        {
            throw ErrorException(DIAG_HY000, 4, orvel_wstring(u"COExecutionFailed"));
        }
        // A clause is taken when its ConditionText equals a scripted text exactly, spacing and
        // parentheses included.
        const bool taken = 0 != m_clauses->count(text);
        m_factory->m_record.push_back(m_kind + " " + m_subject + ": " + text + " -> " +
                                      (taken ? "yes" : "no"));
        if (taken)
        {
            // The accepted texts are strung together in the order they came: subject t with the
            // clauses c1 and c2 is later described as t[c1][c2].
            m_taken += "[" + text + "]";
            m_takenExpressions.push_back(expression);
        }
        return taken;
    }
    SharedPtr<DSIExtResultSet> CreateResult() override
    {
        SharedPtr<DSIExtResultSet> result;
        // m_nullResult wins over everything else. Otherwise a result needs at least one taken
        // clause, unless the script wants one even when nothing was taken.
        if (!m_factory->m_nullResult && (!m_taken.empty() || m_factory->m_resultWhenNothingTaken))
        {
            result = MakeResult(m_subject + m_taken);
        }
        // A null result is recorded as well, so a test can tell it from a CreateResult that was
        // not called.
        m_factory->m_record.push_back(m_kind + " " + m_subject + ": result " +
                                      (result.IsNull() ? std::string("null") : DescribeTable(result.Get())));
        return result;
    }

protected:
    // Supplies the part in which filter and join differ: columns, name and rows of the result. The
    // description already holds the subject and the taken clauses.
    virtual SharedPtr<DSIExtResultSet> MakeResult(const std::string& description) = 0;

    // Not owned.
    ScriptedHandlerFactory* m_factory;
    // Still in the tree when the result is made.
    std::vector<AEBooleanExpr*> m_takenExpressions;

private:
    std::string m_kind;
    std::string m_subject;
    const std::set<std::string>* m_clauses;
    std::string m_taken;
};

// Keeps the name and columns of its table, so column numbers mean the same before and after the
// filter; only the rows become fewer.
class ScriptedFilter : public ScriptedConditionHandler
{
public:
    ScriptedFilter(ScriptedHandlerFactory* factory, SharedPtr<DSIExtResultSet> table)
        : ScriptedConditionHandler(factory, "filter", DescribeTable(table.Get()), &factory->m_filterClauses),
          m_table(table)
    {}

protected:
    SharedPtr<DSIExtResultSet> MakeResult(const std::string& description) override
    {
        ScriptedResult* result =
            new ScriptedResult(description, TableName(m_table.Get()), ColumnsOf(m_table.Get()));
        // Takes ownership before the rows are worked out, so the result is released if something
        // throws; the plain pointer remains for access to the ScriptedResult members.
        SharedPtr<DSIExtResultSet> held(result);
        std::vector<Row> base;
        // With unknown operand rows the result is still made, just without rows being set.
        if (RowsOf(m_factory, m_table.Get(), base))
        {
            SetRows(result, [&]() {
                std::vector<Row> rows;
                for (const Row& row : base)
                {
                    bool holds = true;
                    for (AEBooleanExpr* expression : m_takenExpressions)
                    {
                        // The taken clauses are joined by AND, and one that is false or unknown
                        // drops the row. With no clause taken every row stays. No evaluator is
                        // passed, so reaching a sub-query throws and SetRows marks the result as
                        // without rows.
                        holds = holds && (AETreeEvaluator::Holds(expression, ByNumber(row)) == true);
                    }
                    if (holds)
                    {
                        rows.push_back(row);
                    }
                }
                return rows;
            });
        }
        return held;
    }

private:
    SharedPtr<DSIExtResultSet> m_table;
};

// Puts two tables together into one result that has the left columns followed by the right ones.
// The description names the join type and both operands, as in type(left,right), before the taken
// clauses.
class ScriptedJoin : public ScriptedConditionHandler
{
public:
    ScriptedJoin(ScriptedHandlerFactory* factory, SharedPtr<DSIExtResultSet> left,
                 SharedPtr<DSIExtResultSet> right, int32_t joinType)
        : ScriptedConditionHandler(factory, "join",
                                   Utf8(AEJoin::JoinTypeToString(joinType)) + "(" +
                                       DescribeTable(left.Get()) + "," + DescribeTable(right.Get()) + ")",
                                   &factory->m_joinClauses),
          m_left(left), m_right(right), m_joinType(joinType)
    {}

protected:
    SharedPtr<DSIExtResultSet> MakeResult(const std::string& description) override
    {
        std::vector<TestColumn> columns = ColumnsOf(m_left.Get());
        const std::vector<TestColumn> right = ColumnsOf(m_right.Get());
        columns.insert(columns.end(), right.begin(), right.end());
        ScriptedResult* joined = new ScriptedResult(description, "join", columns);
        // ResolveColumn later compares the joined tables with these two by address to find out
        // which side a column belongs to.
        joined->m_left = m_left.Get();
        joined->m_right = m_right.Get();
        // The offset of the right side: with 3 left columns, column 1 of the right table becomes
        // column 4 of the result.
        joined->m_leftColumnCount = static_cast<uint16_t>(ColumnsOf(m_left.Get()).size());
        joined->m_resolvesNothing = m_factory->m_joinResolvesNothing;
        SharedPtr<DSIExtResultSet> held(joined);
        std::vector<Row> leftRows;
        std::vector<Row> rightRows;
        // The rows of both sides must be known; an unknown side leaves the joined result without
        // rows.
        if (RowsOf(m_factory, m_left.Get(), leftRows) && RowsOf(m_factory, m_right.Get(), rightRows))
        {
            SetRows(joined, [&]() { return JoinRows(leftRows, rightRows); });
        }
        return held;
    }

private:
    // The joined rows: a column of the condition names one side's table.
    std::vector<Row> JoinRows(const std::vector<Row>& left, const std::vector<Row>& right) const
    {
        // The widths come from the tables and not from the rows, so padding is right even when one
        // side has no rows at all.
        const size_t leftWidth = ColumnsOf(m_left.Get()).size();
        const size_t width = leftWidth + ColumnsOf(m_right.Get()).size();
        std::vector<Row> rows;
        std::vector<bool> rightMatched(right.size(), false);
        for (const Row& l : left)
        {
            bool matched = false;
            for (size_t r = 0; r < right.size(); ++r)
            {
                Row joined = l;
                joined.insert(joined.end(), right[r].begin(), right[r].end());
                bool holds = true;
                // With no clause taken the row pair holds, which makes an inner join a cross
                // product.
                for (AEBooleanExpr* expression : m_takenExpressions)
                {
                    holds = holds &&
                            (AETreeEvaluator::Holds(expression, [&](AEColumn* column) {
                                 // The column number counts within its own table, so the start of
                                 // that table's side is added: with a left width of 3, column 1 of
                                 // the right table is cell 4.
                                 return joined.at(SideOffset(column, leftWidth) + column->GetColumnNum());
                             }) == true);
                }
                if (holds)
                {
                    matched = true;
                    rightMatched[r] = true;
                    rows.push_back(joined);
                }
            }
            if (!matched && ((AE_LEFT_OUTER_JOIN == m_joinType) || (AE_FULL_OUTER_JOIN == m_joinType)))
            {
                // The left row goes in first and is then widened; the new cells are empty, which
                // stands for NULL.
                rows.push_back(l);
                rows.back().resize(width);
            }
        }
        for (size_t r = 0; r < right.size(); ++r)
        {
            // Runs after all left rows were tried, as rightMatched is not final before that. The
            // NULL cells go in front here, to keep the left columns first.
            if (!rightMatched[r] &&
                ((AE_RIGHT_OUTER_JOIN == m_joinType) || (AE_FULL_OUTER_JOIN == m_joinType)))
            {
                Row joined(leftWidth);
                joined.insert(joined.end(), right[r].begin(), right[r].end());
                rows.push_back(joined);
            }
        }
        return rows;
    }

    // Where the columns of the column's side start in a joined row.
    size_t SideOffset(AEColumn* column, size_t leftWidth) const
    {
        AENamedRelationalExpr* named = column->GetNamedRelationalExpr();
        // The side is told by the table a column names, so a column of a derived table or
        // projection cannot be placed. The exception ends in SetRows, and the join has no rows.
        if (AE_NT_TABLE != named->GetNodeType())
        {
            throw std::logic_error("join condition column of no table");
        }
        // Compares table objects by address; a table that is not the left operand counts as the
        // right one.
        return (named->GetAsTable()->GetTable().Get() == m_left.Get()) ? 0 : leftWidth;
    }

    SharedPtr<DSIExtResultSet> m_left;
    SharedPtr<DSIExtResultSet> m_right;
    int32_t m_joinType;
};

// The operation handlers that take a whole node: yes or no by the script.
// The rows of the result, when given, come from the operand's rows.
SharedPtr<DSIExtResultSet>
Decide(ScriptedHandlerFactory* factory, const char* kind, const std::string& subject, const std::string& name,
       const std::vector<TestColumn>& columns, DSIExtResultSet* operand = nullptr,
       const std::function<std::vector<Row>(const std::vector<Row>&)>& rows = nullptr)
{
    SharedPtr<DSIExtResultSet> result;
    // A refusal leaves the result null, which is what the handlers hand back as their "no".
    if (factory->Accepts(kind))
    {
        ScriptedResult* made = new ScriptedResult(std::string(kind) + "(" + subject + ")", name, columns);
        // The shared pointer takes over before the rows are computed, so made stays valid for
        // SetRows and is released on an exception.
        result = made;
        std::vector<Row> operandRows;
        // Needs a row function, an operand and known operand rows; if one is missing, the result
        // is made without rows being set.
        if (rows && (nullptr != operand) && RowsOf(factory, operand, operandRows))
        {
            SetRows(made, [&]() { return rows(operandRows); });
        }
    }
    // Written for yes and no alike. A refused DISTINCT over t reads "distinct t -> no", an
    // accepted one "distinct t -> distinct(t)".
    factory->m_record.push_back(std::string(kind) + " " + subject + " -> " +
                                (result.IsNull() ? std::string("no") : DescribeTable(result.Get())));
    return result;
}

// Takes the columns from the aggregate node rather than from the table, since grouping changes
// them. No row function is passed, so Decide sets no rows.
class ScriptedAggregation : public IAggregationHandler
{
public:
    ScriptedAggregation(ScriptedHandlerFactory* factory, SharedPtr<DSIExtResultSet> table)
        : m_factory(factory), m_table(table)
    {}

    SharedPtr<DSIExtResultSet> Passdown(AEAggregate* aggregate) override
    {
        return Decide(m_factory, "aggregate", DescribeTable(m_table.Get()), "agg",
                      ColumnsOf(static_cast<AERelationalExpr*>(aggregate)));
    }

private:
    ScriptedHandlerFactory* m_factory;
    SharedPtr<DSIExtResultSet> m_table;
};

// The result looks like its operand in name and columns. The node itself is not read, and no rows
// are set.
class ScriptedTop : public ITopHandler
{
public:
    ScriptedTop(ScriptedHandlerFactory* factory, SharedPtr<DSIExtResultSet> table)
        : m_factory(factory), m_table(table)
    {}

    SharedPtr<DSIExtResultSet> Passdown(AETop*) override
    {
        return Decide(m_factory, "top", DescribeTable(m_table.Get()), TableName(m_table.Get()),
                      ColumnsOf(m_table.Get()));
    }

private:
    ScriptedHandlerFactory* m_factory;
    SharedPtr<DSIExtResultSet> m_table;
};

// Works out its rows in the same way as the evaluator's DISTINCT, so a tree gives the same rows
// whether the node was passed down or not.
class ScriptedDistinct : public IDistinctHandler
{
public:
    ScriptedDistinct(ScriptedHandlerFactory* factory, SharedPtr<DSIExtResultSet> table)
        : m_factory(factory), m_table(table)
    {}

    SharedPtr<DSIExtResultSet> Passdown(AEDistinct*) override
    {
        return Decide(m_factory, "distinct", DescribeTable(m_table.Get()), TableName(m_table.Get()),
                      ColumnsOf(m_table.Get()), m_table.Get(), [](const std::vector<Row>& rows) {
                          std::set<Row> seen;
                          std::vector<Row> distinct;
                          for (const Row& row : rows)
                          {
                              // insert reports whether the row was new, so the first of equal rows
                              // stays and the order is kept. Empty cells are equal to each other,
                              // so rows that differ in nothing but NULLs are one.
                              if (seen.insert(row).second)
                              {
                                  distinct.push_back(row);
                              }
                          }
                          return distinct;
                      });
    }

private:
    ScriptedHandlerFactory* m_factory;
    SharedPtr<DSIExtResultSet> m_table;
};

// Takes name and columns from the left operand, while the description names both sides. No rows
// are set.
class ScriptedUnion : public IUnionHandler
{
public:
    ScriptedUnion(ScriptedHandlerFactory* factory, SharedPtr<DSIExtResultSet> left,
                  SharedPtr<DSIExtResultSet> right)
        : m_factory(factory), m_left(left), m_right(right)
    {}

    SharedPtr<DSIExtResultSet> Passdown(AEUnion*) override
    {
        return Decide(m_factory, "union", DescribeTable(m_left.Get()) + "," + DescribeTable(m_right.Get()),
                      TableName(m_left.Get()), ColumnsOf(m_left.Get()));
    }

private:
    ScriptedHandlerFactory* m_factory;
    SharedPtr<DSIExtResultSet> m_left;
    SharedPtr<DSIExtResultSet> m_right;
};

// Answers in two steps: Passdown tells how many leading sort keys the store takes, and
// CreateResult makes the result without looking at that number again.
class ScriptedSort : public ISortHandler
{
public:
    ScriptedSort(ScriptedHandlerFactory* factory, SharedPtr<DSIExtResultSet> table)
        : m_factory(factory), m_table(table)
    {}

    uint16_t Passdown(AESort* sort, int32_t& sortCode) override
    {
        const size_t keys = sort->GetSortSpecs().size();
        // A negative m_sortKeys means all keys, and the number is capped at what the sort has. For
        // 3 keys, -1 gives 3, 2 gives 2 and 5 gives 3; a refused sort gives 0.
        const uint16_t taken =
            !m_factory->Accepts("sort")
                ? 0
                : static_cast<uint16_t>(
                      (m_factory->m_sortKeys < 0) ? keys : std::min<size_t>(keys, m_factory->m_sortKeys));
        // Set on each call, also when no key is taken, so the caller's variable is not left as it
        // was.
        sortCode = m_factory->m_sortCode;
        m_factory->m_record.push_back("sort " + DescribeTable(m_table.Get()) + ": " + std::to_string(taken) +
                                      " of " + std::to_string(keys) + " keys, code " +
                                      std::to_string(sortCode));
        return taken;
    }
    SharedPtr<DSIExtResultSet> CreateResult() override
    {
        ScriptedResult* sorted = new ScriptedResult("sort(" + DescribeTable(m_table.Get()) + ")",
                                                    TableName(m_table.Get()), ColumnsOf(m_table.Get()));
        // Owns the result from here on; sorted is used below to fill in its rows.
        SharedPtr<DSIExtResultSet> result(sorted);
        // The same rows; the tests compare them sorted.
        sorted->m_hasRows = RowsOf(m_factory, m_table.Get(), sorted->m_rows);
        m_factory->m_record.push_back("sort " + DescribeTable(m_table.Get()) + ": result " +
                                      DescribeTable(result.Get()));
        return result;
    }

private:
    ScriptedHandlerFactory* m_factory;
    SharedPtr<DSIExtResultSet> m_table;
};

// Unlike the other handlers it returns a tree node: an AETable around the result, which can stand
// where the projection stood.
class ScriptedProjection : public IProjectionHandler
{
public:
    ScriptedProjection(ScriptedHandlerFactory* factory, SharedPtr<DSIExtResultSet> table)
        : m_factory(factory), m_table(table)
    {}

    AutoPtr<AERelationalExpr> Passdown(AEProject* projection) override
    {
        // A projection may come without a table, as for a SELECT without FROM. Decide then gets a
        // null operand and sets no rows.
        const std::string subject = m_table.IsNull() ? std::string("no table") : DescribeTable(m_table.Get());
        AENode* list = projection->GetProjectionList();
        // The columns are those of the projection node. The lambda holds a plain pointer to the
        // list, which is enough because Decide runs it before returning.
        SharedPtr<DSIExtResultSet> result = Decide(
            m_factory, "project", subject, "project", ColumnsOf(static_cast<AERelationalExpr*>(projection)),
            m_table.Get(), [list](const std::vector<Row>& rows) {
                std::vector<Row> projected;
                for (const Row& row : rows)
                {
                    Row values;
                    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
                    {
                        // Without an evaluator a sub-query in the list throws, as do other values
                        // the evaluator does not handle, and the whole result is left without
                        // rows.
                        values.push_back(AETreeEvaluator::Value(list->GetChild(i), ByNumber(row)));
                    }
                    projected.push_back(values);
                }
                return projected;
            });
        // An empty pointer means the projection was not taken.
        return result.IsNull() ? AutoPtr<AERelationalExpr>() : AutoPtr<AERelationalExpr>(new AETable(result));
    }

private:
    ScriptedHandlerFactory* m_factory;
    SharedPtr<DSIExtResultSet> m_table;
};

} // namespace

// The text is more than a display form: the scripted clauses and m_throwOn are compared with it
// and it goes into m_record. A change of format here changes which clauses are taken.
std::string ConditionText(const AENode* node)
{
    if (nullptr == node)
    {
        return "null";
    }
    switch (node->GetNodeType())
    {
    case AE_NT_AND:
        // The parentheses are written at every level, so nesting shows: ((a AND b) AND c) differs
        // from (a AND (b AND c)).
        return "(" + ChildText(node, 0) + " AND " + ChildText(node, 1) + ")";
    case AE_NT_OR:
        return "(" + ChildText(node, 0) + " OR " + ChildText(node, 1) + ")";
    case AE_NT_NOT:
        return "NOT " + ChildText(node, 0);
    case AE_NT_NULL_PREDICATE:
        return ChildText(node, 0) + " IS NULL";
    case AE_NT_COMPARISON:
        // The operator comes from the node's log string, after its class prefix.
        return ChildText(node, 0) + " " + LogTail(node) + " " + ChildText(node, 1);
    case AE_NT_PARAMETER:
        return "?";
    case AE_NT_LITERAL:
        return Utf8(static_cast<const AELiteral*>(node->GetAsValueExpr())->GetLiteralValue());
    case AE_NT_COLUMN:
    {
        // "ks"."t"."a" or "x"."a": the last two parts, unquoted.
        std::string name = LogTail(node);
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        // For ks.t.a the last dot is at 4 and the one before at 2, so the text from 3 on, t.a, is
        // returned. For x.a there is no earlier dot and the name stays whole.
        const size_t last = name.rfind('.');
        // A dot at position 0 is left out because last - 1 would wrap around and the search would
        // start from the end again.
        const size_t before =
            (std::string::npos == last || 0 == last) ? std::string::npos : name.rfind('.', last - 1);
        return (std::string::npos == before) ? name : name.substr(before + 1);
    }
    case AE_NT_VALUE_LIST:
        // A list of one value reads like the value itself, just as AETreeEvaluator::Value treats
        // it; longer lists take the general form below.
        if (1 == node->GetNumChildren())
        {
            return ChildText(node, 0);
        }
        break;
    default:
        break;
    }
    std::string text = Utf8(node->GetLogString());
    // The general form is the log string up to its first semicolon, then the children in
    // parentheses: "X; more" with children a and b becomes X(a, b), and without children just X.
    const size_t semicolon = text.find(';');
    if (std::string::npos != semicolon)
    {
        text.erase(semicolon);
    }
    if (0 == node->GetNumChildren())
    {
        return text;
    }
    text += "(";
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        text += (0 == i ? "" : ", ") + ChildText(node, i);
    }
    return text + ")";
}

// The braces go into the table definition only. m_description keeps the bare text, so descriptions
// nest cleanly when a result becomes the operand of another handler, as in distinct(t[c1]).
ScriptedResult::ScriptedResult(const std::string& description, const std::string& name,
                               const std::vector<TestColumn>& columns)
    : TestTable(TestTableDefinition{orvel_wstring::FromUtf8("{" + description + "}"), orvel_wstring(),
                                    orvel_wstring::FromUtf8(name), columns}),
      m_description(description)
{}

// Maps a column of one joined table to its number in the join result, where -1 means that it
// cannot be resolved.
int16_t ScriptedResult::ResolveColumn(SharedPtr<DSIExtResultSet> joinedTable, uint16_t columnNumber)
{
    // Lets a test play a join result that knows none of its columns, even those of its own two
    // sides.
    if (m_resolvesNothing)
    {
        return -1;
    }
    if (joinedTable.Get() == m_left)
    {
        return static_cast<int16_t>(columnNumber);
    }
    if (joinedTable.Get() == m_right)
    {
        // The right columns follow the left ones: with a left count of 3, column 0 becomes 3.
        return static_cast<int16_t>(m_leftColumnCount + columnNumber);
    }
    return -1;
}

// Tells how a scripted result came about, or gives the plain name of another table. Handlers use
// it for the subject in their records, so a chain of passed down operations can be read from one
// line.
std::string DescribeTable(DSIExtResultSet* table)
{
    ScriptedResult* scripted = dynamic_cast<ScriptedResult*>(table);
    if (nullptr != scripted)
    {
        return scripted->m_description;
    }
    return TableName(table);
}

// The name is also the key of the row lookups, both in RowsOf and in AETreeEvaluator's m_tables.
std::string TableName(DSIExtResultSet* table)
{
    orvel_wstring name;
    table->GetTableName(name);
    return Utf8(name);
}

// Gives the columns a node would deliver, for results that replace the node itself.
std::vector<TestColumn> ColumnsOf(AERelationalExpr* expression)
{
    std::vector<TestColumn> columns;
    for (uint16_t i = 0; i < expression->GetColumnCount(); ++i)
    {
        columns.push_back(ColumnOf(expression->GetColumn(i)));
    }
    return columns;
}

// Gives a table's select columns in order; their positions are the column numbers that conditions
// and ResolveColumn use.
std::vector<TestColumn> ColumnsOf(DSIExtResultSet* table)
{
    std::vector<TestColumn> columns;
    DSI::IColumns* list = table->GetSelectColumns();
    for (uint16_t i = 0; i < list->GetColumnCount(); ++i)
    {
        columns.push_back(ColumnOf(list->GetColumn(i)));
    }
    return columns;
}

void ScriptedHandlerFactory::SetPassdownContext(int64_t passdownContext)
{
    // The base class still gets the context; the record just adds a line for it, in order with the
    // handler calls.
    DSIExtOperationHandlerFactory::SetPassdownContext(passdownContext);
    m_record.push_back("context " + std::to_string(passdownContext));
}

AutoPtr<IAggregationHandler>
ScriptedHandlerFactory::CreateAggregationHandler(SharedPtr<DSIExtResultSet> table)
{
    // An empty pointer says that the store has no handler for the operation at all. That differs
    // from a handler that exists and then refuses the node through Accepts. The other Create
    // methods follow the same pattern.
    return Makes("aggregate") ? AutoPtr<IAggregationHandler>(new ScriptedAggregation(this, table))
                              : AutoPtr<IAggregationHandler>();
}

AutoPtr<IBooleanExprHandler> ScriptedHandlerFactory::CreateFilterHandler(SharedPtr<DSIExtResultSet> table)
{
    return Makes("filter") ? AutoPtr<IBooleanExprHandler>(new ScriptedFilter(this, table))
                           : AutoPtr<IBooleanExprHandler>();
}

AutoPtr<IJoinHandler> ScriptedHandlerFactory::CreateJoinHandler(SharedPtr<DSIExtResultSet> leftTable,
                                                                SharedPtr<DSIExtResultSet> rightTable,
                                                                int32_t joinType)
{
    // The join type goes into the handler, where it decides both the description and which
    // unmatched rows are kept.
    return Makes("join") ? AutoPtr<IJoinHandler>(new ScriptedJoin(this, leftTable, rightTable, joinType))
                         : AutoPtr<IJoinHandler>();
}

AutoPtr<IUnionHandler> ScriptedHandlerFactory::CreateUnionHandler(SharedPtr<DSIExtResultSet> leftTable,
                                                                  SharedPtr<DSIExtResultSet> rightTable)
{
    return Makes("union") ? AutoPtr<IUnionHandler>(new ScriptedUnion(this, leftTable, rightTable))
                          : AutoPtr<IUnionHandler>();
}

AutoPtr<IProjectionHandler> ScriptedHandlerFactory::CreateProjectionHandler(SharedPtr<DSIExtResultSet> table)
{
    // The table may be null here; ScriptedProjection copes with that.
    return Makes("project") ? AutoPtr<IProjectionHandler>(new ScriptedProjection(this, table))
                            : AutoPtr<IProjectionHandler>();
}

AutoPtr<IDistinctHandler> ScriptedHandlerFactory::CreateDistinctHandler(SharedPtr<DSIExtResultSet> table)
{
    return Makes("distinct") ? AutoPtr<IDistinctHandler>(new ScriptedDistinct(this, table))
                             : AutoPtr<IDistinctHandler>();
}

AutoPtr<ITopHandler> ScriptedHandlerFactory::CreateTopHandler(SharedPtr<DSIExtResultSet> table)
{
    return Makes("top") ? AutoPtr<ITopHandler>(new ScriptedTop(this, table)) : AutoPtr<ITopHandler>();
}

AutoPtr<ISortHandler> ScriptedHandlerFactory::CreateSortHandler(SharedPtr<DSIExtResultSet> table)
{
    return Makes("sort") ? AutoPtr<ISortHandler>(new ScriptedSort(this, table)) : AutoPtr<ISortHandler>();
}

// Brings the script and the record back to their starting values. m_data is left alone, so the
// base tables keep their rows for the next script.
void ScriptedHandlerFactory::Reset()
{
    m_noHandler.clear();
    m_accepting.clear();
    m_filterClauses.clear();
    m_joinClauses.clear();
    // Handlers ask for more clauses by default, so a test that wants an early stop has to set this
    // to false after the reset.
    m_canHandleMoreClauses = true;
    m_resultWhenNothingTaken = false;
    m_nullResult = false;
    m_joinResolvesNothing = false;
    m_throwOn.clear();
    // Negative stands for all sort keys, see ScriptedSort::Passdown; 0 would take none.
    m_sortKeys = -1;
    m_sortCode = 0;
    m_record.clear();
}

// Ends each entry with a newline, the last one too, so an expected text needs it as well; an empty
// record gives an empty text.
std::string ScriptedHandlerFactory::Record() const
{
    std::string text;
    for (const std::string& line : m_record)
    {
        text += line + "\n";
    }
    return text;
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
