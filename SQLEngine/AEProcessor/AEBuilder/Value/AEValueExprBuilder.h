#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// One value expression: literals, dynamic parameters, DEFAULT, NULL and
// USER, arithmetic and concatenation, signs, aggregate functions and scalar
// sub-queries. Column references, CASE forms and function calls go to their
// own builders; a search condition in a value position is refused.
class AEValueExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AEValueExprBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
    void VisitFlagParseNode(PSFlagParseNode* node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* node) override;
    void VisitParameterParseNode(PSParameterParseNode* node) override;
    void VisitLiteralParseNode(PSLiteralParseNode* node) override;
    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* node) override;

private:
    DSIExtDataEngineContext* GetContext() const;
    Support::SharedPtr<AEValueExpr> BuildChild(PSParseNode* node);

    void BuildBinaryValueExpr(PSNonTerminalParseNode* node);
    // The operand of a sign: a literal is typed as a signed value.
    Support::SharedPtr<AEValueExpr> BuildSignOperand(PSNonTerminalParseNode* node);
    void BuildNegate(PSNonTerminalParseNode* node);
    void BuildUnaryPlus(PSNonTerminalParseNode* node);
    void BuildAggrFunction(SEAggrFunctionKind kind, PSNonTerminalParseNode* node);
    void BuildTypedLiteral(PSNonTerminalParseNode* node, PSLiteralType kind);
    void BuildSubQuery(PSNonTerminalParseNode* node);
    void BuildUser(PSFlagParseNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
