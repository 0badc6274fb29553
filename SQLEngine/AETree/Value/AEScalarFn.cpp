/*
 * Implements the node for a scalar function call: its name, id, argument list and the types worked
 * out for them. The constructor takes types the caller has already computed, while UpdateMetadata
 * has AEScalarFnMetadataFactory derive them again from the current arguments. Both then call
 * MarkColumnMetadata, which must come after SetMetadata and SetColumnMetadata because it reads the
 * length from the first record and overwrites fields of the second.
 */
#include "SQLEngine/AETree/Value/AEScalarFn.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEScalarFn.cpp";
} // namespace

AEScalarFn::AEScalarFn(const orvel_wstring& name, ScalarFnId id, AutoPtr<SqlTypeMetadata> resultMetadata,
                       AutoPtr<DSI::DSIColumnMetadata> columnMetadata, AutoPtr<AEValueList> arguments,
                       AutoVector<SqlTypeMetadata>& argumentMetadata)
    : m_name(name), m_id(id)
{
    if (!arguments.IsNull())
    {
        SetArguments(std::move(arguments));
        // Asks m_arguments because the parameter was moved from just above.
        SetContainsParameter(m_arguments->ContainsParameter());
    }
    SetMetadata(resultMetadata.Detach());
    if (!columnMetadata.IsNull())
    {
        SetColumnMetadata(columnMetadata.Detach());
    }
    MarkColumnMetadata();
    // The swap gives the caller this node's still empty vector in exchange, so no record has two
    // owners.
    m_argumentMetadata.swap(argumentMetadata);
}

AEScalarFn::AEScalarFn(const AEScalarFn& other)
    : AEValueExpr(other), m_name(other.m_name), m_id(other.m_id),
      m_arguments(AEOperandPtr::CloneOf(other.m_arguments))
{
    if (!m_arguments.IsNull())
    {
        // The cloned list is a new node and has to be adopted by this copy; the original's list
        // stays where it is.
        Adopt(m_arguments.Get());
    }
    m_argumentMetadata.reserve(other.m_argumentMetadata.size());
    for (const SqlTypeMetadata* metadata : other.m_argumentMetadata)
    {
        // Records are held by pointer, so each one is copied. Null entries are kept as null so
        // that later indexes do not shift.
        m_argumentMetadata.push_back((nullptr == metadata) ? nullptr : new SqlTypeMetadata(*metadata));
    }
}

AEScalarFn::~AEScalarFn() = default;

// The column length is the result's length or interval precision cast to 32 bits, or 0 while there
// is no result metadata. A name that came with the column record is dropped.
void AEScalarFn::MarkColumnMetadata()
{
    DSI::DSIColumnMetadata* column = GetOwnColumnMetadata();
    column->m_unnamed = true;
    column->m_name = orvel_wstring();
    column->m_columnLength = (nullptr == GetOwnMetadata())
                                 ? 0
                                 : static_cast<uint32_t>(GetOwnMetadata()->m_lengthOrIntervalPrecision);
}

void AEScalarFn::Accept(AENodeVisitor* visitor)
{
    visitor->VisitScalarFn(this);
}

AENode* AEScalarFn::Clone() const
{
    return new AEScalarFn(*this);
}

orvel_wstring AEScalarFn::GetLogString() const
{
    return orvel_wstring(u"AEScalarFn: ") + m_name;
}

bool AEScalarFn::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_SCALAR_FN != other->GetNodeType()))
    {
        return false;
    }
    const AEScalarFn* function = other->GetAsValueExpr()->GetAsScalarFn();
    // A known id decides alone. Id 76 is shared by different unknown functions, so there the names
    // decide, and a known function never equals an unknown one. Arguments take no part here.
    if (UNKNOWN_FUNCTION != m_id)
    {
        return m_id == function->m_id;
    }
    if (UNKNOWN_FUNCTION != function->m_id)
    {
        return false;
    }
    if (m_name.IsNull() || function->m_name.IsNull())
    {
        return m_name.IsNull() && function->m_name.IsNull();
    }
    return m_name.IsEqual(function->m_name, false);
}

uint64_t AEScalarFn::GetNumChildren() const
{
    return m_arguments.IsNull() ? 0 : 1;
}

const AENode* AEScalarFn::GetChild(uint64_t index) const
{
    return const_cast<AEScalarFn*>(this)->GetChild(index);
}

AENode* AEScalarFn::GetChild(uint64_t index)
{
    return GetArgumentsChild(m_arguments.Get(), index, SOURCE_UNIT, __LINE__);
}

void AEScalarFn::SetArguments(AutoPtr<AEValueList> arguments)
{
    StoreArguments(m_arguments, std::move(arguments), SOURCE_UNIT, __LINE__);
}

bool AEScalarFn::UpdateMetadata(DSIExtDataEngineContext* context)
{
    AutoPtr<SqlTypeMetadata> result;
    AutoPtr<DSI::DSIColumnMetadata> column;
    AutoVector<SqlTypeMetadata> argumentMetadata;
    // The new records go into locals first, so an exception from either factory call leaves the
    // node as it was.
    AEScalarFnMetadataFactory::MakeResultMetadata(context, m_name, m_id, m_arguments.Get(), result, column,
                                                  argumentMetadata);
    AEScalarFnMetadataFactory::CheckArguments(context, m_name, m_id, m_arguments.Get());
    const SqlTypeMetadata* current = GetOwnMetadata();
    // Without stored metadata the result always counts as changed. With it, one differing field is
    // enough: the same SQL type going from length 10 to 20 replaces the result record.
    if ((nullptr != current) && (result->GetSqlType() == current->GetSqlType()) &&
        (result->m_isUnsigned == current->m_isUnsigned) &&
        (result->m_lengthOrIntervalPrecision == current->m_lengthOrIntervalPrecision) &&
        (result->m_precision == current->m_precision) && (result->m_scale == current->m_scale) &&
        (result->m_isScaleOfValue == current->m_isScaleOfValue))
    {
        return false;
    }
    SetMetadata(result.Detach());
    // Without a new column record the present one stays, and MarkColumnMetadata below still
    // refreshes its length.
    if (!column.IsNull())
    {
        SetColumnMetadata(column.Detach());
    }
    MarkColumnMetadata();
    m_argumentMetadata = std::move(argumentMetadata);
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
