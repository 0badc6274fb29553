#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// v op ALL (sub-query) or v op ANY (sub-query).
class AEQuantifiedComparison : public AEBinaryExprT<AEBooleanExpr, AEValueList, AERelationalExpr,
                                                    Support::AutoPtr<AEValueList>, Support::AutoPtr<AERelationalExpr>>
{
public:
    // right: in practice an AESubQuery; a sub-query without columns is "InvalidAET".
    AEQuantifiedComparison(DSIExtDataEngineContext* context, SEComparisonType comparisonOp,
                           SEQuantifierType quantifier, Support::AutoPtr<AEValueList> left,
                           Support::AutoPtr<AERelationalExpr> right);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_QUANTIFIED_COMPARISON; }
    // "AEQuantifiedComparison: " and the operator's name; the quantifier is not shown.
    Support::orvel_wstring GetLogString() const override;
    bool IsPredicate() const override { return true; }
    // x > ALL (...) and x < ANY (...) mean different things.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEQuantifiedComparison, GetAsQuantifiedComparison)

    DSIExtDataEngineContext* GetContext() const noexcept { return m_context; }
    SEComparisonType GetComparisonOp() const noexcept { return m_comparisonOp; }
    SEQuantifierType GetQuantifier() const noexcept { return m_quantifier; }

private:
    using Template = AEBinaryExprT<AEBooleanExpr, AEValueList, AERelationalExpr, Support::AutoPtr<AEValueList>,
                                   Support::AutoPtr<AERelationalExpr>>;

    AEQuantifiedComparison(const AEQuantifiedComparison& other);

    void InitializeMetadata();

    DSIExtDataEngineContext* m_context;
    SEComparisonType m_comparisonOp;
    SEQuantifierType m_quantifier;
};

} // namespace SQLEngine
} // namespace Orvel
