// Exported functions that call their handle object at once (no call lock,
// never asynchronous): the object's own locks serialise them. The ANSI forms
// convert their text around the wide operation.

#include <sqlext.h>

#include "ODBC/AnsiRoutine.h"
#include "ODBC/CallDispatch.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Statement.h"

using namespace Orvel;
using namespace Orvel::ODBC;

// ---- statement ----

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT handle, SQLUSMALLINT column, SQLSMALLINT targetType,
                                               SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    // The lambda can capture the arguments by reference because it runs before this function
    // returns. The two pointers live longer: under ODBC a bound buffer and its indicator are
    // filled by later fetches, so the application must keep them valid until the column is
    // unbound, which a null targetValue does.
    return RunInline<Statement>(handle, SQL_API_SQLBINDCOL, "SQLBindCol", [&](Statement& statement) {
        return statement.SQLBindCol(column, targetType, targetValue, bufferLength, indicator);
    });
}

// Under ODBC the value and indicator are read when the statement executes, not here, so changing
// the buffer between two executions sends new data without binding again. Parameter numbers start
// at 1.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT handle, SQLUSMALLINT parameter, SQLSMALLINT ioType,
                                                     SQLSMALLINT valueType, SQLSMALLINT parameterType,
                                                     SQLULEN columnSize, SQLSMALLINT decimalDigits,
                                                     SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator)
{
    return RunInline<Statement>(handle, SQL_API_SQLBINDPARAMETER, "SQLBindParameter", [&](Statement& statement) {
        return statement.SQLBindParameter(parameter, ioType, valueType, parameterType, columnSize, decimalDigits,
                                          value, bufferLength, indicator);
    });
}

// ODBC lets one thread cancel while another is busy on the same statement, so this must not queue
// behind the running call. It goes to CallDispatch and not to a method of the statement, the same
// route SQLCancelHandle takes for a statement handle.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT handle)
{
    return RunInline<Statement>(handle, SQL_API_SQLCANCEL, "SQLCancel",
                                [&](Statement& statement) { return CallDispatch::Cancel(statement); });
}

// Not interchangeable with SQLFreeStmt and SQL_CLOSE: under ODBC, closing when no cursor is open
// is an error here (24000), while SQL_CLOSE accepts it.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT handle)
{
    return RunInline<Statement>(handle, SQL_API_SQLCLOSECURSOR, "SQLCloseCursor",
                                [&](Statement& statement) { return statement.SQLCloseCursor(); });
}

// The row count and status array come as arguments, whereas SQLFetchScroll takes them from
// statement attributes. The offset has a meaning just for orientations such as SQL_FETCH_ABSOLUTE
// and SQL_FETCH_RELATIVE, and may be negative.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT handle, SQLUSMALLINT orientation, SQLLEN offset,
                                                     SQLULEN* rowCount, SQLUSMALLINT* rowStatusArray)
{
    return RunInline<Statement>(handle, SQL_API_SQLEXTENDEDFETCH, "SQLExtendedFetch", [&](Statement& statement) {
        return statement.SQLExtendedFetch(orientation, offset, rowCount, rowStatusArray);
    });
}

// The count is signed because ODBC uses -1 for a number of rows that is not known.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT handle, SQLLEN* rowCount)
{
    return RunInline<Statement>(handle, SQL_API_SQLROWCOUNT, "SQLRowCount",
                                [&](Statement& statement) { return statement.SQLRowCount(rowCount); });
}

// Passes the same function id as the wide form, so both count as one ODBC function; the name
// string tells them apart. Lengths here are in bytes: an eight-letter ASCII name needs a buffer of
// 9 with its terminator.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT handle, SQLCHAR* name, SQLSMALLINT bufferLength,
                                                     SQLSMALLINT* nameLength)
{
    return RunInline<Statement>(handle, SQL_API_SQLGETCURSORNAME, "SQLGetCursorName", [&](Statement& statement) {
        return AnsiRoutine::SQLGetCursorName(statement, name, bufferLength, nameLength);
    });
}

// Lengths here are in characters, not bytes: the same eight-letter name again needs 9, which is 18
// bytes when SQLWCHAR has two.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT handle, SQLWCHAR* name, SQLSMALLINT bufferLength,
                                                      SQLSMALLINT* nameLength)
{
    return RunInline<Statement>(handle, SQL_API_SQLGETCURSORNAME, "SQLGetCursorNameW", [&](Statement& statement) {
        return statement.SQLGetCursorNameW(name, bufferLength, nameLength);
    });
}

// The length may be SQL_NTS (-3) for text that ends in a null, so it is handed on unresolved and
// must not be taken as a size before that case is handled.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT handle, SQLCHAR* name, SQLSMALLINT nameLength)
{
    return RunInline<Statement>(handle, SQL_API_SQLSETCURSORNAME, "SQLSetCursorName", [&](Statement& statement) {
        return AnsiRoutine::SQLSetCursorName(statement, name, nameLength);
    });
}

