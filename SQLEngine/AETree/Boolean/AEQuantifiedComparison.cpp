/*
 * Builds the node that compares a value with ALL or ANY rows of a sub-query and fixes the
 * comparison type at construction. InitializeMetadata pairs the first value of the left list with
 * the query's columns, asks the coercion handler for a type and otherwise derives one from the
 * whole set of columns. A clone takes over context, operator and quantifier and does not run this
 * derivation again.
 */
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"

#include <vector>

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Boolean/AEQuantifiedComparison.cpp";
} // namespace

AEQuantifiedComparison::AEQuantifiedComparison(DSIExtDataEngineContext* context, SEComparisonType comparisonOp,
                                               SEQuantifierType quantifier, AutoPtr<AEValueList> left,
                                               AutoPtr<AERelationalExpr> right)
    : Template(std::move(left), std::move(right)),
      m_context(context),
      m_comparisonOp(comparisonOp),
      m_quantifier(quantifier)
{
    InitializeMetadata();
}

AEQuantifiedComparison::AEQuantifiedComparison(const AEQuantifiedComparison& other)
    : Template(other),
      m_context(other.m_context),
      m_comparisonOp(other.m_comparisonOp),
      m_quantifier(other.m_quantifier)
{}

void AEQuantifiedComparison::InitializeMetadata()
{
    // Tested before anything else because the steps below use the context and child 0 of the left
    // list unchecked.
    if ((nullptr == m_context) || (0 == GetLeftOperand()->GetNumChildren()))
    {
        RaiseInvalidArgument("AEQuantifiedComparison", SOURCE_UNIT, __LINE__);
    }
    AEValueExpr* left = GetLeftOperand()->GetChild(0)->GetAsValueExpr();
    AERelationalExpr* query = GetRightOperand();
    // A right operand with children, such as a sub-query node, is replaced by its first child,
    // whose columns are then compared; one without children supplies the columns itself.
    if (0 != query->GetNumChildren())
    {
        query = query->GetChild(0)->GetAsRelationalExpr();
    }
    std::vector<DSI::IColumn*> columns;
    for (uint16_t i = 0; i < query->GetColumnCount(); ++i)
    {
        columns.push_back(query->GetColumn(i));
    }
    // Has to precede the front() calls, which are undefined on an empty vector.
    if (columns.empty())
    {
        throw AEInvalidAetException(MakeSourcePositionParameters("AEQuantifiedComparison", SOURCE_UNIT, __LINE__));
    }
    AEMetadataUtils::CheckComparedFamilies(left, columns.front());
    DSI::IColumn* first = columns.front();
    // Comes before the handler call, which reads the left metadata, so a type given to a literal
    // here is the one the handler sees.
    AEMetadataUtils::TypeLiteralForComparison(left, first->GetMetadata());
    ICoercionHandler* handler = m_context->GetCustomBehaviorProvider()->GetCoercionHandler();
    AutoPtr<SqlTypeMetadata> type = handler->GetComparisonResultMetadata(
        left->GetMetadata(), first->GetMetadata(), left->GetColumnSize(), first->GetColumnSize());
    // Stays the first column when the handler supplies a type. The fallback may point it at
    // another column, whose attributes then go into the result.
    DSI::IColumn* dominant = first;
    if (type.IsNull())
    {
        type = AEMetadataUtils::GetSetComparisonMetadata(left, columns, &dominant);
    }
    // A copy, so the column's own record is not the one passed on as modifiable.
    DSI::DSIColumnMetadata dominantColumn(*dominant->GetColumnMetadata());
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata =
        AEMetadataUtils::MakeComparisonColumnMetadata(handler, left->GetMetadata(), left->GetColumnMetadata(),
                                                      dominant->GetMetadata(), &dominantColumn);
    SetMetadata(type.Detach());
    SetColumnMetadata(columnMetadata.Detach());
}

void AEQuantifiedComparison::Accept(AENodeVisitor* visitor)
{
    visitor->VisitQuantifiedComparison(this);
}

AENode* AEQuantifiedComparison::Clone() const
{
    return new AEQuantifiedComparison(*this);
}

orvel_wstring AEQuantifiedComparison::GetLogString() const
{
    return orvel_wstring(u"AEQuantifiedComparison: ") + SEUtils::GetComparisonOperatorName(m_comparisonOp);
}

bool AEQuantifiedComparison::IsNodeEqual(const AENode* other) const
{
    // The downcasts below are unchecked and rely on the base comparison having refused a node of
    // another kind.
    if (!AENode::IsNodeEqual(other))
    {
        return false;
    }
    const AEQuantifiedComparison* that = other->GetAsBooleanExpr()->GetAsQuantifiedComparison();
    // x > ALL (q) and x > ANY (q) agree in operator and log string and differ only in the
    // quantifier, so both fields must match.
    return (m_comparisonOp == that->m_comparisonOp) && (m_quantifier == that->m_quantifier);
}

} // namespace SQLEngine
} // namespace Orvel
