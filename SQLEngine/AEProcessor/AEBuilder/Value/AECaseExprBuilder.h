#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class ICoercionHandler;

// Searched and simple CASE, and the two shorthands written as searched CASE:
//   COALESCE(a, b) is CASE WHEN NOT (a IS NULL) THEN a WHEN NOT (b IS NULL) THEN b END
//   NULLIF(a, b)   is CASE WHEN a = b THEN NULL ELSE a END
// Each argument of a shorthand is built once per place it appears. The CASE
// node types itself from its branches with the data engine's coercion
// handler ("IncompatibleCaseResultTypes" when they do not unite).
class AECaseExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AECaseExprBuilder(AEQueryScope* scope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    ICoercionHandler* GetCoercionHandler() const;
    Support::SharedPtr<AEValueExpr> BuildValue(PSParseNode* node);
    Support::AutoPtr<AEValueList> BuildRowValue(PSParseNode* node);
    Support::AutoPtr<AEValueList> BuildWhenList(PSParseNode* node);
    // None for an absent ELSE.
    Support::SharedPtr<AEValueExpr> BuildElse(PSParseNode* node);

    void BuildSearchedCase(PSNonTerminalParseNode* node);
    void BuildSimpleCase(PSNonTerminalParseNode* node);
    void BuildCoalesce(PSNonTerminalParseNode* node);
    void BuildNullIf(PSNonTerminalParseNode* node);
    // A parameter built twice from one marker: the copy takes the model's
    // type (both are parameters), so that one bound value means the same in
    // both places.
    static void TypeLike(AEValueExpr* parameter, AEValueExpr* model);
};

} // namespace SQLEngine
} // namespace Orvel
