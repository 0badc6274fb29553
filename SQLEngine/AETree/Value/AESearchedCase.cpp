/*
 * Implements the CASE whose WHEN clauses carry conditions, and derives its type from its branches.
 * InitializeMetadata collects the result value of each branch and has
 * AEMetadataUtils::UniteCaseResults join them into one type and one column record. It needs the
 * children in place, so the constructors and SetElseClause call it last; UpdateMetadata runs it
 * again on request.
 */
#include "SQLEngine/AETree/Value/AESearchedCase.h"

#include <vector>

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AESearchedCase.cpp";
} // namespace

AESearchedCase::AESearchedCase(AutoPtr<AEValueList> whenList, SharedPtr<AEValueExpr> elseClause,
                               ICoercionHandler* handler)
    : m_whenList(std::move(whenList)), m_else(std::move(elseClause)), m_handler(handler)
{
    // Refusing an empty list here means InitializeMetadata has at least one result to unite.
    if (m_whenList.IsNull() || (0 == m_whenList->GetNumChildren()) || (nullptr == m_handler))
    {
        RaiseInvalidArgument("AESearchedCase", SOURCE_UNIT, __LINE__);
    }
    CheckRoomFor(m_whenList.Get());
    Adopt(m_whenList.Get());
    if (!m_else.IsNull())
    {
        CheckRoomFor(m_else.Get());
        Adopt(m_else.Get());
    }
    InitializeMetadata();
}

AESearchedCase::AESearchedCase(const AESearchedCase& other)
    : AEValueExpr(other),
      m_whenList(AEOperandPtr::CloneOf(other.m_whenList)),
      m_else(AEOperandPtr::CloneOf(other.m_else)),
      m_handler(other.m_handler)
{
    // The list needs no null check, unlike the ELSE: the constructor refuses a null one and no
    // method takes it out.
    Adopt(m_whenList.Get());
    if (!m_else.IsNull())
    {
        Adopt(m_else.Get());
    }
    *GetOwnColumnMetadata() = DSI::DSIColumnMetadata();
    InitializeMetadata();
}

void AESearchedCase::InitializeMetadata()
{
    std::vector<AEValueExpr*> results;
    for (uint64_t i = 0; i < m_whenList->GetNumChildren(); ++i)
    {
        AEValueExpr* branch = m_whenList->GetChild(i)->GetAsValueExpr();
        // A WHEN clause contributes child 1, its THEN value, and not its condition; another kind
        // of node counts as a result itself. WHEN a THEN 1 WHEN b THEN 2 ELSE 3 gives 1, 2, 3.
        results.push_back((AE_NT_SEARCHED_WHEN_CLAUSE == branch->GetNodeType())
                              ? branch->GetChild(1)->GetAsValueExpr()
                              : branch);
    }
    if (!m_else.IsNull())
    {
        results.push_back(m_else.Get());
    }
    // The union is built in locals, so if it throws the node keeps its earlier type.
    AutoPtr<SqlTypeMetadata> type;
    DSI::DSIColumnMetadata column;
    // The flag is needed because the results alone do not show whether the last one is an ELSE.
    AEMetadataUtils::UniteCaseResults(m_handler, results, !m_else.IsNull(), type, column);
    SetMetadata(type.Detach());
    *GetOwnColumnMetadata() = column;
}

bool AESearchedCase::UpdateMetadata(DSIExtDataEngineContext*)
{
    return IsRetyped([this] { InitializeMetadata(); });
}

const AENode* AESearchedCase::GetChild(uint64_t index) const
{
    return const_cast<AESearchedCase*>(this)->GetChild(index);
}

AENode* AESearchedCase::GetChild(uint64_t index)
{
    if (0 == index)
    {
        return m_whenList.Get();
    }
    // Index 1 is valid only while there is an ELSE, in step with GetNumChildren.
    if ((1 != index) || m_else.IsNull())
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_else.Get();
}

AEValueExpr* AESearchedCase::GetElseClause() const
{
    if (m_else.IsNull())
    {
        RaiseInvalidOperation("GetElseClause", SOURCE_UNIT, __LINE__);
    }
    return m_else.Get();
}

void AESearchedCase::SetElseClause(SharedPtr<AEValueExpr> elseClause)
{
    if (elseClause.IsNull())
    {
        RaiseInvalidArgument("SetElseClause", SOURCE_UNIT, __LINE__);
    }
    if (!m_else.IsNull())
    {
        RaiseInvalidOperation("SetElseClause", SOURCE_UNIT, __LINE__);
    }
    // Comes before the assignment, so that an exception here leaves the CASE without ELSE.
    CheckRoomFor(elseClause.Get());
    m_else = std::move(elseClause);
    Adopt(m_else.Get());
    InitializeMetadata();
}

SharedPtr<AEValueExpr> AESearchedCase::TakeElseClause()
{
    if (m_else.IsNull())
    {
        RaiseInvalidOperation("TakeElseClause", SOURCE_UNIT, __LINE__);
    }
    SharedPtr<AEValueExpr> elseClause = std::move(m_else);
    // The explicit reset makes the slot null whatever the move left behind, so GetNumChildren
    // drops to 1 and SetElseClause is accepted again.
    m_else = SharedPtr<AEValueExpr>();
    return elseClause;
}

void AESearchedCase::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSearchedCase(this);
}

AENode* AESearchedCase::Clone() const
{
    return new AESearchedCase(*this);
}

orvel_wstring AESearchedCase::GetLogString() const
{
    return orvel_wstring(u"AESearchedCase");
}

} // namespace SQLEngine
} // namespace Orvel
