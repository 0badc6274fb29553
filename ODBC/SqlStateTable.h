#pragma once

#include <cstdint>
#include <string>

#include "Support/DiagState.h"

namespace Orvel {
namespace ODBC {

// The SQLSTATE of every DiagState, which of them have a subclass defined by
// ODBC, and the map from ODBC 3.x SQLSTATEs to the ODBC 2.x ones that an
// application declaring ODBC 2.x receives. Read-only tables, built on first use.
class SqlStateTable
{
public:
    // A DiagState outside the table is the general error.
    static Support::DiagState ClampToTable(int32_t diagState) noexcept;

    // The five-character SQLSTATE; outside the table that of HY000.
    static const char* GetSqlState(int32_t diagState) noexcept;

    // True for the SQLSTATEs whose subclass ODBC defines (origin "ODBC 3.0");
    // false outside the table.
    static bool IsOdbcDefined(int32_t diagState) noexcept;

    // The ODBC 2.x SQLSTATE of an ODBC 3.x one: from the map, else "01000"
    // for a warning class, else "S1000".
    static std::string MapToOdbc2(const std::string& sqlState);
};

} // namespace ODBC
} // namespace Orvel
