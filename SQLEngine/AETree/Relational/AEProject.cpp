/*
 * Builds a projection node from a row-set operand and a list of value expressions. Column
 * questions are answered from the list, while index metadata is asked of the operand. Child 1 is
 * the list, and any other index goes to the unary base class. Both constructors adopt the list
 * once this node holds it.
 */
#include "SQLEngine/AETree/Relational/AEProject.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEProject.cpp";
} // namespace

AEProject::AEProject(Support::AutoPtr<AERelationalExpr> operand, Support::AutoPtr<AEValueList> projectionList)
    : AEUnaryRelationalExpr(std::move(operand)), m_projectionList(std::move(projectionList))
{
    if (m_projectionList.IsNull())
    {
        RaiseInvalidArgument("AEProject", SOURCE_UNIT, __LINE__);
    }
    CheckRoomFor(m_projectionList.Get());
    Adopt(m_projectionList.Get());
}

AEProject::AEProject(const AEProject& other)
    : AEUnaryRelationalExpr(other), m_projectionList(AEOperandPtr::CloneOf(other.m_projectionList))
{
    // The copy holds its own clone of the list, so the clone has to be adopted here; adoption by
    // the source covers only the source's list.
    Adopt(m_projectionList.Get());
}

void AEProject::Accept(AENodeVisitor* visitor)
{
    visitor->VisitProject(this);
}

AENode* AEProject::Clone() const
{
    return new AEProject(*this);
}

Support::orvel_wstring AEProject::GetLogString() const
{
    return Support::orvel_wstring(u"AEProject");
}

const AENode* AEProject::GetChild(uint64_t index) const
{
    return const_cast<AEProject*>(this)->GetChild(index);
}

AENode* AEProject::GetChild(uint64_t index)
{
    if (1 == index)
    {
        return m_projectionList.Get();
    }
    return AEUnaryRelationalExpr::GetChild(index);
}

uint16_t AEProject::GetColumnCount() const
{
    return static_cast<uint16_t>(m_projectionList->GetNumChildren());
}

DSI::IColumn* AEProject::GetColumn(uint16_t columnNumber)
{
    // Numbers start at 0: with three list entries, 0 to 2 are served and 3 raises.
    if (columnNumber >= GetColumnCount())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return m_projectionList->GetChild(columnNumber)->GetAsValueExpr();
}

IIndexMetadataList* AEProject::GetIndexMetadataList()
{
    return GetOperand()->GetIndexMetadataList();
}

} // namespace SQLEngine
} // namespace Orvel
