/*
 * Runs one connection to a node on a libuv loop: TCP connect, optional TLS handshake, start-up
 * with authentication, event registration and USE, then the ready call to the listener. Each
 * request sent holds a stream id until dispatch matches an answer to it, and requests beyond the
 * free ids queue in m_waiting. Incoming bytes go from onRead through received and parseFrames to
 * dispatch; outgoing frames reach the socket through write, most of them gathered in m_output
 * first. Nothing here takes a lock, so calls belong on the loop's thread. After close the object
 * deletes itself, so callers must drop their pointer.
 */
#include "CQLClient/src/net/Connection.h"

#include <algorithm>
#include <cstring>

#include "CQLClient/src/core/Future.h"
#include "CQLClient/src/core/Logger.h"
#include "CQLClient/src/net/TlsLibrary.h"
#include "CQLClient/src/protocol/ProtocolError.h"
#include "CQLClient/src/protocol/ResponseDecoder.h"

namespace Orvel::CQLClient {

// Owns the bytes of one uv_write, which libuv does not copy: it must live until onWrite, or until
// write sees that uv_write refused it.
struct WriteOperation {
  uv_write_t request;
  std::vector<uint8_t> data;
  std::shared_ptr<const std::vector<uint8_t>> body; // written after data, not copied
  Connection* connection;
};

// Bodies from this size on are written from the request's own bytes.
constexpr size_t kSharedBodySize = 64 * 1024;

namespace {

// The TLS library's reason in words; a node that answers without TLS is
// named as such.
std::string sslErrorText() {
  // Takes the earliest queued error and drops the rest, so that a later failure is not explained
  // by a stale one.
  unsigned long code = tls().ERR_get_error();
  tls().ERR_clear_error();
  if (code == 0) return "unknown TLS error";
  if (ERR_GET_LIB(code) == ERR_LIB_SSL &&
      (ERR_GET_REASON(code) == SSL_R_WRONG_VERSION_NUMBER || ERR_GET_REASON(code) == SSL_R_PACKET_LENGTH_TOO_LONG ||
       ERR_GET_REASON(code) == SSL_R_UNKNOWN_PROTOCOL)) {
    return "the node does not answer in TLS: it may take only unencrypted connections";
  }
  const char* reason = tls().ERR_reason_error_string(code);
  return reason == nullptr ? std::string("unknown TLS error") : std::string(reason);
}

} // namespace

// m_requestedKeyspace keeps its own copy of the name because afterAuthentication empties
// m_config.keyspace once it has sent the USE.
Connection::Connection(uv_loop_t* loop, Listener* listener, ConnectionConfig config, const sockaddr_storage& address,
                       std::string addressText)
    : m_loop(loop), m_listener(listener), m_config(std::move(config)), m_address(address),
      m_addressText(std::move(addressText)), m_requestedKeyspace(m_config.keyspace) {
  m_pending.resize(kMaxStreams);
  m_freeStreams.reserve(kMaxStreams);
  // Pushed from the highest down, so stream 0 is at the back and is taken first; a freed stream is
  // the next one reused.
  for (int stream = kMaxStreams - 1; stream >= 0; --stream) m_freeStreams.push_back(static_cast<int16_t>(stream));
}

// Call once. m_openHandles counts the handles libuv knows, and close relies on it: at zero it
// deletes the object directly, otherwise the last onClose does.
void Connection::connect() {
  uv_tcp_init(m_loop, &m_tcp);
  m_tcp.data = this;
  ++m_openHandles;
  uv_timer_init(m_loop, &m_timer);
  m_timer.data = this;
  ++m_openHandles;
  uv_tcp_nodelay(&m_tcp, 1);
  uv_tcp_keepalive(&m_tcp, 1, 30);
  // Zero would fire at once: treat it as "no limit" is not wanted here, the
  // caller always passes a positive value.
  uint64_t timeout = m_config.connectTimeoutMs ? m_config.connectTimeoutMs : 1;
  // This one timer limits everything up to becomeReady, so TLS, authentication and USE share the
  // time with the TCP connect.
  uv_timer_start(&m_timer, onTimeout, timeout, 0);
  m_connectRequest.data = this;
  int rc = uv_tcp_connect(&m_connectRequest, &m_tcp, reinterpret_cast<const sockaddr*>(&m_address), onConnect);
  if (rc != 0) {
    // Report through the timer so the caller never sees a re-entrant close.
    m_connectError = uv_strerror(rc);
    uv_timer_start(&m_timer, onTimeout, 0, 0);
  }
}

// Serves both the real time-out and an immediate connect failure; a filled m_connectError tells
// them apart.
void Connection::onTimeout(uv_timer_t* timer) {
  auto* self = static_cast<Connection*>(timer->data);
  if (self->m_state == State::Ready || self->m_state == State::Closing) return;
  std::string reason = self->m_connectError.empty()
                           ? "timed out after " + std::to_string(self->m_config.connectTimeoutMs) + " ms"
                           : self->m_connectError;
  self->close(CASS_ERROR_LIB_UNABLE_TO_CONNECT, "Unable to connect to " + self->m_addressText + ": " + reason);
}

void Connection::onConnect(uv_connect_t* request, int status) {
  auto* self = static_cast<Connection*>(request->data);
  // Closing a handle with a connect under way still runs this callback, with a cancelled status.
  // The object is alive then, since its close callbacks come later, but the failure has been
  // reported already.
  if (self->m_state == State::Closing) return;
  if (status < 0) {
    self->close(CASS_ERROR_LIB_UNABLE_TO_CONNECT,
                "Unable to connect to " + self->m_addressText + ": " + uv_strerror(status));
    return;
  }
  uv_read_start(reinterpret_cast<uv_stream_t*>(&self->m_tcp), onAlloc, onRead);
  if (self->m_config.ssl) {
    self->m_ssl = self->m_config.ssl.get()->newSsl(self->m_config.serverName.empty() ? self->m_addressText
                                                                                 : self->m_config.serverName);
    // TLS never touches the socket itself: received puts ciphertext into m_tlsIn, and
    // drainTlsOutput moves what the library wrote to m_tlsOut into m_output.
    self->m_tlsIn = tls().BIO_new(tls().BIO_s_mem());
    self->m_tlsOut = tls().BIO_new(tls().BIO_s_mem());
    if (!self->m_ssl || !self->m_tlsIn || !self->m_tlsOut) {
      // Until SSL_set_bio the BIOs belong to this code, so they are freed here; m_ssl, if it was
      // made, is left to onClose.
      if (self->m_tlsIn) tls().BIO_free(self->m_tlsIn);
      if (self->m_tlsOut) tls().BIO_free(self->m_tlsOut);
      self->m_tlsIn = self->m_tlsOut = nullptr;
      self->close(CASS_ERROR_SSL_PROTOCOL_ERROR, "Unable to set up TLS: " + sslErrorText());
      return;
    }
    // From here m_ssl owns both BIOs, and freeing them separately would free them twice.
    tls().SSL_set_bio(self->m_ssl, self->m_tlsIn, self->m_tlsOut);
    tls().SSL_set_connect_state(self->m_ssl);
    self->m_state = State::Handshaking;
    self->continueHandshake();
  } else {
    self->startup();
  }
}

// Called once to start the handshake and again by received for each read while the state is
// Handshaking, until it succeeds or the connection closes.
void Connection::continueHandshake() {
  int rc = tls().SSL_do_handshake(m_ssl);
  // Sent whatever the result: the node waits for these bytes before it answers, and a failed
  // handshake may have left an alert here. SSL_get_error is still given the rc saved above.
  drainTlsOutput();
  if (rc == 1) {
    startup();
    return;
  }
  int error = tls().SSL_get_error(m_ssl, rc);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return;
  long verify = tls().SSL_get_verify_result(m_ssl);
  // Looked at before the error queue, because a refused certificate has a precise code here and
  // can be reported as a wrong name, an expired or a not yet valid certificate.
  if (verify != X509_V_OK) {
    CassError code = CASS_ERROR_SSL_INVALID_PEER_CERT;
    switch (verify) {
      case X509_V_ERR_HOSTNAME_MISMATCH:
      case X509_V_ERR_IP_ADDRESS_MISMATCH:
        code = CASS_ERROR_SSL_IDENTITY_MISMATCH;
        break;
      case X509_V_ERR_CERT_HAS_EXPIRED:
        code = CASS_ERROR_SSL_PEER_CERT_EXPIRED;
        break;
      case X509_V_ERR_CERT_NOT_YET_VALID:
        code = CASS_ERROR_SSL_PEER_CERT_NOT_YET_VALID;
        break;
      default:
        break;
    }
    // sslErrorText, which would empty the queue, is not used on this path, so it is cleared by
    // hand.
    tls().ERR_clear_error();
    const std::string refused = SslContext::refusedCertificate(m_ssl);
    close(code, "TLS handshake with " + m_addressText +
                    " failed: " + tls().X509_verify_cert_error_string(verify) +
                    (refused.empty() ? std::string() : " (certificate " + refused + ")"));
    return;
  }
  close(CASS_ERROR_SSL_PROTOCOL_ERROR, "TLS handshake with " + m_addressText + " failed: " + sslErrorText());
}

// One buffer serves every read of the connection. That works because onRead copies or decrypts the
// bytes before it returns, so nothing may keep a pointer into it.
void Connection::onAlloc(uv_handle_t* handle, size_t, uv_buf_t* buffer) {
  auto* self = static_cast<Connection*>(handle->data);
  buffer->base = self->m_readBuffer;
  buffer->len = sizeof self->m_readBuffer;
}

void Connection::onRead(uv_stream_t* stream, ssize_t count, const uv_buf_t* buffer) {
  auto* self = static_cast<Connection*>(stream->data);
  if (count < 0) {
    self->lost(CASS_ERROR_LIB_CONNECTION_LOST,
               "Connection to " + self->m_addressText + " lost: " + uv_strerror(static_cast<int>(count)));
    return;
  }
  self->m_lastRead = uv_now(self->m_loop);
  // A count of 0 means there is nothing to read just now, not the end of the stream; the end
  // arrives as a negative count.
  if (count > 0) self->received(reinterpret_cast<const uint8_t*>(buffer->base), static_cast<size_t>(count));
}

void Connection::received(const uint8_t* data, size_t size) {
  if (m_state == State::Closing) return;
  if (!m_ssl) {
    parseFrames(data, size);
    return;
  }
  tls().BIO_write(m_tlsIn, data, static_cast<int>(size));
  // The read that completes the handshake may also carry application data, so once the state has
  // moved on the code falls through to SSL_read instead of waiting for another read.
  if (m_state == State::Handshaking) {
    continueHandshake();
    if (m_state == State::Handshaking || m_state == State::Closing) return;
  }
  // Everything decrypted is framed after the reads, so a close or a TLS error
  // met while reading drops the frames of this read.
  uint8_t plain[16 * 1024];
  while (m_state != State::Closing) {
    int rc = tls().SSL_read(m_ssl, plain, sizeof plain);
    if (rc > 0) {
      m_tlsPlain.insert(m_tlsPlain.end(), plain, plain + rc);
      continue;
    }
    // Asked before drainTlsOutput, since SSL_get_error depends on the last call made on m_ssl and
    // on the error queue. Reading can itself produce output, such as a reply to a key update,
    // hence the drain.
    int error = tls().SSL_get_error(m_ssl, rc);
    drainTlsOutput();
    if (error == SSL_ERROR_WANT_READ) break;
    if (error == SSL_ERROR_ZERO_RETURN) {
      close(CASS_ERROR_LIB_CONNECTION_LOST, "Connection to " + m_addressText + " closed by the server");
    } else {
      close(CASS_ERROR_SSL_PROTOCOL_ERROR, "TLS error on " + m_addressText + ": " + sslErrorText());
    }
    return;
  }
  parseFrames(m_tlsPlain.data(), m_tlsPlain.size());
  m_tlsPlain.clear();
}

// Each body byte is copied once, from the read into the frame's own body; a
// header split across reads waits in m_header.
void Connection::parseFrames(const uint8_t* data, size_t size) {
  if (size == 0) return;
  while (m_state != State::Closing) {
    // m_headerFill stays at the full header size while a body is incomplete, so the next read
    // skips this block and goes on filling m_body.
    if (m_headerFill < kFrameHeaderSize) {
      size_t take = std::min(kFrameHeaderSize - m_headerFill, size);
      std::memcpy(m_header + m_headerFill, data, take);
      m_headerFill += take;
      data += take;
      size -= take;
      if (m_headerFill < kFrameHeaderSize) return;
      FrameHeader header = FrameHeader::decode(m_header);
      // The top bit marks a response and the rest is the protocol version: 0x84 is a version 4
      // response, while 0x04 is a request and is refused.
      int version = header.version & 0x7F;
      if (!(header.version & 0x80) || version < 3 || version > 5) {
        close(CASS_ERROR_LIB_MALFORMED_RESPONSE, "Malformed frame header from " + m_addressText);
        return;
      }
      // Checked before the reserve below, so that a length taken from the wire cannot ask for more
      // memory than the limit.
      if (header.length > kMaxFrameBody) {
        close(CASS_ERROR_LIB_MALFORMED_RESPONSE, "Frame from " + m_addressText + " exceeds the maximum frame size");
        return;
      }
      m_frame = header;
      m_body.reserve(header.length);
    }
    // Takes no more than this frame still lacks: with a length of 100, 60 bytes held and 70 at
    // hand, it takes 40 and leaves 30 for the next header. A frame of length 0 falls through and
    // is dispatched at once.
    size_t take = std::min(static_cast<size_t>(m_frame.length) - m_body.size(), size);
    m_body.insert(m_body.end(), data, data + take);
    data += take;
    size -= take;
    if (m_body.size() < m_frame.length) return;
    // Reset before dispatch, so the parser already expects a new header when the handler runs.
    m_headerFill = 0;
    dispatch(m_frame.flags, m_frame.stream, m_frame.opcode, std::move(m_body));
    // The body was moved away, so the next frame starts from a fresh vector of known, empty state.
    m_body = std::vector<uint8_t>();
    if (size == 0) return;
  }
}

// Turns a frame into a Response and hands it to the request that holds its stream, or to the
// listener for an event. Any whole frame counts as a sign of life and ends a stall.
void Connection::dispatch(uint8_t flags, int16_t stream, uint8_t opcode, std::vector<uint8_t> body) {
  m_answered = true;
  if (m_stalled) {
    m_stalled = false;
    CQL_LOG(CASS_LOG_INFO, "Connection to %s answers again", m_addressText.c_str());
  }
  Response response;
  response.opcode = opcode;
  response.flags = flags;
  response.body = std::move(body);
  try {
    response.offset = ResponseDecoder::messageOffset(flags, response.body);
    if (opcode == static_cast<uint8_t>(Opcode::Error)) {
      response.server = ResponseDecoder::decodeError(response.body.data() + response.offset,
                                                     response.body.size() - response.offset);
      // Combines the error source with the server's code: 0x2200 becomes 0x02002200.
      // afterAuthentication shifts the source back out to recognise a server's refusal.
      response.error = static_cast<CassError>(CASS_ERROR(CASS_ERROR_SOURCE_SERVER, response.server.code & 0xFFFF));
      response.message = response.server.message;
    }
  } catch (const ProtocolError& error) {
    // The frame's bounds were sound even though its content was not, so only this request fails
    // and the connection goes on.
    response.error = CASS_ERROR_LIB_MALFORMED_RESPONSE;
    response.message = std::string("Malformed response from ") + m_addressText + ": " + error.what();
  }
  // Negative streams answer no request; events arrive on them, and anything else there is dropped.
  if (stream < 0) {
    if (opcode == static_cast<uint8_t>(Opcode::Event) && response.error == CASS_OK) m_listener->onEvent(this, response);
    return;
  }
  if (stream >= kMaxStreams || !m_pending[static_cast<size_t>(stream)]) {
    CQL_LOG(CASS_LOG_WARN, "Response for unknown stream %d from %s ignored", stream, m_addressText.c_str());
    return;
  }
  std::unique_ptr<Request> request = std::move(m_pending[static_cast<size_t>(stream)]);
  // The stream is given back before the handler runs, so a request sent from the handler can use
  // it at once, ahead of those in m_waiting.
  m_freeStreams.push_back(stream);
  --m_inFlight;
  // Copied out because the handler receives the request that holds it and may destroy it while
  // still running. The other places that answer a request do the same.
  Request::Handler handler = request->onResponse;
  handler(std::move(request), response);
  // Checks the state on each turn, since the handler above or a failed write inside send can close
  // the connection. Requests leave in the order they queued.
  while (m_state != State::Closing && !m_waiting.empty() && !m_freeStreams.empty()) {
    std::unique_ptr<Request> next = std::move(m_waiting.front());
    m_waiting.pop_front();
    send(std::move(next));
  }
}

// The handler can run before send returns, either because the connection is closing or because the
// write fails at once, so callers must be ready for that and must not count on the request
// afterwards.
void Connection::send(std::unique_ptr<Request> request) {
  if (m_state == State::Closing) {
    Response response;
    response.error = CASS_ERROR_LIB_CONNECTION_LOST;
    response.message = "Connection to " + m_addressText + " is closed";
    // Tells the handler that the node cannot have seen the request, unlike one that failed after
    // it was given a stream.
    response.unsent = true;
    Request::Handler handler = request->onResponse;
    handler(std::move(request), response);
    return;
  }
  if (m_freeStreams.empty()) {
    m_waiting.push_back(std::move(request));
    return;
  }
  int16_t stream = m_freeStreams.back();
  m_freeStreams.pop_back();
  ++m_inFlight;
  Request* raw = request.get();
  raw->connection = this;
  // Set here and not on queueing, so time spent in m_waiting does not count towards a stall.
  raw->sentAt = uv_now(m_loop);
  raw->attemptWritten();
  // Stored before the write: if the write fails, close finds the request in its slot and fails it.
  // The body may be gone after that, so writeFrame does not touch it once a write has been tried.
  m_pending[static_cast<size_t>(stream)] = std::move(request);
  writeFrame(stream, raw->body);
}

void Connection::writeFrame(int16_t stream, RequestBody& body) {
  const std::vector<uint8_t>& bytes = body.encoded();
  FrameHeader header;
  header.version = static_cast<uint8_t>(m_config.version);
  header.stream = stream;
  header.opcode = static_cast<uint8_t>(body.opcode);
  header.length = static_cast<uint32_t>(bytes.size());
  uint8_t encoded[kFrameHeaderSize];
  header.encode(encoded);
  if (m_ssl) {
    // Partial writes are enabled: one SSL_write may take a single record
    // (16 KiB), so loop until the whole frame is in.
    auto write = [this](const uint8_t* data, size_t size) {
      while (size > 0) {
        // SSL_write takes an int, hence the cap on one call.
        int written = tls().SSL_write(m_ssl, data, static_cast<int>(std::min<size_t>(size, 1u << 30)));
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
      }
      return true;
    };
    if (!write(encoded, sizeof encoded) || !write(bytes.data(), bytes.size())) {
      close(CASS_ERROR_SSL_PROTOCOL_ERROR, "TLS error on " + m_addressText + ": " + sslErrorText());
      return;
    }
    drainTlsOutput();
  } else if (bytes.size() >= kSharedBodySize && m_state != State::Closing) {
    // Written whole behind what is queued (libuv keeps writes in order),
    // without a copy of the body.
    if (!body.shared) body.shared = std::make_shared<const std::vector<uint8_t>>(std::move(body.bytes));
    auto* operation = new WriteOperation;
    // Frames already gathered go in front of this header, so frames keep their order on the wire.
    operation->data.swap(m_output);
    operation->data.insert(operation->data.end(), encoded, encoded + sizeof encoded);
    operation->body = body.shared;
    write(operation);
    return;
  } else {
    m_output.insert(m_output.end(), encoded, encoded + sizeof encoded);
    m_output.insert(m_output.end(), bytes.begin(), bytes.end());
  }
  flush();
}

// Moves all the ciphertext the library has ready into m_output, where it waits if a write is under
// way.
void Connection::drainTlsOutput() {
  char chunk[16 * 1024];
  while (tls().BIO_ctrl_pending(m_tlsOut) > 0) {
    int count = tls().BIO_read(m_tlsOut, chunk, sizeof chunk);
    if (count <= 0) break;
    m_output.insert(m_output.end(), chunk, chunk + count);
  }
  flush();
}

// Starts nothing while a write is under way; onWrite calls it again, so small frames that gather
// meanwhile leave together in one write.
void Connection::flush() {
  if (m_writing || m_output.empty() || m_state == State::Closing) return;
  auto* operation = new WriteOperation;
  operation->data.swap(m_output);
  write(operation);
}

void Connection::write(WriteOperation* operation) {
  operation->connection = this;
  operation->request.data = operation;
  uv_buf_t buffers[2] = {uv_buf_init(reinterpret_cast<char*>(operation->data.data()),
                                     static_cast<unsigned>(operation->data.size())),
                         uv_buf_init(nullptr, 0)};
  unsigned count = 1;
  if (operation->body) {
    buffers[count++] = uv_buf_init(const_cast<char*>(reinterpret_cast<const char*>(operation->body->data())),
                                   static_cast<unsigned>(operation->body->size()));
  }
  // Counted, not just flagged, because writeFrame can start a large body behind a write still
  // under way; m_writing turns false only when the last one ends.
  ++m_writes;
  m_writing = true;
  int rc = uv_write(&operation->request, reinterpret_cast<uv_stream_t*>(&m_tcp), buffers, count, onWrite);
  if (rc != 0) {
    // libuv makes no callback for a write it refused, so the count and the operation are settled
    // here instead of in onWrite.
    m_writing = --m_writes > 0;
    delete operation;
    lost(CASS_ERROR_LIB_WRITE_ERROR, "Write to " + m_addressText + " failed: " + uv_strerror(rc));
  }
}

void Connection::onWrite(uv_write_t* request, int status) {
  auto* operation = static_cast<WriteOperation*>(request->data);
  Connection* self = operation->connection;
  delete operation;
  self->m_writing = --self->m_writes > 0;
  if (status < 0) {
    // Closing the handle cancels its unfinished writes; the connection is closing then, so there
    // is nothing more to report.
    if (status != UV_ECANCELED)
      self->lost(CASS_ERROR_LIB_WRITE_ERROR, "Write to " + self->m_addressText + " failed: " + uv_strerror(status));
    return;
  }
  self->flush();
}

void Connection::lost(CassError error, const std::string& message) {
  // A TLS server that refuses the client (with TLS 1.3 it checks the client
  // certificate only after the handshake) sends an alert and drops the
  // connection, and the reset can overtake the alert. Lost before the server
  // answered anything, the connection reports the TLS failure it most likely is.
  if (m_ssl && !m_answered && m_state != State::Ready) {
    close(CASS_ERROR_SSL_PROTOCOL_ERROR, "TLS session with " + m_addressText +
                                             " refused before start-up (does it require a client certificate?): " +
                                             message);
    return;
  }
  close(error, message);
}

// Fails requests with a passed deadline, both sent and queued; a deadline of 0 means none. The
// loops empty no slot themselves, so a sent request's stream is not handed out again while the
// node may still answer on it.
void Connection::expireRequests(uint64_t now) {
  bool internalOverdue = false;
  auto expire = [&](Request* request) {
    if (!request || request->deadline == 0 || request->deadline > now) return;
    if (request->overdue(now)) {
      request->timeOut("Request to " + m_addressText + " timed out");
    } else if (!request->future) {
      internalOverdue = true;
    }
  };
  for (auto& slot : m_pending) expire(slot.get());
  for (auto& waiting : m_waiting) expire(waiting.get());
  // The session's own queries have no future to fail: a node that leaves
  // them unanswered is replaced.
  if (internalOverdue)
    close(CASS_ERROR_LIB_REQUEST_TIMED_OUT, "No answer from " + m_addressText + " to a system query in time");
}

// Finds a silent node in two halves of the time-out. With 2000 ms and a request sent at 5000,
// nothing read since then leads to a probe at 6000 and, if still nothing is read, to a stall at
// 7000. Meant to be called repeatedly with the loop's time; it returns whether the connection is
// stalled.
bool Connection::watchStall(uint64_t now, uint64_t timeoutMs) {
  if (m_state != State::Ready || m_stalled) return m_stalled;
  const uint64_t half = std::max<uint64_t>(timeoutMs / 2, 1);
  if (m_probing) {
    // Nothing read since the probe went out (a read in its millisecond came
    // before it: the probe's own answer ends the probing).
    if (now - m_probeSentAt >= half && m_lastRead <= m_probeSentAt) {
      m_stalled = true;
      CQL_LOG(CASS_LOG_WARN, "Connection to %s stalled: no answer for %llu ms", m_addressText.c_str(),
              static_cast<unsigned long long>(now - m_lastRead));
    }
    return m_stalled;
  }
  bool waited = false;
  // Only requests with a future count, so the session's own queries and the placeholders left by
  // takeOverdue start no probe.
  for (const auto& slot : m_pending)
    waited = waited || (slot && slot->future && now - slot->sentAt >= half);
  if (!waited || now - m_lastRead < half) return false;
  probe(now);
  return false;
}

void Connection::probe(uint64_t now) {
  if (m_state != State::Ready || m_stalled || m_probing) return;
  m_probing = true;
  m_probeSentAt = now;
  // Any answer ends the probing, even an error, and so does the failure that close hands to the
  // handler.
  sendInternal(Messages::options(), [this](std::unique_ptr<Request>, Response&) { m_probing = false; });
}

// Hands over requests that movable accepts, to be sent elsewhere: sent ones no younger than
// sentBefore, and queued ones whatever their age, since those never left. Requests without a
// future stay.
std::vector<std::unique_ptr<Request>> Connection::takeOverdue(
    uint64_t sentBefore, const std::function<bool(Request&, bool sent)>& movable) {
  std::vector<std::unique_ptr<Request>> taken;
  for (auto& slot : m_pending) {
    if (!slot || !slot->future || slot->sentAt > sentBefore || !movable(*slot, true)) continue;
    taken.push_back(std::move(slot));
    // Holds the stream; the late answer is dropped.
    slot = std::make_unique<Request>();
    slot->onResponse = [](std::unique_ptr<Request>, Response&) {};
  }
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if ((*it)->future && movable(**it, false)) {
      taken.push_back(std::move(*it));
      it = m_waiting.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

void Connection::sendInternal(RequestBody body, Request::Handler handler) {
  auto request = std::make_unique<Request>();
  request->kind = Request::Kind::Internal;
  request->body = std::move(body);
  request->onResponse = std::move(handler);
  send(std::move(request));
}

// Reached straight from onConnect without TLS, or from continueHandshake once the handshake is
// done.
void Connection::startup() {
  m_state = State::Starting;
  sendInternal(Messages::startup(),
               [this](std::unique_ptr<Request> request, Response& response) { startupAnswer(std::move(request), response); });
}

// Handles the answer to STARTUP and to the credentials alike: a node without authentication
// answers Ready, one with it asks first and then answers AuthSuccess.
void Connection::startupAnswer(std::unique_ptr<Request>, Response& response) {
  if (response.error != CASS_OK) {
    close(response.error, response.message);
    return;
  }
  switch (static_cast<Opcode>(response.opcode)) {
  case Opcode::Ready:
  case Opcode::AuthSuccess:
    afterAuthentication();
    return;
  case Opcode::Authenticate: {
    if (!m_config.hasCredentials) {
      std::string authenticator;
      // The name only serves the message, so a body that cannot be decoded leaves it blank and the
      // credentials error is still reported.
      try {
        authenticator = ResponseDecoder::decodeAuthenticate(response.body.data() + response.offset,
                                                            response.body.size() - response.offset);
      } catch (const ProtocolError&) {
      }
      close(CASS_ERROR_SERVER_BAD_CREDENTIALS,
            "Host " + m_addressText + " requires authentication (" + authenticator + ") but no credentials were set");
      return;
    }
    sendInternal(Messages::authResponse(Messages::plainAuthToken(m_config.username, m_config.password)),
                 [this](std::unique_ptr<Request> request, Response& answer) {
                   startupAnswer(std::move(request), answer);
                 });
    return;
  }
  default:
    close(CASS_ERROR_LIB_UNEXPECTED_RESPONSE,
          "Unexpected response (opcode " + std::to_string(response.opcode) + ") from " + m_addressText +
              " during start-up");
    return;
  }
}

// Takes one step per call and is called again by that step's answer: register for events, then
// USE, then ready. Each step clears its own setting before sending, or the next call would repeat
// it forever.
void Connection::afterAuthentication() {
  if (m_config.registerEvents) {
    m_config.registerEvents = false;
    sendInternal(Messages::registerEvents({"TOPOLOGY_CHANGE", "STATUS_CHANGE", "SCHEMA_CHANGE"}),
                 [this](std::unique_ptr<Request>, Response& response) {
                   if (response.error != CASS_OK) {
                     close(response.error, response.message);
                     return;
                   }
                   afterAuthentication();
                 });
    return;
  }
  if (!m_config.keyspace.empty()) {
    std::string keyspace = m_config.keyspace;
    m_config.keyspace.clear();
    // Quoted so that the name keeps its case, with inner quotes doubled: my"ks is sent as
    // "my""ks".
    std::string quoted = "\"";
    for (char c : keyspace) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    QueryParameters parameters;
    sendInternal(Messages::query(m_config.version, "USE " + quoted, parameters),
                 [this, keyspace](std::unique_ptr<Request>, Response& response) {
                   std::string failure = "Unable to set keyspace " + keyspace + " on " + m_addressText + ": " +
                                         response.message;
                   // An error from the server means that the connection itself works; any other
                   // kind means the answer was lost or unreadable, and the connection is closed.
                   bool refused = static_cast<int>(response.error) >> 24 == CASS_ERROR_SOURCE_SERVER;
                   if (response.error != CASS_OK && !refused) {
                     close(CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE, failure);
                     return;
                   }
                   // A refusal (the keyspace was dropped elsewhere) leaves the
                   // connection usable: qualified names still work, the rest get
                   // the server's own error.
                   if (response.error == CASS_OK) {
                     m_keyspace = keyspace;
                   } else {
                     m_keyspaceError = failure;
                     CQL_LOG(CASS_LOG_WARN, "%s", failure.c_str());
                   }
                   afterAuthentication();
                 });
    return;
  }
  becomeReady();
}

// The connect timer is done and is reused for heartbeats. m_lastRead starts from now, so the first
// idle period is measured from readiness.
void Connection::becomeReady() {
  m_state = State::Ready;
  uv_timer_stop(&m_timer);
  m_lastRead = uv_now(m_loop);
  if (m_config.heartbeatIntervalMs > 0)
    uv_timer_start(&m_timer, onHeartbeat, m_config.heartbeatIntervalMs, m_config.heartbeatIntervalMs);
  // Comes last, so the listener may send, or even close, from inside the call.
  m_listener->onConnectionReady(this);
}

// With an interval of 30 s and a node silent since it became ready, the tick at 30 s sends an
// OPTIONS request and the tick at 60 s closes the connection if that is still unanswered.
void Connection::onHeartbeat(uv_timer_t* timer) {
  auto* self = static_cast<Connection*>(timer->data);
  if (self->m_state != State::Ready) return;
  if (self->m_heartbeatOutstanding) {
    self->close(CASS_ERROR_LIB_CONNECTION_LOST,
                "Connection to " + self->m_addressText + " lost: no answer to a heartbeat");
    return;
  }
  // Traffic within the last interval already shows that the node is alive, so no heartbeat is
  // needed.
  if (uv_now(self->m_loop) - self->m_lastRead < self->m_config.heartbeatIntervalMs) return;
  self->m_heartbeatOutstanding = true;
  self->sendInternal(Messages::options(), [self](std::unique_ptr<Request>, Response& response) {
    if (response.error == CASS_OK) self->m_heartbeatOutstanding = false;
  });
}

void Connection::close(CassError error, const std::string& message) {
  if (m_state == State::Closing) return;
  // Set before any handler runs: a handler that sends on this connection again is refused at once,
  // and a nested close returns without effect.
  m_state = State::Closing;
  CQL_LOG(CASS_LOG_DEBUG, "Closing connection to %s: %s", m_addressText.c_str(), message.c_str());
  for (auto& slot : m_pending) {
    if (!slot) continue;
    std::unique_ptr<Request> request = std::move(slot);
    Response response;
    response.error = error;
    response.message = message;
    Request::Handler handler = request->onResponse;
    handler(std::move(request), response);
  }
  m_inFlight = 0;
  while (!m_waiting.empty()) {
    std::unique_ptr<Request> request = std::move(m_waiting.front());
    m_waiting.pop_front();
    Response response;
    response.error = error;
    response.message = message;
    // Queued requests never reached the node, so they are marked unsent; those failed from their
    // slots above may have been carried out.
    response.unsent = true;
    Request::Handler handler = request->onResponse;
    handler(std::move(request), response);
  }
  // Called after every request has been answered and while the object still exists; the listener
  // should forget its pointer here.
  m_listener->onConnectionClosed(this, error, message);
  // connect was never called, so libuv holds no handle and no close callback would come to delete
  // the object.
  if (m_openHandles == 0) {
    delete this;
    return;
  }
  uv_timer_stop(&m_timer);
  uv_close(reinterpret_cast<uv_handle_t*>(&m_timer), onClose);
  uv_close(reinterpret_cast<uv_handle_t*>(&m_tcp), onClose);
}

void Connection::onClose(uv_handle_t* handle) {
  auto* self = static_cast<Connection*>(handle->data);
  // Both handles must be gone first, since libuv still uses the memory of m_timer and m_tcp inside
  // this object until their close callbacks.
  if (--self->m_openHandles == 0) {
    if (self->m_ssl) tls().SSL_free(self->m_ssl); // frees both BIOs
    delete self;
  }
}

} // namespace Orvel::CQLClient
