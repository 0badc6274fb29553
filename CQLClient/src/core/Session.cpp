/*
 * Runs a CQL session on one libuv loop thread, with application threads handing it work through a
 * lock-free stack of requests. Calls such as execute encode the request on the calling thread and
 * return a future. The loop thread drains the stack, orders the hosts, sends on a pooled
 * connection and completes the future from the response, after retries where the policy allows
 * them. A connect runs in a fixed order: control connection, host discovery, schema read,
 * connection pools, and only then the Connected state that lets submit() accept requests. Hosts,
 * timers, parked requests and the current keyspace belong to the loop thread and have no lock; the
 * schema pointer has a mutex, and the state and protocol version are atomic.
 */
#include "CQLClient/src/core/Session.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>

#include "CQLClient/src/core/Logger.h"
#include "CQLClient/src/core/Murmur3.h"
#include "CQLClient/src/core/RetryPolicy.h"
#include "CQLClient/src/protocol/ByteReader.h"
#include "CQLClient/src/protocol/ProtocolError.h"
#include "CQLClient/src/protocol/ResponseDecoder.h"
#include "CQLClient/src/protocol/ValueCodec.h"

namespace Orvel::CQLClient {

namespace {

// With a retry every 200 ms, a schema change waits for at most about 50 rounds of version queries.
// When the ten seconds are over the statement still completes, with a warning in the log.
constexpr uint64_t kSchemaAgreementWaitMs = 10000;
constexpr uint64_t kSchemaAgreementRetryMs = 200;
// A host with fewer samples than this is neither taken as the fastest nor moved back for being
// slow, so one slow first answer does not count against a new host.
constexpr uint64_t kLatencyMinSamples = 50;
constexpr double kLatencyExclusionFactor = 2.0;

// This text is the identity of a host throughout the session: host lookup, the white and black
// lists and the contact names all compare it. The port is not part of it, and an address family
// other than IPv4 or IPv6 gives an empty text.
std::string addressText(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {0};
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  }
  return text;
}

// Every address a name or numeric text resolves to (blocking; used while
// connecting only).
std::vector<sockaddr_storage> resolve(const std::string& host, int port) {
  std::vector<sockaddr_storage> addresses;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type getaddrinfo returns the same address once for each type it supports. The
  // check against known addresses below also drops repeats that come from the resolver itself.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return addresses;
  for (addrinfo* entry = list; entry; entry = entry->ai_next) {
    sockaddr_storage address{};
    std::memcpy(&address, entry->ai_addr, std::min<size_t>(entry->ai_addrlen, sizeof address));
    bool duplicate = false;
    for (const auto& known : addresses) duplicate = duplicate || addressText(known) == addressText(address);
    if (!duplicate) addresses.push_back(address);
  }
  freeaddrinfo(list);
  return addresses;
}

// On failure ok is false and the returned address keeps family 0, so callers must look at ok
// first. The port is stored in network byte order. A caller that needs the address text and
// nothing more may pass port 0, as the schema agreement check does.
sockaddr_storage fromInet(const Value& value, int port, bool& ok) {
  sockaddr_storage address{};
  CassInet inet{};
  ok = ValueCodec::getInet(value, inet) == CASS_OK;
  if (!ok) return address;
  if (inet.address_length == 4) {
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&v4.sin_addr, inet.address, 4);
  } else {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&v6.sin6_addr, inet.address, 16);
  }
  return address;
}

// A node that listens on every interface may publish the wildcard as its rpc_address. Nobody can
// connect to that, so callers fall back to the peer column when this returns true.
bool isAnyAddress(const sockaddr_storage& address) {
  std::string text = addressText(address);
  return text == "0.0.0.0" || text == "::";
}

// Returns -1 when the result has no metadata or no such column. cell() turns a negative index into
// nullptr, so the two can be chained without a check in between.
int column(const ResultData& rows, const char* name) {
  if (!rows.metadata) return -1;
  for (size_t i = 0; i < rows.metadata->columns.size(); ++i)
    if (rows.metadata->columns[i].name == name) return static_cast<int>(i);
  return -1;
}

// The cells lie in one flat vector, row after row. With 5 columns, row 2 and index 1 give cell 2 *
// 5 + 1 = 11. The pointer is valid as long as the result is.
const Value* cell(const ResultData& rows, size_t row, int index) {
  if (index < 0 || row >= rows.rowCount) return nullptr;
  return &rows.cells[row * rows.columnCount + static_cast<size_t>(index)];
}

std::string cellText(const ResultData& rows, size_t row, const char* name) {
  const Value* value = cell(rows, row, column(rows, name));
  return value ? std::string(value->bytes()) : std::string();
}

// Keeps the tokens that are entirely a decimal number: "12ab" is dropped because parsing stops at
// the "a", and an empty text is dropped by its own test, since strtoll ends on the terminator
// there too. strtoll clamps values beyond 64 bits, but rebuildTokenMap uses the tokens for
// Murmur3Partitioner alone, whose tokens fit.
std::vector<int64_t> cellTokens(const ResultData& rows, size_t row) {
  std::vector<int64_t> tokens;
  const Value* value = cell(rows, row, column(rows, "tokens"));
  std::vector<Value> items;
  if (value && ValueCodec::splitCollection(*value, items)) {
    for (const Value& item : items) {
      std::string text(item.bytes());
      char* end = nullptr;
      long long token = std::strtoll(text.c_str(), &end, 10);
      if (end && *end == '\0' && !text.empty()) tokens.push_back(token);
    }
  }
  return tokens;
}

// Doubles each quote inside the name, so a"b becomes "a""b". The surrounding quotes also keep
// upper case letters, which CQL would otherwise fold to lower case.
std::string quoteName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

// Both conditions are needed before the session falls back to protocol v3: a protocol error whose
// text says nothing about a version has another cause, and a lower version would not cure it. The
// cast to unsigned char is there because tolower is undefined for negative values.
bool isVersionError(CassError error, const std::string& message) {
  if (error != CASS_ERROR_SERVER_PROTOCOL_ERROR) return false;
  std::string lower;
  for (char c : message) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("version") != std::string::npos;
}

// A null result stands for a failed query, an answer that is not a result and a malformed body
// alike; the callers treat them all as unreadable. The body is moved out, so a response can be
// decoded once.
std::shared_ptr<ResultData> decodeResponse(int version, Response& response) {
  if (response.error != CASS_OK || response.opcode != static_cast<uint8_t>(Opcode::Result)) return nullptr;
  try {
    return ResponseDecoder::decodeResult(version, std::move(response.body), response.offset);
  } catch (const ProtocolError& error) {
    CQL_LOG(CASS_LOG_ERROR, "Malformed result: %s", error.what());
    return nullptr;
  }
}

// Owns a user request while the session works on it away from any connection
// (schema agreement, USE replays, re-prepare), registered where the
// request-timeout scan finds it.
class ParkedRequest {
public:
  // The registry holds raw pointers and has no lock, so a parked request is created, taken and
  // destroyed on the loop thread. Continuations keep it in a shared_ptr because std::function
  // needs copyable captures, while the request itself has a single owner.
  ParkedRequest(std::set<Request*>& registry, std::unique_ptr<Request> request)
      : m_registry(registry), m_request(std::move(request)) {
    m_registry.insert(m_request.get());
  }
  ParkedRequest(const ParkedRequest&) = delete;
  ParkedRequest& operator=(const ParkedRequest&) = delete;
  // A continuation that is dropped without running, for example when its timer is cancelled at
  // shutdown, ends here. The request leaves the registry and is destroyed, and its destructor
  // fails the future, so the application is not left waiting.
  ~ParkedRequest() { take(); }

  Request* get() const { return m_request.get(); }
  std::unique_ptr<Request> take() {
    // The pointer must leave the registry before ownership does, or the next expiry scan would
    // read a request that may already be freed. A second take() finds nothing to erase and returns
    // null.
    if (m_request) m_registry.erase(m_request.get());
    return std::move(m_request);
  }

private:
  std::set<Request*>& m_registry;
  std::unique_ptr<Request> m_request;
};

} // namespace

Session::Session() = default;

Session::~Session() { close(); }

Future* Session::failedFuture(CassError error, const std::string& message) {
  auto* future = new Future;
  future->setError(error, message);
  return future;
}

// ---------------------------------------------------------------- application side

Future* Session::connect(const ClusterSettings& settings) {
  std::lock_guard<std::mutex> lock(m_lifecycleMutex);
  // The exchange writes the state it found into expected, which then tells a failed session from
  // the others. Idle and Failed may connect; any other state is refused, Closed included.
  int expected = Idle;
  if (!m_state.compare_exchange_strong(expected, Connecting)) {
    if (expected != Failed)
      return failedFuture(CASS_ERROR_LIB_INVALID_STATE, "The session is already connected or connecting");
    // A failed connect left nothing worth keeping: start over.
    stopLoop();
    // This must follow stopLoop(), which waits for the loop thread to end: the containers cleared
    // here are used by that thread without a lock. stopLoop() also leaves the state Closed, hence
    // the assignment after it.
    resetLoopState();
    m_state = Connecting;
  }
  if (settings.contactPoints.empty()) {
    m_state = Failed;
    return failedFuture(CASS_ERROR_LIB_BAD_PARAMS, "No contact points were set");
  }
  // Copied before the thread starts, and the loop thread reads the copy without a lock.
  // Application threads may read it once they have seen the Connected state.
  m_settings = settings;
  uv_loop_init(&m_loop);
  uv_async_init(&m_loop, &m_async, onAsync);
  m_async.data = this;
  uv_timer_init(&m_loop, &m_expiryTimer);
  m_expiryTimer.data = this;
  // Tells stopLoop() that there is a loop and a thread to take down. The early return above for
  // missing contact points leaves it false, and closing is then just a change of state.
  m_loopStarted = true;
  auto* future = new Future;
  // One reference goes to the caller, the other stays in m_connectFuture until finishConnect or
  // connectFailed releases it. The caller may therefore drop its own while the connect is still
  // running.
  future->retain();
  m_connectFuture = future;
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Connect;
  // Timer callbacks of runAfter find the session through the loop's data pointer, so it must be
  // set before the loop runs.
  m_loop.data = this;
  // A plain store is enough here: submit() refuses requests until the state is Connected, so the
  // stack is empty. The wake-up sent before the thread exists is kept by libuv and delivered when
  // uv_run starts.
  m_queue.store(request.release(), std::memory_order_release);
  uv_async_send(&m_async);
  m_thread = std::thread([this] {
    // A write to a socket that a node has closed must fail with EPIPE, not
    // end the application with SIGPIPE: this thread does every socket write
    // of the session, and keeps the signal blocked.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    uv_run(&m_loop, UV_RUN_DEFAULT);
  });
  return future;
}

