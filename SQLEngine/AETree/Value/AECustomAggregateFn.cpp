/*
 * Wraps a data store's aggregate function as a node with one operand. The constructor takes name
 * and type from the function object, and UpdateMetadata passes it the operand's type and fetches
 * the result type again. Clones share the function object, while the operand is handled by the
 * unary base class.
 */
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"

#include <vector>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AECustomAggregateFn.cpp";
} // namespace

AECustomAggregateFn::AECustomAggregateFn(SharedPtr<DSIExtCustomAggregateFn> function, SharedPtr<AEValueExpr> operand)
    : AEUnaryValueExpr(std::move(operand)), m_function(std::move(function)), m_type(nullptr)
{
    // Must precede the calls below, which all go through the function object.
    if (m_function.IsNull())
    {
        RaiseInvalidArgument("AECustomAggregateFn", SOURCE_UNIT, __LINE__);
    }
    m_function->GetName(m_name);
    m_type = m_function->GetOutputMetadata();
    GetOwnColumnMetadata()->m_collatingCoercibility = 0;
    GetOwnColumnMetadata()->m_columnLength = static_cast<uint32_t>(m_type->m_lengthOrIntervalPrecision);
}

// The type is fetched from the shared function object, so original and copy borrow it from the
// same source.
AECustomAggregateFn::AECustomAggregateFn(const AECustomAggregateFn& other)
    : AEUnaryValueExpr(other), m_function(other.m_function), m_name(other.m_name),
      m_type(other.m_function->GetOutputMetadata())
{}

bool AECustomAggregateFn::UpdateMetadata(DSIExtDataEngineContext*)
{
    const std::vector<SqlTypeMetadata*> operand{GetOperand()->GetMetadata()};
    // On false the node keeps the type pointer it has.
    if (!m_function->UpdateMetadata(operand, false))
    {
        return false;
    }
    m_type = m_function->GetOutputMetadata();
    return true;
}

bool AECustomAggregateFn::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_CUSTOM_AGGREGATE_FN != other->GetNodeType()))
    {
        return false;
    }
    const AECustomAggregateFn* that = other->GetAsValueExpr()->GetAsCustomAggregateFn();
    // The operand is not compared here, so two calls of the same function over different operands
    // pass this test.
    return (m_name == that->m_name) && (m_function->GetSetQuantifier() == that->m_function->GetSetQuantifier());
}

void AECustomAggregateFn::Accept(AENodeVisitor* visitor)
{
    visitor->VisitCustomAggregateFn(this);
}

AENode* AECustomAggregateFn::Clone() const
{
    return new AECustomAggregateFn(*this);
}

orvel_wstring AECustomAggregateFn::GetLogString() const
{
    return orvel_wstring(u"AECustomAggregateFn: ") + m_name + u" " +
           GetSetQuantifierName(m_function->GetSetQuantifier(), SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
