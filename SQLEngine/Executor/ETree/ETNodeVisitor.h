#pragma once

namespace Orvel {
namespace SQLEngine {

class ETNode;
class ETParameter;

// Double dispatch over the execution-tree node classes: a node's Accept calls
// the operation of its own class, whose default body calls DefaultVisit. The
// visit operation of each node class comes with that class; a visitor
// overrides the operations of the classes it handles.
class ETNodeVisitor
{
public:
    virtual ~ETNodeVisitor() = default;

    virtual void VisitParameter(ETParameter* node);

    // Raises "InvalidOperation" ("DefaultVisit") unless overridden.
    virtual void DefaultVisit(ETNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