// Takes the request by reference so that after a refusal the caller still owns it and can fail its
// future. On success the request belongs to the stack and must not be touched any more.
bool Session::submit(std::unique_ptr<Request>& request) {
  // Sequentially consistent with close(): either close() sees this thread
  // counted, or this thread sees the session closing.
  m_submitters.fetch_add(1);
  int state = m_state.load();
  if (state != Connected) {
    m_submitters.fetch_sub(1);
    return false;
  }
  Request* raw = request.release();
  Request* head = m_queue.load(std::memory_order_relaxed);
  do {
    raw->next = head;
  } while (!m_queue.compare_exchange_weak(head, raw, std::memory_order_release, std::memory_order_relaxed));
  // Just the push onto an empty stack wakes the loop, since drainQueue takes the whole list at
  // once: three pushes before a drain cost one wake-up. The submitter count goes down after the
  // send because stopLoop() waits for zero before it lets the async handle be closed.
  if (head == nullptr) uv_async_send(&m_async);
  m_submitters.fetch_sub(1);
  return true;
}

// Gives the request its own reference to the future and routes its answer to onUserResponse, which
// decides between completing, retrying and failing. An oversized request is stopped here, on the
// calling thread, before it can reach a connection.
Future* Session::submitUser(std::unique_ptr<Request> request) {
  auto* future = new Future;
  future->retain();
  request->future = future;
  request->kind = Request::Kind::User;
  request->onResponse = [this](std::unique_ptr<Request> done, Response& response) {
    onUserResponse(std::move(done), response);
  };
  // Never sent: the frame's length could not be accepted (or, past 4 GiB,
  // even expressed). The settings are only read once connected: they are
  // written before the state becomes Connected.
  if (m_state.load() == Connected && request->body.encoded().size() > m_settings.maxRequestBody) {
    future->setError(CASS_ERROR_LIB_MESSAGE_ENCODE, "The request exceeds the maximum frame size of " +
                                                        std::to_string(m_settings.maxRequestBody) + " bytes");
    return future;
  }
  if (!submit(request)) future->setError(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "The session is not connected");
  return future;
}

int64_t Session::writeTimestamp() const {
  // The settings are written before the state becomes Connected; a request
  // made before then fails anyway.
  return (m_state.load() == Connected && m_settings.clientTimestamps) ? nextTimestamp() : kNoTimestamp;
}

Future* Session::execute(const Statement& statement) {
  // The native protocol counts bound values in an unsigned 16-bit field, so 65535 is the most a
  // frame can express.
  if (statement.values.slots.size() > 0xFFFF)
    return failedFuture(CASS_ERROR_LIB_MESSAGE_ENCODE, "Too many bound values");
  // The body is encoded here, off the loop thread, for the version the connect settled on. The
  // session lowers the version only while it is connecting, so an accepted request was encoded for
  // the version in use.
  int version = m_version.load(std::memory_order_acquire);
  QueryParameters parameters;
  parameters.consistency = statement.consistency;
  parameters.values = &statement.values;
  parameters.pageSize = statement.pageSize;
  parameters.pagingState = &statement.pagingState;
  parameters.timestamp = writeTimestamp();
  auto request = std::make_unique<Request>();
  if (statement.prepared) {
    request->body = Messages::execute(version, statement.prepared->id, parameters);
    request->prepared = statement.prepared;
    request->keyspace = statement.prepared->keyspace;
    std::vector<uint8_t> key = statement.routingKey();
    // An empty routing key leaves the request without a token, and queryPlan then orders the hosts
    // by round robin alone.
    if (!key.empty()) {
      request->hasToken = true;
      request->token = Murmur3::token(key.data(), key.size());
    }
  } else {
    request->body = Messages::query(version, statement.query, parameters);
    // The text is not judged now. judgeIdempotence runs this the first time a failure or a silent
    // node makes the answer matter, so statements that succeed never pay for it.
    request->idempotenceJudge = statement.idempotenceJudge;
  }
  request->idempotent = statement.idempotent;
  request->refusedWholeWhenUnavailable = Request::isRefusedWholeWhenUnavailable(statement);
  return submitUser(std::move(request));
}

// A request that cannot be answered from the published snapshot goes to readSchemaOf on the loop
// thread, which checks again because a read may have finished in between. When all is set, the
// keyspace name plays no part in the test.
Future* Session::loadSchema(const std::string& keyspace, bool all) {
  auto* future = new Future;
  // Statements ask at every open: what the published schema holds needs no
  // trip through the I/O thread (nor the request's reference).
  const SchemaSnapshotPtr snapshot = schema();
  if (snapshot && snapshot->holdsTablesOf(all ? nullptr : &keyspace)) {
    future->setDone();
    return future;
  }
  future->retain();
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::LoadSchema;
  request->future = future;
  request->keyspace = keyspace;
  request->allKeyspaces = all;
  if (!submit(request)) future->setError(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "The session is not connected");
  return future;
}

Future* Session::prepare(const std::string& query) {
  auto request = std::make_unique<Request>();
  request->body = Messages::prepare(query);
  // The text is kept because it ends up in the Prepared object, from which reprepare() sends it
  // again to a node that does not know the statement. Preparing twice changes no data, hence the
  // idempotent mark below.
  request->query = query;
  request->idempotent = true;
  return submitUser(std::move(request));
}

Future* Session::executeBatch(const Batch& batch) {
  if (batch.statements.size() > 0xFFFF)
    return failedFuture(CASS_ERROR_LIB_MESSAGE_ENCODE, "Too many statements in the batch");
  int version = m_version.load(std::memory_order_acquire);
  auto request = std::make_unique<Request>();
  std::vector<Messages::BatchEntry> entries;
  entries.reserve(batch.statements.size());
  for (const Statement& statement : batch.statements) {
    if (statement.values.slots.size() > 0xFFFF)
      return failedFuture(CASS_ERROR_LIB_MESSAGE_ENCODE, "Too many bound values");
    Messages::BatchEntry entry;
    if (statement.prepared) {
      entry.preparedId = statement.prepared->id;
      // Each distinct prepared statement is listed once, however often the batch uses it.
      // reprepare() searches this list by id, and its length sets how many times onUserResponse
      // may prepare again.
      if (std::find(request->batchPrepared.begin(), request->batchPrepared.end(), statement.prepared) ==
          request->batchPrepared.end())
        request->batchPrepared.push_back(statement.prepared);
      // The first prepared statement that yields a routing key decides where the whole batch goes;
      // later ones are not looked at. Token and keyspace must come from the same statement, since
      // replicas are looked up by both.
      if (!request->hasToken) {
        std::vector<uint8_t> key = statement.routingKey();
        if (!key.empty()) {
          request->hasToken = true;
          request->token = Murmur3::token(key.data(), key.size());
          request->keyspace = statement.prepared->keyspace;
        }
      }
    } else {
      entry.query = statement.query;
    }
    // The entries point into the caller's statements instead of copying the values. That holds
    // because Messages::batch encodes them before this call returns.
    entry.values = &statement.values;
    entries.push_back(entry);
  }
  request->body = Messages::batch(version, batch.type, entries, batch.consistency, writeTimestamp());
  request->idempotent = batch.idempotent;
  request->refusedWholeWhenUnavailable = Request::isRefusedWholeWhenUnavailable(batch);
  return submitUser(std::move(request));
}

// The lock covers the copy of the pointer and no more. A reader goes on with the snapshot it got,
// even after a newer one is published, because the shared pointer keeps it alive.
SchemaSnapshotPtr Session::schema() const {
  std::lock_guard<std::mutex> lock(m_schemaMutex);
  return m_schema;
}

void Session::close() {
  std::lock_guard<std::mutex> lock(m_lifecycleMutex);
  stopLoop();
}

void Session::stopLoop() {
  // Storing Closing first keeps new submitters out; only then does it make sense to wait for those
  // already inside. The exchange has overwritten a Closed state, so that branch puts it back.
  int state = m_state.exchange(Closing);
  if (state == Closed) {
    m_state = Closed;
    return;
  }
  if (!m_loopStarted) {
    m_state = Closed;
    return;
  }
  // No application thread may still be inside submit() once the loop's
  // wake-up handle goes away.
  while (m_submitters.load() != 0) std::this_thread::yield();
  // The close travels through the same stack as the requests. drainQueue restores the order of
  // submission, so what was accepted earlier is dispatched first and then ended when shutdown()
  // closes the connections.
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Close;
  Request* raw = request.release();
  Request* head = m_queue.load(std::memory_order_relaxed);
  do {
    raw->next = head;
  } while (!m_queue.compare_exchange_weak(head, raw, std::memory_order_release, std::memory_order_relaxed));
  uv_async_send(&m_async);
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id()) {
      m_thread.detach(); // closed from a callback on the loop itself
    } else {
      m_thread.join();
    }
  }
  // Whatever was submitted too late fails through the request destructor.
  Request* rest = m_queue.exchange(nullptr, std::memory_order_acquire);
  while (rest) {
    Request* next = rest->next;
    delete rest;
    rest = next;
  }
  uv_loop_close(&m_loop);
  m_loopStarted = false;
  m_state = Closed;
}

void Session::resetLoopState() {
  // A failed attempt may have gone down to v3, and the next one starts from v4 again. The counters
  // for schema reads and schema versions are not reset, so snapshot versions keep rising across a
  // reconnect.
  m_version = 4;
  m_connectFuture = nullptr;
  m_contacts.clear();
  m_contactNames.clear();
  m_contactIndex = 0;
  m_lastError = CASS_OK;
  m_lastMessage.clear();
  m_control = nullptr;
  m_controlConnecting = false;
  m_hosts.clear();
  m_localDc.clear();
  m_partitioner.clear();
  m_keyspace.clear();
  m_hostWhitelist.clear();
  m_hostBlacklist.clear();
  m_roundRobin = 0;
  m_placement.reset();
  m_ringHosts.clear();
  m_replicaCache.clear();
  m_timers.clear();
  m_parked.clear();
  // closeConnections() set this flag when the earlier connect failed. Left set, it would make the
  // new attempt ignore its connections and answer requests as if the session were closing.
  m_shuttingDown = false;
  m_schemaRefreshPending = false;
  m_schemaKeyspaces.clear();
  m_schemaOfAll = false;
  m_discoveryPending = false;
  m_poolAttempts = 0;
  m_poolsStarted = false;
  std::lock_guard<std::mutex> lock(m_schemaMutex);
  m_schema.reset();
}

// ---------------------------------------------------------------- loop side

void Session::onAsync(uv_async_t* handle) { static_cast<Session*>(handle->data)->drainQueue(); }

