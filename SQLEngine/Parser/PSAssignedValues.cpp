/*
 * Finds values in a parsed INSERT, UPDATE, DELETE or SELECT by the column they are assigned to or
 * compared with, and swaps nodes in the tree. One group of operations collects the assigned values
 * and puts NULL over those picked by column name or by a function called in them. The other
 * collects the parts of SET and WHERE expressions that can be computed without reading rows, then
 * plants such a part where another INSERT or SELECT has a NULL literal. Statements are recognised
 * by node type and exact child count, and any other shape gives an empty result or false.
 */
#include "SQLEngine/Parser/PSAssignedValues.h"

#include <vector>

#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseResult.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {

// Accepts null, so callers can test a child that may be absent and go on to its own children only
// when this holds.
bool IsNonTerminal(const PSParseNode* node, PSNonTerminalType type)
{
    return (nullptr != node) && (PS_DT_NONTERMINAL == node->GetNodeType()) &&
           (type == node->GetNonTerminalType());
}

// Reads the node at once, so unlike IsNonTerminal it must not be given null.
bool IsNull(const PSParseNode* node)
{
    return (PS_DT_LITERAL == node->GetNodeType()) && (PS_LT_NULL == node->GetLiteralType());
}

// The positions of the identifiers that name the column: those written as
// it is named, else those equal to it in any case.
std::vector<uint64_t> FindNamed(const std::vector<const PSParseNode*>& names, const orvel_wstring& column)
{
    std::vector<uint64_t> exact;
    std::vector<uint64_t> folded;
    orvel_wstring upperColumn(column);
    upperColumn.ToUpper();
    for (uint64_t i = 0; i < names.size(); ++i)
    {
        // Skipped entries still count in i, since the positions returned index the caller's list.
        if (PS_DT_IDENTIFIER != names[i]->GetNodeType())
        {
            continue;
        }
        orvel_wstring name(names[i]->GetStringValue());
        if (name == column)
        {
            exact.push_back(i);
        }
        name.ToUpper();
        if (name == upperColumn)
        {
            folded.push_back(i);
        }
    }
    // An exact match is in both lists, so only one is returned. For names Id and ID, the column ID
    // gives position 1 alone, while id matches neither exactly and gives 0 and 1.
    return exact.empty() ? folded : exact;
}

// One assigned value: its parent and position there, and the name of the
// column it is assigned to (null when the statement names none).
struct Assigned
{
    PSParseNode* m_parent;
    uint64_t m_position;
    const PSParseNode* m_column;
};

// Lists the values in statement order, row by row for INSERT. Each is kept as parent and position
// rather than as a node, because replacing it means setting the parent's child.
std::vector<Assigned> CollectAssigned(PSParseResult& parsed)
{
    PSParseNode* root = parsed.GetRoot();
    std::vector<Assigned> values;
    if (IsNonTerminal(root, PS_NT_INSERT_STATEMENT) && (2 == root->GetChildCount()) &&
        IsNonTerminal(root->GetChild(1), PS_NT_INSERT_LIST) && (2 == root->GetChild(1)->GetChildCount()))
    {
        // INSERT: 0 table, 1 insert list (0 column list, 1 source).
        PSParseNode* columns = root->GetChild(1)->GetChild(0);
        PSParseNode* source = root->GetChild(1)->GetChild(1);
        // Values are paired with columns by position, so an INSERT without a column list, or one
        // whose source is not a VALUES list, yields nothing.
        if ((PS_DT_NONTERMINAL != columns->GetNodeType()) || !IsNonTerminal(source, PS_NT_TABLE_VALUE_LIST))
        {
            return values;
        }
        for (uint64_t row = 0; row < source->GetChildCount(); ++row)
        {
            PSParseNode* items = source->GetChild(row);
            if (!IsNonTerminal(items, PS_NT_ROW_VALUE_LIST))
            {
                continue;
            }
            // Stops at the shorter of the two lists: a row of two values under three columns gives
            // two entries.
            for (uint64_t at = 0; (at < items->GetChildCount()) && (at < columns->GetChildCount()); ++at)
            {
                values.push_back({items, at, columns->GetChild(at)});
            }
        }
    }
    else if (IsNonTerminal(root, PS_NT_UPDATE_STATEMENT_SEARCHED) && (3 == root->GetChildCount()) &&
             IsNonTerminal(root->GetChild(1), PS_NT_SET_CLAUSE_LIST))
    {
        // UPDATE: 0 table, 1 SET list of (column, value), 2 WHERE.
        PSParseNode* clauses = root->GetChild(1);
        for (uint64_t i = 0; i < clauses->GetChildCount(); ++i)
        {
            PSParseNode* clause = clauses->GetChild(i);
            if (2 == clause->GetChildCount())
            {
                values.push_back({clause, 1, clause->GetChild(0)});
            }
        }
    }
    return values;
}

