#include "SQLEngine/Parser/PSAssignedValues.h"

#include <utility>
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

} // namespace

bool PSAssignedValues::SetNull(PSParseResult& parsed, const orvel_wstring& column)
{
    PSParseNode* root = parsed.GetRoot();
    // (parent, position) of each value assigned to the column.
    std::vector<std::pair<PSParseNode*, uint64_t>> values;
    if (IsNonTerminal(root, PS_NT_INSERT_STATEMENT) && (2 == root->GetChildCount()) &&
        IsNonTerminal(root->GetChild(1), PS_NT_INSERT_LIST) && (2 == root->GetChild(1)->GetChildCount()))
    {
        // INSERT: 0 table, 1 insert list (0 column list, 1 source).
        PSParseNode* columns = root->GetChild(1)->GetChild(0);
        PSParseNode* source = root->GetChild(1)->GetChild(1);
        if ((PS_DT_NONTERMINAL != columns->GetNodeType()) || !IsNonTerminal(source, PS_NT_TABLE_VALUE_LIST))
        {
            return false;
        }
        std::vector<const PSParseNode*> names;
        for (uint64_t i = 0; i < columns->GetChildCount(); ++i)
        {
            names.push_back(columns->GetChild(i));
        }
        for (const uint64_t at : FindNamed(names, column))
        {
            for (uint64_t row = 0; row < source->GetChildCount(); ++row)
            {
                PSParseNode* items = source->GetChild(row);
                if (IsNonTerminal(items, PS_NT_ROW_VALUE_LIST) && (at < items->GetChildCount()))
                {
                    values.emplace_back(items, at);
                }
            }
        }
    }
    else if (IsNonTerminal(root, PS_NT_UPDATE_STATEMENT_SEARCHED) && (3 == root->GetChildCount()) &&
             IsNonTerminal(root->GetChild(1), PS_NT_SET_CLAUSE_LIST))
    {
        // UPDATE: 0 table, 1 SET list of (column, value), 2 WHERE.
        PSParseNode* clauses = root->GetChild(1);
        std::vector<const PSParseNode*> names;
        for (uint64_t i = 0; i < clauses->GetChildCount(); ++i)
        {
            PSParseNode* clause = clauses->GetChild(i);
            names.push_back((2 == clause->GetChildCount()) ? clause->GetChild(0) : clause);
        }
        for (const uint64_t at : FindNamed(names, column))
        {
            values.emplace_back(clauses->GetChild(at), 1);
        }
    }
    bool isReplaced = false;
    for (const auto& value : values)
    {
        if (IsNull(value.first->GetChild(value.second)))
        {
            continue;
        }
        PSParseNode* null = new PSLiteralParseNode(orvel_wstring(u"NULL"), PS_LT_NULL);
        parsed.AddNode(null);
        value.first->SetChild(value.second, null);
        isReplaced = true;
    }
    return isReplaced;
}

} // namespace SQLEngine
} // namespace Orvel
