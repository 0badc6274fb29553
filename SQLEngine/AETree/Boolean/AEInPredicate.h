#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// v IN (list) or v IN (sub-query). The type under which v compares is fixed
// when the node is built, from v and every value of the right side. A long
// list of literals may come as an AELiteralList.
class AEInPredicate : public AEBinaryExprT<AEBooleanExpr, AEValueList, AENode, Support::AutoPtr<AEValueList>,
                                           Support::AutoPtr<AENode>>
{
public:
    // right: an AEValueList, an AELiteralList or an AESubQuery, else
    // "InvalidAET".
    AEInPredicate(DSIExtDataEngineContext* context, Support::AutoPtr<AEValueList> left,
                  Support::AutoPtr<AENode> right);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_IN_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    bool IsPredicate() const override { return true; }
    AE_ANSWER_DOWNCAST(AEInPredicate, GetAsInPredicate)

    DSIExtDataEngineContext* GetContext() const noexcept { return m_context; }
    // Takes the type and column attributes again from the operands, once a
    // parameter among them has taken the type of its bound value.
    void RecomputeMetadata() { InitializeMetadata(); }
    // The right side as a list of nodes, an AELiteralList replaced by the
    // AEValueList it stands for first; null for a sub-query.
    AEValueList* GetValueList();

private:
    using Template = AEBinaryExprT<AEBooleanExpr, AEValueList, AENode, Support::AutoPtr<AEValueList>,
                                   Support::AutoPtr<AENode>>;

    AEInPredicate(const AEInPredicate& other);

    void InitializeMetadata();

    DSIExtDataEngineContext* m_context;
};

} // namespace SQLEngine
} // namespace Orvel
