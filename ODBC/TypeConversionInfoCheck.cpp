/*
 * Settles the question by a chain of early answers, from the cheapest test to the converter table.
 * The SQL type is resolved before the C type is looked at, so when both codes are bad the caller
 * sees the SQL type's error.
 */
#include "ODBC/TypeConversionInfoCheck.h"

#include <sqlext.h>

#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

bool IsInCodeTable(int16_t code)
{
    return (TypeConversionInfo::MIN_ODBC_CODE <= code) && (code <= TypeConversionInfo::MAX_ODBC_CODE);
}

} // namespace

bool CanConvertCToSql(int16_t cType, int16_t sqlType)
{
    if (SQL_C_DEFAULT == cType)
    {
        return true;
    }
    // Must come before the table test, which would answer yes for this code if it lay outside the
    // table.
    if (SQL_C_DEFAULT == sqlType)
    {
        throw SupportException(SupportError::InvalidParamSqlDataType);
    }
    if (!IsInCodeTable(sqlType))
    {
        return true;
    }
    const TypeConversionInfo& types = TypeConversionInfo::GetInstance();
    const TDWType sqlId = types.GetTDWTypeForSqlType(sqlType);
    if (TDW_SQL_NOTYPE == sqlId)
    {
        throw SupportException(SupportError::TDWTypeNotFoundForSqlType,
                               {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                                NumberConverter::ConvertInt32ToWString(sqlType)});
    }
    SqlConverterFactory& factory = *SqlConverterFactory::GetInstance();
    // Custom C types have no table entry to look up: the factory answers from the C code alone,
    // whatever the SQL type.
    if (SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE <= cType)
    {
        return factory.IsCustomCToSqlConversionSupported(cType);
    }
    // Codes below the custom range outside the table name no C type either.
    const TDWType cId = types.GetTDWTypeForCType(cType);
    if (TDW_SQL_NOTYPE == cId)
    {
        throw SupportException(SupportError::TDWTypeNotFoundForCType,
                               {SqlCDataTypeUtilities::GetInstance()->GetCTypeName(cType),
                                NumberConverter::ConvertInt32ToWString(cType)});
    }
    if (TDW_C_CUSTOM == cId)
    {
        return factory.IsCustomCToSqlConversionSupported(cType);
    }
    // A registered creator for the pair means yes; it is only tested for presence, not called.
    return nullptr != factory.GetCToSqlCreator(cId, sqlId);
}

} // namespace ODBC
} // namespace Orvel
