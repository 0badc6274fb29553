/*
 * Settles the type under which the left value of an IN predicate is compared with the right side,
 * which may be a sub-query, a value list or a compact literal list. Each form is first reduced to
 * a list of columns; the family checks, literal typing and type choice then work on that list
 * alike. GetValueList later expands a literal list in place for callers that need separate value
 * nodes.
 */
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"

#include <sqlext.h>

#include <vector>

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteralList.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Boolean/AEInPredicate.cpp";

// Whether every value of the right side is NULL or an integer literal,
// negated or not, that BIGINT holds.
bool AreBigints(AENode* right)
{
    if (AE_NT_LITERAL_LIST == right->GetNodeType())
    {
        return right->GetAsLiteralList()->GetValues().AreBigints();
    }
    if (AE_NT_VALUE_LIST != right->GetNodeType())
    {
        return false;
    }
    for (uint64_t i = 0; i < right->GetNumChildren(); ++i)
    {
        if (!AELiteralList::IsBigint(*right->GetChild(i)->GetAsValueExpr()))
        {
            return false;
        }
    }
    // An empty value list would also end here, but InitializeMetadata refuses one before it asks.
    return true;
}
} // namespace

AEInPredicate::AEInPredicate(DSIExtDataEngineContext* context, AutoPtr<AEValueList> left, AutoPtr<AENode> right)
    : Template(std::move(left), std::move(right)), m_context(context)
{
    InitializeMetadata();
}

AEInPredicate::AEInPredicate(const AEInPredicate& other) : Template(other), m_context(other.m_context) {}

void AEInPredicate::InitializeMetadata()
{
    if ((nullptr == m_context) || (0 == GetLeftOperand()->GetNumChildren()))
    {
        RaiseInvalidArgument("AEInPredicate", SOURCE_UNIT, __LINE__);
    }
    // The first left value alone decides the metadata, even when the left side is a row value.
    AEValueExpr* left = GetLeftOperand()->GetChild(0)->GetAsValueExpr();
    AENode* right = GetRightOperand();
    std::vector<DSI::IColumn*> values;
    if (AE_NT_SUBQUERY == right->GetNodeType())
    {
        // Each result column of the sub-query counts as one value to compare with.
        AERelationalExpr* query = right->GetChild(0)->GetAsRelationalExpr();
        for (uint16_t i = 0; i < query->GetColumnCount(); ++i)
        {
            values.push_back(query->GetColumn(i));
        }
    }
    else if (AE_NT_VALUE_LIST == right->GetNodeType())
    {
        for (uint64_t i = 0; i < right->GetNumChildren(); ++i)
        {
            AEValueExpr* value = right->GetChild(i)->GetAsValueExpr();
            AEMetadataUtils::TypeLiteralForComparison(value, left->GetMetadata());
            values.push_back(value);
        }
    }
    else if (AE_NT_LITERAL_LIST == right->GetNodeType())
    {
        // One value of each type stands for all the values of that type:
        // the comparison type is the same.
        for (const SharedPtr<AEValueExpr>& model : right->GetAsLiteralList()->GetValues().GetModels())
        {
            AEMetadataUtils::TypeLiteralForComparison(model.Get(), left->GetMetadata());
            values.push_back(model.Get());
        }
    }
    for (DSI::IColumn* value : values)
    {
        AEMetadataUtils::CheckComparedFamilies(left, value);
    }
    // Reached when the right operand is of another kind or holds no values. The call of front()
    // below relies on at least one value.
    if (values.empty())
    {
        throw AEInvalidAetException(MakeSourcePositionParameters("AEInPredicate", SOURCE_UNIT, __LINE__));
    }

    std::vector<SqlTypeMetadata*> types;
    std::vector<uint64_t> sizes;
    for (DSI::IColumn* value : values)
    {
        // A left literal is typed against each value in turn. The two vectors run in parallel:
        // sizes[i] belongs to types[i], and the metadata pointers are borrowed from the values.
        AEMetadataUtils::TypeLiteralForComparison(left, value->GetMetadata());
        types.push_back(value->GetMetadata());
        sizes.push_back(value->GetColumnSize());
    }
    ICoercionHandler* handler = m_context->GetCustomBehaviorProvider()->GetCoercionHandler();
    AutoPtr<SqlTypeMetadata> type =
        handler->GetInPredicateResultMetadata(left->GetMetadata(), types, left->GetColumnSize(), sizes);
    // The first value stands as dominant when the handler supplies the type; the fallback below
    // may choose another.
    DSI::IColumn* dominant = values.front();
    if (type.IsNull())
    {
        type = AEMetadataUtils::GetSetComparisonMetadata(left, values, &dominant);
        // A signed integer compared with literal integers that BIGINT holds
        // compares as BIGINT, not as the DECIMAL the literals' unsigned flag
        // widens to: the answers are the same, at a fraction of the cost.
        SqlTypeMetadata* leftType = left->GetMetadata();
        // An INTEGER column IN (1, 2) whose type came out as DECIMAL switches to BIGINT. With
        // 9223372036854775808 in the list, one above the BIGINT maximum, DECIMAL stays. An
        // unsigned left side is excluded, as its values may exceed that maximum too.
        if (leftType->m_isInteger && !leftType->m_isUnsigned && type->m_isExactNumeric && !type->m_isInteger &&
            AreBigints(right))
        {
            type = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BIGINT, false, 0);
        }
    }
    // The dominant value must have column metadata, since it is dereferenced here; the call below
    // gets a local copy of it.
    DSI::DSIColumnMetadata dominantColumn(*dominant->GetColumnMetadata());
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata =
        AEMetadataUtils::MakeComparisonColumnMetadata(handler, left->GetMetadata(), left->GetColumnMetadata(),
                                                      dominant->GetMetadata(), &dominantColumn);
    // Both records are replaced once every step that can refuse the operands has passed.
    SetMetadata(type.Detach());
    SetColumnMetadata(columnMetadata.Detach());
}

// Gives the right side as a value list that the predicate still owns, or null for a sub-query. The
// first call on a literal list replaces the operand, so later calls return the same list; the
// comparison metadata is not derived again.
AEValueList* AEInPredicate::GetValueList()
{
    AENode* right = GetRightOperand();
    if (AE_NT_LITERAL_LIST == right->GetNodeType())
    {
        // The new list is built while the literal list is still in place, so a failure here leaves
        // the operand as it was.
        AutoPtr<AENode> list(right->GetAsLiteralList()->MakeValueList().Detach());
        TakeRightOperand();
        SetRightOperand(std::move(list));
        // Read again, because the earlier pointer refers to the literal list just taken out.
        right = GetRightOperand();
    }
    return (AE_NT_VALUE_LIST == right->GetNodeType()) ? right->GetAsValueList() : nullptr;
}

void AEInPredicate::Accept(AENodeVisitor* visitor)
{
    visitor->VisitInPredicate(this);
}

AENode* AEInPredicate::Clone() const
{
    return new AEInPredicate(*this);
}

orvel_wstring AEInPredicate::GetLogString() const
{
    return orvel_wstring(u"AEInPredicate");
}

} // namespace SQLEngine
} // namespace Orvel