// Puts NULL in place of the values chosen; true when one was not NULL.
bool SetNull(PSParseResult& parsed, const std::vector<Assigned>& values, const std::vector<bool>& isChosen)
{
    bool isReplaced = false;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const Assigned& value = values[i];
        // A value that is already NULL is left alone and does not count as a change, so repeating
        // the same call returns false.
        if (!isChosen[i] || IsNull(value.m_parent->GetChild(value.m_position)))
        {
            continue;
        }
        PSParseNode* null = new PSLiteralParseNode(orvel_wstring(u"NULL"), PS_LT_NULL);
        // The parse result is given the new node before the tree refers to it.
        parsed.AddNode(null);
        value.m_parent->SetChild(value.m_position, null);
        isReplaced = true;
    }
    return isReplaced;
}

// Searches the subtree for a function name node, compared in upper case; the caller must pass the
// name already in upper case. Nonterminals are searched through all their children until one
// matches, so a call nested in an expression is found too.
bool IsCalledIn(const PSParseNode* node, const orvel_wstring& upperFunction)
{
    if (PS_DT_SCALARORAGGRFN == node->GetNodeType())
    {
        orvel_wstring name(node->GetStringValue());
        name.ToUpper();
        return name == upperFunction;
    }
    if (PS_DT_NONTERMINAL != node->GetNodeType())
    {
        return false;
    }
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        const PSParseNode* child = node->GetChild(i);
        if ((nullptr != child) && IsCalledIn(child, upperFunction))
        {
            return true;
        }
    }
    return false;
}

// Whether the subtree reads a column, a parameter or a query.
bool ReadsRows(const PSParseNode* node)
{
    switch (node->GetNodeType())
    {
    case PS_DT_IDENTIFIER:
    case PS_DT_PARAMETER:
        return true;
    case PS_DT_NONTERMINAL:
        break;
    // Literals and the other leaf nodes depend on no row.
    default:
        return false;
    }
    // These kinds settle the answer by themselves; any other nonterminal reads rows only if
    // something beneath it does.
    switch (node->GetNonTerminalType())
    {
    case PS_NT_COLUMN_REFERENCE:
    case PS_NT_SELECT_STATEMENT:
    case PS_NT_SORTED_SELECT_STATEMENT:
    case PS_NT_TOP_LEVEL_SELECT_STATEMENT:
        return true;
    default:
        break;
    }
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        const PSParseNode* child = node->GetChild(i);
        if ((nullptr != child) && ReadsRows(child))
        {
            return true;
        }
    }
    return false;
}

bool IsComparison(const PSParseNode* node)
{
    if (PS_DT_NONTERMINAL != node->GetNodeType())
    {
        return false;
    }
    switch (node->GetNonTerminalType())
    {
    case PS_NT_EQUALS_OP:
    case PS_NT_NOT_EQUALS_OP:
    case PS_NT_LESS_THAN_OP:
    case PS_NT_LESS_THAN_OR_EQUALS_OP:
    case PS_NT_GREATER_THAN_OP:
    case PS_NT_GREATER_THAN_OR_EQUALS_OP:
    case PS_NT_IN:
    case PS_NT_BETWEEN:
        return true;
    default:
        return false;
    }
}

