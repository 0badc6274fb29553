#pragma once

#include <cstdint>

namespace Orvel {
namespace ODBC {

// Whether a value of the ODBC SQL type can be converted into a buffer of the
// ODBC C type: SQL_C_DEFAULT always can; codes outside the type tables are
// left to the converter factory; a code that names no supported type raises
// "TDWTypeNotFoundForSqlType" or "TDWTypeNotFoundForCType"; custom C types
// ask the factory's hook.
bool CanConvertSqlToC(int16_t sqlType, int16_t cType);

// CanConvertSqlToC or ErrorException "07006" "DataConvNotSupported" (the two
// type names) for row 0 and the column or parameter number.
void CheckSqlToCConvertible(int16_t sqlType, int16_t cType, int32_t number);

} // namespace ODBC
} // namespace Orvel
