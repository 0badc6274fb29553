/*
 * Settles the type and column attributes under which the two sides of a comparison are compared.
 * The constructor hands the lists to the template base and then derives both records from the
 * first value of each list; RecomputeMetadata runs the same derivation again. A copy takes the
 * records as they are.
 */
#include "SQLEngine/AETree/Boolean/AEComparison.h"

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Boolean/AEComparison.cpp";
} // namespace

AEComparison::AEComparison(DSIExtDataEngineContext* context, SEComparisonType comparisonOp,
                           AutoPtr<AEValueList> left, AutoPtr<AEValueList> right)
    : Template(std::move(left), std::move(right)), m_context(context), m_comparisonOp(comparisonOp)
{
    InitializeMetadata();
}

AEComparison::AEComparison(const AEComparison& other)
    : Template(other), m_context(other.m_context), m_comparisonOp(other.m_comparisonOp)
{}

void AEComparison::InitializeMetadata()
{
    // Both lists need a first value, since it is read just below. For (a, b) = (c, d) the records
    // come from a and c.
    if ((nullptr == m_context) || (0 == GetLeftOperand()->GetNumChildren()) ||
        (0 == GetRightOperand()->GetNumChildren()))
    {
        RaiseInvalidArgument("AEComparison", SOURCE_UNIT, __LINE__);
    }
    AEValueExpr* left = GetLeftOperand()->GetChild(0)->GetAsValueExpr();
    AEValueExpr* right = GetRightOperand()->GetChild(0)->GetAsValueExpr();
    AEMetadataUtils::CheckComparedFamilies(left, right);
    // The right side is typed second and sees the left side's metadata as the first call leaves
    // it. Both calls come before the metadata is used to choose the comparison type.
    AEMetadataUtils::TypeLiteralForComparison(left, right->GetMetadata());
    AEMetadataUtils::TypeLiteralForComparison(right, left->GetMetadata());
    ICoercionHandler* handler = m_context->GetCustomBehaviorProvider()->GetCoercionHandler();
    AutoPtr<SqlTypeMetadata> type = handler->GetComparisonResultMetadata(
        left->GetMetadata(), right->GetMetadata(), left->GetColumnSize(), right->GetColumnSize());
    // The coercion handler has the first say; a null answer leaves the choice to the engine's own
    // rules.
    if (type.IsNull())
    {
        type = AEMetadataUtils::GetComparisonMetadata(left, right);
    }
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata =
        AEMetadataUtils::MakeComparisonColumnMetadata(handler, left->GetMetadata(), left->GetColumnMetadata(),
                                                      right->GetMetadata(), right->GetColumnMetadata());
    // Stored last: if an earlier step throws while recomputing, the node still holds both of its
    // former records.
    SetMetadata(type.Detach());
    SetColumnMetadata(columnMetadata.Detach());
}

void AEComparison::Accept(AENodeVisitor* visitor)
{
    visitor->VisitComparison(this);
}

AENode* AEComparison::Clone() const
{
    return new AEComparison(*this);
}

orvel_wstring AEComparison::GetLogString() const
{
    return orvel_wstring(u"AEComparison: ") + SEUtils::GetComparisonOperatorName(m_comparisonOp);
}

bool AEComparison::IsNodeEqual(const AENode* other) const
{
    // The base test comes first because the downcast needs the other node to be a comparison. With
    // the same operands, a < b and a > b differ here.
    return AENode::IsNodeEqual(other) &&
           (m_comparisonOp == other->GetAsBooleanExpr()->GetAsComparison()->m_comparisonOp);
}

} // namespace SQLEngine
} // namespace Orvel
