#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvel {
namespace ODBC {

// The ODBC functions the driver implements, as SQLGetFunctions reports them.
// unixODBC asks for SQL_API_ODBC3_ALL_FUNCTIONS after connecting and
// disables every export whose bit is clear, so this table must equal the
// library's exported entry points: it is the list they are checked against.
class SupportedFunctions
{
public:
    // The ODBC 3 function ids, SQLSetPos (68) and SQLCancelHandle (1550) included.
    static const uint16_t* GetFunctionIds(size_t& count);
    // The ODBC 2.x functions the Driver Manager maps onto the ones above.
    static const uint16_t* GetOdbc2FunctionIds(size_t& count);

    // Fills supported as SQLGetFunctions does: the ODBC 3 bitmap (999, 250
    // words), the ODBC 2 array (0, 100 words: the ids below 100 and the
    // ODBC 2.x ids), or one word for one id, which counts the ODBC 2.x ids
    // only for an application that declared ODBC 2.
    static void GetFunctions(uint16_t functionId, bool isOdbc2Application, uint16_t* supported);
};

} // namespace ODBC
} // namespace Orvel