// The column's name when the operand is one column alone, (a) or a.
PSParseNode* ColumnNamed(PSParseNode* operand)
{
    // Only a list of one is unwrapped; (a, b) stays a row value and names no single column.
    if (IsNonTerminal(operand, PS_NT_ROW_VALUE_LIST) && (1 == operand->GetChildCount()))
    {
        operand = operand->GetChild(0);
    }
    if (!IsNonTerminal(operand, PS_NT_COLUMN_REFERENCE) || (0 == operand->GetChildCount()))
    {
        return nullptr;
    }
    // The column name is the last child of the reference, whatever qualifiers come before it.
    PSParseNode* name = operand->GetChild(operand->GetChildCount() - 1);
    return ((nullptr != name) && (PS_DT_IDENTIFIER == name->GetNodeType())) ? name : nullptr;
}

// Every largest part of the node computed without rows.
void CollectComputed(PSParseNode* node, std::vector<PSParseNode*>& computed)
{
    if (nullptr == node)
    {
        return;
    }
    // Asked before descending, so a part is taken whole and its own pieces are not listed again.
    // In a + (1 + 2) the sum reads a column, so only 1 + 2 is collected; (1 + 2) * 3 is collected
    // once, entire.
    if (PSAssignedValues::IsComputedWithoutRows(node))
    {
        computed.push_back(node);
        return;
    }
    if (PS_DT_NONTERMINAL == node->GetNodeType())
    {
        for (uint64_t i = 0; i < node->GetChildCount(); ++i)
        {
            CollectComputed(node->GetChild(i), computed);
        }
    }
}

// Walks the condition and records, for each comparison whose first operand is a column, the
// computed parts of its other operands.
void CollectCompared(PSParseNode* table, PSParseNode* node,
                     std::vector<PSAssignedValues::ComparedValue>& values)
{
    if ((nullptr == node) || (PS_DT_NONTERMINAL != node->GetNodeType()))
    {
        return;
    }
    // Only the first operand is looked at for the column, so 1 + 2 = a is not recorded, while a =
    // 1 + 2 is.
    PSParseNode* column =
        (IsComparison(node) && (0 < node->GetChildCount())) ? ColumnNamed(node->GetChild(0)) : nullptr;
    // Not a comparison of a column, for instance an AND or the WHERE clause itself, so the search
    // goes on beneath it.
    if (nullptr == column)
    {
        for (uint64_t i = 0; i < node->GetChildCount(); ++i)
        {
            CollectCompared(table, node->GetChild(i), values);
        }
        return;
    }
    std::vector<PSParseNode*> computed;
    // Starts past the column and takes every remaining operand, so one comparison may give several
    // entries with the same column.
    for (uint64_t i = 1; i < node->GetChildCount(); ++i)
    {
        CollectComputed(node->GetChild(i), computed);
    }
    for (PSParseNode* value : computed)
    {
        values.push_back({table, column, value});
    }
}