void Session::drainQueue() {
  Request* list = m_queue.exchange(nullptr, std::memory_order_acquire);
  // Pushes of A, B and C leave the stack as C, B, A; relinking them one by one gives A, B, C
  // again.
  Request* ordered = nullptr;
  while (list) { // the stack holds the newest first: reverse to FIFO
    Request* next = list->next;
    list->next = ordered;
    ordered = list;
    list = next;
  }
  while (ordered) {
    // The successor is read before handle() takes ownership, as the request may be gone
    // afterwards. handle() may also run shutdown(), which drains again from inside; what is left
    // of this list then meets the closing flag and fails.
    Request* next = ordered->next;
    ordered->next = nullptr;
    handle(std::unique_ptr<Request>(ordered));
    ordered = next;
  }
}

void Session::handle(std::unique_ptr<Request> request) {
  switch (request->kind) {
  case Request::Kind::Connect:
    startConnect();
    return;
  case Request::Kind::Close:
    shutdown();
    return;
  case Request::Kind::LoadSchema:
    readSchemaOf(std::move(request));
    return;
  default:
    if (m_shuttingDown) {
      request->future->setError(CASS_ERROR_LIB_UNABLE_TO_CLOSE, "The session is closing");
      return;
    }
    dispatch(std::move(request));
    return;
  }
}

ConnectionConfig Session::connectionConfig(bool control) const {
  ConnectionConfig config;
  config.version = m_version.load(std::memory_order_relaxed);
  config.username = m_settings.username;
  config.password = m_settings.password;
  config.hasCredentials = m_settings.hasCredentials;
  config.ssl = m_settings.ssl;
  config.connectTimeoutMs = m_settings.connectTimeoutMs;
  // The control connection alone registers for server events, so a schema change is reported to
  // the session once and not by each pooled connection. It gets no keyspace because the queries it
  // runs name theirs in full.
  config.registerEvents = control;
  config.heartbeatIntervalMs = m_settings.heartbeatIntervalMs;
  if (!control) config.keyspace = m_keyspace;
  return config;
}

// An empty white list lets any address through. The black list is asked last and wins, so an
// address on both lists is refused.
bool Session::passesHostFilters(const std::string& address) const {
  if (!m_hostWhitelist.empty() && m_hostWhitelist.count(address) == 0) return false;
  return m_hostBlacklist.count(address) == 0;
}

// Decides whether a host gets connections and a place in query plans. The last test needs
// m_localDc, so applyDiscovery must choose the local data center before it calls this. With
// DC-aware balancing and dc1 as local, a host in dc2 is refused; while the local one is unknown,
// that test lets any pass.
bool Session::eligible(const Host& host) const {
  if (!passesHostFilters(host.address)) return false;
  const auto& white = m_settings.dcWhitelist;
  const auto& black = m_settings.dcBlacklist;
  if (!white.empty() && std::find(white.begin(), white.end(), host.dataCenter) == white.end()) return false;
  if (std::find(black.begin(), black.end(), host.dataCenter) != black.end()) return false;
  if (m_settings.loadBalancing == LoadBalancing::DcAware && !m_localDc.empty() && host.dataCenter != m_localDc)
    return false;
  return true;
}

// The one periodic scan of the session: it times out parked requests, then those on connections,
// and then looks for nodes that stopped answering. A parked request that timed out stays where it
// is, and its continuation later recognizes it by the cleared deadline. The connection lists are
// copied because onConnectionClosed erases from the originals.
void Session::onExpiry(uv_timer_t* timer) {
  auto* self = static_cast<Session*>(timer->data);
  uint64_t now = uv_now(&self->m_loop);
  // Parked requests first: a control connection closed below for its late
  // system queries would otherwise end their wait and complete them.
  for (Request* request : self->m_parked)
    if (request->overdue(now)) request->timeOut("Request timed out");
  for (auto& host : self->m_hosts) {
    std::vector<Connection*> connections = host->connections; // an expiry may close one
    for (Connection* connection : connections) connection->expireRequests(now);
  }
  if (self->m_control) self->m_control->expireRequests(now);
  const uint64_t nodeTimeout = self->m_settings.nodeTimeoutMs;
  if (nodeTimeout == 0 || self->m_shuttingDown) return;
  for (auto& host : self->m_hosts) {
    std::vector<Connection*> connections = host->connections;
    for (Connection* connection : connections)
      if (connection->watchStall(now, nodeTimeout)) self->moveFromStalled(host.get(), connection, now - nodeTimeout);
  }
  if (now > nodeTimeout) self->resendToCoordinators(now - nodeTimeout);
}

void Session::resendToCoordinators(uint64_t sentBefore) {
  // A coordinator keeps counting on a replica that stopped answering, however
  // often the read is sent to it, until its dynamic snitch scores the
  // replica slow (once its own requests to it expire) or its failure
  // detector takes the node for down; then it asks others. While a node of
  // the session is stalled, a read a coordinator timed out and still holds
  // after the request time-out is sent to it afresh, the earlier one's
  // answer dropped, so that it completes within the request time-out of the
  // coordinator's giving up the replica.
  if (!isAnyStalled()) return;
  for (auto& host : m_hosts) {
    // Stalled hosts are left to moveFromStalled(), which sends their requests elsewhere. This pass
    // deals with coordinators that answer heartbeats but are themselves waiting for a silent
    // replica.
    if (isStalled(*host)) continue;
    std::vector<Connection*> connections = host->connections;
    for (Connection* connection : connections) {
      auto resendable = [this](Request& request, bool sent) {
        return judgeIdempotenceBeside(request) && RetryPolicy::mayResendToCoordinator(request, sent);
      };
      for (std::unique_ptr<Request>& request : connection->takeOverdue(sentBefore, resendable)) {
        ++request->resendsToCoordinator;
        CQL_LOG(CASS_LOG_INFO, "No answer from %s in %u ms to a request it timed out before; sending it there again",
                host->address.c_str(), m_settings.nodeTimeoutMs);
        // sendToHost leaves the request with the caller when the host has no ready connection, so
        // the plan can still be tried with it. The request fails once neither way is open.
        if (!sendToHost(host.get(), request) && !sendOnPlan(request))
          request->fail(CASS_ERROR_LIB_REQUEST_TIMED_OUT,
                        "No answer from " + host->address + " and no other host to send the request to");
      }
    }
  }
}

void Session::moveFromStalled(Host* host, Connection* connection, uint64_t sentBefore) {
  // A request leaves the stalled connection when repeating it is allowed and some untried host
  // could take it now. Otherwise it stays, as the node may still answer and taking it away would
  // gain nothing.
  auto movable = [this, host](Request& request, bool sent) {
    return judgeIdempotenceBeside(request) && RetryPolicy::mayLeaveStalled(request, sent) &&
           servedElsewhere(request, host, true);
  };
  for (std::unique_ptr<Request>& request : connection->takeOverdue(sentBefore, movable)) {
    CQL_LOG(CASS_LOG_INFO, "No answer from %s in %u ms; sending the request to the next host", host->address.c_str(),
            m_settings.nodeTimeoutMs);
    // Listing the host as tried does two things in sendOnPlan(): it keeps the request from going
    // back there, and it limits the search to hosts that are not stalled.
    request->triedHosts.push_back(host);
    if (!sendOnPlan(request))
      request->fail(CASS_ERROR_LIB_REQUEST_TIMED_OUT,
                    "No answer from " + host->address + " and no other host to send the request to");
  }
}

// Looks for an eligible host other than the given one that is not stalled and has a ready
// connection. With untriedOnly the question is whether this request can move on; without it,
// whether the session as a whole is still served, and then hosts the request already tried count
// as well.
bool Session::servedElsewhere(const Request& request, const Host* host, bool untriedOnly) const {
  for (const auto& other : m_hosts) {
    if (other.get() == host || !other->eligible || isStalled(*other)) continue;
    if (untriedOnly && std::find(request.triedHosts.begin(), request.triedHosts.end(), other.get()) !=
                           request.triedHosts.end())
      continue;
    for (const Connection* connection : other->connections)
      if (connection->isReady()) return true;
  }
  return false;
}

// One stalled connection marks the whole host: silence is taken as a sign about the node, not
// about a single socket.
bool Session::isStalled(const Host& host) {
  for (const Connection* connection : host.connections)
    if (connection->isStalled()) return true;
  return false;
}

bool Session::isAnyStalled() const {
  return std::any_of(m_hosts.begin(), m_hosts.end(),
                     [](const std::unique_ptr<Host>& host) { return isStalled(*host); });
}

// The result is in the loop's own milliseconds, and 0 stands for no deadline. dispatch() sets it
// once, so retries share the time the request was first given.
uint64_t Session::requestDeadline() {
  // The driver passes 2147483647 ms for "no limit".
  if (m_settings.requestTimeoutMs == 0 || m_settings.requestTimeoutMs >= 2147483647u) return 0;
  return uv_now(&m_loop) + m_settings.requestTimeoutMs;
}

void Session::startConnect() {
  // The driver passes 2147483647 ms for "no limit": no need to scan then.
  uint64_t period = 0;
  // A quarter of the time-out, kept between 10 and 1000 ms: 12000 gives 3000 and is cut to 1000,
  // while 20 gives 5 and is raised to 10. If the node time-out is 4000, its eighth is 500, and the
  // shorter of the two periods, 500, is used. With both time-outs off the timer never starts.
  if (m_settings.requestTimeoutMs > 0 && m_settings.requestTimeoutMs < 2147483647u)
    period = std::min<uint64_t>(std::max<uint64_t>(m_settings.requestTimeoutMs / 4, 10), 1000);
  if (m_settings.nodeTimeoutMs > 0) {
    // A probe goes out within an eighth of the time-out of being due.
    uint64_t stallPeriod = std::min<uint64_t>(std::max<uint64_t>(m_settings.nodeTimeoutMs / 8, 10), 1000);
    period = period == 0 ? stallPeriod : std::min(period, stallPeriod);
  }
  if (period > 0) uv_timer_start(&m_expiryTimer, onExpiry, period, period);
  // The whole connect (contact points, discovery, schema, first pools) ends
  // within the connect timeout.
  runAfter(std::max(1u, m_settings.connectTimeoutMs), [this] { connectTimedOut(); });
  // resolve() blocks this thread, so the connect timer armed above cannot fire before the names
  // are looked up. The filters must be complete before the contact points are checked against them
  // below.
  for (const std::string& entry : m_settings.hostWhitelist)
    for (const auto& address : resolve(entry, m_settings.port)) m_hostWhitelist.insert(addressText(address));
  for (const std::string& entry : m_settings.hostBlacklist)
    for (const auto& address : resolve(entry, m_settings.port)) m_hostBlacklist.insert(addressText(address));
  // If a white list was given but none of its names resolved, an empty set would mean no filter at
  // all to passesHostFilters(). This text equals no address, so every host is refused instead.
  if (!m_settings.hostWhitelist.empty() && m_hostWhitelist.empty()) m_hostWhitelist.insert("(none)");
  for (const std::string& point : m_settings.contactPoints) {
    std::vector<sockaddr_storage> addresses = resolve(point, m_settings.port);
    if (addresses.empty()) {
      m_lastError = CASS_ERROR_LIB_HOST_RESOLUTION;
      m_lastMessage = "Unable to resolve contact point " + point;
      CQL_LOG(CASS_LOG_ERROR, "%s", m_lastMessage.c_str());
    }
    for (const auto& address : addresses) {
      std::string text = addressText(address);
      if (text != point) m_contactNames.emplace(text, point); // the TLS identity to check
      // The filters apply to contact points too, so a refused address is not used even for the
      // control connection. If none is left, tryNextContact() fails the connect at once with the
      // last recorded error.
      if (passesHostFilters(text)) m_contacts.emplace_back(address, text);
    }
  }
  m_contactIndex = 0;
  tryNextContact();
}

