#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace SQLEngine {

// Writes one debug line per visited node: 4 x level blanks and the node's log
// string. Whoever drives it sets the level before each node.
class AETreeLogVisitor : public AENodeVisitor
{
public:
    explicit AETreeLogVisitor(Support::ILogger* log) : m_log(log), m_level(0) {}

    void SetLevel(uint64_t level) noexcept { m_level = level; }

    void DefaultVisit(AENode* node) override;

private:
    Support::ILogger* m_log;
    uint64_t m_level;
};

} // namespace SQLEngine
} // namespace Orvel
