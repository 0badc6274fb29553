/*
 * Builds and copies the holder of one argument's value, made of a data request, the expression
 * that supplies the argument, a folded type and a default flag. The copy constructor rebuilds the
 * request from the other's settings instead of copying it whole.
 */
#include "SQLEngine/DSIExt/DSIExtParameterValue.h"

namespace Orvel {
namespace SQLEngine {

// The type is dereferenced in the initializer list, so callers must pass one that is not null.
DSIExtInputParameterValue::DSIExtInputParameterValue(Support::SqlTypeMetadata* parameterType,
                                                     ETValueExpr* argument, bool isDefault)
    : m_request(parameterType, true), m_argument(argument),
      m_valueType(FoldType(parameterType->GetTDWType())), m_isDefault(isDefault)
{
    m_request.SetMaxSize(-1);
}

DSIExtInputParameterValue::DSIExtInputParameterValue(const DSIExtInputParameterValue& other)
    : m_argument(other.m_argument), m_valueType(other.m_valueType), m_isDefault(other.m_isDefault)
{
    const ETDataRequest& source = other.m_request;
    // A source that owns its data passes on its metadata only, not its current value. Otherwise
    // the copy is given the very data object that the source refers to.
    if (source.OwnsData())
    {
        m_request.SetMetadata(source.GetMetadata(), source.OwnsMetadata());
    }
    else
    {
        m_request.SetData(source.GetData());
    }
    // Offset, maximum size and default mark are set separately because neither branch above passes
    // them on.
    m_request.SetOffset(source.GetOffset());
    m_request.SetMaxSize(source.GetMaxSize());
    m_request.SetUseDefault(source.IsDefault());
}

Support::TDWType DSIExtInputParameterValue::FoldType(Support::TDWType type) noexcept
{
    switch (type)
    {
    case Support::TDW_SQL_VARCHAR:
    case Support::TDW_SQL_LONGVARCHAR:
        return Support::TDW_SQL_CHAR;
    case Support::TDW_SQL_WVARCHAR:
    case Support::TDW_SQL_WLONGVARCHAR:
        return Support::TDW_SQL_WCHAR;
    case Support::TDW_SQL_VARBINARY:
    case Support::TDW_SQL_LONGVARBINARY:
        return Support::TDW_SQL_BINARY;
    case Support::TDW_SQL_DECIMAL:
        return Support::TDW_SQL_NUMERIC;
    case Support::TDW_SQL_FLOAT:
        return Support::TDW_SQL_DOUBLE;
    default:
        return type;
    }
}

} // namespace SQLEngine
} // namespace Orvel
