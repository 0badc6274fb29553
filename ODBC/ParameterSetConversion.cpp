#include "ODBC/ParameterSetConversion.h"

#include <sqlext.h>

#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

bool CanConvertSqlToC(int16_t sqlType, int16_t cType)
{
    if (SQL_C_DEFAULT == cType)
    {
        return true;
    }
    if ((sqlType < TypeConversionInfo::MIN_ODBC_CODE) || (TypeConversionInfo::MAX_ODBC_CODE < sqlType))
    {
        return true;
    }
    const TypeConversionInfo& info = TypeConversionInfo::GetInstance();
    SqlConverterFactory& factory = *SqlConverterFactory::GetInstance();
    const TDWType sqlId = info.GetTDWTypeForSqlType(sqlType);
    if (TDW_SQL_NOTYPE == sqlId)
    {
        throw SupportException(SupportError::TDWTypeNotFoundForSqlType,
                               {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                                NumberConverter::ConvertInt32ToWString(sqlType)});
    }
    if (SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE <= cType)
    {
        return factory.IsCustomSqlToCConversionSupported(sqlId, cType);
    }
    const TDWType cId = info.GetTDWTypeForCType(cType);
    if (TDW_SQL_NOTYPE == cId)
    {
        throw SupportException(SupportError::TDWTypeNotFoundForCType,
                               {SqlCDataTypeUtilities::GetInstance()->GetCTypeName(cType),
                                NumberConverter::ConvertInt32ToWString(cType)});
    }
    if (TDW_C_CUSTOM == cId)
    {
        return factory.IsCustomSqlToCConversionSupported(sqlId, cType);
    }
    return (nullptr != factory.GetSqlToCCreator(sqlId, cId)) || (nullptr != factory.GetSqlToSqlCreator(sqlId, cId)) ||
           (nullptr != factory.GetCToSqlCreator(sqlId, cId));
}

void CheckSqlToCConvertible(int16_t sqlType, int16_t cType, int32_t number)
{
    if (!CanConvertSqlToC(sqlType, cType))
    {
        throw ErrorException(DIAG_07006, COMPONENT_ID_ODBC, u"DataConvNotSupported",
                             {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                              SqlCDataTypeUtilities::GetInstance()->GetCTypeName(cType)},
                             0, number);
    }
}

} // namespace ODBC
} // namespace Orvel
