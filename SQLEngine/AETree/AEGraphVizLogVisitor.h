#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/IFile.h"

namespace Orvel {
namespace SQLEngine {

// Writes an AE tree as a GraphViz directed graph: per child of a visited node
// an edge line and a label line. A node is named by its log string and its
// address, so a shared node is one node of the graph.
class AEGraphVizLogVisitor : public AENodeVisitor
{
public:
    explicit AEGraphVizLogVisitor(Support::IFile* file) : m_file(file) {}

    // Writes the whole graph of the tree below the root into an open file. A
    // null root raises "InvalidArgument" after the opening line.
    static void WriteTree(Support::IFile* file, AENode* root);

    void DefaultVisit(AENode* node) override;

private:
    void WriteLine(const Support::orvel_wstring& line);

    Support::IFile* m_file;
};

} // namespace SQLEngine
} // namespace Orvel
