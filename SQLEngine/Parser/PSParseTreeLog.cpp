/*
 * Writes a parse tree by walking it with an explicit stack and sending each node to a visitor,
 * which logs the line through this same object.
 */
#include "SQLEngine/Parser/PSParseTreeLog.h"

#include <vector>

#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseTreeLogVisitor.h"

namespace Orvel {
namespace SQLEngine {

void PSParseTreeLog::FormatLine(int32_t level, const char* namespaceName, const char* className,
                                const char* functionName, const char* format, std::string& lineFormat)
{
    // Records that the bare format does not take fall back to the plain log's line.
    if (!AETreeLog::FormatBareLine(level, format, lineFormat))
    {
        DSILog::FormatLine(level, namespaceName, className, functionName, format, lineFormat);
    }
}

void PSParseTreeLog::LogParseTree(PSParseNode* root)
{
    if (nullptr == root)
    {
        return;
    }
    // One visitor serves the whole walk, because it carries the indentation depth from node to
    // node.
    PSParseTreeLogVisitor visitor(this);
    std::vector<PSParseNode*> pending(1, root);
    while (!pending.empty())
    {
        PSParseNode* node = pending.back();
        pending.pop_back();
        node->Accept(&visitor);
        if (PS_DT_NONTERMINAL == node->GetNodeType())
        {
            // Last child first, so that child 0 comes next.
            for (uint64_t i = node->GetChildCount(); i > 0; --i)
            {
                // Everything below child 0 is thus visited before child 1 leaves the stack, the
                // order the visitor's depth tracking relies on.
                pending.push_back(node->GetChild(i - 1));
            }
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