// Needs no conversion, so the statement gets the caller's text directly. The length is in
// characters or is SQL_NTS.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT handle, SQLWCHAR* name, SQLSMALLINT nameLength)
{
    return RunInline<Statement>(handle, SQL_API_SQLSETCURSORNAME, "SQLSetCursorNameW",
                                [&](Statement& statement) { return statement.SQLSetCursorNameW(name, nameLength); });
}

// The attribute decides whether value receives text or a number or handle, so the conversion needs
// it: converting a numeric result as text would corrupt it.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value,
                                                   SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    return RunInline<Statement>(handle, SQL_API_SQLGETSTMTATTR, "SQLGetStmtAttr", [&](Statement& statement) {
        return AnsiRoutine::SQLGetStmtAttr(statement, attribute, value, bufferLength, stringLength);
    });
}

// For text, ODBC counts both lengths in bytes even in this wide form, unlike SQLGetCursorNameW.
// With a two-byte SQLWCHAR, a buffer length of 20 holds 9 characters and the terminator.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value,
                                                    SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    return RunInline<Statement>(handle, SQL_API_SQLGETSTMTATTR, "SQLGetStmtAttrW", [&](Statement& statement) {
        return statement.SQLGetStmtAttrW(attribute, value, bufferLength, stringLength);
    });
}

// Value may be a number carried in the pointer itself: a query timeout of 30 arrives as the
// pointer value 30. It must not be read as an address until the attribute shows that it is one.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value,
                                                   SQLINTEGER stringLength)
{
    return RunInline<Statement>(handle, SQL_API_SQLSETSTMTATTR, "SQLSetStmtAttr", [&](Statement& statement) {
        return AnsiRoutine::SQLSetStmtAttr(statement, attribute, value, stringLength);
    });
}

// The same rule on numbers inside the pointer holds here. For text, the length is in bytes or is
// SQL_NTS.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value,
                                                    SQLINTEGER stringLength)
{
    return RunInline<Statement>(handle, SQL_API_SQLSETSTMTATTR, "SQLSetStmtAttrW", [&](Statement& statement) {
        return statement.SQLSetStmtAttrW(attribute, value, stringLength);
    });
}

// ---- connection ----

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value,
                                                      SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    // Text and numbers share this path: SQL_ATTR_CURRENT_CATALOG yields a string to convert,
    // SQL_ATTR_AUTOCOMMIT an integer to leave alone.
    return RunInline<Connection>(handle, SQL_API_SQLGETCONNECTATTR, "SQLGetConnectAttr", [&](Connection& connection) {
        return AnsiRoutine::SQLGetConnectAttr(connection, attribute, value, bufferLength, stringLength);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value,
                                                       SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    return RunInline<Connection>(handle, SQL_API_SQLGETCONNECTATTR, "SQLGetConnectAttrW",
                                 [&](Connection& connection) {
                                     // The connection's method has no W in its name, yet it is the
                                     // wide operation: calling it from the ANSI export would skip
                                     // the text conversion.
                                     return connection.SQLGetConnectAttr(attribute, value, bufferLength,
                                                                         stringLength);
                                 });
}

// The information type fixes the shape of value: text for SQL_DBMS_NAME, a 16-bit number for
// SQL_TXN_CAPABLE, a 32-bit mask for SQL_GETDATA_EXTENSIONS. Just the text needs converting, and
// the numbers do not depend on bufferLength.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC handle, SQLUSMALLINT infoType, SQLPOINTER value,
                                               SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    return RunInline<Connection>(handle, SQL_API_SQLGETINFO, "SQLGetInfo", [&](Connection& connection) {
        return AnsiRoutine::SQLGetInfo(connection, infoType, value, bufferLength, stringLength);
    });
}

// Both lengths are in bytes, so a 12-character text is reported as 24 when SQLWCHAR has two bytes.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetInfoW(SQLHDBC handle, SQLUSMALLINT infoType, SQLPOINTER value,
                                                SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    return RunInline<Connection>(handle, SQL_API_SQLGETINFO, "SQLGetInfoW", [&](Connection& connection) {
        return connection.SQLGetInfoW(infoType, value, bufferLength, stringLength);
    });
}

// Text crosses the conversion twice, the statement on its way in and the translated form on its
// way out. Lengths cannot simply be carried across: an accented letter may be one wide character
// but two bytes in a narrow encoding such as UTF-8.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLNativeSql(SQLHDBC handle, SQLCHAR* input, SQLINTEGER inputLength,
                                                 SQLCHAR* output, SQLINTEGER bufferLength, SQLINTEGER* outputLength)
{
    return RunInline<Connection>(handle, SQL_API_SQLNATIVESQL, "SQLNativeSql", [&](Connection& connection) {
        return AnsiRoutine::SQLNativeSql(connection, input, inputLength, output, bufferLength, outputLength);
    });
}

// Unlike SQLGetInfoW, the lengths here count characters, and inputLength may be SQL_NTS.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC handle, SQLWCHAR* input, SQLINTEGER inputLength,
                                                  SQLWCHAR* output, SQLINTEGER bufferLength, SQLINTEGER* outputLength)
{
    return RunInline<Connection>(handle, SQL_API_SQLNATIVESQL, "SQLNativeSqlW", [&](Connection& connection) {
        return connection.SQLNativeSqlW(input, inputLength, output, bufferLength, outputLength);
    });
}

