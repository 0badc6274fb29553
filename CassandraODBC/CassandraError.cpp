#include "CassandraODBC/CassandraError.h"

#include "Support/NumberConverter.h"
#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

void ThrowCassandraError(const char16_t* messageKey, const std::vector<Support::orvel_wstring>& parameters)
{
    ThrowCassandraError(Support::DIAG_HY000, messageKey, parameters);
}

void ThrowCassandraError(Support::DiagState state, const char16_t* messageKey,
                         const std::vector<Support::orvel_wstring>& parameters)
{
    throw Support::ErrorException(state, COMPONENT_ID_CASSANDRA, Support::orvel_wstring(messageKey),
                                  parameters);
}

Support::DiagState GetClientLibraryErrorState(int32_t errorCode)
{
    switch (static_cast<CassError>(errorCode))
    {
    case CASS_ERROR_LIB_NO_HOSTS_AVAILABLE:
    case CASS_ERROR_LIB_CONNECTION_LOST:
    case CASS_ERROR_LIB_WRITE_ERROR:
    case CASS_ERROR_LIB_UNABLE_TO_CONNECT:
        return Support::DIAG_08S01;
    case CASS_ERROR_LIB_REQUEST_TIMED_OUT:
        return Support::DIAG_HYT00;
    default:
        return Support::DIAG_HY000;
    }
}

void ThrowClientLibraryError(const char16_t* messageKey, int32_t errorCode, const std::string& message)
{
    throw Support::ErrorException(GetClientLibraryErrorState(errorCode), COMPONENT_ID_CASSANDRA,
                                  Support::orvel_wstring(messageKey),
                                  {Support::NumberConverter::ConvertInt32ToWString(errorCode),
                                   Support::orvel_wstring::FromUtf8(message)});
}

} // namespace CassandraODBC
} // namespace Orvel