void Session::connectTimedOut() {
  // The timer is not cancelled when the connect ends; it fires anyway and finds no future. The
  // stage is worked out from how far the sequence got: control connection, system tables or pools.
  if (!m_connectFuture) return;
  std::string stage;
  if (!m_control || !m_control->isReady()) {
    stage = m_control ? "connecting to " + m_control->addressText() : "connecting";
  } else if (!m_poolsStarted) {
    stage = "reading the system tables of " + m_control->addressText();
  } else {
    stage = "opening the connection pool";
  }
  std::string message = "No hosts available: connect timed out after " + std::to_string(m_settings.connectTimeoutMs) +
                        " ms while " + stage;
  if (!m_lastMessage.empty()) message += " (last error: " + m_lastMessage + ")";
  connectFailed(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, message);
}

void Session::tryNextContact() {
  if (m_contactIndex >= m_contacts.size()) {
    std::string message = "No hosts available for the control connection";
    if (!m_lastMessage.empty()) message += ": " + m_lastMessage;
    // Authentication and TLS failures keep their own code; anything else is
    // reported as no host being reachable.
    int source = static_cast<int>(m_lastError) >> 24;
    bool specific = source == CASS_ERROR_SOURCE_SERVER || source == CASS_ERROR_SOURCE_SSL ||
                    m_lastError == CASS_ERROR_LIB_HOST_RESOLUTION;
    connectFailed(specific ? m_lastError : CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, message);
    return;
  }
  const auto& [address, text] = m_contacts[m_contactIndex];
  openControl(address, text);
}

void Session::openControl(const sockaddr_storage& address, const std::string& text) {
  // While this is set and the connect future is open, losing the control connection moves on to
  // the next contact. onConnectionReady clears it, and from then on a loss leads to a reconnect.
  m_controlConnecting = true;
  ConnectionConfig config = connectionConfig(true);
  if (auto name = m_contactNames.find(text); name != m_contactNames.end()) config.serverName = name->second;
  // m_control is assigned before connect() because the callbacks tell the control connection from
  // pooled ones by comparing with it.
  m_control = new Connection(&m_loop, this, std::move(config), address, text);
  m_control->connect();
}

void Session::connectFailed(CassError error, const std::string& message) {
  CQL_LOG(CASS_LOG_ERROR, "Connect failed: %s", message.c_str());
  // Never over a Closing state: close() relies on it to keep submitters out.
  int expected = Connecting;
  m_state.compare_exchange_strong(expected, Failed);
  if (m_connectFuture) {
    m_connectFuture->setError(error, message);
    m_connectFuture->release();
    // A null future is the sign that the connect is over: connectTimedOut, finishConnect and the
    // connection callbacks test it. Clearing it before the connections are closed keeps the
    // closing from ending the connect a second time.
    m_connectFuture = nullptr;
  }
  // Nothing of a failed connect keeps running: no reconnection, no events.
  closeConnections();
}

void Session::onConnectionReady(Connection* connection) {
  if (connection == m_control) {
    // The first ready control connection carries the connect on: discovery, schema, pools, each
    // started from the end of the one before. After a reconnect the hosts and the schema are read
    // again, since events sent while the connection was down did not arrive.
    bool first = m_state.load() == Connecting && m_connectFuture;
    m_controlConnecting = false;
    CQL_LOG(CASS_LOG_INFO, "Control connection to %s ready (protocol v%d)", connection->addressText().c_str(),
            connection->version());
    if (first) {
      discover([this] { refreshSchema([this] { openPools(); }); });
    } else {
      discover([this] { refreshSchema([] {}); });
    }
    return;
  }
  auto* host = static_cast<Host*>(connection->owner);
  if (connection->requestedKeyspace() != m_keyspace) {
    // Opened before a USE was replayed on the pool: it would run requests in
    // the old keyspace. Its replacement starts in the current one.
    connection->close(CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE, "Keyspace changed while connecting");
    return;
  }
  // Its USE was refused (the keyspace is gone): it serves without one.
  if (connection->keyspace() != m_keyspace) {
    m_lastError = CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE;
    m_lastMessage = connection->keyspaceError();
  }
  CQL_LOG(CASS_LOG_DEBUG, "Connection to %s ready", host->address.c_str());
  // Marks that this connection was added to the ready count. onConnectionClosed takes it off only
  // when the mark is set, so a connection that never became ready does not push the count below
  // the truth.
  connection->isCountedReady = true;
  m_readyConnections.fetch_add(1, std::memory_order_acq_rel);
  // Connect completes once every first pool connection has succeeded or failed.
  if (m_connectFuture && m_poolAttempts > 0 && --m_poolAttempts == 0) finishConnect();
}

void Session::onConnectionClosed(Connection* connection, CassError error, const std::string& message) {
  if (connection == m_control) {
    m_control = nullptr;
    if (m_shuttingDown) return;
    if (m_controlConnecting && m_connectFuture) {
      m_controlConnecting = false;
      // The contact index is left alone, so the same host is tried again, now with v3. A second
      // refusal finds the version at 3 and goes on to the next contact, which rules out an endless
      // loop.
      if (isVersionError(error, message) && m_version.load() > 3) {
        CQL_LOG(CASS_LOG_INFO, "Host %s refused protocol v%d, trying v3", connection->addressText().c_str(),
                m_version.load());
        m_version.store(3, std::memory_order_release);
        // A delay of 0 puts the next attempt into a later turn of the loop, outside the callback
        // of the connection that is just closing.
        runAfter(0, [this] { tryNextContact(); });
        return;
      }
      m_lastError = error;
      m_lastMessage = message;
      ++m_contactIndex;
      runAfter(0, [this] { tryNextContact(); });
      return;
    }
    m_controlConnecting = false;
    CQL_LOG(CASS_LOG_WARN, "Control connection lost: %s", message.c_str());
    scheduleControlReconnect();
    return;
  }
  if (connection->isCountedReady) {
    connection->isCountedReady = false;
    m_readyConnections.fetch_sub(1, std::memory_order_acq_rel);
  }
  auto* host = static_cast<Host*>(connection->owner);
  if (!host) return;
  auto& list = host->connections;
  // The connection leaves the host's list before a reconnect is scheduled, as scheduleReconnect's
  // task opens as many connections as the list is short of.
  list.erase(std::remove(list.begin(), list.end(), connection), list.end());
  if (m_shuttingDown) return;
  CQL_LOG(CASS_LOG_WARN, "Connection to %s closed: %s", host->address.c_str(), message.c_str());
  // Kept as the cause of a later "no hosts available".
  m_lastError = error;
  m_lastMessage = message;
  if (m_connectFuture && m_poolAttempts > 0 && --m_poolAttempts == 0) finishConnect();
  scheduleReconnect(host);
}

void Session::onEvent(Connection*, Response& response) {
  ResponseDecoder::Event event;
  try {
    event = ResponseDecoder::decodeEvent(response.body.data() + response.offset,
                                         response.body.size() - response.offset);
  } catch (const ProtocolError&) {
    return;
  }
  if (event.type == "SCHEMA_CHANGE") {
    if (m_schemaRefreshPending) return;
    // The first event starts a 200 ms wait, and those that follow within it are covered by the
    // same read: ten changes in a burst cost one. The flag is cleared before the read starts, so
    // an event that arrives during the read schedules another. Topology and status events below
    // work the same way with a full second.
    m_schemaRefreshPending = true;
    runAfter(200, [this] {
      m_schemaRefreshPending = false;
      refreshSchema([this] { restoreKeyspace(); });
    });
  } else {
    if (m_discoveryPending) return;
    m_discoveryPending = true;
    runAfter(1000, [this] {
      m_discoveryPending = false;
      // Before the connect path opens the pools (its schema refresh is still
      // running), it will open them for every host known by then.
      discover([this] {
        if (m_poolsStarted) openPools();
      });
    });
  }
}

// Sends the queries together and calls done once, when the last answer is in; results keep the
// order of the queries, with null for a failed one. The list must not be empty, because it is an
// answer that triggers the call. If the connection is not ready, done runs before this function
// returns, with nulls throughout.
void Session::runQueries(const std::vector<std::string>& queries,
                         std::function<void(std::vector<std::shared_ptr<ResultData>>&)> done, Connection* via) {
  struct Batch {
    std::vector<std::shared_ptr<ResultData>> results;
    size_t remaining;
    std::function<void(std::vector<std::shared_ptr<ResultData>>&)> done;
  };
  // Shared by the response callbacks, as the answers come in any order and after this function has
  // returned. No lock is needed, since they arrive on the loop thread.
  auto state = std::make_shared<Batch>();
  state->results.resize(queries.size());
  state->remaining = queries.size();
  state->done = std::move(done);
  Connection* target = via ? via : m_control;
  if (!target || !target->isReady()) {
    state->done(state->results);
    return;
  }
  int version = m_version.load();
  uint64_t deadline = requestDeadline();
  for (size_t i = 0; i < queries.size(); ++i) {
    auto request = std::make_unique<Request>();
    request->kind = Request::Kind::Internal;
    request->deadline = deadline;
    request->body = Messages::query(version, queries[i], QueryParameters{CASS_CONSISTENCY_ONE});
    request->onResponse = [state, i, version](std::unique_ptr<Request>, Response& response) {
      if (response.error != CASS_OK)
        CQL_LOG(CASS_LOG_DEBUG, "System query failed: %s", response.message.c_str());
      state->results[i] = decodeResponse(version, response);
      if (--state->remaining == 0) state->done(state->results);
    };
    target->send(std::move(request));
  }
}

