/*
 * C entry points for logging, sessions and futures, over the C++ classes behind the opaque
 * handles. Calls that start work return a future, and null arguments give one that has already
 * failed, so callers have a single way to learn of errors. The outcome is then read from the
 * future: the error and result getters block until it completes. Results, prepared statements and
 * schemas come back in newly allocated handles that share the underlying data, so they do not
 * depend on the future or session they came from.
 */
#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/core/Logger.h"

using namespace Orvel::CQLClient;

namespace {
// Completed before it is returned, so waiting on it ends at once. The caller frees it like the
// future of a real request.
Future* badParams() {
  auto* future = new Future;
  future->setError(CASS_ERROR_LIB_BAD_PARAMS, "Invalid arguments");
  return future;
}
} // namespace

extern "C" {

void cass_log_set_level(CassLogLevel log_level) { Logger::setLevel(log_level); }

void cass_log_set_callback(CassLogCallback callback, void* data) { Logger::setCallback(callback, data); }

CassSession* cass_session_new(void) { return toHandle<CassSession>(new Session); }

void cass_session_free(CassSession* session) { delete fromHandle<Session>(session); }

CassFuture* cass_session_connect(CassSession* session, const CassCluster* cluster) {
  if (!session || !cluster) return toHandle<CassFuture>(badParams());
  return toHandle<CassFuture>(fromHandle<Session>(session)->connect(*fromHandle<ClusterSettings>(cluster)));
}

CassFuture* cass_session_prepare(CassSession* session, const char* query) {
  if (!session || !query) return toHandle<CassFuture>(badParams());
  return toHandle<CassFuture>(fromHandle<Session>(session)->prepare(query));
}

CassFuture* cass_session_execute(CassSession* session, const CassStatement* statement) {
  if (!session || !statement) return toHandle<CassFuture>(badParams());
  return toHandle<CassFuture>(fromHandle<Session>(session)->execute(*fromHandle<Statement>(statement)));
}

CassFuture* cass_session_execute_batch(CassSession* session, const CassBatch* batch) {
  if (!session || !batch) return toHandle<CassFuture>(badParams());
  return toHandle<CassFuture>(fromHandle<Session>(session)->executeBatch(*fromHandle<Batch>(batch)));
}

int cass_session_get_ready_connection_count(const CassSession* session) {
  return session ? fromHandle<Session>(session)->readyConnectionCount() : 0;
}

const CassSchemaMeta* cass_session_get_schema_meta(const CassSession* session) {
  if (!session) return nullptr;
  // The handle shares ownership of this snapshot, so the caller keeps reading the same schema
  // while it holds the handle. With no schema yet it gets an empty one, which leaves null to mean
  // a null session.
  SchemaSnapshotPtr snapshot = fromHandle<Session>(session)->schema();
  if (!snapshot) snapshot = std::make_shared<SchemaSnapshot>();
  return toHandle<CassSchemaMeta>(new SchemaHandle{std::move(snapshot)});
}

CassFuture* cass_session_load_schema(CassSession* session, const char* keyspace) {
  if (!session) return toHandle<CassFuture>(badParams());
  // The flag is true just for a null keyspace, which tells it apart from an empty name, as both
  // pass the same text.
  return toHandle<CassFuture>(fromHandle<Session>(session)->loadSchema(keyspace ? keyspace : "", !keyspace));
}

void cass_future_free(CassFuture* future) {
  // Drops the caller's reference instead of deleting: futures are reference counted, and another
  // holder may still have to complete this one.
  if (future) fromHandle<Future>(future)->release();
}

void cass_future_wait(CassFuture* future) {
  if (future) fromHandle<Future>(future)->wait();
}

cass_bool_t cass_future_wait_timed(CassFuture* future, cass_duration_t timeout_us) {
  // A null future counts as complete, so a loop that waits for true ends.
  if (!future) return cass_true;
  return fromHandle<Future>(future)->waitFor(timeout_us) ? cass_true : cass_false;
}

void cass_future_wake(CassFuture* future) {
  if (future) fromHandle<Future>(future)->wake();
}

CassError cass_future_error_code(CassFuture* future) {
  if (!future) return CASS_ERROR_LIB_BAD_PARAMS;
  return fromHandle<Future>(future)->errorCode();
}

cass_bool_t cass_future_may_have_been_applied(CassFuture* future) {
  if (!future) return cass_false;
  return fromHandle<Future>(future)->mayHaveBeenApplied() ? cass_true : cass_false;
}

void cass_future_error_message(CassFuture* future, const char** message, size_t* message_length) {
  static const char empty[] = "";
  const char* text = empty;
  size_t length = 0;
  if (future) {
    // The text is not copied: it points into the future and must not be used after the future is
    // freed. Both output pointers are optional.
    const std::string& stored = fromHandle<Future>(future)->errorMessage();
    text = stored.c_str();
    length = stored.size();
  }
  if (message) *message = text;
  if (message_length) *message_length = length;
}

const CassResult* cass_future_get_result(CassFuture* future) {
  if (!future) return nullptr;
  // Blocks until completion, and decodes pending rows on the first read. Null comes back for a
  // failed future and for one that succeeded without a result, so the error code tells the two
  // apart.
  std::shared_ptr<const ResultData> result = fromHandle<Future>(future)->result();
  if (!result) return nullptr;
  return toHandle<CassResult>(new ResultHandle{std::move(result)});
}

const CassPrepared* cass_future_get_prepared(CassFuture* future) {
  if (!future) return nullptr;
  PreparedPtr prepared = fromHandle<Future>(future)->prepared();
  if (!prepared) return nullptr;
  return toHandle<CassPrepared>(new PreparedHandle{std::move(prepared)});
}

} // extern "C"
