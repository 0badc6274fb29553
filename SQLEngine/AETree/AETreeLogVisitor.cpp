/*
 * Passes each visited node's log string, with the level last set, to the node-line writer in
 * AETreeLog.
 */
#include "SQLEngine/AETree/AETreeLogVisitor.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeLog.h"

namespace Orvel {
namespace SQLEngine {

void AETreeLogVisitor::DefaultVisit(AENode* node)
{
    AETreeLog::LogNodeLine(m_log, "AETreeLogVisitor", m_level, node->GetLogString());
}

} // namespace SQLEngine
} // namespace Orvel