void Session::discover(std::function<void()> done) {
  runQueries({"SELECT data_center, rack, release_version, partitioner, tokens FROM system.local",
              "SELECT peer, rpc_address, data_center, rack, release_version, tokens FROM system.peers"},
             [this, done](std::vector<std::shared_ptr<ResultData>>& results) {
               if (m_shuttingDown) return;
               // Without a row for the control host a first connect cannot go on. Later the hosts
               // already known remain in use, and done still runs so that the schema read after a
               // reconnect is not lost. Missing peers are tolerated in both cases.
               if (!results[0] || results[0]->rowCount == 0) {
                 if (m_connectFuture) {
                   connectFailed(CASS_ERROR_LIB_UNABLE_TO_CONNECT, "Unable to read system.local");
                   return;
                 }
               } else {
                 applyDiscovery(*results[0], results[1].get());
               }
               done();
             });
}

void Session::applyDiscovery(const ResultData& local, const ResultData* peers) {
  auto findHost = [this](const std::string& address) -> Host* {
    for (auto& host : m_hosts)
      if (host->address == address) return host.get();
    return nullptr;
  };
  // Updates a known host in place or adds a new one; a host missing from system.peers is not
  // removed. Connections, requests and timers hold raw Host pointers, which stay valid because of
  // this and because growing a vector of unique_ptr does not move the hosts.
  auto upsert = [&](const sockaddr_storage& address, const ResultData& rows, size_t row) {
    std::string text = addressText(address);
    Host* host = findHost(text);
    if (!host) {
      m_hosts.push_back(std::make_unique<Host>());
      host = m_hosts.back().get();
      host->address = text;
      host->socketAddress = address;
    }
    host->dataCenter = cellText(rows, row, "data_center");
    host->rack = cellText(rows, row, "rack");
    host->releaseVersion = cellText(rows, row, "release_version");
    host->tokens = cellTokens(rows, row);
    return host;
  };
  // The control host's address is taken from the connection rather than from its system.local row.
  // The contact list is searched first; after a reconnect through a discovered host the address is
  // found among the known hosts. Family 0 means it was found in neither.
  sockaddr_storage controlAddress{};
  for (const auto& [address, text] : m_contacts)
    if (m_control && text == m_control->addressText()) controlAddress = address;
  if (m_control && controlAddress.ss_family == 0) {
    for (auto& host : m_hosts)
      if (host->address == m_control->addressText()) controlAddress = host->socketAddress;
  }
  Host* controlHost = controlAddress.ss_family != 0 ? upsert(controlAddress, local, 0) : nullptr;
  m_partitioner = cellText(local, 0, "partitioner");
  if (peers) {
    int peerColumn = column(*peers, "peer");
    int rpcColumn = column(*peers, "rpc_address");
    for (size_t row = 0; row < peers->rowCount; ++row) {
      bool ok = false;
      sockaddr_storage address{};
      if (const Value* rpc = cell(*peers, row, rpcColumn)) address = fromInet(*rpc, m_settings.port, ok);
      if (!ok || isAnyAddress(address)) {
        if (const Value* peer = cell(*peers, row, peerColumn)) address = fromInet(*peer, m_settings.port, ok);
      }
      if (ok) upsert(address, *peers, row);
    }
  }
  // Once chosen, the local data center stays for the life of the connect, so a later control
  // connection to another data center does not shift the traffic there.
  if (m_localDc.empty()) {
    // The local DC is the first contact point's, unless the DC filters
    // exclude it: then the first allowed DC found.
    auto allowed = [this](const std::string& dc) {
      const auto& white = m_settings.dcWhitelist;
      const auto& black = m_settings.dcBlacklist;
      return (white.empty() || std::find(white.begin(), white.end(), dc) != white.end()) &&
             std::find(black.begin(), black.end(), dc) == black.end();
    };
    if (controlHost && allowed(controlHost->dataCenter)) {
      m_localDc = controlHost->dataCenter;
    } else {
      for (auto& host : m_hosts)
        if (passesHostFilters(host->address) && allowed(host->dataCenter)) {
          m_localDc = host->dataCenter;
          break;
        }
    }
  }
  // Must come after the choice of the local data center, which eligible() reads. The hosts' tokens
  // are up to date by now as well, which the token map needs.
  for (auto& host : m_hosts) host->eligible = eligible(*host);
  rebuildTokenMap();
}

// Tokens are computed with Murmur3 and mean nothing to another partitioner, so without
// Murmur3Partitioner there is no placement and plans are round robin. Cache, placement and ring
// hosts are dropped together because the cached replica lists hold positions in m_ringHosts.
void Session::rebuildTokenMap() {
  m_replicaCache.clear();
  m_placement.reset();
  m_ringHosts.clear();
  if (m_partitioner.find("Murmur3Partitioner") == std::string::npos) return;
  std::vector<ReplicaPlacement::RingEntry> ring;
  std::vector<ReplicaPlacement::HostInfo> infos;
  for (auto& host : m_hosts) {
    if (host->tokens.empty()) continue;
    size_t index = m_ringHosts.size();
    // m_ringHosts and infos grow in step, so one index names a host in both. Hosts that are not
    // eligible are included, since leaving them out would shift the computed replicas away from
    // the server's; queryPlan filters them later.
    m_ringHosts.push_back(host.get());
    infos.push_back({host->dataCenter, host->rack});
    for (int64_t token : host->tokens) ring.push_back({token, index});
  }
  if (!ring.empty()) m_placement = std::make_unique<ReplicaPlacement>(std::move(ring), std::move(infos));
}

// Returns null whenever the replicas are unknown, and the plan then does without them. Such misses
// are not cached, so a keyspace whose schema arrives later is found. The pointer leads into the
// cache and holds until the next schema read or discovery clears it, so it must be used at once.
const std::vector<size_t>* Session::replicasFor(const std::string& keyspace, int64_t token) {
  if (!m_placement || m_placement->empty() || keyspace.empty()) return nullptr;
  auto cached = m_replicaCache.find(keyspace);
  if (cached == m_replicaCache.end()) {
    SchemaSnapshotPtr snapshot = schema();
    if (!snapshot) return nullptr;
    auto meta = snapshot->keyspaces.find(keyspace);
    if (meta == snapshot->keyspaces.end()) return nullptr;
    cached = m_replicaCache.emplace(keyspace, m_placement->place(meta->second.replication)).first;
  }
  const auto& positions = cached->second;
  size_t position = m_placement->positionOf(token);
  return position < positions.size() ? &positions[position] : nullptr;
}

void Session::refreshSchema(std::function<void()> done) {
  // Reads overlap (an event's read starts while an older one is answered):
  // only a read started after the published one replaces it.
  const uint64_t read = ++m_schemaReadsStarted;
  std::vector<std::string> queries{"SELECT keyspace_name, replication FROM system_schema.keyspaces"};
  // Without on-demand reading, or once somebody asked for every keyspace, the whole schema is
  // read. Otherwise the keyspaces are listed in full but tables and columns are read just for
  // those named so far.
  const bool ofAll = !m_settings.schemaOnDemand || m_schemaOfAll;
  std::shared_ptr<const std::set<std::string>> covered;
  if (ofAll) {
    queries.push_back("SELECT keyspace_name, table_name FROM system_schema.tables");
    queries.push_back("SELECT * FROM system_schema.columns");
  } else {
    // A copy, because m_schemaKeyspaces may grow while the queries are under way. The snapshot
    // must claim no more than what this read asked for, or holdsTablesOf() would say yes for
    // tables nobody fetched.
    covered = std::make_shared<const std::set<std::string>>(m_schemaKeyspaces);
    if (!covered->empty()) {
      // The keyspace is the partition key of both tables: one read each.
      std::string restriction = " WHERE keyspace_name IN (";
      for (const std::string& keyspace : *covered) {
        // The last character tells whether a name precedes: after "(" no comma is written, so a
        // and b give IN ('a', 'b'). A single quote within a name is doubled, as CQL string
        // literals require.
        if (restriction.back() != '(') restriction += ", ";
        restriction += '\'';
        for (char c : keyspace) restriction += c == '\'' ? std::string("''") : std::string(1, c);
        restriction += '\'';
      }
      restriction += ")";
      queries.push_back("SELECT keyspace_name, table_name FROM system_schema.tables" + restriction);
      queries.push_back("SELECT * FROM system_schema.columns" + restriction);
    }
  }
  runQueries(queries,
             [this, done, read, covered](std::vector<std::shared_ptr<ResultData>>& results) {
               const bool complete =
                   std::all_of(results.begin(), results.end(), [](const auto& result) { return result != nullptr; });
               if (complete) {
                 // Suppose read 5 starts while read 4 is still waiting and is answered first: 5 is
                 // published, and 4 is then dropped because 4 > 5 is false. Its done still runs,
                 // as someone may be waiting for it.
                 if (read > m_schemaReadPublished) {
                   std::shared_ptr<SchemaSnapshot> snapshot = SchemaSnapshot::build(
                       *results[0], results.size() > 1 ? results[1].get() : nullptr,
                       results.size() > 2 ? results[2] : nullptr, covered.get());
                   m_schemaReadPublished = read;
                   {
                     // The snapshot is built before the lock is taken, so readers wait for a
                     // pointer swap and not for the decoding. The version is set while no other
                     // thread can see the object yet.
                     std::lock_guard<std::mutex> lock(m_schemaMutex);
                     snapshot->version = ++m_schemaVersion;
                     m_schema = std::move(snapshot);
                   }
                   // The replication settings may have changed with the schema, so the replicas of
                   // each keyspace are worked out again on demand.
                   m_replicaCache.clear();
                 }
               } else {
                 std::lock_guard<std::mutex> lock(m_schemaMutex);
                 // Gives callers of schema() an empty snapshot, with version 0, instead of null
                 // when the first read fails. A snapshot that was already published is kept, since
                 // older knowledge is better than none.
                 if (!m_schema) m_schema = std::make_shared<SchemaSnapshot>();
               }
               done();
             });
}

