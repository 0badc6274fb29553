#pragma once

#include <cstdint>

namespace Orvel {
namespace ODBC {

// Whether a value of the application's C type converts to the parameter's
// SQL type, answered from the type tables and the converter factory's
// C-to-SQL table without building a converter. SQL_C_DEFAULT always
// converts, and an SQL type code outside the tables is left to the caller's
// own checks. Raises SupportException "InvalidParamSqlDataType" (HY004) for
// SQL type 99 and "TDWTypeNotFoundForSqlType" / "TDWTypeNotFoundForCType"
// for a code inside the tables that names no type.
bool CanConvertCToSql(int16_t cType, int16_t sqlType);

} // namespace ODBC
} // namespace Orvel
