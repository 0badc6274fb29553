#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// A comparison predicate, a op b or a row value (a, b) op (c, d). The type and
// column attributes under which the sides compare are fixed when the node is
// built, from the first pair of values; replacing an operand later keeps them.
class AEComparison : public AEBinaryExprT<AEBooleanExpr, AEValueList, AEValueList,
                                          Support::AutoPtr<AEValueList>, Support::AutoPtr<AEValueList>>
{
public:
    // Null or empty lists are refused; incompatible types or collations of
    // the first pair raise their SQL errors and build nothing.
    AEComparison(DSIExtDataEngineContext* context, SEComparisonType comparisonOp,
                 Support::AutoPtr<AEValueList> left, Support::AutoPtr<AEValueList> right);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_COMPARISON; }
    // "AEComparison: " and the operator's name ("EQ" ... "LE").
    Support::orvel_wstring GetLogString() const override;
    // Comparisons with different operators mean different things.
    bool IsNodeEqual(const AENode* other) const override;
    bool IsPredicate() const override { return true; }
    AE_ANSWER_DOWNCAST(AEComparison, GetAsComparison)

    SEComparisonType GetComparisonOp() const noexcept { return m_comparisonOp; }
    DSIExtDataEngineContext* GetContext() const noexcept { return m_context; }
    // Takes the type and column attributes again from the operands, once a
    // parameter among them has taken the type of its bound value.
    void RecomputeMetadata() { InitializeMetadata(); }

protected:
    // Copies of the metadata (not recomputed) and clones of both lists.
    AEComparison(const AEComparison& other);

private:
    using Template = AEBinaryExprT<AEBooleanExpr, AEValueList, AEValueList, Support::AutoPtr<AEValueList>,
                                   Support::AutoPtr<AEValueList>>;

    void InitializeMetadata();

    DSIExtDataEngineContext* m_context;
    SEComparisonType m_comparisonOp;
};

} // namespace SQLEngine
} // namespace Orvel