void Session::readSchemaOf(std::unique_ptr<Request> request) {
  if (m_shuttingDown) {
    request->future->setError(CASS_ERROR_LIB_UNABLE_TO_CLOSE, "The session is closing");
    return;
  }
  // Tells whether the request needs no read of its own. It is asked again after the read: if that
  // failed, the old snapshot still lacks the tables and the request fails.
  auto held = [this](const Request& asked) {
    SchemaSnapshotPtr snapshot = schema();
    return !m_settings.schemaOnDemand ||
           (snapshot && snapshot->holdsTablesOf(asked.allKeyspaces ? nullptr : &asked.keyspace));
  };
  if (held(*request)) {
    request->future->setDone();
    return;
  }
  // The wish is remembered, not just served: later refreshes read these keyspaces again, so a
  // snapshot does not lose tables that an earlier one had.
  if (request->allKeyspaces)
    m_schemaOfAll = true;
  else
    m_schemaKeyspaces.insert(request->keyspace);
  // This request does not pass through dispatch(), which would have set the deadline, so it is set
  // here for the expiry scan to find.
  request->deadline = requestDeadline();
  auto parked = std::make_shared<ParkedRequest>(m_parked, std::move(request));
  refreshSchema([parked, held] {
    Request* asked = parked->get();
    if (!asked) return; // timed out meanwhile
    if (held(*asked))
      asked->future->setDone();
    else
      asked->future->setError(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "The schema could not be read");
  });
}

void Session::awaitSchemaAgreement(uint64_t deadline, Host* coordinator, std::function<void()> done) {
  // Asked on the node that made the change: it has the new version, while
  // another node may still see the old one everywhere, the change's own
  // node included, until gossip brings it.
  Connection* via = nullptr;
  // Looked up again in each round, as the connection used before may be gone. If the coordinator
  // has no ready connection left, runQueries uses the control connection.
  if (coordinator)
    for (Connection* connection : coordinator->connections)
      if (connection->isReady()) via = connection;
  runQueries({"SELECT schema_version FROM system.local", "SELECT peer, rpc_address, schema_version FROM system.peers"},
             [this, deadline, coordinator, done](std::vector<std::shared_ptr<ResultData>>& results) {
               // Returning without calling done drops the last holder of the parked request, and
               // its destructor fails the future.
               if (m_shuttingDown) return;
               std::set<std::string> versions;
               bool readable = results[0] && results[0]->rowCount > 0;
               if (readable) {
                 const Value* local = cell(*results[0], 0, 0);
                 if (local && !local->isNull()) versions.insert(std::string(local->bytes()));
               }
               if (results[1]) {
                 // Only peers with a live pooled connection count: a node that is
                 // down (or not used) must not hold every DDL up for the full wait.
                 const ResultData& peers = *results[1];
                 int versionColumn = column(peers, "schema_version");
                 int rpcColumn = column(peers, "rpc_address");
                 int peerColumn = column(peers, "peer");
                 for (size_t row = 0; row < peers.rowCount; ++row) {
                   bool ok = false;
                   sockaddr_storage address{};
                   // Port 0 will do, because the address is only turned into text and compared
                   // with the known hosts.
                   if (const Value* rpc = cell(peers, row, rpcColumn)) address = fromInet(*rpc, 0, ok);
                   if (!ok || isAnyAddress(address)) {
                     if (const Value* peer = cell(peers, row, peerColumn)) address = fromInet(*peer, 0, ok);
                   }
                   std::string text = ok ? addressText(address) : std::string();
                   bool up = false;
                   for (auto& host : m_hosts)
                     if (host->address == text) up = host->isUp();
                   if (!up) continue;
                   const Value* value = cell(peers, row, versionColumn);
                   if (value && !value->isNull()) versions.insert(std::string(value->bytes()));
                 }
               }
               // The set keeps distinct versions, so one entry means agreement. With v2 on the
               // coordinator and v2 and v1 on two live peers it holds two, and the question is
               // asked again 200 ms later. An unreadable answer or a passed deadline ends the wait
               // too, because the change itself has already been made.
               if (!readable || versions.size() <= 1 || uv_now(&m_loop) >= deadline) {
                 if (versions.size() > 1) CQL_LOG(CASS_LOG_WARN, "No schema agreement; going on");
                 done();
                 return;
               }
               runAfter(kSchemaAgreementRetryMs, [this, deadline, coordinator, done] {
                 awaitSchemaAgreement(deadline, coordinator, done);
               });
             },
             via);
}

void Session::openPools() {
  if (m_shuttingDown) return;
  m_poolsStarted = true;
  // While connecting, m_poolAttempts counts the pool connections still
  // opening; an event's discovery may run this again meanwhile, and must add
  // to the count, never reset it.
  for (auto& host : m_hosts) {
    if (!host->eligible) continue;
    // A host that already has connections, ready or still opening, is left alone, so a second run
    // after a topology event opens pools for new hosts only.
    if (!host->connections.empty()) continue;
    for (unsigned i = 0; i < std::max(1u, m_settings.connectionsPerHost); ++i) {
      // Counted before the connection is started, so that its success or failure always finds
      // itself in the count.
      if (m_connectFuture) ++m_poolAttempts;
      openConnection(host.get());
    }
  }
  // With no eligible host there is no callback to wait for. finishConnect() then finds nothing up
  // and reports the failure straight away.
  if (m_poolAttempts == 0 && m_connectFuture) finishConnect();
}

void Session::openConnection(Host* host) {
  ConnectionConfig config = connectionConfig(false);
  if (auto name = m_contactNames.find(host->address); name != m_contactNames.end()) config.serverName = name->second;
  auto* connection = new Connection(&m_loop, this, std::move(config), host->socketAddress, host->address);
  // Owner and list entry are set before connect(), because the callbacks reach the host through
  // owner and expect the connection in its list.
  connection->owner = host;
  host->connections.push_back(connection);
  connection->connect();
}

void Session::finishConnect() {
  if (!m_connectFuture) return;
  bool anyUp = false;
  // One eligible host that is up is enough for the session to be usable. The others keep trying
  // through scheduleReconnect().
  for (auto& host : m_hosts) anyUp = anyUp || (host->eligible && host->isUp());
  if (anyUp) {
    // A close() that began meanwhile wins: its shutdown fails the connect.
    int expected = Connecting;
    if (!m_state.compare_exchange_strong(expected, Connected)) return;
    // The state is already Connected at this point, so an application thread woken by the future
    // can submit its first request at once.
    m_connectFuture->setDone();
    m_connectFuture->release();
    m_connectFuture = nullptr;
    return;
  }
  std::string message = "No hosts available";
  if (!m_lastMessage.empty()) message += ": " + m_lastMessage;
  connectFailed(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, message);
}

void Session::scheduleReconnect(Host* host) {
  if (host->reconnectScheduled || m_shuttingDown || !host->eligible) return;
  // One timer serves the whole host: if four pooled connections drop together, the first schedules
  // it and the other three find the flag set. The task then fills the list back up to the wanted
  // size, and the connections it has just opened count toward that size.
  host->reconnectScheduled = true;
  runAfter(m_settings.reconnectDelayMs, [this, host] {
    host->reconnectScheduled = false;
    if (m_shuttingDown) return;
    size_t wanted = std::max(1u, m_settings.connectionsPerHost);
    while (host->connections.size() < wanted) openConnection(host);
  });
}

void Session::scheduleControlReconnect() {
  if (m_shuttingDown) return;
  runAfter(m_settings.reconnectDelayMs, [this] {
    // The control connection may have come back while the timer ran, and a second one would
    // receive the events twice.
    if (m_shuttingDown || m_control) return;
    // Prefer a host that is up; fall back to every known one, then contacts.
    Host* chosen = nullptr;
    for (auto& host : m_hosts)
      if (host->isUp()) {
        chosen = host.get();
        break;
      }
    if (!chosen && !m_hosts.empty()) chosen = m_hosts[m_roundRobin++ % m_hosts.size()].get();
    if (chosen) {
      openControl(chosen->socketAddress, chosen->address);
      // openControl() set the flag that stands for walking the contact list. It is cleared here so
      // that a failed attempt comes back to this function instead of going on to the next contact.
      m_controlConnecting = false;
    } else {
      scheduleControlReconnect();
    }
  });
}

// Runs the task once on the loop thread. Timer and task live on the heap, and m_timers lists those
// still waiting, so that closeConnections() can cancel them. A cancelled task is destroyed without
// running, which also releases what it captured.
void Session::runAfter(uint64_t delayMs, std::function<void()> task) {
  auto* timer = new uv_timer_t;
  uv_timer_init(&m_loop, timer);
  timer->data = new std::function<void()>(std::move(task));
  m_timers.insert(timer);
  uv_timer_start(
      timer,
      [](uv_timer_t* fired) {
        auto* function = static_cast<std::function<void()>*>(fired->data);
        auto* self = static_cast<Session*>(fired->loop->data);
        // Done before the task runs, because the task may itself call closeConnections(), as
        // connectTimedOut() does. A timer still listed would then be closed and its task deleted a
        // second time. The timer's memory is freed in the close callback, since libuv uses the
        // handle until then.
        self->m_timers.erase(fired);
        fired->data = nullptr;
        uv_close(reinterpret_cast<uv_handle_t*>(fired), [](uv_handle_t* closed) {
          delete reinterpret_cast<uv_timer_t*>(closed);
        });
        (*function)();
        delete function;
      },
      delayMs, 0);
}

std::vector<Host*> Session::queryPlan(const Request& request) {
  std::vector<Host*> plan;
  std::vector<Host*> candidates;
  for (auto& host : m_hosts)
    if (host->eligible) candidates.push_back(host.get());
  if (candidates.empty()) return plan;
  // Spreads requests over the hosts: with A, B, C and a counter of 4, 4 % 3 = 1 gives B, C, A, and
  // the counter goes to 5.
  size_t start = static_cast<size_t>(m_roundRobin++ % candidates.size());
  std::rotate(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(start), candidates.end());
  if (m_settings.tokenAware && request.hasToken) {
    if (const std::vector<size_t>* replicas = replicasFor(request.keyspace, request.token)) {
      for (size_t index : *replicas) {
        Host* host = m_ringHosts[index];
        if (host->eligible) plan.push_back(host);
      }
      if (plan.size() > 1) {
        // Replicas come first, rotated among themselves by the counter just advanced. Continuing
        // with 5 and the replicas A and C, 5 % 2 = 1 gives C, A, and the remaining host follows:
        // C, A, B.
        size_t shift = static_cast<size_t>(m_roundRobin % plan.size());
        std::rotate(plan.begin(), plan.begin() + static_cast<std::ptrdiff_t>(shift), plan.end());
      }
    }
  }
  for (Host* host : candidates)
    if (std::find(plan.begin(), plan.end(), host) == plan.end()) plan.push_back(host);
  if (m_settings.latencyAware && plan.size() > 1) {
    double best = -1;
    for (Host* host : plan)
      if (host->latencySamples >= kLatencyMinSamples && (best < 0 || host->latencyAverageMs < best))
        best = host->latencyAverageMs;
    if (best >= 0) {
      // Slow hosts move to the end and keep their order; none is dropped, so they still serve when
      // the others fail. With a best average of 3 ms, a host at 6 ms keeps its place and one at 7
      // ms moves back. If no host has enough samples, best stays negative and the plan is
      // unchanged.
      std::stable_partition(plan.begin(), plan.end(), [best](Host* host) {
        return host->latencySamples < kLatencyMinSamples || host->latencyAverageMs <= best * kLatencyExclusionFactor;
      });
    }
  }
  return plan;
}

