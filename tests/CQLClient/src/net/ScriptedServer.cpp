/*
 * Plays the server side of the CQL binary protocol over plain TCP. One thread accepts connections
 * and starts a thread for each, which reads a frame, picks an action for it and writes the reply
 * until either side closes. An action comes from the hook set by the test, then from the built-in
 * start-up and system-table answers, and last from the script. m_mutex guards the client
 * descriptors, client threads and recorded versions; the node, peer and keyspace settings are read
 * without it, so they have to be in place before a client connects.
 */
#include "tests/CQLClient/src/net/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "CQLClient/src/protocol/ByteWriter.h"

namespace Orvel::CQLClient {

namespace {

// Loops because recv may return fewer bytes than asked for. End of stream and errors both give
// false, even in the middle of a frame, and the caller then ends the connection.
bool readAll(int fd, uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t count = ::recv(fd, data, size, 0);
    if (count <= 0) return false;
    data += count;
    size -= static_cast<size_t>(count);
  }
  return true;
}

void writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a connection the client has closed into an error return;
    // otherwise SIGPIPE would end the whole test process.
    ssize_t count = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
    if (count <= 0) return;
    offset += static_cast<size_t>(count);
  }
}

// Pieces sent one by one with a pause after each, so the client reads them
// apart (a frame's header or body split across reads).
void writeInPieces(int fd, const std::vector<uint8_t>& bytes, size_t piece) {
  // With Nagle's algorithm on, the kernel could hold small pieces back and merge them, which would
  // undo the split.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // With 20 bytes and a piece of 8 this sends 8, 8 and 4. A piece of 0 would never advance, so
  // serve() comes here only when piece is non-zero.
  for (size_t offset = 0; offset < bytes.size(); offset += piece) {
    size_t end = std::min(bytes.size(), offset + piece);
    writeAll(fd, std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(end)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A Rows result: columns (name, type option) and rows of cells (nullopt = null).
struct Column {
  std::string name;
  std::vector<uint8_t> option;
};

// A type option is a big-endian 16-bit id: 0x0D gives 00 0D.
std::vector<uint8_t> option(uint16_t id) { return {uint8_t(id >> 8), uint8_t(id)}; }
// Appends the element types of a collection after its id. A map needs key and value types back to
// back, so option(0x21, option(0x0D, option(0x0D))) gives 00 21 00 0D 00 0D.
std::vector<uint8_t> option(uint16_t id, const std::vector<uint8_t>& sub) {
  std::vector<uint8_t> out = option(id);
  out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

std::vector<uint8_t> rows(const std::vector<Column>& columns, const std::vector<std::vector<std::vector<uint8_t>>>& cells) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  // Result kind 2 is Rows. The flags value 1 that follows says keyspace and table are given once
  // for all columns, which is why they are written before the column loop and not inside it.
  writer.writeInt(2);
  writer.writeInt(1);
  writer.writeInt(static_cast<int32_t>(columns.size()));
  writer.writeString("system");
  writer.writeString("t");
  for (const Column& column : columns) {
    writer.writeString(column.name);
    writer.writeRaw(column.option.data(), column.option.size());
  }
  // Only the number of rows is sent; the reader splits the cells by the column count, so each row
  // must hold exactly one cell per column.
  writer.writeInt(static_cast<int32_t>(cells.size()));
  for (const auto& row : cells)
    for (const auto& cell : row) writer.writeBytes(cell.data(), cell.size());
  return body;
}

std::vector<uint8_t> text(const std::string& value) { return std::vector<uint8_t>(value.begin(), value.end()); }

// [int n] then each item as [bytes].
std::vector<uint8_t> items(const std::vector<std::string>& values) {
  std::vector<uint8_t> out;
  ByteWriter writer(out);
  writer.writeInt(static_cast<int32_t>(values.size()));
  for (const std::string& value : values) writer.writeBytes(value.data(), value.size());
  return out;
}

std::vector<uint8_t> inet(const std::string& address) {
  in_addr parsed{};
  inet_pton(AF_INET, address.c_str(), &parsed);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&parsed);
  return std::vector<uint8_t>(bytes, bytes + 4);
}

} // namespace

ScriptedServer::ScriptedServer(Script script, const std::string& host, int port) : m_script(std::move(script)) {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // Lets a test bind a fixed port again while connections of an earlier server on it are still in
  // TIME_WAIT.
  int reuse = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(m_listenFd);
    // A failed bind leaves the descriptor at -1, the port at 0 and no accept thread; the
    // destructor tests for the -1.
    m_listenFd = -1;
    return;
  }
  ::listen(m_listenFd, 16);
  socklen_t length = sizeof address;
  ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  // For port 0 the kernel picks the port at bind, so the real number has to be read back.
  m_port = ntohs(address.sin_port);
  // Started last, since the thread uses m_listenFd as soon as it runs.
  m_acceptThread = std::thread([this] { acceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
  m_stopping = true;
  if (m_listenFd < 0) return;
  ::shutdown(m_listenFd, SHUT_RDWR);
  ::close(m_listenFd);
  // Once the accept thread has ended, no descriptor or client thread can be added, so the lists
  // taken below are complete.
  m_acceptThread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Wakes threads blocked in recv. Entries of connections already closed are -1, for which
    // shutdown just fails.
    for (int fd : m_clientFds) ::shutdown(fd, SHUT_RDWR);
    threads.swap(m_clientThreads);
  }
  // Joined without the lock: serve() takes m_mutex on its way out, so joining while holding it
  // would deadlock.
  for (std::thread& thread : threads) thread.join();
}

std::vector<int> ScriptedServer::startupVersions() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_startupVersions;
}

