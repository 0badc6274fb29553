#pragma once

namespace Orvel {
namespace SQLEngine {

class PSNonTerminalParseNode;
class PSNullParseNode;
class PSFlagParseNode;
class PSIdentifierParseNode;
class PSParameterParseNode;
class PSLiteralParseNode;
class PSIntervalLiteralParseNode;
class PSIntervalDataTypeParseNode;
class PSScalarOrAggrFnParseNode;

// The double dispatch of the parse tree: a node's Accept calls the operation
// of its class. A visitor that wants a default for the classes it does not
// handle forwards them to one operation of its own.
class IParseTreeVisitor
{
public:
    virtual ~IParseTreeVisitor() = default;

    virtual void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) = 0;
    virtual void VisitNullParseNode(PSNullParseNode* node) = 0;
    virtual void VisitFlagParseNode(PSFlagParseNode* node) = 0;
    virtual void VisitIdentifierParseNode(PSIdentifierParseNode* node) = 0;
    virtual void VisitParameterParseNode(PSParameterParseNode* node) = 0;
    virtual void VisitLiteralParseNode(PSLiteralParseNode* node) = 0;
    virtual void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* node) = 0;
    virtual void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* node) = 0;
    virtual void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* node) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
