#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;
class DSIExtDataEngineContext;
class PSParseNode;

// The parameters of the builder's internal errors ("InvalidParseTree",
// "LogicError"): the source unit and the line.
std::vector<Support::orvel_wstring> MakeBuilderSourcePosition(const char* sourceUnit, int32_t line);

// A parse-tree visitor whose every visit falls through to DefaultVisit, which
// refuses the node as an invalid parse tree. A builder overrides only the
// visits of the node classes it accepts.
class AEParseTreeVisitor : public IParseTreeVisitor
{
public:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
    void VisitNullParseNode(PSNullParseNode* node) override;
    void VisitFlagParseNode(PSFlagParseNode* node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* node) override;
    void VisitParameterParseNode(PSParameterParseNode* node) override;
    void VisitLiteralParseNode(PSLiteralParseNode* node) override;
    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* node) override;
    void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* node) override;
    void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* node) override;

    // "InvalidParseTree".
    virtual void DefaultVisit(PSParseNode* node);

    // The raising site of every builder's shape checks: "InvalidParseTree"
    // with the source unit and line.
    [[noreturn]] static void RaiseInvalidParseTree(const char* sourceUnit, int32_t line);

    // Shape tests of parse nodes shared by the builders.
    // A null node stands for an absent optional element.
    static bool IsAbsent(const PSParseNode* node);
    static bool IsNonTerminal(const PSParseNode* node, PSNonTerminalType type);
    // Exactly count children, none of them absent.
    static bool HasChildren(const PSParseNode* node, uint64_t count);
    // The text of an optional part; NULL when it is absent.
    static Support::orvel_wstring OptionalText(const PSParseNode* node);
    // An identifier written in quotes.
    static bool IsQuotedIdentifier(const PSParseNode* node);
    // The name an identifier stands for, as the connection says identifiers
    // are kept: a quoted one by SQL_QUOTED_IDENTIFIER_CASE, any other by
    // SQL_IDENTIFIER_CASE (folded for SQL_IC_UPPER and SQL_IC_LOWER, as
    // written otherwise). NULL when the node is absent.
    static Support::orvel_wstring IdentifierName(const PSParseNode* node, DSIExtDataEngineContext* context);
    // The scope of a builder that needs one: null is "InvalidArgument".
    static AEQueryScope* RequireScope(AEQueryScope* scope, const char* builder);
};

} // namespace SQLEngine
} // namespace Orvel