// ---- descriptor ----

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescField(SQLHDESC handle, SQLSMALLINT record, SQLSMALLINT field,
                                                    SQLPOINTER value, SQLINTEGER bufferLength,
                                                    SQLINTEGER* stringLength)
{
    // The field decides the type behind value, for example text for SQL_DESC_NAME but a small
    // integer for SQL_DESC_TYPE, so it has to reach the conversion together with the buffer.
    return RunInline<Descriptor>(handle, SQL_API_SQLGETDESCFIELD, "SQLGetDescField", [&](Descriptor& descriptor) {
        return AnsiRoutine::SQLGetDescField(descriptor, record, field, value, bufferLength, stringLength);
    });
}

// Text lengths are in bytes here, while SQLGetDescRecW counts its name in characters; code moved
// between the two has to convert them.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescFieldW(SQLHDESC handle, SQLSMALLINT record, SQLSMALLINT field,
                                                     SQLPOINTER value, SQLINTEGER bufferLength,
                                                     SQLINTEGER* stringLength)
{
    return RunInline<Descriptor>(handle, SQL_API_SQLGETDESCFIELD, "SQLGetDescFieldW", [&](Descriptor& descriptor) {
        return descriptor.SQLGetDescFieldW(record, field, value, bufferLength, stringLength);
    });
}

// The name is the one text result, so it alone differs between the ANSI and wide forms; the
// numeric outputs have the same types in both. A record number beyond the descriptor's count gives
// SQL_NO_DATA under ODBC, which is neither success nor an error.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescRec(SQLHDESC handle, SQLSMALLINT record, SQLCHAR* name,
                                                  SQLSMALLINT bufferLength, SQLSMALLINT* nameLength,
                                                  SQLSMALLINT* type, SQLSMALLINT* subType, SQLLEN* length,
                                                  SQLSMALLINT* precision, SQLSMALLINT* scale, SQLSMALLINT* nullable)
{
    return RunInline<Descriptor>(handle, SQL_API_SQLGETDESCREC, "SQLGetDescRec", [&](Descriptor& descriptor) {
        return AnsiRoutine::SQLGetDescRec(descriptor, record, name, bufferLength, nameLength, type, subType, length,
                                          precision, scale, nullable);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescRecW(SQLHDESC handle, SQLSMALLINT record, SQLWCHAR* name,
                                                   SQLSMALLINT bufferLength, SQLSMALLINT* nameLength,
                                                   SQLSMALLINT* type, SQLSMALLINT* subType, SQLLEN* length,
                                                   SQLSMALLINT* precision, SQLSMALLINT* scale, SQLSMALLINT* nullable)
{
    return RunInline<Descriptor>(handle, SQL_API_SQLGETDESCREC, "SQLGetDescRecW", [&](Descriptor& descriptor) {
        return descriptor.SQLGetDescRecW(record, name, bufferLength, nameLength, type, subType, length, precision,
                                         scale, nullable);
    });
}

// As with statement attributes, value may hold a number or an address depending on the field.
// SQL_DESC_DATA_PTR is an address to be stored, not text to be read, so conversion has to be
// limited to text fields.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescField(SQLHDESC handle, SQLSMALLINT record, SQLSMALLINT field,
                                                    SQLPOINTER value, SQLINTEGER bufferLength)
{
    return RunInline<Descriptor>(handle, SQL_API_SQLSETDESCFIELD, "SQLSetDescField", [&](Descriptor& descriptor) {
        return AnsiRoutine::SQLSetDescField(descriptor, record, field, value, bufferLength);
    });
}

// Text is already wide and goes through as it is; bufferLength counts its bytes.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescFieldW(SQLHDESC handle, SQLSMALLINT record, SQLSMALLINT field,
                                                     SQLPOINTER value, SQLINTEGER bufferLength)
{
    return RunInline<Descriptor>(handle, SQL_API_SQLSETDESCFIELD, "SQLSetDescFieldW", [&](Descriptor& descriptor) {
        return descriptor.SQLSetDescFieldW(record, field, value, bufferLength);
    });
}

// There is no text among the arguments, so one export serves ANSI and wide callers without
// AnsiRoutine. Under ODBC the data, length and indicator pointers are bindings used by later
// fetches or executions, so they must stay valid after this call, as with SQLBindCol.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescRec(SQLHDESC handle, SQLSMALLINT record, SQLSMALLINT type,
                                                  SQLSMALLINT subType, SQLLEN length, SQLSMALLINT precision,
                                                  SQLSMALLINT scale, SQLPOINTER data, SQLLEN* stringLength,
                                                  SQLLEN* indicator)
{
    return RunInline<Descriptor>(handle, SQL_API_SQLSETDESCREC, "SQLSetDescRec", [&](Descriptor& descriptor) {
        return descriptor.SQLSetDescRec(record, type, subType, length, precision, scale, data, stringLength,
                                        indicator);
    });
}
