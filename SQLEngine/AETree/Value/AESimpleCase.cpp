/*
 * Implements the CASE that compares one operand with the value of each WHEN clause, together with
 * those clauses. ComputeMetadata does two jobs: it works out, clause by clause, the type in which
 * operand and WHEN value are compared, and it unites the THEN and ELSE values into the type of the
 * whole CASE. It runs on construction, on cloning and when an operand or ELSE is set, while taking
 * either out leaves the types as they were. The CASE owns the comparison records and hands each
 * clause its type.
 */
#include "SQLEngine/AETree/Value/AESimpleCase.h"

#include <vector>

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/ICoercionHandler.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const CASE_UNIT = "SQLEngine/AETree/Value/AESimpleCase.cpp";

// Tests for a NULL literal node, not for a null pointer; the node must exist.
bool IsNull(const AENode* node)
{
    return AE_NT_NULL == node->GetNodeType();
}

// The result of a branch: a clause's THEN value, else the ELSE itself.
AEValueExpr* ResultOf(AEValueExpr* branch)
{
    return (AE_NT_SIMPLE_WHEN_CLAUSE == branch->GetNodeType()) ? branch->GetChild(1)->GetAsValueExpr()
                                                               : branch;
}

} // namespace

// ---------------------------------------------------------------------------
// AESimpleWhenClause

AESimpleWhenClause::AESimpleWhenClause(SharedPtr<AEValueExpr> whenValue, SharedPtr<AEValueExpr> thenValue)
    : Template(whenValue, thenValue), m_comparisonMetadata(nullptr)
{}

void AESimpleWhenClause::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSimpleWhenClause(this);
}

AENode* AESimpleWhenClause::Clone() const
{
    return new AESimpleWhenClause(*this);
}

orvel_wstring AESimpleWhenClause::GetLogString() const
{
    return orvel_wstring(u"AESimpleWhenClause");
}

// The clause has the type of its THEN value. The type used to compare the WHEN value is separate
// and reaches the clause through SetComparisonMetadata.
SqlTypeMetadata* AESimpleWhenClause::GetMetadata()
{
    if (nullptr == GetRightOperand())
    {
        RaiseInvalidOperation("GetMetadata", "SQLEngine/AETree/Value/AESimpleWhenClause", __LINE__);
    }
    return GetRightOperand()->GetMetadata();
}

DSI::DSIColumnMetadata* AESimpleWhenClause::GetColumnMetadata()
{
    if (nullptr == GetRightOperand())
    {
        RaiseInvalidOperation("GetColumnMetadata", "SQLEngine/AETree/Value/AESimpleWhenClause", __LINE__);
    }
    return GetRightOperand()->GetColumnMetadata();
}

// ---------------------------------------------------------------------------
// AESimpleCase

AESimpleCase::AESimpleCase(SharedPtr<AEValueExpr> operand, AutoPtr<AEValueList> whenList,
                           SharedPtr<AEValueExpr> elseClause, ICoercionHandler* handler)
    : m_operand(operand), m_whenList(std::move(whenList)), m_else(elseClause), m_handler(handler)
{
    if (m_operand.IsNull() || m_whenList.IsNull() || (nullptr == handler) ||
        (0 == m_whenList->GetNumChildren()))
    {
        RaiseInvalidArgument("AESimpleCase", CASE_UNIT, __LINE__);
    }
    CheckRoomFor(m_operand.Get());
    CheckRoomFor(m_whenList.Get());
    Adopt(m_operand.Get());
    Adopt(m_whenList.Get());
    if (!m_else.IsNull())
    {
        CheckRoomFor(m_else.Get());
        Adopt(m_else.Get());
    }
    ComputeMetadata();
}

// The base is default-constructed, so the original's own type is not carried over and
// ComputeMetadata derives it from the cloned children. The operand may be missing if it was taken
// out of the original; the copy's types are then computed once SetCaseOperand is called.
AESimpleCase::AESimpleCase(const AESimpleCase& other)
    : AEValueExpr(), m_operand(AEOperandPtr::CloneOf(other.m_operand)),
      m_whenList(AEOperandPtr::CloneOf(other.m_whenList)), m_else(AEOperandPtr::CloneOf(other.m_else)),
      m_handler(other.m_handler)
{
    if (!m_operand.IsNull())
    {
        Adopt(m_operand.Get());
    }
    Adopt(m_whenList.Get());
    if (!m_else.IsNull())
    {
        Adopt(m_else.Get());
    }
    ComputeMetadata();
}

AESimpleCase::~AESimpleCase() = default;

