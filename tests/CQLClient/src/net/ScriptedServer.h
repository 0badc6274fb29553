#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::CQLClient {

// A CQL server stand-in on 127.0.0.1 (ephemeral port) that answers the
// start-up and system queries of a one-node cluster and hands every other
// request to the test's script. Each connection runs on its own thread.
class ScriptedServer {
public:
  struct Frame {
    uint8_t version = 0;
    int16_t stream = 0;
    uint8_t opcode = 0;
    std::vector<uint8_t> body;
    std::string query; // QUERY and PREPARE text
  };
  // What to do with a request: send these bytes (whole frames), close, or
  // leave it unanswered.
  struct Action {
    std::vector<uint8_t> bytes;
    bool close = false;
    bool ignore = false;
    size_t piece = 0; // send the bytes this many at a time, pausing between (0: all at once)
  };
  using Script = std::function<Action(const Frame&)>;

  // What system.local / system.peers say about a node.
  struct Node {
    std::string address; // peers only
    std::string dataCenter = "dc1";
    std::string rack = "r1";
    std::string token = "0";
  };

  // Listens on address:port (port 0 = any free port).
  explicit ScriptedServer(Script script, const std::string& address = "127.0.0.1", int port = 0);
  ~ScriptedServer();

  int port() const { return m_port; }
  // Highest protocol version that STARTUP is accepted with.
  void setMaxVersion(int version) { m_maxVersion = version; }
  // Accept connections but never answer them.
  void setSilent(bool silent) { m_silent = silent; }
  // QUERY, EXECUTE and BATCH requests received while silent.
  int unansweredRequests() const { return m_unanswered.load(); }
  // Sees every request (start-up ones too) before the built-in answers; an
  // action with bytes, close or ignore replaces the built-in answer. Set before any
  // connection arrives; runs on the connection's thread.
  void setBeforeAnswer(Script hook) { m_beforeAnswer = std::move(hook); }
  std::vector<int> startupVersions() const;
  void setLocal(Node node) { m_local = std::move(node); }
  void addPeer(Node node) { m_peers.push_back(std::move(node)); }
  // Keyspaces listed by system_schema.keyspaces, with SimpleStrategy and this factor.
  void addKeyspace(const std::string& name, int replicationFactor) { m_keyspaces.emplace_back(name, replicationFactor); }

  // Frame builders for scripts.
  static std::vector<uint8_t> frame(const Frame& request, uint8_t opcode, const std::vector<uint8_t>& body);
  static std::vector<uint8_t> voidResult(const Frame& request);
  static std::vector<uint8_t> error(const Frame& request, int32_t code, const std::string& message);
  // A Rows result of varchar columns and rows of texts.
  static std::vector<uint8_t> textRows(const Frame& request, const std::vector<std::string>& columns,
                                       const std::vector<std::vector<std::string>>& rows);

private:
  void acceptLoop();
  void serve(int fd);
  Action answer(const Frame& request);

  Script m_script;
  Script m_beforeAnswer;
  Node m_local;
  std::vector<Node> m_peers;
  std::vector<std::pair<std::string, int>> m_keyspaces;
  int m_listenFd = -1;
  int m_port = 0;
  std::atomic<int> m_maxVersion{4};
  std::atomic<bool> m_silent{false};
  std::atomic<int> m_unanswered{0};
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  mutable std::mutex m_mutex;
  std::vector<int> m_clientFds;
  std::vector<std::thread> m_clientThreads;
  std::vector<int> m_startupVersions;
};

} // namespace Orvel::CQLClient
