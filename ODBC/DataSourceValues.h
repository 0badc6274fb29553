#pragma once

#include "ODBC/ConnectionString.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace ODBC {

// The values of a data source, read from its section of odbc.ini through the
// installer library each time a connection names it; nothing is cached.
class DataSourceValues
{
public:
    // Adds every key of the section with its value (the entry naming the
    // driver included), replacing a value stored under an equal key. A
    // missing or empty section, or an installer that cannot be bound, adds
    // nothing. Key lists and values longer than 16383 characters are cut.
    static void ReadDataSourceValues(const Support::orvel_wstring& dataSourceName,
                                     DSI::DSIConnSettingsMap& values);
};

} // namespace ODBC
} // namespace Orvel
