#pragma once

#include <cstdint>
#include <deque>

#include "SQLEngine/Parser/IParseTreeVisitor.h"

namespace Orvel {
namespace SQLEngine {

class PSParseNode;
class PSParseTreeLog;

// Writes one line per node, visited in pre-order: 4 x depth blanks and the
// node's log string in UTF-8. It tracks the depth of the next node itself: a
// non-terminal with n children puts its children one level down and keeps
// n - 1 pending depths for the siblings behind the first.
class PSParseTreeLogVisitor : public IParseTreeVisitor
{
public:
    explicit PSParseTreeLogVisitor(PSParseTreeLog* log);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
    void VisitNullParseNode(PSNullParseNode* node) override;
    void VisitFlagParseNode(PSFlagParseNode* node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* node) override;
    void VisitParameterParseNode(PSParameterParseNode* node) override;
    void VisitLiteralParseNode(PSLiteralParseNode* node) override;
    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* node) override;
    void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* node) override;
    void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* node) override;

    virtual void WriteLogString(PSParseNode* node);

private:
    PSParseTreeLog* m_log;
    // 32-bit: deep trees never wrap to a negative indentation.
    uint32_t m_depth;
    std::deque<uint32_t> m_pendingDepths;
};

} // namespace SQLEngine
} // namespace Orvel
