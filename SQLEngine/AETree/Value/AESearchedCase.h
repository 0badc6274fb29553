#pragma once

#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class ICoercionHandler;

// CASE WHEN condition THEN result ... [ELSE result] END; COALESCE and NULLIF
// are built as one. Its type unites the non-NULL branches; a CASE with a
// NULL branch or without ELSE is nullable.
class AESearchedCase : public AEValueExpr
{
public:
    // The WHEN list and handler must be given; the ELSE may be null.
    // "IncompatibleCaseResultTypes" for branches without a common type.
    AESearchedCase(Support::AutoPtr<AEValueList> whenList, Support::SharedPtr<AEValueExpr> elseClause,
                   ICoercionHandler* handler);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SEARCHED_CASE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESearchedCase, GetAsSearchedCase)

    // 0 the WHEN list, 1 the ELSE when there is one.
    uint64_t GetNumChildren() const override { return m_else.IsNull() ? 1 : 2; }
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    // Unites the branches' types again; whether the type, precision or scale
    // changed.
    bool UpdateMetadata(DSIExtDataEngineContext* context) override;

    AEValueList* GetWhenList() const noexcept { return m_whenList.Get(); }
    // "InvalidOperation" without ELSE.
    AEValueExpr* GetElseClause() const;
    // Only into a CASE without ELSE; the type is computed again.
    void SetElseClause(Support::SharedPtr<AEValueExpr> elseClause);
    // Leaves the CASE without ELSE; the type stays as it was.
    Support::SharedPtr<AEValueExpr> TakeElseClause();

private:
    // Clones of the children; the type is computed afresh.
    AESearchedCase(const AESearchedCase& other);

    void InitializeMetadata();

    Support::AutoPtr<AEValueList> m_whenList;
    Support::SharedPtr<AEValueExpr> m_else;
    ICoercionHandler* m_handler;
};

} // namespace SQLEngine
} // namespace Orvel
