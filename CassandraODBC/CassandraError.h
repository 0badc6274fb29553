#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/ErrorException.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// The message file "CassandraODBCMessages" is registered under this id.
constexpr int32_t COMPONENT_ID_CASSANDRA = 101;

// The driver's errors: HY000, component 101, no row or column.
[[noreturn]] void ThrowCassandraError(const char16_t* messageKey,
                                      const std::vector<Support::orvel_wstring>& parameters);
// The same of another state.
[[noreturn]] void ThrowCassandraError(Support::DiagState state, const char16_t* messageKey,
                                      const std::vector<Support::orvel_wstring>& parameters);

// The state of a client-library failure: 08S01 when no connection could
// carry the request (none ready, or lost before the answer while no other
// node serves the session), HYT00 for the library's own request time-out and
// Cassandra's read and write time-outs, and for the other refusals of
// Cassandra the state that fits its code and, for an invalid query, its
// message (unknown table 42S02, unknown column 42S22, value not of the
// column's type 22018; too few replicas, an overloaded or starting node, on
// a connection that stays sound, HY000); HY000 otherwise.
Support::DiagState GetClientLibraryErrorState(int32_t errorCode, const std::string& message = std::string());

// The state of a failed connect: 28000 when the node refused the
// credentials, 08001 when no node could be reached or no TLS session made,
// HY000 otherwise.
Support::DiagState GetConnectErrorState(int32_t errorCode);

// Whether the code is an error Cassandra itself reported.
bool IsServerError(int32_t errorCode);

// A client-library failure, the state from the code. A refusal of Cassandra
// is "COStatementRefused" ("COPrepareRefused" for "COPrepareFailed";
// "COTooFewReplicas" for Unavailable) with the server's message as the
// parameter and Cassandra's own error code as the native error; any other
// failure is the message key with the library's message (UTF-8) as the
// parameter.
[[noreturn]] void ThrowClientLibraryError(const char16_t* messageKey, int32_t errorCode,
                                          const std::string& message);

// A write that failed after some attempt of it may have reached a node
// (cass_future_may_have_been_applied): "COStatementMayBeApplied" with the
// message, 08S01 when no node serves the connection any more and HY000
// otherwise (never a time-out's or a refusal's state: the statement may be
// stored), Cassandra's own error code as the native error when Cassandra
// answered.
[[noreturn]] void ThrowMayBeAppliedError(int32_t errorCode, const std::string& message);

// Whether a failed write may have been applied, wholly or in part: its
// wait ended at the statement's time-out or cancel before the answer came
// ("CORequestTimedOut", "CORequestCanceled", "COWriteTimedOut",
// "COWriteCanceled"), or an attempt of it may have reached a node
// ("COStatementMayBeApplied").
bool IsWriteOutcomeUnknown(const Support::ErrorException& error);

// What a failed connect's message names besides the library's message.
struct ConnectContext
{
    int32_t m_port = -1;
    // The trusted certificates' file, and whether it is the system's store
    // (no SSLTrustedCertsPath given).
    std::string m_trustedCertsPath;
    bool m_isSystemTrustStore = false;
    // UID or PWD given, but not sent (AuthMech is not 1).
    bool m_hasUnsentCredentials = false;
};

// A failed connect: "COConnectError" with the library's message, the state
// from GetConnectErrorState; when no node was reached, the message names the
// port tried; a certificate that is not trusted names what the trust was
// looked up in and the setting that names it; a node's host name that its
// certificate does not hold names UseSslIdentityCheck; a trusted certificate
// out of its validity points at the node's certificate and this machine's
// clock; a node that wants credentials where some were given names AuthMech.
[[noreturn]] void ThrowConnectError(int32_t errorCode, const std::string& message, const ConnectContext& context);

} // namespace CassandraODBC
} // namespace Orvel
