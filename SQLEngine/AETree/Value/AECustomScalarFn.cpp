/*
 * Wraps a data store's scalar function and its argument list as a value node. SetArguments stores
 * the list, TakeOutputType borrows the function's result type, and UpdateMetadata feeds the
 * current argument types back to the function and takes the type again if it reports a change. The
 * list is the node's single child, with the arguments one level below it. A clone copies the list
 * but shares the function object.
 */
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"

#include <vector>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AECustomScalarFn.cpp";
} // namespace

AECustomScalarFn::AECustomScalarFn(SharedPtr<DSIExtCustomScalarFn> function, AutoPtr<AEValueList> arguments)
    : m_function(std::move(function))
{
    if (m_function.IsNull())
    {
        RaiseInvalidArgument("AECustomScalarFn", SOURCE_UNIT, __LINE__);
    }
    if (!arguments.IsNull())
    {
        SetArguments(std::move(arguments));
    }
    m_function->GetName(m_name);
    GetOwnColumnMetadata()->m_collatingCoercibility = 0;
    TakeOutputType();
}

AECustomScalarFn::AECustomScalarFn(const AECustomScalarFn& other)
    : AEValueExpr(other), m_function(other.m_function), m_name(other.m_name),
      m_arguments(AEOperandPtr::CloneOf(other.m_arguments)), m_type(other.m_function->GetOutputMetadata())
{
    // The cloned list must be attached to this copy; a function without arguments has none.
    if (!m_arguments.IsNull())
    {
        Adopt(m_arguments.Get());
    }
}

void AECustomScalarFn::TakeOutputType()
{
    m_type = m_function->GetOutputMetadata();
    // Without an output type the column length stays as it was.
    if (nullptr != m_type)
    {
        GetOwnColumnMetadata()->m_columnLength = static_cast<uint32_t>(m_type->m_lengthOrIntervalPrecision);
    }
}

void AECustomScalarFn::SetArguments(AutoPtr<AEValueList> arguments)
{
    StoreArguments(m_arguments, std::move(arguments), SOURCE_UNIT, __LINE__);
    // Read from the member, because the parameter has been moved from by now.
    SetContainsParameter(m_arguments->ContainsParameter());
}

bool AECustomScalarFn::UpdateMetadata(DSIExtDataEngineContext*)
{
    std::vector<SqlTypeMetadata*> types;
    // Types are gathered in argument order; without a list the function receives an empty vector.
    for (uint64_t i = 0; !m_arguments.IsNull() && (i < m_arguments->GetNumChildren()); ++i)
    {
        types.push_back(m_arguments->GetChild(i)->GetAsValueExpr()->GetMetadata());
    }
    // On false neither the type nor the column length is touched.
    if (!m_function->UpdateMetadata(types, false))
    {
        return false;
    }
    TakeOutputType();
    return true;
}

const AENode* AECustomScalarFn::GetChild(uint64_t index) const
{
    return const_cast<AECustomScalarFn*>(this)->GetChild(index);
}

AENode* AECustomScalarFn::GetChild(uint64_t index)
{
    return GetArgumentsChild(m_arguments.Get(), index, SOURCE_UNIT, __LINE__);
}

bool AECustomScalarFn::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_CUSTOM_SCALAR_FN != other->GetNodeType()))
    {
        return false;
    }
    const AECustomScalarFn* that = other->GetAsValueExpr()->GetAsCustomScalarFn();
    // Argument values are not compared here: two calls of F with two inputs each pass, whatever
    // the arguments are.
    return (m_name == that->m_name) &&
           (m_function->GetInputMetadata().size() == that->m_function->GetInputMetadata().size());
}

void AECustomScalarFn::Accept(AENodeVisitor* visitor)
{
    visitor->VisitCustomScalarFn(this);
}

AENode* AECustomScalarFn::Clone() const
{
    return new AECustomScalarFn(*this);
}

orvel_wstring AECustomScalarFn::GetLogString() const
{
    return orvel_wstring(u"AECustomScalarFn: ") + m_name;
}

} // namespace SQLEngine
} // namespace Orvel