void ScriptedServer::acceptLoop() {
  while (!m_stopping) {
    int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clientFds.push_back(fd);
    m_clientThreads.emplace_back([this, fd] { serve(fd); });
  }
}

void ScriptedServer::serve(int fd) {
  while (true) {
    // Request header: version, flags, two bytes of stream, opcode, four bytes of body length,
    // numbers big-endian.
    uint8_t header[9];
    if (!readAll(fd, header, sizeof header)) break;
    Frame request;
    request.version = header[0];
    request.stream = static_cast<int16_t>((header[2] << 8) | header[3]);
    request.opcode = header[4];
    uint32_t length = (uint32_t(header[5]) << 24) | (uint32_t(header[6]) << 16) | (uint32_t(header[7]) << 8) | header[8];
    request.body.resize(length);
    if (length && !readAll(fd, request.body.data(), length)) break;
    // QUERY (0x07) and PREPARE (0x09) bodies begin with a four-byte text length. A length that
    // runs past the body leaves query empty: a 30-byte body can hold at most 26 bytes of text.
    if ((request.opcode == 0x07 || request.opcode == 0x09) && length >= 4) {
      uint32_t textLength = (uint32_t(request.body[0]) << 24) | (uint32_t(request.body[1]) << 16) |
                            (uint32_t(request.body[2]) << 8) | request.body[3];
      if (textLength <= length - 4) request.query.assign(request.body.begin() + 4, request.body.begin() + 4 + textLength);
    }
    if (m_silent) {
      // Requests are still read in full while silent, but only QUERY, EXECUTE and BATCH are
      // counted, so start-up traffic does not show in the number.
      if (request.opcode == 0x07 || request.opcode == 0x0A || request.opcode == 0x0D) ++m_unanswered;
      continue;
    }
    Action action = answer(request);
    // ignore wins over bytes and close. Close is looked at only after the write, so an action can
    // send a reply and then hang up.
    if (action.ignore) continue;
    if (action.piece) writeInPieces(fd, action.bytes, action.piece);
    else if (!action.bytes.empty()) writeAll(fd, action.bytes);
    if (action.close) break;
  }
  ::shutdown(fd, SHUT_RDWR);
  // Closing and forgetting the descriptor happen under one lock. Otherwise the number could be
  // reused for a new connection between the two steps, and the wrong entry would be cleared or
  // shut down.
  std::lock_guard<std::mutex> lock(m_mutex);
  ::close(fd);
  for (int& known : m_clientFds)
    if (known == fd) known = -1;
}

