#pragma once

#include <sql.h>

namespace Orvel {
namespace ODBC {

class Connection;
class Descriptor;
class HandleDiagnostics;
class Statement;

// The ANSI forms of the functions with text: each converts its text inputs
// into the driver manager's wide encoding, makes the wide call on the handle
// object and converts the text outputs into the application's buffers
// (AnsiText). A text output cut to the application's buffer adds 01004 to the
// handle and turns SQL_SUCCESS into SQL_SUCCESS_WITH_INFO; a text input that
// cannot be converted raises "InputStringToUnicodeConvErr" before the call.
// The dispatched ones run on the caller's thread or in a task alike.
class AnsiRoutine
{
public:
    // Dispatched functions.
    static SQLRETURN SQLBrowseConnect(Connection& connection, SQLCHAR* input, SQLSMALLINT inputLength,
                                      SQLCHAR* output, SQLSMALLINT bufferLength, SQLSMALLINT* outputLength);
    static SQLRETURN SQLColAttribute(Statement& statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                     SQLPOINTER characterValue, SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                     SQLLEN* numericValue);
    static SQLRETURN SQLConnect(Connection& connection, SQLCHAR* serverName, SQLSMALLINT serverNameLength,
                                SQLCHAR* userName, SQLSMALLINT userNameLength, SQLCHAR* authentication,
                                SQLSMALLINT authenticationLength);
    static SQLRETURN SQLDescribeCol(Statement& statement, SQLUSMALLINT column, SQLCHAR* name,
                                    SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                    SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
    static SQLRETURN SQLDriverConnect(Connection& connection, SQLHWND window, SQLCHAR* input,
                                      SQLSMALLINT inputLength, SQLCHAR* output, SQLSMALLINT bufferLength,
                                      SQLSMALLINT* outputLength, SQLUSMALLINT completion);
    static SQLRETURN SQLExecDirect(Statement& statement, SQLCHAR* text, SQLINTEGER textLength);
    static SQLRETURN SQLPrepare(Statement& statement, SQLCHAR* text, SQLINTEGER textLength);
    static SQLRETURN SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                       SQLINTEGER stringLength);

    // Functions that call their handle object at once.
    static SQLRETURN SQLGetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                       SQLINTEGER bufferLength, SQLINTEGER* stringLength);
    static SQLRETURN SQLGetInfo(Connection& connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                SQLSMALLINT bufferLength, SQLSMALLINT* stringLength);
    static SQLRETURN SQLNativeSql(Connection& connection, SQLCHAR* input, SQLINTEGER inputLength, SQLCHAR* output,
                                  SQLINTEGER bufferLength, SQLINTEGER* outputLength);
    static SQLRETURN SQLGetStmtAttr(Statement& statement, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER bufferLength, SQLINTEGER* stringLength);
    static SQLRETURN SQLSetStmtAttr(Statement& statement, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER stringLength);
    static SQLRETURN SQLGetCursorName(Statement& statement, SQLCHAR* name, SQLSMALLINT bufferLength,
                                      SQLSMALLINT* nameLength);
    static SQLRETURN SQLSetCursorName(Statement& statement, SQLCHAR* name, SQLSMALLINT nameLength);
    static SQLRETURN SQLGetDescField(Descriptor& descriptor, SQLSMALLINT record, SQLSMALLINT field,
                                     SQLPOINTER value, SQLINTEGER bufferLength, SQLINTEGER* stringLength);
    static SQLRETURN SQLSetDescField(Descriptor& descriptor, SQLSMALLINT record, SQLSMALLINT field,
                                     SQLPOINTER value, SQLINTEGER bufferLength);
    static SQLRETURN SQLGetDescRec(Descriptor& descriptor, SQLSMALLINT record, SQLCHAR* name,
                                   SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* type,
                                   SQLSMALLINT* subType, SQLLEN* length, SQLSMALLINT* precision,
                                   SQLSMALLINT* scale, SQLSMALLINT* nullable);

    // The diagnostics read records only: a cut text is written to the log,
    // never added as a record. name: the export's, for that log line.
    static SQLRETURN SQLGetDiagField(HandleDiagnostics& diagnostics, SQLSMALLINT record, SQLSMALLINT field,
                                     SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* stringLength);
    static SQLRETURN SQLGetDiagRec(HandleDiagnostics& diagnostics, SQLSMALLINT record, SQLCHAR* sqlState,
                                   SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                   SQLSMALLINT* textLength);

    // Whether an attribute's value is text, by the attribute tables and, for
    // an id they lack, the data store's custom attributes; "InvalidAttrIdent"
    // (HY092) for an id neither knows.
    static bool IsTextConnectionAttribute(Connection& connection, SQLINTEGER attribute);
    static bool IsTextStatementAttribute(Statement& statement, SQLINTEGER attribute);
    static bool IsTextDiagnosticField(SQLSMALLINT field);
};

} // namespace ODBC
} // namespace Orvel
