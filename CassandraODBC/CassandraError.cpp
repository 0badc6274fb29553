/*
 * Turns client-library error codes and server messages into ODBC diagnostic states and throws them
 * as Support::ErrorException under the driver's component id. The state functions only map a code,
 * plus the message text for an invalid query, and the throwing functions add a message key,
 * parameters and, for codes the server reported, a native error. Connecting has its own mapping
 * and thrower, because the same code means something different before a session exists.
 * IsWriteOutcomeUnknown later reads the keys chosen here back from a caught exception, so the key
 * strings are part of the contract. No state is kept between calls.
 */
#include "CassandraODBC/CassandraError.h"

#include <string>

#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

using Support::orvel_wstring;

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

namespace {

// The match is case-sensitive, which is why the callers test both "Table '" and "table ".
bool Contains(const std::string& text, const char* part)
{
    return std::string::npos != text.find(part);
}

// Cassandra reports most refusals of a statement's meaning as one code
// (invalid query); its message tells them apart.
Support::DiagState InvalidQueryState(const std::string& message)
{
    if (Contains(message, "Undefined column name") || Contains(message, "Undefined name"))
    {
        return Support::DIAG_42S22;
    }
    if (Contains(message, "unconfigured table") ||
        (Contains(message, "table ") && Contains(message, " does not exist")) ||
        (Contains(message, "Table '") && Contains(message, " doesn't exist")))
    {
        return Support::DIAG_42S02;
    }
    if ((Contains(message, "Keyspace '") || Contains(message, "keyspace ")) &&
        (Contains(message, " does not exist") || Contains(message, " doesn't exist")))
    {
        return Support::DIAG_3F000;
    }
    if (Contains(message, "Index '") && Contains(message, " doesn't exist"))
    {
        return Support::DIAG_42S12;
    }
    if ((Contains(message, "Index '") && Contains(message, " already exists")) ||
        Contains(message, "is a duplicate of existing index"))
    {
        return Support::DIAG_42S11;
    }
    // For example, "Invalid STRING constant (abc) for id of type int" holds both "Invalid " and "
    // constant ", so it gives 22018.
    if ((Contains(message, "Invalid ") && Contains(message, " constant ")) ||
        Contains(message, "Unable to make ") || Contains(message, "Invalid literal"))
    {
        return Support::DIAG_22018;
    }
    // Text that matches none of the patterns still is a refused statement, so it falls back to the
    // general 42000.
    return Support::DIAG_42000;
}

} // namespace

bool IsServerError(int32_t errorCode)
{
    // The library keeps the error's source in the top byte and the code below it. The cast to
    // unsigned keeps the shift from spreading a sign bit into the result.
    return CASS_ERROR_SOURCE_SERVER == (static_cast<uint32_t>(errorCode) >> 24);
}

