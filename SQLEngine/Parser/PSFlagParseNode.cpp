/*
 * Turns a keyword flag of the parse tree into text for callers and for logs. One static table,
 * indexed by the flag's numeric value, gives each assigned flag its enumerator name and, where it
 * has one, its keyword text. FlagText widens these texts once and hands out pointers into that
 * shared array, so a node stores only the flag and its context. GetStringValue raises for a flag
 * without text, while GetLogString falls back to the name and then to the number.
 */
#include "SQLEngine/Parser/PSFlagParseNode.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/IParseTreeVisitor.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Parser/PSFlagParseNode.cpp";

constexpr int32_t FLAG_COUNT = 27;

struct FlagRow
{
    const char* m_name; // null for an unassigned value
    const char* m_text; // null for a flag without text
};

// Position is the flag's value, so the order must follow PSFlagValue: the empty rows hold places
// 16 and 22, and without them PS_FLAG_PRIMARY_KEY (17) would read the wrong row.
const FlagRow s_flags[FLAG_COUNT] = {
    {"PS_FLAG_ALL", "ALL"},
    {"PS_FLAG_ALL_PRIVILEGES", nullptr},
    {"PS_FLAG_AND", "AND"},
    {"PS_FLAG_ANY", "ANY"},
    {"PS_FLAG_AS", "AS"},
    {"PS_FLAG_ASC", "ASC"},
    {"PS_FLAG_CASCADE", nullptr},
    {"PS_FLAG_DEFAULT", "DEFAULT"},
    {"PS_FLAG_DELETE", "DELETE"},
    {"PS_FLAG_DESC", "DESC"},
    {"PS_FLAG_DISTINCT", "DISTINCT"},
    {"PS_FLAG_IS", "IS"},
    {"PS_FLAG_NOT", "NOT"},
    {"PS_FLAG_NOT_NULL", "NOT NULL"},
    {"PS_FLAG_NULL", "NULL"},
    {"PS_FLAG_OR", "OR"},
    {nullptr, nullptr},
    {"PS_FLAG_PRIMARY_KEY", "PRIMARY KEY"},
    {"PS_FLAG_PROCEDURE_RETURN", "? = "},
    {"PS_FLAG_PUBLIC", nullptr},
    {"PS_FLAG_RESTRICT", nullptr},
    {"PS_FLAG_SELECT", "SELECT"},
    {nullptr, nullptr},
    {"PS_FLAG_STAR", "*"},
    {"PS_FLAG_UNIQUE", "UNIQUE"},
    {"PS_FLAG_USAGE", nullptr},
    {"PS_FLAG_USER", "USER"},
};

const FlagRow* FindFlag(PSFlagValue flag)
{
    return ((flag < 0) || (flag >= FLAG_COUNT)) ? nullptr : &s_flags[flag];
}

// The texts as shared wide strings, made on first use and never destroyed.
const orvel_wstring* FlagText(PSFlagValue flag)
{
    static const orvel_wstring* const s_texts = [] {
        orvel_wstring* texts = new orvel_wstring[FLAG_COUNT];
        for (int32_t i = 0; i < FLAG_COUNT; ++i)
        {
            // Entries without text stay empty here; the check on m_text below keeps them from
            // being returned.
            if (nullptr != s_flags[i].m_text)
            {
                texts[i] = orvel_wstring::FromAscii(s_flags[i].m_text);
            }
        }
        return texts;
    }();
    const FlagRow* row = FindFlag(flag);
    return ((nullptr == row) || (nullptr == row->m_text)) ? nullptr : &s_texts[flag];
}

} // namespace

PSFlagParseNode::PSFlagParseNode(PSNonTerminalType context, PSFlagValue flag)
    : m_flag(flag), m_context(context)
{}

void PSFlagParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitFlagParseNode(this);
}

const orvel_wstring& PSFlagParseNode::GetStringValue() const
{
    const orvel_wstring* text = FlagText(m_flag);
    if (nullptr == text)
    {
        throw SEInvalidArgumentException("GetStringValue", SOURCE_UNIT, __LINE__);
    }
    return *text;
}

orvel_wstring PSFlagParseNode::GetLogString() const
{
    const orvel_wstring prefix(u"PS_DT_FLAG: ");
    const orvel_wstring* text = FlagText(m_flag);
    if (nullptr != text)
    {
        return prefix + *text;
    }
    // Flag 10 has already returned "PS_DT_FLAG: DISTINCT"; 6 ends as "PS_DT_FLAG: PS_FLAG_CASCADE"
    // and the unassigned 16 as "PS_DT_FLAG: 16".
    const FlagRow* row = FindFlag(m_flag);
    if ((nullptr != row) && (nullptr != row->m_name))
    {
        return prefix + orvel_wstring::FromAscii(row->m_name);
    }
    return prefix + orvel_wstring::FromAscii(std::to_string(static_cast<int32_t>(m_flag)));
}

} // namespace SQLEngine
} // namespace Orvel
