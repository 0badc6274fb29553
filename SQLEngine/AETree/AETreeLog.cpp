/*
 * Dumps a tree as indented text. LogTree pairs a walker, which hands out nodes and their depth,
 * with a visitor that turns each node into a debug record, and the FormatLine override reduces
 * debug records to their bare message. Records of other levels fall through to the base log's
 * line.
 */
#include "SQLEngine/AETree/AETreeLog.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeLogVisitor.h"
#include "SQLEngine/AETree/AETreeWalker.h"

namespace Orvel {
namespace SQLEngine {

namespace {
constexpr int32_t DEBUG_LEVEL = 5;
constexpr int32_t ALL_LEVELS = 6;
} // namespace

AETreeLog::AETreeLog(const Support::orvel_wstring& fileName) : DSILog(fileName)
{
    SetLogLevel(ALL_LEVELS);
    SetLogNamespace("Orvel::SQLEngine");
}

bool AETreeLog::FormatBareLine(int32_t level, const char* format, std::string& lineFormat)
{
    if (DEBUG_LEVEL != level)
    {
        return false;
    }
    lineFormat = std::string(format) + "\n";
    return true;
}

void AETreeLog::LogNodeLine(Support::ILogger* log, const char* className, uint64_t level,
                            const Support::orvel_wstring& logString)
{
    std::string line(4 * level, ' ');
    line += logString.ToAnsiString();
    // Passed as an argument of "%s", so a percent sign inside the node's text is not read as a
    // format.
    log->LogDebug("Orvel::SQLEngine", className, "DefaultVisit", "%s", line.c_str());
}

void AETreeLog::FormatLine(int32_t level, const char* namespaceName, const char* className,
                           const char* functionName, const char* format, std::string& lineFormat)
{
    if (!FormatBareLine(level, format, lineFormat))
    {
        DSILog::FormatLine(level, namespaceName, className, functionName, format, lineFormat);
    }
}

void AETreeLog::LogTree(AENode* root)
{
    AETreeLogVisitor visitor(this);
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        // The level must be read before GetNext, which moves the walker on to the following node.
        visitor.SetLevel(walker.GetNextLevel());
        walker.GetNext()->Accept(&visitor);
    }
}

} // namespace SQLEngine
} // namespace Orvel
