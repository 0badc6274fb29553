#pragma once

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

// The select list over a query body: its entries are the result columns.
class AEProject : public AEUnaryRelationalExpr
{
public:
    // The projection list is required.
    AEProject(Support::AutoPtr<AERelationalExpr> operand, Support::AutoPtr<AEValueList> projectionList);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_PROJECT; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEProject, GetAsProject)

    // 0 the operand, 1 the projection list.
    uint64_t GetNumChildren() const override { return 2; }
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    IIndexMetadataList* GetIndexMetadataList() override;

    AEValueList* GetProjectionList() const noexcept { return m_projectionList.Get(); }

protected:
    AEProject(const AEProject& other);

private:
    Support::AutoPtr<AEValueList> m_projectionList;
};

} // namespace SQLEngine
} // namespace Orvel
