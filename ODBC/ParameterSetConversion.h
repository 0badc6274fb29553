#pragma once

#include <cstdint>

#include <sql.h>

#include "Support/EncodingType.h"

namespace Orvel {
namespace Support {
class CDataWrapper;
class ICToSqlConverter;
} // namespace Support

namespace ODBC {

class AppDescRecord;
class AppDescriptor;
class HandleDiagnostics;
class ImplParamDescriptor;
class ParameterValueSource;

// Whether a value of the ODBC SQL type can be converted into a buffer of the
// ODBC C type: SQL_C_DEFAULT always can; codes outside the type tables are
// left to the converter factory; a code that names no supported type raises
// "TDWTypeNotFoundForSqlType" or "TDWTypeNotFoundForCType"; custom C types
// ask the factory's hook.
bool CanConvertSqlToC(int16_t sqlType, int16_t cType);

// CanConvertSqlToC or ErrorException "07006" "DataConvNotSupported" (the two type names) for row 0 and the
// column or parameter number.
void CheckSqlToCConvertible(int16_t sqlType, int16_t cType, int32_t number);

// The characters of text in an encoding: UTF-8 sequences, UTF-16 code
// points (a surrogate pair is one), UTF-32 units, bytes of other encodings.
// A sequence cut between two pieces counts once, in the piece it starts in.
int64_t CountCharacters(const void* bytes, int64_t count, Support::EncodingType encoding);

// CanConvertCToSql or "07006" "DataConvNotSupported" (the two type names) for the row and parameter.
void CheckCToSqlConvertible(int16_t cType, int16_t sqlType, int64_t row, int32_t number);

// Every parameter 1..count is bound in the APD and described in the IPD
// ("DescRecNotFound"), and its C and SQL types convert in the directions the
// parameter goes ("07006" "DataConvNotSupported", row 0, the parameter).
void CheckParameterBindings(AppDescriptor& apd, ImplParamDescriptor& ipd, uint16_t count);

// Puts the record's length/indicator and data positions on the element of
// index (0-based) of the bound arrays: row-wise (bind type B) both B bytes
// apart, column-wise 8 bytes and the element size apart, after the bind
// offset. "HY090" when a position leaves the 64-bit range.
void PositionAppRecord(AppDescRecord& record, uint64_t bindType, int64_t bindOffset, uint64_t index);

// An application length read from a buffer that need not be aligned.
int64_t ReadApplicationLength(const SQLLEN* at);

// The length a text or binary input value declares: SQL_NTS (-3) for a
// NUL-terminated value, 0, or a positive length. A missing value that is not
// empty, or any other negative length, is "HY090" (row set, column param).
int64_t CheckLengthOrIndicator(const void* data, const SQLLEN* lengthPtr, int64_t set, uint16_t param);

// The byte length of a NUL-terminated value of the C type: bytes before the
// first zero byte for SQL_C_CHAR and SQL_C_BINARY, before the first zero code
// unit of the wide encoding for SQL_C_WCHAR; "DataConvError" for others.
int64_t NulTerminatedLength(const void* data, int16_t cType);

// Wide text of a length that is not a whole number of code units of the
// driver manager's encoding: "HY090" naming the length, for (set, param).
void CheckWideTextLength(int64_t length, int64_t set, uint16_t param);

// Text that is not well-formed in its encoding would be converted with
// U+FFFD in place of what does not decode: "22018" for UTF-8 ANSI text (SQL_C_CHAR,
// or SQL_C_DEFAULT into a narrow type) and UTF-16 wide text (the other
// character cases), naming the offset, for (set, param); wide text cut inside
// a code unit is CheckWideTextLength's.
void CheckParameterText(const void* data, int64_t length, int16_t cType, bool isWideTarget, int64_t set,
                        uint16_t param);

// Converts one input value from the application's buffer (described by
// cdata, positioned on the set) into the source's value holder: NULL,
// default, the declared length, the target length, then the converter;
// conversion errors are raised for (set, param), warnings posted.
void ConvertInputParameter(const SQLLEN* lengthPtr, const SQLLEN* indicatorPtr, Support::CDataWrapper& cdata,
                           int64_t set, uint16_t param, ParameterValueSource& object,
                           HandleDiagnostics& diagnostics, Support::ICToSqlConverter& converter);

} // namespace ODBC
} // namespace Orvel
