/*
 * Picks the holder class for a value from its type metadata. A derived factory is asked first
 * through CreateNewCustomSqlData; when that returns nothing, the type id decides between a
 * fixed-length record and an owned or attached buffer. The holder keeps the metadata pointer
 * without owning it, so the metadata has to outlive the holder.
 */
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <string>
#include <utility>
#include <vector>

#include "Support/InvalidArgumentException.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/ServiceInstance.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"
#include "Support/TypedDataWrapper/SqlVarLengthOwnedType.h"

namespace Orvel {
namespace Support {

namespace {

const char* const SOURCE_UNIT = "TypedDataWrapper/SqlDataFactory";

} // namespace

SqlDataFactory::~SqlDataFactory() = default;

AutoPtr<SqlData> SqlDataFactory::CreateNewCustomSqlData(const SqlTypeMetadata*)
{
    // Empty means that the hook declines, and MakeNewSqlData goes on to the built-in holders.
    return AutoPtr<SqlData>();
}

AutoPtr<SqlData> SqlDataFactory::MakeNewSqlData(SqlTypeMetadata* metadata)
{
    if (nullptr == metadata)
    {
        throw InvalidArgumentException(SupportErrorInfo(SupportError::InvalidArgumentParam),
                                       MakeSourcePositionParameters("in_metadata", SOURCE_UNIT, __LINE__));
    }

    // Asked before the type id is checked, so a derived factory can serve ids outside the built-in
    // range or replace a built-in holder.
    AutoPtr<SqlData> data = CreateNewCustomSqlData(metadata);
    if (!data.IsNull())
    {
        return data;
    }

    const int32_t tdwType = metadata->GetTDWType();
    switch (tdwType)
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        if (0 != metadata->m_usesAttachedBuffer)
        {
            return AutoPtr<SqlData>(new SqlVarLengthAttachedType(metadata));
        }
        return AutoPtr<SqlData>(new SqlVarLengthOwnedType(metadata));
    default:
        // An id in the range that is not listed above ends in a fixed-length holder, so a new
        // variable-length type needs its own case.
        if ((tdwType < TDW_FIRST_SQL_TYPE) || (tdwType > TDW_LAST_SQL_TYPE))
        {
            std::vector<orvel_wstring> parameters;
            parameters.push_back(NumberConverter::ConvertInt32ToWString(tdwType));
            throw SupportException(SupportError::SQLTDWTypeNotSupported, parameters);
        }
        return AutoPtr<SqlData>(new SqlFixedLengthType(metadata));
    }
}

SqlDataFactory* SqlDataFactory::GetInstance()
{
    return ServiceInstance<SqlDataFactory>::Get();
}

void SqlDataFactory::SetInstance(AutoPtr<SqlDataFactory> instance)
{
    ServiceInstance<SqlDataFactory>::Set(std::move(instance));
}

} // namespace Support
} // namespace Orvel
