/*
 * Answers SQLGetFunctions from two fixed tables of function ids, one for the exported functions
 * and one for the ODBC 2.x functions. GetFunctions writes a bitmap, an array of flags or a single
 * flag, depending on the id asked for. The two getters expose the same tables, so a check against
 * them sees what applications are told.
 */
#include "ODBC/SupportedFunctions.h"

#include <cstring>

#include <sqlext.h>

namespace Orvel {
namespace ODBC {

namespace {

// Exactly the functions the library exports (the Driver Manager answers
// SQLDataSources and SQLDrivers itself). SQLCancelHandle is numbered as
// unixODBC numbers it.
const uint16_t SupportedFunctionIds[] = {
    SQL_API_SQLALLOCHANDLE,
    SQL_API_SQLBINDCOL,
    SQL_API_SQLBINDPARAMETER,
    SQL_API_SQLBROWSECONNECT,
    SQL_API_SQLCANCEL,
    SQL_API_SQLCANCELHANDLE,
    SQL_API_SQLCLOSECURSOR,
    SQL_API_SQLCOLATTRIBUTE,
    SQL_API_SQLCOLUMNPRIVILEGES,
    SQL_API_SQLCOLUMNS,
    SQL_API_SQLCONNECT,
    SQL_API_SQLCOPYDESC,
    SQL_API_SQLDESCRIBECOL,
    SQL_API_SQLDESCRIBEPARAM,
    SQL_API_SQLDISCONNECT,
    SQL_API_SQLDRIVERCONNECT,
    SQL_API_SQLENDTRAN,
    SQL_API_SQLEXECDIRECT,
    SQL_API_SQLEXECUTE,
    SQL_API_SQLEXTENDEDFETCH,
    SQL_API_SQLFETCH,
    SQL_API_SQLFETCHSCROLL,
    SQL_API_SQLFOREIGNKEYS,
    SQL_API_SQLFREEHANDLE,
    SQL_API_SQLFREESTMT,
    SQL_API_SQLGETCONNECTATTR,
    SQL_API_SQLGETCURSORNAME,
    SQL_API_SQLGETDATA,
    SQL_API_SQLGETDESCFIELD,
    SQL_API_SQLGETDESCREC,
    SQL_API_SQLGETDIAGFIELD,
    SQL_API_SQLGETDIAGREC,
    SQL_API_SQLGETENVATTR,
    SQL_API_SQLGETFUNCTIONS,
    SQL_API_SQLGETINFO,
    SQL_API_SQLGETSTMTATTR,
    SQL_API_SQLGETTYPEINFO,
    SQL_API_SQLMORERESULTS,
    SQL_API_SQLNATIVESQL,
    SQL_API_SQLNUMPARAMS,
    SQL_API_SQLNUMRESULTCOLS,
    SQL_API_SQLPARAMDATA,
    SQL_API_SQLPREPARE,
    SQL_API_SQLPRIMARYKEYS,
    SQL_API_SQLPROCEDURECOLUMNS,
    SQL_API_SQLPROCEDURES,
    SQL_API_SQLPUTDATA,
    SQL_API_SQLROWCOUNT,
    SQL_API_SQLSETCONNECTATTR,
    SQL_API_SQLSETCURSORNAME,
    SQL_API_SQLSETDESCFIELD,
    SQL_API_SQLSETDESCREC,
    SQL_API_SQLSETENVATTR,
    SQL_API_SQLSETPOS,
    SQL_API_SQLSETSTMTATTR,
    SQL_API_SQLSPECIALCOLUMNS,
    SQL_API_SQLSTATISTICS,
    SQL_API_SQLTABLEPRIVILEGES,
    SQL_API_SQLTABLES,
};

// These ids are reported in the ODBC 2 array and in single queries, but are not added to the ODBC
// 3 bitmap. Each must stay below 100, because GetFunctions uses them as array indexes without a
// check.
const uint16_t Odbc2FunctionIds[] = {
    SQL_API_SQLALLOCCONNECT,     SQL_API_SQLALLOCENV,      SQL_API_SQLALLOCSTMT,
    SQL_API_SQLCOLATTRIBUTES,    SQL_API_SQLERROR,         SQL_API_SQLFREECONNECT,
    SQL_API_SQLFREEENV,          SQL_API_SQLSETPARAM,      SQL_API_SQLTRANSACT,
    SQL_API_SQLGETCONNECTOPTION, SQL_API_SQLGETSTMTOPTION, SQL_API_SQLSETCONNECTOPTION,
    SQL_API_SQLSETSTMTOPTION,    SQL_API_SQLPARAMOPTIONS,
};

// A linear search, so the tables need not be sorted.
bool Contains(const uint16_t* ids, size_t count, uint16_t id)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (ids[i] == id)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// The pointer refers to a static table that the caller must not free; count is in elements, not
// bytes.
const uint16_t* SupportedFunctions::GetFunctionIds(size_t& count)
{
    count = sizeof(SupportedFunctionIds) / sizeof(SupportedFunctionIds[0]);
    return SupportedFunctionIds;
}

const uint16_t* SupportedFunctions::GetOdbc2FunctionIds(size_t& count)
{
    count = sizeof(Odbc2FunctionIds) / sizeof(Odbc2FunctionIds[0]);
    return Odbc2FunctionIds;
}

void SupportedFunctions::GetFunctions(uint16_t functionId, bool isOdbc2Application, uint16_t* supported)
{
    // Adding or removing an id stops the build until this number is changed too, a reminder to
    // compare the table with the exports.
    static_assert(sizeof(SupportedFunctionIds) / sizeof(SupportedFunctionIds[0]) == 59, "the exported functions");
    const size_t count = sizeof(SupportedFunctionIds) / sizeof(SupportedFunctionIds[0]);
    const size_t odbc2Count = sizeof(Odbc2FunctionIds) / sizeof(Odbc2FunctionIds[0]);
    switch (functionId)
    {
    case SQL_API_ODBC3_ALL_FUNCTIONS:
        // The caller must provide all 250 words. They are cleared first because the loop only sets
        // bits and would leave old ones standing.
        std::memset(supported, 0, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * sizeof(uint16_t));
        // The upper bits of an id choose the word and the low four the bit. SQLSetPos (68) sets
        // bit 4 of word 4, and SQLCancelHandle (1550) sets bit 14 of word 96.
        for (size_t i = 0; i < count; ++i)
        {
            // Every id is below 250 * 16: the bitmap holds them all.
            supported[SupportedFunctionIds[i] >> 4] |= static_cast<uint16_t>(1u << (SupportedFunctionIds[i] & 0xF));
        }
        return;
    case SQL_API_ALL_FUNCTIONS:
        // This form has one word for each id from 0 to 99, so the buffer needs 100 words.
        std::memset(supported, 0, 100 * sizeof(uint16_t));
        for (size_t i = 0; i < count; ++i)
        {
            // Larger ids have no place in this array: 1550 would be written far past its end.
            if (SupportedFunctionIds[i] < 100)
            {
                supported[SupportedFunctionIds[i]] = SQL_TRUE;
            }
        }
        // The ODBC 2.x ids are set for every application here; isOdbc2Application counts only in
        // the single-id case.
        for (size_t i = 0; i < odbc2Count; ++i)
        {
            supported[Odbc2FunctionIds[i]] = SQL_TRUE;
        }
        return;
    // Writes exactly one word. An unknown id yields SQL_FALSE and no error, and so does
    // SQLAllocConnect unless the application declared ODBC 2.
    default:
        *supported = (Contains(SupportedFunctionIds, count, functionId) ||
                      (isOdbc2Application && Contains(Odbc2FunctionIds, odbc2Count, functionId)))
                         ? SQL_TRUE
                         : SQL_FALSE;
        return;
    }
}

} // namespace ODBC
} // namespace Orvel