void AESimpleCase::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSimpleCase(this);
}

AENode* AESimpleCase::Clone() const
{
    return new AESimpleCase(*this);
}

orvel_wstring AESimpleCase::GetLogString() const
{
    return orvel_wstring(u"AESimpleCase");
}

uint64_t AESimpleCase::GetNumChildren() const
{
    // The operand slot counts even while it is empty, so the WHEN list stays child 1 and the ELSE
    // child 2.
    return m_else.IsNull() ? 2 : 3;
}

const AENode* AESimpleCase::GetChild(uint64_t index) const
{
    return const_cast<AESimpleCase*>(this)->GetChild(index);
}

AENode* AESimpleCase::GetChild(uint64_t index)
{
    switch (index)
    {
    case 0:
        return m_operand.Get();
    case 1:
        return m_whenList.Get();
    case 2:
        if (!m_else.IsNull())
        {
            return m_else.Get();
        }
        break;
    default:
        break;
    }
    // Reached for index 2 without an ELSE and for larger indexes. No return follows, so this call
    // must not come back.
    RaiseInvalidArgument("GetChild", CASE_UNIT, __LINE__);
}

AEValueExpr* AESimpleCase::GetCaseOperand() const
{
    if (m_operand.IsNull())
    {
        RaiseInvalidOperation("GetCaseOperand", CASE_UNIT, __LINE__);
    }
    return m_operand.Get();
}

void AESimpleCase::SetCaseOperand(SharedPtr<AEValueExpr> operand)
{
    if (operand.IsNull())
    {
        RaiseInvalidArgument("SetCaseOperand", CASE_UNIT, __LINE__);
    }
    // An operand is never replaced in place; the old one has to be removed with TakeCaseOperand
    // first.
    if (!m_operand.IsNull())
    {
        RaiseInvalidOperation("SetCaseOperand", CASE_UNIT, __LINE__);
    }
    CheckRoomFor(operand.Get());
    m_operand = operand;
    Adopt(m_operand.Get());
    // Each clause's comparison type depends on the operand, so all of them are worked out again.
    ComputeMetadata();
}

SharedPtr<AEValueExpr> AESimpleCase::TakeCaseOperand()
{
    if (m_operand.IsNull())
    {
        RaiseInvalidOperation("TakeCaseOperand", CASE_UNIT, __LINE__);
    }
    // The clauses keep the comparison types made for the removed operand until a new one is set.
    return AEOperandPtr::Take(m_operand);
}

AEValueExpr* AESimpleCase::GetElseClause() const
{
    if (m_else.IsNull())
    {
        RaiseInvalidOperation("GetElseClause", CASE_UNIT, __LINE__);
    }
    return m_else.Get();
}

void AESimpleCase::SetElseClause(SharedPtr<AEValueExpr> elseClause)
{
    if (elseClause.IsNull())
    {
        RaiseInvalidArgument("SetElseClause", CASE_UNIT, __LINE__);
    }
    if (!m_else.IsNull())
    {
        RaiseInvalidOperation("SetElseClause", CASE_UNIT, __LINE__);
    }
    CheckRoomFor(elseClause.Get());
    m_else = elseClause;
    Adopt(m_else.Get());
    // An ELSE affects only the result type, but with an operand present the comparison records are
    // rebuilt too, so pointers to the earlier ones must not be kept across this call.
    ComputeMetadata();
}

SharedPtr<AEValueExpr> AESimpleCase::TakeElseClause()
{
    if (m_else.IsNull())
    {
        RaiseInvalidOperation("TakeElseClause", CASE_UNIT, __LINE__);
    }
    return AEOperandPtr::Take(m_else);
}

