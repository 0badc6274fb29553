#pragma once

#include <string>

#include "DSI/DSILog.h"

namespace Orvel {
namespace SQLEngine {

class PSParseNode;

// The parse-tree log ("ParseTree.log"): one bare line per node, indented four
// blanks per level; other records keep the plain log's line.
class PSParseTreeLog : public DSI::DSILog
{
public:
    explicit PSParseTreeLog(const Support::orvel_wstring& fileName) : DSILog(fileName) {}

    // Writes the whole tree in pre-order, without recursion. A null root
    // writes nothing.
    virtual void LogParseTree(PSParseNode* root);

protected:
    void FormatLine(int32_t level, const char* namespaceName, const char* className, const char* functionName,
                    const char* format, std::string& lineFormat) override;
};

} // namespace SQLEngine
} // namespace Orvel
