// Connects through the Driver Manager with SQLDriverConnect and a window, so
// that the driver may prompt: prints the return code, the output connection
// string and the diagnostics, then (connected) a value read from the node.
//   prompt-connect CONNECTION-STRING [prompt|complete|required|noprompt]

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstring>
#include <string>

// Takes one connection attempt from handle allocation to release, writing prefixed lines (RESULT,
// OUT, DIAG, CONNECTED) to standard output. Diagnostics are printed whether or not the connection
// succeeded, and the query runs only on success. The exit status is 2 for a missing argument, 1
// for a failed connection and 0 otherwise, even if the query then yields nothing.
int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: prompt-connect CONNECTION-STRING [prompt|complete|required|noprompt]\n");
        return 2;
    }
    const std::string mode = (argc > 2) ? argv[2] : "complete";
    // An unrecognised word is not an error: like "complete", it falls through to
    // SQL_DRIVER_COMPLETE.
    const SQLUSMALLINT completion = ("prompt" == mode)     ? SQL_DRIVER_PROMPT
                                    : ("required" == mode) ? SQL_DRIVER_COMPLETE_REQUIRED
                                    : ("noprompt" == mode) ? SQL_DRIVER_NOPROMPT
                                                           : SQL_DRIVER_COMPLETE;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    // The version must be set before a connection handle can be allocated from this environment.
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    // Any window: the driver draws its dialog on the terminal.
    static char s_window;
    // Zeroed so that OUT prints as empty when the call writes no string.
    SQLCHAR output[1024] = {};
    SQLSMALLINT outputLength = 0;
    const SQLRETURN result =
        SQLDriverConnect(connection, reinterpret_cast<SQLHWND>(&s_window), (SQLCHAR*)argv[1], SQL_NTS, output,
                         sizeof(output), &outputLength, completion);
    // A dialog the user cancels gives SQL_NO_DATA, so RESULT=100 and exit status 1.
    std::printf("RESULT=%d\n", static_cast<int>(result));
    std::printf("OUT=%s\n", reinterpret_cast<char*>(output));
    SQLCHAR state[6] = {};
    SQLINTEGER nativeError = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    // Records count from 1 until none is left. This must come before the statement is allocated,
    // since another call on the connection discards its diagnostics.
    for (SQLSMALLINT record = 1; SQL_SUCCEEDED(SQLGetDiagRec(
             SQL_HANDLE_DBC, connection, record, state, &nativeError, message, sizeof(message), &length));
         ++record)
    {
        std::printf("DIAG=%s %s\n", reinterpret_cast<char*>(state), reinterpret_cast<char*>(message));
    }
    if (SQL_SUCCEEDED(result))
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
        SQLCHAR value[256] = {};
        SQLLEN valueLength = 0;
        if (SQL_SUCCEEDED(
                SQLExecDirect(statement, (SQLCHAR*)"SELECT cluster_name FROM system.local", SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(statement)) &&
            SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof(value), &valueLength)))
        {
            std::printf("CONNECTED cluster=%s\n", reinterpret_cast<char*>(value));
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        // A connection handle can be freed only once disconnected.
        SQLDisconnect(connection);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return SQL_SUCCEEDED(result) ? 0 : 1;
}
