#pragma once

#include <cstdint>
#include <string>

#include "DSI/DSILog.h"

namespace Orvel {
namespace SQLEngine {

class AENode;

// The engine's text log of AE trees ("AETree.log"): one line per node, the
// node's log string indented by four blanks per level. Node lines are bare;
// other records keep the standard line of a plain log, so the callers' header
// records carry time, level, thread, class and method.
class AETreeLog : public DSI::DSILog
{
public:
    // Every level passes, under the engine's namespace.
    explicit AETreeLog(const Support::orvel_wstring& fileName);

    // Writes the tree below the root, in pre-order. A null root raises
    // "InvalidArgument" before anything is written.
    virtual void LogTree(AENode* root);

    // The line shape the three tree logs share: a debug record is its message
    // alone and a line feed; any other record gets the plain log's line.
    // Answers false for the other records.
    static bool FormatBareLine(int32_t level, const char* format, std::string& lineFormat);

    // A node line of the tree logs: four blanks per level, then the node's
    // log string, written at debug level under the visitor's class name.
    static void LogNodeLine(Support::ILogger* log, const char* className, uint64_t level,
                            const Support::orvel_wstring& logString);

protected:
    void FormatLine(int32_t level, const char* namespaceName, const char* className, const char* functionName,
                    const char* format, std::string& lineFormat) override;
};

} // namespace SQLEngine
} // namespace Orvel
