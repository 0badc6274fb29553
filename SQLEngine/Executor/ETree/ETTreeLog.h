#pragma once

#include <cstdint>
#include <string>

#include "DSI/DSILog.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace Support {
class ILogger;
}
namespace SQLEngine {

// Writes one debug line per visited node: four blanks per level, then the
// node's log string. Whoever drives it sets the level before each node.
class ETTreeLogVisitor : public ETNodeVisitor
{
public:
    explicit ETTreeLogVisitor(Support::ILogger* log) : m_log(log), m_level(0) {}

    void SetLevel(uint64_t level) noexcept { m_level = level; }

    void DefaultVisit(ETNode* node) override;

private:
    Support::ILogger* m_log;
    uint64_t m_level;
};

// The execution-tree log ("ETree.log"): node lines are bare, other records
// keep the plain log's line (time, level, thread, class and method).
class ETTreeLog : public DSI::DSILog
{
public:
    // Every level passes, under the engine's namespace.
    explicit ETTreeLog(const Support::orvel_wstring& fileName);

    // Writes the tree's node lines, in pre-order, to the open log.
    void LogTree(ETNode* root);

    // The whole tree as indented lines joined by "\r\n" (none after the last).
    static Support::orvel_wstring GetTreeText(ETNode* root);

    // A qualifier of a name in a node's log string: "part." for a non-empty
    // part, nothing for an empty one.
    static Support::orvel_wstring QualifierText(const Support::orvel_wstring& part);

protected:
    void FormatLine(int32_t level, const char* namespaceName, const char* className, const char* functionName,
                    const char* format, std::string& lineFormat) override;
};

} // namespace SQLEngine
} // namespace Orvel
