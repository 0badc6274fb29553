/*
 * Dumps an expression tree as GraphViz text. The walker hands out the nodes one by one, and each
 * visited node writes the lines for its children, so the edges appear without recursion here.
 */
#include "SQLEngine/AETree/AEGraphVizLogVisitor.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {

orvel_wstring EscapedLogString(const AENode* node)
{
    orvel_wstring text = node->GetLogString();
    // Backslashes must go first: done second, this would double the ones just put before quotes,
    // and the quote would end the string again.
    text.ReplaceAll(orvel_wstring(u"\\"), orvel_wstring(u"\\\\"));
    text.ReplaceAll(orvel_wstring(u"\""), orvel_wstring(u"\\\""));
    return text;
}

// The node's name in the graph: its log string and its address, quoted.
// Double quotes and backslashes inside the log string are escaped, so that
// every name stays one GraphViz string.
orvel_wstring GraphName(const AENode* node)
{
    char address[32];
    // A 64-bit address has at most 20 decimal digits, so 32 characters hold it with its
    // terminator.
    std::snprintf(address, sizeof(address), "%" PRIuPTR, reinterpret_cast<uintptr_t>(node));
    return orvel_wstring(u"\"") + EscapedLogString(node) + orvel_wstring::FromAscii(address) +
           orvel_wstring(u"\"");
}

} // namespace

void AEGraphVizLogVisitor::WriteTree(Support::IFile* file, AENode* root)
{
    AEGraphVizLogVisitor visitor(file);
    visitor.WriteLine(orvel_wstring(u"digraph query {"));
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        walker.GetNext()->Accept(&visitor);
    }
    visitor.WriteLine(orvel_wstring(u"}"));
}

void AEGraphVizLogVisitor::DefaultVisit(AENode* node)
{
    // Built at the first child present, so a leaf writes nothing. A tree of one node therefore
    // gives an empty graph.
    orvel_wstring edgeStart;
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        const AENode* child = node->GetChild(i);
        if (nullptr == child)
        {
            continue;
        }
        if (edgeStart.IsNull())
        {
            edgeStart = GraphName(node) + orvel_wstring(u" -> ");
        }
        const orvel_wstring childName = GraphName(child);
        WriteLine(edgeStart + childName);
        // The label hides the address that the name needs to be unique. The root, being no one's
        // child, gets no label line.
        WriteLine(childName + orvel_wstring(u"[label = \"") + EscapedLogString(child) +
                  orvel_wstring(u"\"]"));
    }
}

void AEGraphVizLogVisitor::WriteLine(const orvel_wstring& line)
{
    const std::string bytes = line.ToAnsiString() + "\r\n";
    m_file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace SQLEngine
} // namespace Orvel