Support::DiagState GetClientLibraryErrorState(int32_t errorCode, const std::string& message)
{
    switch (static_cast<CassError>(errorCode))
    {
    // Refusals of a node that answered: the connection stays sound, and an
    // application (or a pool) that takes 08S01 for a lost link would drop it.
    case CASS_ERROR_SERVER_UNAVAILABLE:
    case CASS_ERROR_SERVER_OVERLOADED:
    case CASS_ERROR_SERVER_IS_BOOTSTRAPPING:
    // A node lost under a request that could not go to another: other
    // nodes still serve the connection.
    case CASS_ERROR_LIB_NODE_LOST:
        return Support::DIAG_HY000;
    case CASS_ERROR_SERVER_READ_TIMEOUT:
    case CASS_ERROR_SERVER_WRITE_TIMEOUT:
        return Support::DIAG_HYT00;
    case CASS_ERROR_SERVER_SYNTAX_ERROR:
    case CASS_ERROR_SERVER_UNAUTHORIZED:
        return Support::DIAG_42000;
    case CASS_ERROR_SERVER_ALREADY_EXISTS:
        return Support::DIAG_42S01;
    // The only code for which the message matters; with the default empty message it gives 42000.
    case CASS_ERROR_SERVER_INVALID_QUERY:
        return InvalidQueryState(message);
    case CASS_ERROR_SERVER_BAD_CREDENTIALS:
        return Support::DIAG_28000;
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

// Differs from GetClientLibraryErrorState for the same codes: no hosts available is 08001 here, as
// no connection was made yet, but 08S01 on a session that existed.
Support::DiagState GetConnectErrorState(int32_t errorCode)
{
    switch (static_cast<CassError>(errorCode))
    {
    case CASS_ERROR_SERVER_BAD_CREDENTIALS:
        return Support::DIAG_28000;
    case CASS_ERROR_LIB_HOST_RESOLUTION:
    case CASS_ERROR_LIB_NO_HOSTS_AVAILABLE:
    case CASS_ERROR_LIB_UNABLE_TO_CONNECT:
    case CASS_ERROR_SSL_NO_PEER_CERT:
    case CASS_ERROR_SSL_INVALID_PEER_CERT:
    case CASS_ERROR_SSL_IDENTITY_MISMATCH:
    case CASS_ERROR_SSL_PROTOCOL_ERROR:
    case CASS_ERROR_SSL_PEER_CERT_EXPIRED:
    case CASS_ERROR_SSL_PEER_CERT_NOT_YET_VALID:
        return Support::DIAG_08001;
    default:
        return Support::DIAG_HY000;
    }
}

void ThrowClientLibraryError(const char16_t* messageKey, int32_t errorCode, const std::string& message)
{
    if (IsServerError(errorCode))
    {
        // Wrapped in strings so that the text is compared; comparing the two pointers would
        // compare addresses.
        const bool isPrepare = (orvel_wstring(messageKey) == orvel_wstring(u"COPrepareFailed"));
        const char16_t* key = isPrepare ? u"COPrepareRefused" : u"COStatementRefused";
        // These keys replace the one chosen above for a prepare and for a statement alike.
        switch (static_cast<CassError>(errorCode))
        {
        // Too few live replicas: the message says which settings decide it.
        case CASS_ERROR_SERVER_UNAVAILABLE:
            key = u"COTooFewReplicas";
            break;
        // The replicas did not answer in time: nothing was refused.
        case CASS_ERROR_SERVER_READ_TIMEOUT:
            key = u"COReadTimedOut";
            break;
        default:
            break;
        }
        Support::ErrorException refusal(GetClientLibraryErrorState(errorCode, message), COMPONENT_ID_CASSANDRA,
                                        orvel_wstring(key), {orvel_wstring::FromUtf8(message)});
        // Drops the source byte and leaves Cassandra's own code: 0x02002200 (invalid query)
        // becomes 0x2200, which is 8704.
        refusal.SetNativeErrorCode(errorCode & 0xFFFF);
        throw refusal;
    }
    // The message is not needed for the state here: only the server's invalid query code reads it,
    // and server codes have left above.
    throw Support::ErrorException(GetClientLibraryErrorState(errorCode), COMPONENT_ID_CASSANDRA,
                                  Support::orvel_wstring(messageKey), {Support::orvel_wstring::FromUtf8(message)});
}

void ThrowMayBeAppliedError(int32_t errorCode, const std::string& message)
{
    // Every state but 08S01 is folded into HY000. A library request time-out, for instance, maps
    // to HYT00 and is thrown as HY000.
    const Support::DiagState state = (Support::DIAG_08S01 == GetClientLibraryErrorState(errorCode, message))
                                         ? Support::DIAG_08S01
                                         : Support::DIAG_HY000;
    Support::ErrorException failure(state, COMPONENT_ID_CASSANDRA, orvel_wstring(u"COStatementMayBeApplied"),
                                     {orvel_wstring::FromUtf8(message)});
    if (IsServerError(errorCode))
    {
        failure.SetNativeErrorCode(errorCode & 0xFFFF);
    }
    throw failure;
}

bool IsWriteOutcomeUnknown(const Support::ErrorException& error)
{
    // Message keys are compared only within this driver's component, so an equal key of another
    // component does not count.
    if (COMPONENT_ID_CASSANDRA != error.GetComponentId())
    {
        return false;
    }
    const orvel_wstring key = error.GetMessageKey();
    // A new key for a write whose outcome is open must be added here, and a renamed one changed
    // here too, or callers take the write as not applied.
    return (orvel_wstring(u"COStatementMayBeApplied") == key) || (orvel_wstring(u"CORequestTimedOut") == key) ||
           (orvel_wstring(u"CORequestCanceled") == key) || (orvel_wstring(u"COWriteTimedOut") == key) ||
           (orvel_wstring(u"COWriteCanceled") == key);
}

void ThrowConnectError(int32_t errorCode, const std::string& message, const ConnectContext& context)
{
    const Support::DiagState state = GetConnectErrorState(errorCode);
    // The library names the addresses it tried, not their port.
    const bool isUnreached = (Support::DIAG_08001 == state) && (CASS_ERROR_SOURCE_SSL != (errorCode >> 24));
    std::vector<orvel_wstring> parameters = {
        orvel_wstring::FromUtf8(isUnreached ? message + " (port " + std::to_string(context.m_port) + ")" : message)};
    const char16_t* key = u"COConnectError";
    switch (static_cast<CassError>(errorCode))
    {
    case CASS_ERROR_SSL_INVALID_PEER_CERT:
        key = context.m_isSystemTrustStore ? u"COCertificateNotTrustedBySystem" : u"COCertificateNotTrustedByFile";
        // Becomes the second parameter, after the library's message; the other keys get one
        // parameter only.
        parameters.push_back(orvel_wstring::FromUtf8(context.m_trustedCertsPath));
        break;
    case CASS_ERROR_SSL_IDENTITY_MISMATCH:
        key = u"COCertificateNameMismatch";
        break;
    case CASS_ERROR_SSL_PEER_CERT_EXPIRED:
        key = u"COCertificateExpired";
        break;
    case CASS_ERROR_SSL_PEER_CERT_NOT_YET_VALID:
        key = u"COCertificateNotYetValid";
        break;
    case CASS_ERROR_SERVER_BAD_CREDENTIALS:
        // Without unsent credentials the key stays "COConnectError", as the node then refused what
        // it was given.
        if (context.m_hasUnsentCredentials)
        {
            key = u"COCredentialsNotSent";
        }
        break;
    default:
        break;
    }
    Support::ErrorException failure(state, COMPONENT_ID_CASSANDRA, orvel_wstring(key), parameters);
    if (IsServerError(errorCode))
    {
        failure.SetNativeErrorCode(errorCode & 0xFFFF);
    }
    throw failure;
}

} // namespace CassandraODBC
} // namespace Orvel
