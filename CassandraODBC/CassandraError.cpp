#include "CassandraODBC/CassandraError.h"

#include "Support/NumberConverter.h"

namespace Orvel {
namespace CassandraODBC {

void ThrowCassandraError(const char16_t* messageKey, const std::vector<Support::orvel_wstring>& parameters)
{
    throw Support::ErrorException(Support::DIAG_HY000, COMPONENT_ID_CASSANDRA,
                                  Support::orvel_wstring(messageKey), parameters);
}

void ThrowClientLibraryError(const char16_t* messageKey, int32_t errorCode, const std::string& message)
{
    ThrowCassandraError(messageKey, {Support::NumberConverter::ConvertInt32ToWString(errorCode),
                                     Support::orvel_wstring::FromUtf8(message)});
}

} // namespace CassandraODBC
} // namespace Orvel
