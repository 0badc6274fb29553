#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// value LIKE pattern [ESCAPE escape]. The escape, when present, is child 2;
// it is not examined here but where the pattern is used.
class AELikePredicate : public AEBinaryExprT<AEBooleanExpr, AEValueExpr, AEValueExpr,
                                             Support::SharedPtr<AEValueExpr>, Support::SharedPtr<AEValueExpr>>
{
public:
    // The context serves the typing only and is not kept; escape may be null.
    AELikePredicate(DSIExtDataEngineContext* context, Support::SharedPtr<AEValueExpr> value,
                    Support::SharedPtr<AEValueExpr> pattern, Support::SharedPtr<AEValueExpr> escape);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_LIKE_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    bool IsPredicate() const override { return true; }
    uint64_t GetNumChildren() const override { return m_escape.IsNull() ? 2 : 3; }
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;
    AE_ANSWER_DOWNCAST(AELikePredicate, GetAsLikePredicate)

    // Null without ESCAPE.
    AEValueExpr* GetEscapeCharacter() const noexcept { return m_escape.Get(); }
    // Hands the escape over and leaves the predicate without one.
    Support::SharedPtr<AEValueExpr> TakeEscapeCharacter();
    // Only into a predicate without escape.
    void SetEscapeCharacter(Support::SharedPtr<AEValueExpr> escape);

private:
    using Template = AEBinaryExprT<AEBooleanExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                   Support::SharedPtr<AEValueExpr>>;

    AELikePredicate(const AELikePredicate& other);

    void InitializeMetadata(DSIExtDataEngineContext* context);

    Support::SharedPtr<AEValueExpr> m_escape;
};

} // namespace SQLEngine
} // namespace Orvel
