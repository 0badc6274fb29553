/*
 * Turns each visited node into one indented log line, with every Visit method ending in
 * WriteLogString. The caller passes no level: the visitor derives it from the child counts, so
 * nodes must arrive in pre-order and each visitor can serve one tree only.
 */
#include "SQLEngine/Parser/PSParseTreeLogVisitor.h"

#include <string>

#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParseTreeLog.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"

namespace Orvel {
namespace SQLEngine {

// The single 0 in m_pendingDepths is taken off by the last node of the tree, which leaves the list
// empty.
PSParseTreeLogVisitor::PSParseTreeLogVisitor(PSParseTreeLog* log)
    : m_log(log), m_depth(0), m_pendingDepths(1, 0)
{}

void PSParseTreeLogVisitor::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::VisitNullParseNode(PSNullParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::VisitFlagParseNode(PSFlagParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::VisitIdentifierParseNode(PSIdentifierParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::VisitParameterParseNode(PSParameterParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::VisitLiteralParseNode(PSLiteralParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* node)
{
    WriteLogString(node);
}

void PSParseTreeLogVisitor::WriteLogString(PSParseNode* node)
{
    std::string line(4 * static_cast<size_t>(m_depth), ' ');
    line += node->GetLogString().ToUtf8String();
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    m_log->LogDebug("Orvel::SQLEngine", "PSParseTreeLogVisitor", "WriteLogString", "%s", line.c_str());

    // A non-terminal without children counts as a leaf here; otherwise children - 1 below would
    // wrap around.
    const uint64_t children = (PS_DT_NONTERMINAL == node->GetNodeType()) ? node->GetChildCount() : 0;
    if (0 != children)
    {
        ++m_depth;
        // The next node is the first child and uses m_depth itself; the list holds one entry for
        // each later sibling. Say the root has children A and B, and A has two leaves: the root
        // leaves depth 1 and {0, 1}, A leaves depth 2 and {0, 1, 2}, the first leaf takes back 2
        // for the second, and the second takes back 1 for B.
        m_pendingDepths.insert(m_pendingDepths.end(), children - 1, m_depth);
    }
    else if (!m_pendingDepths.empty())
    {
        m_depth = m_pendingDepths.back();
        m_pendingDepths.pop_back();
    }
}

} // namespace SQLEngine
} // namespace Orvel