// Fills slot index of both record vectors for comparing the operand with whenValue. The operand
// must be present and the vectors already sized to include index.
void AESimpleCase::ComputeWhenComparison(size_t index, AEValueExpr* whenValue)
{
    AEValueExpr* operand = m_operand.Get();
    AEMetadataUtils::CheckComparedFamilies(operand, whenValue);
    // Precedes the handler call because it works on whenValue, whose metadata the handler is given
    // next.
    AEMetadataUtils::TypeLiteralForComparison(whenValue, operand->GetMetadata());
    AutoPtr<SqlTypeMetadata> type =
        m_handler->GetComparisonResultMetadata(operand->GetMetadata(), whenValue->GetMetadata(),
                                               operand->GetColumnSize(), whenValue->GetColumnSize());
    // A null answer from the handler leaves the choice to the engine. A NULL literal then takes a
    // copy of the operand's type, so an INTEGER operand against WHEN NULL compares as INTEGER;
    // other values go through GetComparisonMetadata.
    if (type.IsNull())
    {
        type = IsNull(whenValue) ? AutoPtr<SqlTypeMetadata>(new SqlTypeMetadata(*operand->GetMetadata()))
                                 : AEMetadataUtils::GetComparisonMetadata(operand, whenValue);
    }
    AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
    m_handler->UpdateComparisonColumnMetadata(operand->GetColumnMetadata(), whenValue->GetColumnMetadata(),
                                              column.Get());
    // Works on the same record the handler has just been given, so the two calls must keep this
    // order.
    AEMetadataUtils::MergeComparedColumnMetadata(operand->GetMetadata(), operand->GetColumnMetadata(),
                                                 whenValue->GetMetadata(), whenValue->GetColumnMetadata(),
                                                 column.Get());
    // The old records go only after both new ones are complete, so an exception above leaves the
    // slot intact. A slot newly added by Resize must hold null for this delete to be valid.
    delete m_whenComparisonTypes[index];
    m_whenComparisonTypes[index] = type.Detach();
    delete m_whenComparisonColumns[index];
    m_whenComparisonColumns[index] = column.Detach();
}

void AESimpleCase::ComputeMetadata()
{
    // Without an operand there is nothing to compare with, for example when an ELSE is set between
    // TakeCaseOperand and SetCaseOperand. The types wait for the latter.
    if (m_operand.IsNull())
    {
        return;
    }
    const size_t count = m_whenList->GetNumChildren();
    m_whenComparisonTypes.Resize(count);
    m_whenComparisonColumns.Resize(count);
    std::vector<AEValueExpr*> branches;
    for (size_t i = 0; i < count; ++i)
    {
        // Each list entry must be a simple WHEN clause, since the downcast result is used
        // directly.
        AESimpleWhenClause* clause = m_whenList->GetChild(i)->GetAsValueExpr()->GetAsSimpleWhenClause();
        branches.push_back(clause);
        ComputeWhenComparison(i, clause->GetLeftOperand());
        // Has to be repeated on each run because ComputeWhenComparison deleted the record handed
        // out before.
        clause->SetComparisonMetadata(m_whenComparisonTypes[i]);
    }
    if (!m_else.IsNull())
    {
        branches.push_back(m_else.Get());
    }
    std::vector<AEValueExpr*> results;
    for (AEValueExpr* branch : branches)
    {
        // For CASE x WHEN 1 THEN a WHEN 2 THEN b ELSE c the results are a, b, c; the WHEN values 1
        // and 2 have no influence on the type of the CASE.
        results.push_back(ResultOf(branch));
    }
    AutoPtr<SqlTypeMetadata> result;
    DSI::DSIColumnMetadata column;
    AEMetadataUtils::UniteCaseResults(m_handler, results, !m_else.IsNull(), result, column);
    SetMetadata(result.Detach());
    *GetOwnColumnMetadata() = column;
}

// Folds the clauses' metadata into one type from left to right: for types A, B, C it combines A
// with A, B with that result, then C with that. The node keeps the result and owns it.
SqlTypeMetadata* AESimpleCase::GetWhenComparisonMetadata()
{
    if (!m_whenComparisonCache.IsNull())
    {
        return m_whenComparisonCache.Get();
    }
    // Child 0 exists because the constructor refuses an empty list.
    AEValueExpr* firstClause = m_whenList->GetChild(0)->GetAsValueExpr();
    const uint64_t firstSize = firstClause->GetColumnSize();
    // A copy, because this pointer deletes its record when the next step replaces it, and the
    // clause's own record must survive.
    AutoPtr<SqlTypeMetadata> cache(new SqlTypeMetadata(*firstClause->GetMetadata()));
    for (uint64_t i = 0; i < m_whenList->GetNumChildren(); ++i)
    {
        AEValueExpr* clause = m_whenList->GetChild(i)->GetAsValueExpr();
        AutoPtr<SqlTypeMetadata> next = m_handler->GetComparisonResultMetadata(
            clause->GetMetadata(), cache.Get(), clause->GetColumnSize(), firstSize);
        // As for single clauses, the general comparison rule steps in when the handler gives no
        // type.
        if (next.IsNull())
        {
            next = AEMetadataUtils::GetComparisonMetadata(clause->GetMetadata(), cache.Get(), false, false);
        }
        cache = std::move(next);
    }
    m_whenComparisonCache = std::move(cache);
    return m_whenComparisonCache.Get();
}

} // namespace SQLEngine
} // namespace Orvel
