#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <uv.h>

#include "CQLClient/src/core/Request.h"
#include "CQLClient/src/protocol/Frame.h"
#include "CQLClient/src/net/SslContext.h"

typedef struct ssl_st SSL;
typedef struct bio_st BIO;

namespace Orvel::CQLClient {

struct ConnectionConfig {
  int version = 4;
  std::string username;
  std::string password;
  bool hasCredentials = false;
  SslContextPtr ssl;
  std::string serverName;   // TLS identity when the node was named by a host name
  unsigned connectTimeoutMs = 5000;
  std::string keyspace;     // USE'd once the connection is ready
  bool registerEvents = false;
  // Idle connections send OPTIONS this often; a connection whose previous
  // heartbeat is still unanswered at the next one is closed. 0 = off.
  unsigned heartbeatIntervalMs = 30000;
};

// One socket to one node, owned by the session's I/O thread. Runs the
// handshake (TLS, STARTUP, authentication, USE), then multiplexes requests
// over stream ids. All methods run on the loop thread.
struct WriteOperation;

class Connection {
public:
  class Listener {
  public:
    virtual ~Listener() = default;
    virtual void onConnectionReady(Connection* connection) = 0;
    // Last call for this connection; it is deleted right after.
    virtual void onConnectionClosed(Connection* connection, CassError error, const std::string& message) = 0;
    virtual void onEvent(Connection*, Response&) {}
  };

  static constexpr int kMaxStreams = 1024;

  Connection(uv_loop_t* loop, Listener* listener, ConnectionConfig config, const sockaddr_storage& address,
             std::string addressText);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void connect();
  // Takes the request; its handler runs on a response or on failure.
  void send(std::unique_ptr<Request> request);
  // Fails every pending request, then closes the socket asynchronously.
  void close(CassError error, const std::string& message);

  // Fails the futures of user requests whose deadline has passed. Their
  // streams stay reserved until the late answer arrives.
  void expireRequests(uint64_t now);
  // Whether the node leaves this connection unanswered: a user request
  // older than half the time-out, on a connection that read nothing as long,
  // sends an OPTIONS probe; the probe unanswered for half the time-out makes
  // the connection stalled until a frame arrives.
  bool watchStall(uint64_t now, uint64_t timeoutMs);
  // Asks the node for a heartbeat now (unless one is out), so that
  // watchStall finds it stalled if that goes unanswered too.
  void probe(uint64_t now);
  bool isStalled() const { return m_stalled; }
  // A heartbeat is out and unanswered.
  bool isProbing() const { return m_probing; }
  // Takes the user requests sent at or before the time (and those still
  // waiting for a stream) that movable accepts (sent: whether the node may
  // have them); a stream taken from stays reserved until the late answer.
  std::vector<std::unique_ptr<Request>> takeOverdue(uint64_t sentBefore,
                                                    const std::function<bool(Request&, bool sent)>& movable);

  bool isReady() const { return m_state == State::Ready; }
  bool isClosing() const { return m_state == State::Closing; }
  size_t inFlight() const { return m_inFlight + m_waiting.size(); }
  int version() const { return m_config.version; }
  const std::string& addressText() const { return m_addressText; }
  const std::string& keyspace() const { return m_keyspace; }
  // The keyspace it was opened for, and why it is not in it (empty if it is).
  const std::string& requestedKeyspace() const { return m_requestedKeyspace; }
  const std::string& keyspaceError() const { return m_keyspaceError; }
  void setKeyspace(const std::string& keyspace) { m_keyspace = keyspace; }

  void* owner = nullptr; // the session's bookkeeping (host)
  bool isCountedReady = false; // the session counts it among its ready pool connections

private:
  enum class State { Connecting, Handshaking, Starting, Ready, Closing };

  static void onConnect(uv_connect_t* request, int status);
  static void onAlloc(uv_handle_t* handle, size_t suggested, uv_buf_t* buffer);
  static void onRead(uv_stream_t* stream, ssize_t count, const uv_buf_t* buffer);
  static void onWrite(uv_write_t* request, int status);
  static void onClose(uv_handle_t* handle);
  static void onTimeout(uv_timer_t* timer);
  static void onHeartbeat(uv_timer_t* timer);

  void received(const uint8_t* data, size_t size);
  void continueHandshake();
  void parseFrames(const uint8_t* data, size_t size);
  void dispatch(uint8_t flags, int16_t stream, uint8_t opcode, std::vector<uint8_t> body);
  void writeFrame(int16_t stream, RequestBody& body);
  void enqueueOutput(const uint8_t* data, size_t size);
  void drainTlsOutput();
  void flush();
  // Starts the write of the operation's bytes (then its body, when it has one).
  void write(WriteOperation* operation);
  void startup();
  void startupAnswer(std::unique_ptr<Request> request, Response& response);
  void afterAuthentication();
  void becomeReady();
  void fail(CassError error, const std::string& message) { close(error, message); }
  // The socket failed (reset, end of file, write error).
  void lost(CassError error, const std::string& message);
  void sendInternal(RequestBody body, Request::Handler handler);

  uv_loop_t* m_loop;
  Listener* m_listener;
  ConnectionConfig m_config;
  sockaddr_storage m_address;
  std::string m_addressText;
  std::string m_keyspace;
  std::string m_requestedKeyspace;
  std::string m_keyspaceError;
  std::string m_connectError;
  State m_state = State::Connecting;

  uv_tcp_t m_tcp;
  uv_timer_t m_timer;
  uv_connect_t m_connectRequest;
  int m_openHandles = 0;

  SSL* m_ssl = nullptr;
  BIO* m_tlsIn = nullptr;
  BIO* m_tlsOut = nullptr;

  std::vector<std::unique_ptr<Request>> m_pending; // by stream id
  std::vector<int16_t> m_freeStreams;
  size_t m_inFlight = 0;
  std::deque<std::unique_ptr<Request>> m_waiting; // no free stream yet

  // The frame being received: its header, then its body.
  uint8_t m_header[kFrameHeaderSize];
  size_t m_headerFill = 0;
  FrameHeader m_frame;
  std::vector<uint8_t> m_body;
  std::vector<uint8_t> m_tlsPlain; // TLS: bytes decrypted by one read
  std::vector<uint8_t> m_output;     // plain frames not yet written (or encrypted bytes)
  std::vector<uint8_t> m_plainOutput; // TLS: plain frames waiting for the handshake
  bool m_writing = false;
  size_t m_writes = 0; // writes started and not finished
  uint64_t m_lastRead = 0;
  bool m_heartbeatOutstanding = false;
  bool m_probing = false;
  uint64_t m_probeSentAt = 0;
  bool m_stalled = false;
  bool m_answered = false; // a frame has arrived
  char m_readBuffer[64 * 1024];
};

} // namespace Orvel::CQLClient