bool Session::sendToHost(Host* host, std::unique_ptr<Request>& request) {
  // The least busy connection that answers, else (no other host could take
  // the request) the least busy stalled one.
  Connection* best = nullptr;
  for (Connection* connection : host->connections)
    if (connection->isReady() && (!best || std::make_pair(connection->isStalled(), connection->inFlight()) <
                                               std::make_pair(best->isStalled(), best->inFlight())))
      best = connection;
  if (!best) return false;
  // Set for each attempt, because retries and the latency average refer to the host and start time
  // of the latest one. The request is moved away only when true is returned; after false the
  // caller still owns it.
  request->host = host;
  request->started = std::chrono::steady_clock::now();
  best->send(std::move(request));
  return true;
}

void Session::dispatch(std::unique_ptr<Request> request) {
  if (request->deadline == 0) request->deadline = requestDeadline();
  if (sendOnPlan(request)) return;
  std::string message = "No hosts available for the request";
  if (!m_lastMessage.empty()) message += ": " + m_lastMessage;
  request->fail(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, message);
}

bool Session::sendOnPlan(std::unique_ptr<Request>& request) {
  // The reference points into the request. That works because sendToHost takes the request away
  // only when it succeeds, and the loop then returns without looking at the list again.
  const std::vector<Host*>& tried = request->triedHosts;
  const std::vector<Host*> plan = queryPlan(*request);
  // Hosts that answer first; a stalled one only takes a new request, and
  // only when no other host can.
  const int passes = tried.empty() ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (Host* host : plan)
      if ((pass == 1) == isStalled(*host) && std::find(tried.begin(), tried.end(), host) == tried.end() &&
          sendToHost(host, request))
        return true;
  return false;
}

// True means the verdict stands, or that there was nothing to judge. False means the schema of the
// keyspace put into missing is needed first. A caller that passes no missing, or a request whose
// schema read has been tried, gets a verdict from what is known. The judge is then cleared, so the
// text is judged once.
bool Session::judgeIdempotence(Request& request, std::string* missing) {
  if (!request.idempotenceJudge) return true;
  std::string lacked;
  // The text is read from the body kept for sending again: no copy is held.
  const bool idempotent =
      request.idempotenceJudge(Messages::queryText(request.body), m_keyspace, schema(), lacked);
  if (!lacked.empty() && missing && !request.judgeSchemaRead) {
    *missing = std::move(lacked);
    return false;
  }
  request.idempotent = idempotent;
  request.idempotenceJudge = nullptr;
  return true;
}

// For requests still on a connection, which cannot be parked for a schema read. False means not
// yet: the read is started on the side, and a later scan asks again. The insert succeeds only for
// a keyspace not yet asked for, so repeated scans do not start a read each time.
bool Session::judgeIdempotenceBeside(Request& request) {
  std::string missing;
  if (judgeIdempotence(request, &missing)) return true;
  SchemaSnapshotPtr snapshot = schema();
  if (!m_settings.schemaOnDemand || (snapshot && snapshot->holdsTablesOf(&missing))) return judgeIdempotence(request);
  if (m_schemaKeyspaces.insert(missing).second) refreshSchema([] {});
  return false;
}

// True means the request was taken over, by a connection or by a continuation that decides later.
// After false it still belongs to the caller, which must report the failure.
bool Session::retry(std::unique_ptr<Request>& request, const Response& response) {
  std::string missing;
  if (RetryPolicy::turnsOnIdempotence(response) && !judgeIdempotence(*request, &missing)) {
    // Judged once the keyspace's schema is read (or could not be), the
    // failure then decided again as it came.
    request->judgeSchemaRead = true;
    if (m_settings.schemaOnDemand) m_schemaKeyspaces.insert(missing);
    auto parked = std::make_shared<ParkedRequest>(m_parked, std::move(request));
    // The caller's response is gone by the time the continuation runs, so the failure is copied to
    // be decided again exactly as it came.
    auto kept = std::make_shared<Response>(response);
    // The expiry scan zeroes the deadline of a parked request it times out. A deadline that was
    // set at parking and is 0 afterwards therefore means the future has already failed; a request
    // without a limit had 0 from the start and must not be mistaken for one.
    const bool hasDeadline = parked->get()->deadline != 0;
    refreshSchema([this, parked, kept, hasDeadline] {
      std::unique_ptr<Request> owned = parked->take();
      const bool isTimedOut = owned && hasDeadline && owned->deadline == 0;
      if (owned && !isTimedOut && !m_shuttingDown) onUserResponse(std::move(owned), *kept);
    });
    return true;
  }
  Host* coordinator = request->host;
  const bool isWatched = m_settings.nodeTimeoutMs != 0;
  const bool timedOut =
      response.error == CASS_ERROR_SERVER_READ_TIMEOUT || response.error == CASS_ERROR_SERVER_WRITE_TIMEOUT;
  if (timedOut && isWatched && !request->stallAwaited) {
    // Did the coordinator wait for a replica that is stalled? A heartbeat to
    // every other node tells within half the node time-out.
    const uint64_t now = uv_now(&m_loop);
    for (auto& host : m_hosts)
      if (host.get() != coordinator)
        for (Connection* connection : host->connections) connection->probe(now);
  }
  const RetryPolicy::Decision decision = RetryPolicy::onFailure(*request, response, isAnyStalled(), isWatched);
  if (decision == RetryPolicy::Decision::Fail) return false;
  // The same failure can come through here twice, once before the wait for heartbeats and once
  // after it, so the coordinator is added only if it is not listed yet.
  if (std::find(request->triedHosts.begin(), request->triedHosts.end(), coordinator) == request->triedHosts.end())
    request->triedHosts.push_back(coordinator);
  switch (decision) {
  case RetryPolicy::Decision::AwaitStall: {
    // Held until every heartbeat is answered, or one went unanswered long
    // enough to find its node stalled (the expiry scan runs an eighth of
    // the time-out apart), then decided again.
    request->stallAwaited = true;
    const uint64_t step = std::max<uint64_t>(m_settings.nodeTimeoutMs / 8, 10);
    // With a node time-out of 4000 ms the step is 500, and the wait ends after 2000 + 3 * 500 =
    // 3500 ms at the latest, give or take one step.
    const uint64_t until = uv_now(&m_loop) + m_settings.nodeTimeoutMs / 2 + 3 * step;
    // The expiry scan fails a parked request's future at its deadline and
    // clears the deadline.
    const bool hasDeadline = request->deadline != 0;
    auto parked = std::make_shared<ParkedRequest>(m_parked, std::move(request));
    auto kept = std::make_shared<Response>(response);
    auto check = std::make_shared<std::function<void()>>();
    // The function refers to itself weakly; a strong reference would be a cycle and would keep the
    // parked request from ever being destroyed. The waiting timer task holds the strong one.
    // Cancelling that timer at shutdown frees the function and with it the request, whose future
    // then fails.
    std::weak_ptr<std::function<void()>> self = check;
    *check = [this, parked, kept, step, until, self, hasDeadline] {
      const bool isProbing = std::any_of(m_hosts.begin(), m_hosts.end(), [](const std::unique_ptr<Host>& host) {
        return std::any_of(host->connections.begin(), host->connections.end(),
                           [](const Connection* connection) { return connection->isProbing(); });
      });
      // Keeps waiting while a heartbeat is open and no node has been found stalled. Either outcome
      // is enough to decide the failure again, as are the end of the wait and the closing of the
      // session.
      if (!m_shuttingDown && isProbing && !isAnyStalled() && uv_now(&m_loop) < until) {
        runAfter(step, [again = self.lock()] { (*again)(); });
        return;
      }
      std::unique_ptr<Request> owned = parked->take();
      const bool isTimedOut = owned && hasDeadline && owned->deadline == 0;
      // Closing: the destructor fails it.
      if (owned && !isTimedOut && !m_shuttingDown) onUserResponse(std::move(owned), *kept);
    };
    runAfter(step, [check] { (*check)(); });
    return true;
  }
  case RetryPolicy::Decision::SameHost:
    // Set even if the coordinator turns out to be stalled, so the second try on the same host is
    // used up either way. The host is already listed as tried, which is why it is addressed
    // directly here and not through the plan.
    request->retriedOnCoordinator = true;
    if (!isStalled(*coordinator)) {
      CQL_LOG(CASS_LOG_INFO, "Request to %s failed (%s); sending it there once more", coordinator->address.c_str(),
              response.message.c_str());
      if (sendToHost(coordinator, request)) return true;
    }
    break;
  default:
    break;
  }
  CQL_LOG(CASS_LOG_INFO, "Request to %s failed (%s); trying the next host", coordinator->address.c_str(),
          response.message.c_str());
  return sendOnPlan(request);
}

