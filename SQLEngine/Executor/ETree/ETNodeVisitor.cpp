#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"

namespace Orvel {
namespace SQLEngine {

void ETNodeVisitor::VisitParameter(ETParameter* node)
{
    DefaultVisit(node);
}

void ETNodeVisitor::DefaultVisit(ETNode* /*node*/)
{
    ETNode::RaiseInvalidOperation("DefaultVisit", "SQLEngine/Executor/ETree/ETNodeVisitor.cpp", __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