// The first child of the node that is a NULL literal, by its position; -1 for none.
int64_t FindNullChild(const PSParseNode* node)
{
    // The position is signed because 0 is a valid find and -1 has to mean none.
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        const PSParseNode* child = node->GetChild(i);
        if ((nullptr != child) && (PS_DT_LITERAL == child->GetNodeType()) && IsNull(child))
        {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

} // namespace

// Returns pointers to nodes of the parsed tree itself, not copies. UPDATE t SET a = 1 + 2 WHERE b
// = 3 * 4 gives 1 + 2 with column a, then 3 * 4 with column b, both with table t.
std::vector<PSAssignedValues::ComparedValue>
PSAssignedValues::CollectComparedValues(const PSParseResult& parsed)
{
    // UPDATE: 0 table, 1 SET list, 2 WHERE; DELETE: 0 table, 1 WHERE;
    // SELECT: 3 FROM list, 4 WHERE (of the first under ORDER BY).
    PSParseNode* root = parsed.GetRoot();
    if (IsNonTerminal(root, PS_NT_TOP_LEVEL_SELECT_STATEMENT) && (0 < root->GetChildCount()))
    {
        root = root->GetChild(0);
    }
    PSParseNode* table = nullptr;
    PSParseNode* where = nullptr;
    std::vector<ComparedValue> values;
    if (IsNonTerminal(root, PS_NT_UPDATE_STATEMENT_SEARCHED) && (3 == root->GetChildCount()))
    {
        table = root->GetChild(0);
        where = root->GetChild(2);
        PSParseNode* clauses = root->GetChild(1);
        // The type test stands in the loop condition, so the child count is not read from a SET
        // list that is absent or of another kind.
        for (uint64_t i = 0; IsNonTerminal(clauses, PS_NT_SET_CLAUSE_LIST) && (i < clauses->GetChildCount());
             ++i)
        {
            PSParseNode* clause = clauses->GetChild(i);
            PSParseNode* column = (2 == clause->GetChildCount()) ? clause->GetChild(0) : nullptr;
            // A SET clause names its column by a bare identifier, not by a column reference as in
            // a condition, so ColumnNamed does not apply here.
            if ((nullptr == column) || (PS_DT_IDENTIFIER != column->GetNodeType()))
            {
                continue;
            }
            std::vector<PSParseNode*> computed;
            CollectComputed(clause->GetChild(1), computed);
            for (PSParseNode* value : computed)
            {
                values.push_back({table, column, value});
            }
        }
    }
    else if (IsNonTerminal(root, PS_NT_DELETE_STATEMENT_SEARCHED) && (2 == root->GetChildCount()))
    {
        table = root->GetChild(0);
        where = root->GetChild(1);
    }
    else if (IsNonTerminal(root, PS_NT_SELECT_STATEMENT) && (7 == root->GetChildCount()) &&
             IsNonTerminal(root->GetChild(3), PS_NT_TABLE_REFERENCE_LIST) &&
             (1 == root->GetChild(3)->GetChildCount()))
    {
        // One table read: its key compared wrapped would read other rows.
        PSParseNode* reference = root->GetChild(3)->GetChild(0);
        // A reference of another kind leaves the table null, and the result is then empty.
        table = IsNonTerminal(reference, PS_NT_TABLE_REFERENCE) ? reference->GetChild(0) : nullptr;
        where = root->GetChild(4);
    }
    // Without a WHERE clause an UPDATE still returns what its SET list gave.
    if (IsNonTerminal(table, PS_NT_TABLE_NAME) && IsNonTerminal(where, PS_NT_WHERE_CLAUSE))
    {
        CollectCompared(table, where, values);
    }
    // SET values are gathered before the table is checked, so they are dropped here when the
    // target is not a plain table name.
    return IsNonTerminal(table, PS_NT_TABLE_NAME) ? values : std::vector<ComparedValue>();
}

// Turns a one-column, one-row INSERT holding a NULL into an INSERT of the compared value: with
// table t, column a and value 1 + 2, INSERT INTO x (y) VALUES (NULL) becomes INSERT INTO t (a)
// VALUES (1 + 2). Every check comes before the first change, so on false the statement is as it
// was.
bool PSAssignedValues::InsertInPlace(PSParseResult& insert, const ComparedValue& compared)
{
    // INSERT: 0 table, 1 insert list (0 column list, 1 VALUES rows).
    PSParseNode* root = insert.GetRoot();
    if (!IsNonTerminal(root, PS_NT_INSERT_STATEMENT) || (2 != root->GetChildCount()) ||
        !IsNonTerminal(root->GetChild(1), PS_NT_INSERT_LIST) || (2 != root->GetChild(1)->GetChildCount()))
    {
        return false;
    }
    PSParseNode* columns = root->GetChild(1)->GetChild(0);
    PSParseNode* rows = root->GetChild(1)->GetChild(1);
    if ((PS_DT_NONTERMINAL != columns->GetNodeType()) || (1 != columns->GetChildCount()) ||
        !IsNonTerminal(rows, PS_NT_TABLE_VALUE_LIST) || (1 != rows->GetChildCount()) ||
        !IsNonTerminal(rows->GetChild(0), PS_NT_ROW_VALUE_LIST))
    {
        return false;
    }
    const int64_t null = FindNullChild(rows->GetChild(0));
    if (null < 0)
    {
        return false;
    }
    // The compared nodes themselves are set as children, so after this the INSERT refers to nodes
    // that came from the other statement's tree.
    root->SetChild(0, compared.m_table);
    columns->SetChild(0, compared.m_column);
    rows->GetChild(0)->SetChild(static_cast<uint64_t>(null), compared.m_value);
    return true;
}

// True for an operator, function, CASE or typed literal with no column, parameter or query inside.
// A bare literal is not a nonterminal and gives false, as there is nothing to compute: 1 + 2
// qualifies, while 3 and a + 1 do not.
bool PSAssignedValues::IsComputedWithoutRows(const PSParseNode* node)
{
    if (PS_DT_NONTERMINAL != node->GetNodeType())
    {
        return false;
    }
    switch (node->GetNonTerminalType())
    {
    case PS_NT_BINARY_MINUS_SIGN:
    case PS_NT_BINARY_PLUS_SIGN:
    case PS_NT_MULTIPLICATION_SIGN:
    case PS_NT_DIVISION_SIGN:
    case PS_NT_CONCAT_SIGN:
    case PS_NT_UNARY_MINUS_SIGN:
    case PS_NT_UNARY_PLUS_SIGN:
    case PS_NT_FUNC:
    case PS_NT_SEARCHED_CASE:
    case PS_NT_SIMPLE_CASE:
    case PS_NT_COALESCE:
    case PS_NT_NULLIF:
    case PS_NT_DATE_LITERAL_STR:
    case PS_NT_TIME_LITERAL:
    case PS_NT_TIMESTAMP_LITERAL:
    case PS_NT_GUID_LITERAL:
        return !ReadsRows(node);
    default:
        return false;
    }
}

// Goes through the parse result's node list instead of walking the tree, and replaces one NULL
// only: the first found in the order of that list. False means there was none and nothing changed.
bool PSAssignedValues::SelectInPlaceOfNull(PSParseResult& select, PSParseNode* value)
{
    for (PSParseNode* node : select.GetNodes())
    {
        // Only nonterminals are asked for children.
        const int64_t null = (PS_DT_NONTERMINAL == node->GetNodeType()) ? FindNullChild(node) : -1;
        if (null >= 0)
        {
            node->SetChild(static_cast<uint64_t>(null), value);
            return true;
        }
    }
    return false;
}

// Covers every row of an INSERT. For (a, b) VALUES (1, 2), (3, 4) and column b, the names run a,
// b, a, b, positions 1 and 3 are chosen, and the rows become (1, NULL), (3, NULL). Returns false
// when the column is not assigned or its values are already NULL.
bool PSAssignedValues::SetNullForColumn(PSParseResult& parsed, const orvel_wstring& column)
{
    const std::vector<Assigned> values = CollectAssigned(parsed);
    std::vector<const PSParseNode*> names;
    for (const Assigned& value : values)
    {
        names.push_back(value.m_column);
    }
    std::vector<bool> isChosen(values.size(), false);
    // The names were added in the order of the values, so a position in one list is valid in the
    // other.
    for (const uint64_t at : FindNamed(names, column))
    {
        isChosen[at] = true;
    }
    return SetNull(parsed, values, isChosen);
}

// Replaces the whole assigned value, not just the call within it: with function f, SET a = 1 +
// f(2) becomes SET a = NULL.
bool PSAssignedValues::SetNullWhereCalled(PSParseResult& parsed, const orvel_wstring& function)
{
    orvel_wstring upperFunction(function);
    // Folded once here, as IsCalledIn folds only the name it reads from the tree.
    upperFunction.ToUpper();
    const std::vector<Assigned> values = CollectAssigned(parsed);
    std::vector<bool> isChosen;
    for (const Assigned& value : values)
    {
        isChosen.push_back(IsCalledIn(value.m_parent->GetChild(value.m_position), upperFunction));
    }
    return SetNull(parsed, values, isChosen);
}

} // namespace SQLEngine
} // namespace Orvel
