#include "CassandraODBC/DriverLogging.h"

#include <atomic>

#include "CassandraODBC/DriverIdentity.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace CassandraODBC {

Support::orvel_wstring MakeConnectionLogName()
{
    // One counter for connection and client logs, drawn atomically, so no
    // two logs of a process share a file.
    static std::atomic<int32_t> s_connectionLogCounter{0};
    const int32_t number = s_connectionLogCounter.fetch_add(1);
    return DriverIdentity::GetLogFileDriverName() + Support::orvel_wstring(u"_connection_") +
           Support::NumberConverter::ConvertInt32ToWString(number) + Support::orvel_wstring(u".log");
}

} // namespace CassandraODBC
} // namespace Orvel
