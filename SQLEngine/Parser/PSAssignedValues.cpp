#include "SQLEngine/Parser/PSAssignedValues.h"

#include <vector>

#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseResult.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {

bool IsNonTerminal(const PSParseNode* node, PSNonTerminalType type)
{
    return (nullptr != node) && (PS_DT_NONTERMINAL == node->GetNodeType()) &&
           (type == node->GetNonTerminalType());
}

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
        if (!isChosen[i] || IsNull(value.m_parent->GetChild(value.m_position)))
        {
            continue;
        }
        PSParseNode* null = new PSLiteralParseNode(orvel_wstring(u"NULL"), PS_LT_NULL);
        parsed.AddNode(null);
        value.m_parent->SetChild(value.m_position, null);
        isReplaced = true;
    }
    return isReplaced;
}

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

} // namespace

bool PSAssignedValues::SetNullForColumn(PSParseResult& parsed, const orvel_wstring& column)
{
    const std::vector<Assigned> values = CollectAssigned(parsed);
    std::vector<const PSParseNode*> names;
    for (const Assigned& value : values)
    {
        names.push_back(value.m_column);
    }
    std::vector<bool> isChosen(values.size(), false);
    for (const uint64_t at : FindNamed(names, column))
    {
        isChosen[at] = true;
    }
    return SetNull(parsed, values, isChosen);
}

bool PSAssignedValues::SetNullWhereCalled(PSParseResult& parsed, const orvel_wstring& function)
{
    orvel_wstring upperFunction(function);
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