void Session::onUserResponse(std::unique_ptr<Request> request, Response& response) {
  // A failure decided again after the heartbeats or a schema read counted already.
  if (Host* host = (request->stallAwaited || request->judgeSchemaRead) && response.error != CASS_OK ? nullptr
                                                                                                   : request->host) {
    double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - request->started).count();
    // The first sample is taken as it is; after that each new one weighs a tenth. An average of 10
    // ms and an answer after 30 ms give 10 * 0.9 + 30 * 0.1 = 12 ms.
    host->latencyAverageMs =
        host->latencySamples == 0 ? elapsed : host->latencyAverageMs * 0.9 + elapsed * 0.1;
    ++host->latencySamples;
  }
  Future* future = request->future;
  if (response.error != CASS_OK) {
    request->attemptFailed(response);
    bool canReprepare = request->prepared || !request->batchPrepared.empty();
    // A node names one unknown statement at a time, so a batch may need a round for each: three
    // distinct statements allow four attempts. A single prepared statement has an empty batch list
    // and gets one.
    int limit = static_cast<int>(request->batchPrepared.size()) + 1;
    if (response.error == CASS_ERROR_SERVER_UNPREPARED && canReprepare && request->reprepareAttempts < limit &&
        !m_shuttingDown) {
      reprepare(std::move(request), response.server.unpreparedId);
      return;
    }
    if (request->host && !m_shuttingDown && retry(request, response)) return;
    const bool isLost =
        response.error == CASS_ERROR_LIB_CONNECTION_LOST || response.error == CASS_ERROR_LIB_WRITE_ERROR;
    if (isLost && !m_shuttingDown && servedElsewhere(*request, request->host, false)) {
      // Not a lost session: the application keeps its connection.
      request->fail(CASS_ERROR_LIB_NODE_LOST,
                    response.message + (request->mayHaveBeenApplied() ? " (the request may have been applied)"
                                                                      : " (the request was not sent)") +
                        "; other hosts serve the session");
      return;
    }
    request->fail(response.error, response.message);
    return;
  }
  int version = m_version.load();
  if (response.opcode != static_cast<uint8_t>(Opcode::Result)) {
    request->fail(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, "Unexpected response opcode " + std::to_string(response.opcode));
    return;
  }
  int32_t kind = 0;
  try {
    // Only the leading kind is read here. Rows are handed to the future undecoded, so large pages
    // do not hold up the loop, while the other kinds are small and change session state, which has
    // to happen on this thread.
    ByteReader reader(response.body.data() + response.offset, response.body.size() - response.offset);
    kind = reader.readInt();
  } catch (const ProtocolError& error) {
    request->fail(CASS_ERROR_LIB_MALFORMED_RESPONSE, std::string("Malformed result: ") + error.what());
    return;
  }
  if (kind == static_cast<int32_t>(ResultKind::Rows)) {
    // Decoded by whoever reads the future, off the I/O thread.
    future->setRows(version, std::move(response.body), response.offset,
                    request->prepared ? request->prepared->resultMetadata : nullptr);
    return;
  }
  std::shared_ptr<ResultData> result;
  try {
    result = ResponseDecoder::decodeResult(version, std::move(response.body), response.offset);
  } catch (const ProtocolError& error) {
    request->fail(CASS_ERROR_LIB_MALFORMED_RESPONSE, std::string("Malformed result: ") + error.what());
    return;
  }
  switch (result->kind) {
  case ResultKind::Prepared: {
    auto prepared = std::make_shared<Prepared>();
    prepared->id = result->preparedId;
    prepared->query = request->query;
    prepared->bindMetadata = result->bindMetadata;
    prepared->resultMetadata = result->metadata;
    // The keyspace is later needed to look up replicas for the statement. It comes from the first
    // bound column, else from the first result column; a statement with neither falls back to the
    // session's keyspace.
    if (result->bindMetadata && !result->bindMetadata->columns.empty())
      prepared->keyspace = result->bindMetadata->columns[0].keyspace;
    else if (result->metadata && !result->metadata->columns.empty())
      prepared->keyspace = result->metadata->columns[0].keyspace;
    else
      prepared->keyspace = m_keyspace;
    future->setPrepared(std::move(prepared));
    return;
  }
  case ResultKind::SetKeyspace:
    applyKeyspace(std::move(request), std::move(result));
    return;
  case ResultKind::SchemaChange: {
    // The caller may read the schema right after: wait until the nodes
    // agree, take a fresh snapshot, then complete.
    Host* coordinator = request->host;
    // The parked request travels through both waits by shared pointer, where the expiry scan can
    // still reach it. If the session closes on the way, the continuations are dropped and the
    // request is failed by its destructor.
    auto parked = std::make_shared<ParkedRequest>(m_parked, std::move(request));
    awaitSchemaAgreement(uv_now(&m_loop) + kSchemaAgreementWaitMs, coordinator, [this, parked, result] {
      refreshSchema([parked, result] { parked->get()->future->setResult(result); });
    });
    return;
  }
  default:
    future->setResult(std::move(result));
    return;
  }
}

void Session::reprepare(std::unique_ptr<Request> request, const std::string& unpreparedId) {
  ++request->reprepareAttempts;
  // Finds the statement the node did not know: by id where possible, otherwise the only prepared
  // statement of the request, or the first one of the batch. Its kept text is what gets sent.
  PreparedPtr target;
  if (request->prepared && (request->prepared->id == unpreparedId || request->batchPrepared.empty()))
    target = request->prepared;
  for (const PreparedPtr& candidate : request->batchPrepared)
    if (!target && candidate->id == unpreparedId) target = candidate;
  if (!target && !request->batchPrepared.empty()) target = request->batchPrepared.front();
  auto* connection = static_cast<Connection*>(request->connection);
  Host* host = request->host;
  if (!target || !connection || connection->isClosing()) {
    request->fail(CASS_ERROR_SERVER_UNPREPARED, "Prepared statement unknown to the host");
    return;
  }
  CQL_LOG(CASS_LOG_DEBUG, "Re-preparing a statement on %s", connection->addressText().c_str());
  auto prepare = std::make_unique<Request>();
  prepare->kind = Request::Kind::Internal;
  prepare->body = Messages::prepare(target->query);
  // The request waits while the PREPARE goes out on the connection that refused it. It then
  // returns to the same host, since another node may not know the statement either.
  auto parked = std::make_shared<ParkedRequest>(m_parked, std::move(request));
  prepare->onResponse = [this, parked, host](std::unique_ptr<Request>, Response& response) {
    std::unique_ptr<Request> owned = parked->take();
    if (!owned) return;
    if (response.error != CASS_OK) {
      owned->fail(response.error, response.message);
      return;
    }
    if (m_shuttingDown || !sendToHost(host, owned)) {
      if (owned) owned->fail(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "Host lost while re-preparing");
    }
  };
  connection->send(std::move(prepare));
}

void Session::applyKeyspace(std::unique_ptr<Request> request, std::shared_ptr<ResultData> result) {
  // Changed before anything else: connections opened from now on start in the new keyspace, and
  // those still opening with the old one are closed by onConnectionReady. The connection that
  // answered has already switched on the server, so its keyspace is just recorded.
  m_keyspace = result->keyspace;
  auto* answered = static_cast<Connection*>(request->connection);
  if (answered) answered->setKeyspace(m_keyspace);
  struct Pending {
    Pending(std::set<Request*>& registry, std::unique_ptr<Request> request, std::shared_ptr<ResultData> result)
        : parked(registry, std::move(request)), result(std::move(result)) {}
    // Starts at 1 for this function itself, which gives its share back at the very end. With two
    // other connections to switch it rises to 3 and needs three calls of finish(). Without that
    // share, a send that fails at once could complete the request while the loop is still going.
    size_t remaining = 1;
    ParkedRequest parked;
    std::shared_ptr<ResultData> result;
    void finish() {
      if (--remaining == 0) parked.get()->future->setResult(result);
    }
  };
  auto pending = std::make_shared<Pending>(m_parked, std::move(request), result);
  std::string keyspace = m_keyspace;
  for (auto& host : m_hosts) {
    std::vector<Connection*> connections = host->connections; // a failed send closes one
    for (Connection* connection : connections) {
      if (connection == answered || !connection->isReady() || connection->keyspace() == keyspace) continue;
      ++pending->remaining;
      // The application's USE completes after each of these has answered or been given up, so its
      // next statement runs in the new keyspace whichever connection carries it.
      useKeyspace(connection, keyspace, [pending, keyspace](Connection* target, const std::string& failure) {
        if (!failure.empty() && target) {
          // Left in the old keyspace it would run later requests there: replace it.
          target->close(CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE, "Unable to set keyspace " + keyspace + ": " + failure);
        }
        pending->finish();
      });
    }
  }
  pending->finish();
}

void Session::restoreKeyspace() {
  if (m_keyspace.empty() || m_shuttingDown) return;
  // Connections whose USE was refused try again once the schema changed: the
  // keyspace may be back.
  for (auto& host : m_hosts) {
    std::vector<Connection*> connections = host->connections; // a failed send closes one
    for (Connection* connection : connections) {
      if (!connection->isReady() || connection->keyspace() == m_keyspace) continue;
      // A refusal is left as it is: the connection goes on serving without the keyspace and is
      // tried again after the next schema change.
      useKeyspace(connection, m_keyspace, [this](Connection* target, const std::string& failure) {
        // A USE of another keyspace may have overtaken this one.
        if (failure.empty() && target->keyspace() != m_keyspace)
          target->close(CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE, "Keyspace changed while setting it");
      });
    }
  }
}

// Reports an empty text for success and the server's message otherwise. The connection's keyspace
// is recorded before done runs, as restoreKeyspace compares it there. done may receive a null
// connection together with a failure text.
void Session::useKeyspace(Connection* connection, const std::string& keyspace,
                          std::function<void(Connection*, const std::string&)> done) {
  auto use = std::make_unique<Request>();
  use->kind = Request::Kind::Internal;
  use->body = Messages::query(m_version.load(), "USE " + quoteName(keyspace), QueryParameters{});
  use->onResponse = [keyspace, done](std::unique_ptr<Request> answered, Response& response) {
    auto* target = static_cast<Connection*>(answered->connection); // null if it was closed before sending
    if (target && response.error == CASS_OK) target->setKeyspace(keyspace);
    done(target, response.error == CASS_OK && target ? std::string() : response.message);
  };
  connection->send(std::move(use));
}

void Session::shutdown() {
  if (m_connectFuture) connectFailed(CASS_ERROR_LIB_UNABLE_TO_CONNECT, "The session was closed while connecting");
  // When a connect was pending, connectFailed() has already closed the connections; this second
  // run then finds pools and timers cleared. It must come before the drain, because the closing
  // flag it sets is what makes queued requests fail instead of being sent.
  closeConnections();
  // Requests still queued behind the close fail here.
  drainQueue();
  // uv_run returns once no active handle is left. Closing these two lets the loop thread finish,
  // which is what stopLoop() waits for in its join.
  uv_close(reinterpret_cast<uv_handle_t*>(&m_expiryTimer), nullptr);
  uv_close(reinterpret_cast<uv_handle_t*>(&m_async), nullptr);
}

void Session::closeConnections() {
  // Set first, because the connections closed below report to onConnectionClosed, which would
  // otherwise schedule reconnects for them.
  m_shuttingDown = true;
  if (m_control) m_control->close(CASS_ERROR_LIB_CONNECTION_LOST, "Session closed");
  for (auto& host : m_hosts) {
    std::vector<Connection*> connections = host->connections;
    for (Connection* connection : connections)
      connection->close(CASS_ERROR_LIB_CONNECTION_LOST, "Session closed");
    host->connections.clear();
  }
  m_readyConnections.store(0, std::memory_order_release);
  for (uv_timer_t* timer : m_timers) {
    auto* function = static_cast<std::function<void()>*>(timer->data);
    // Waiting tasks are destroyed unrun. Some of them hold the last reference to a parked request,
    // which leaves the registry and fails its future at this point.
    delete function;
    timer->data = nullptr;
    uv_close(reinterpret_cast<uv_handle_t*>(timer), [](uv_handle_t* closed) {
      delete reinterpret_cast<uv_timer_t*>(closed);
    });
  }
  m_timers.clear();
}

} // namespace Orvel::CQLClient