ScriptedServer::Action ScriptedServer::answer(const Frame& request) {
  if (m_beforeAnswer) {
    Action action = m_beforeAnswer(request);
    // An action left at its defaults means the hook passes, and the built-in answers go on.
    if (!action.bytes.empty() || action.close || action.ignore) return action;
  }
  switch (request.opcode) {
  case 0x01: { // STARTUP
    {
      // Recorded before the version check, so refused attempts are listed too. With the default
      // maximum of 4, a client trying 5 and then 4 leaves 5, 4.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_startupVersions.push_back(request.version);
    }
    if (request.version > m_maxVersion)
      return {error(request, 0x000A, "Invalid or unsupported protocol version (" + std::to_string(request.version) + ")"),
              false};
    return {frame(request, 0x02, {}), false};
  }
  case 0x0B: // REGISTER
    return {frame(request, 0x02, {}), false};
  case 0x07: // QUERY
    // What the ODBC driver asks of a node first.
    if (request.query == "SELECT cql_version, release_version, partitioner FROM system.local")
      return {frame(request, 0x08,
                    rows({{"cql_version", option(0x0D)},
                          {"release_version", option(0x0D)},
                          {"partitioner", option(0x0D)}},
                         {{text("3.4.7"), text("5.0.9"), text("org.apache.cassandra.dht.Murmur3Partitioner")}})),
              false};
    // The three-column query above contains this text as well, so the exact match has to be tried
    // first.
    if (request.query.find("FROM system.local") != std::string::npos)
      return {frame(request, 0x08,
                    rows({{"data_center", option(0x0D)},
                          {"rack", option(0x0D)},
                          {"release_version", option(0x0D)},
                          {"partitioner", option(0x0D)},
                          {"tokens", option(0x22, option(0x0D))},
                          {"schema_version", option(0x0C)}},
                         {{text(m_local.dataCenter), text(m_local.rack), text("5.0.9"),
                           text("org.apache.cassandra.dht.Murmur3Partitioner"), items({m_local.token}),
                           std::vector<uint8_t>(16, 1)}})),
              false};
    // Matches by substring, so a query on system.peers_v2 gets these rows too.
    if (request.query.find("FROM system.peers") != std::string::npos) {
      std::vector<std::vector<std::vector<uint8_t>>> cells;
      for (const Node& peer : m_peers)
        cells.push_back({inet(peer.address), inet(peer.address), text(peer.dataCenter), text(peer.rack),
                         text("5.0.9"), items({peer.token}), std::vector<uint8_t>(16, 1)});
      return {frame(request, 0x08,
                    rows({{"peer", option(0x10)},
                          {"rpc_address", option(0x10)},
                          {"data_center", option(0x0D)},
                          {"rack", option(0x0D)},
                          {"release_version", option(0x0D)},
                          {"tokens", option(0x22, option(0x0D))},
                          {"schema_version", option(0x0C)}},
                         cells)),
              false};
    }
    if (request.query.find("FROM system_schema.keyspaces") != std::string::npos) {
      std::vector<std::vector<std::vector<uint8_t>>> cells;
      // items() begins with the count 4, as 00 00 00 04; changing its last byte to 2 makes it the
      // two pairs class and replication_factor.
      for (const auto& [name, factor] : m_keyspaces)
        cells.push_back({text(name), items({"class", "org.apache.cassandra.locator.SimpleStrategy",
                                            "replication_factor", std::to_string(factor)})});
      // items() counted every text: a map counts pairs.
      for (auto& row : cells) row[1][3] = 2;
      return {frame(request, 0x08,
                    rows({{"keyspace_name", option(0x0D)}, {"replication", option(0x21, option(0x0D, option(0x0D)))}},
                         cells)),
              false};
    }
    if (request.query.find("FROM system_schema.tables") != std::string::npos)
      return {frame(request, 0x08, rows({{"keyspace_name", option(0x0D)}, {"table_name", option(0x0D)}}, {})), false};
    if (request.query.find("FROM system_schema.columns") != std::string::npos)
      return {frame(request, 0x08,
                    rows({{"keyspace_name", option(0x0D)},
                          {"table_name", option(0x0D)},
                          {"column_name", option(0x0D)},
                          {"kind", option(0x0D)},
                          {"position", option(0x09)},
                          {"type", option(0x0D)}},
                         {})),
              false};
    // Has to follow the specific system_schema tests, as it would match those queries too. Other
    // schema queries end here with an error and do not reach the script.
    if (request.query.find("system_schema") != std::string::npos)
      return {error(request, 0x2200, "no schema here"), false};
    break;
  default:
    break;
  }
  // Runs on the connection's thread, so with several connections the script can be called
  // concurrently.
  return m_script(request);
}

std::vector<uint8_t> ScriptedServer::frame(const Frame& request, uint8_t opcode, const std::vector<uint8_t>& body) {
  // The high bit marks a response and the stream is echoed so the client can pair it with its
  // request: version 4 on stream 300 starts 84 00 01 2C.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(0x80 | (request.version & 0x7F)), 0,
                                static_cast<uint8_t>(static_cast<uint16_t>(request.stream) >> 8),
                                static_cast<uint8_t>(request.stream), opcode};
  ByteWriter writer(bytes);
  writer.writeInt(static_cast<int32_t>(body.size()));
  writer.writeRaw(body.data(), body.size());
  return bytes;
}

std::vector<uint8_t> ScriptedServer::voidResult(const Frame& request) {
  std::vector<uint8_t> body;
  // Result kind 1 is Void, which has nothing after the kind.
  ByteWriter(body).writeInt(1);
  return frame(request, 0x08, body);
}

std::vector<uint8_t> ScriptedServer::textRows(const Frame& request, const std::vector<std::string>& columns,
                                              const std::vector<std::vector<std::string>>& values) {
  std::vector<Column> described;
  described.reserve(columns.size());
  // 0x0D is varchar, so cells are the raw text bytes.
  for (const std::string& name : columns) described.push_back({name, option(0x0D)});
  std::vector<std::vector<std::vector<uint8_t>>> cells;
  for (const auto& row : values) {
    cells.emplace_back();
    for (const std::string& value : row) cells.back().push_back(text(value));
  }
  return frame(request, 0x08, rows(described, cells));
}

std::vector<uint8_t> ScriptedServer::error(const Frame& request, int32_t code, const std::string& message) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  writer.writeInt(code);
  writer.writeString(message);
  return frame(request, 0x00, body);
}

} // namespace Orvel::CQLClient
