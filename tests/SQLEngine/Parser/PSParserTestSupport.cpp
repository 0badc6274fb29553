/*
 * Turns parser output into plain strings that tests can compare with expected text. TreeText and
 * ShapeText both walk a tree with their own stack of pending work instead of recursion, so the
 * depth of the tree does not use up the call stack. ParseText runs the parser and hands the root
 * to TreeText, or turns an engine error into text.
 */
#include "tests/SQLEngine/Parser/PSParserTestSupport.h"

#include <utility>
#include <vector>

#include "SQLEngine/Parser/PSNonTerminalMaps.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSParserLimits.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace SQLEngine {
namespace ParserTest {

std::string TreeText(const PSParseNode* root)
{
    std::string text;
    std::vector<std::pair<const PSParseNode*, size_t>> pending;
    // A null root leaves the stack empty, so the result is an empty string.
    if (nullptr != root)
    {
        pending.emplace_back(root, 0);
    }
    while (!pending.empty())
    {
        const PSParseNode* node = pending.back().first;
        const size_t depth = pending.back().second;
        pending.pop_back();
        text += std::string(4 * depth, ' ') + node->GetLogString().ToUtf8String() + "\n";
        if (PS_DT_NONTERMINAL == node->GetNodeType())
        {
            // The stack gives back the last entry first, so children go on from last to first.
            // With children A and B, B is pushed before A, and A's whole subtree is written before
            // B.
            for (uint64_t i = node->GetChildCount(); i > 0; --i)
            {
                pending.emplace_back(node->GetChild(i - 1), depth + 1);
            }
        }
    }
    return text;
}

std::string ShapeText(const PSParseNode* root)
{
    std::string text;
    // A node, or the text to write (for the brackets and commas).
    std::vector<std::pair<const PSParseNode*, const char*>> pending;
    if (nullptr != root)
    {
        pending.emplace_back(root, nullptr);
    }
    while (!pending.empty())
    {
        const PSParseNode* node = pending.back().first;
        const char* punctuation = pending.back().second;
        pending.pop_back();
        // A null node marks an entry that holds only punctuation.
        if (nullptr == node)
        {
            text += punctuation;
            continue;
        }
        text += node->GetLogString().ToUtf8String();
        if ((PS_DT_NONTERMINAL == node->GetNodeType()) && (node->GetChildCount() > 0))
        {
            // The pieces are pushed in the reverse of the order they are written. For N with
            // children A and B the pushes are "]", B, ",", A, "[", which pop as N[A,B]. A
            // non-terminal without children gets no brackets.
            pending.emplace_back(nullptr, "]");
            for (uint64_t i = node->GetChildCount(); i > 0; --i)
            {
                pending.emplace_back(node->GetChild(i - 1), nullptr);
                if (i > 1)
                {
                    pending.emplace_back(nullptr, ",");
                }
            }
            pending.emplace_back(nullptr, "[");
        }
    }
    return text;
}

std::string ParseText(const std::string& utf8Sql)
{
    PSNonTerminalMaps::Initialize();
    try
    {
        PSParserLimits limits(nullptr, false);
        PSParser parser(&limits, Support::orvel_wstring::FromUtf8(utf8Sql));
        Support::AutoPtr<PSParseResult> result = parser.Parse();
        // The text is built while result still holds the tree, and the returned string does not
        // depend on it. "(no tree)" keeps a null result apart from a null root, which gives an
        // empty string.
        return result.IsNull() ? std::string("(no tree)") : TreeText(result->GetRoot());
    }
    catch (const Support::ErrorException& e)
    {
        // A key K with parameters a and b becomes "error: K | a | b". Other exception types pass
        // through to the caller.
        std::string text = "error: " + e.GetMessageKey().ToUtf8String();
        for (const Support::orvel_wstring& parameter : e.GetMessageParameters())
        {
            text += " | " + parameter.ToUtf8String();
        }
        return text;
    }
}

} // namespace ParserTest
} // namespace SQLEngine
} // namespace Orvel
