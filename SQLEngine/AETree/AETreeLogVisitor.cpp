#include "SQLEngine/AETree/AETreeLogVisitor.h"

#include <string>

#include "SQLEngine/AETree/AENode.h"

namespace Orvel {
namespace SQLEngine {

void AETreeLogVisitor::DefaultVisit(AENode* node)
{
    std::string line(4 * m_level, ' ');
    line += node->GetLogString().ToAnsiString();
    m_log->LogDebug("Orvel::SQLEngine", "AETreeLogVisitor", "DefaultVisit", "%s", line.c_str());
}

} // namespace SQLEngine
} // namespace Orvel
