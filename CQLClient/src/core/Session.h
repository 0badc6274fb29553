#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <uv.h>

#include "CQLClient/src/core/Batch.h"
#include "CQLClient/src/core/ClusterSettings.h"
#include "CQLClient/src/core/Future.h"
#include "CQLClient/src/core/Host.h"
#include "CQLClient/src/core/ReplicaPlacement.h"
#include "CQLClient/src/core/Request.h"
#include "CQLClient/src/core/SchemaSnapshot.h"
#include "CQLClient/src/core/Statement.h"
#include "CQLClient/src/net/Connection.h"

namespace Orvel::CQLClient {

// A connected view of a cluster: a control connection (discovery, schema,
// events) and a pool of connections per eligible host, all driven by one
// libuv loop on the session's own I/O thread.
//
// Application threads never touch the loop's state: they encode their
// request, push it on a lock-free submission stack and wake the loop; the
// loop routes it and completes its future. The only locks are the future's
// own and the one guarding the published schema snapshot.
class Session : public Connection::Listener {
public:
  Session();
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Each returns a future with one reference for the caller.
  Future* connect(const ClusterSettings& settings);
  Future* execute(const Statement& statement);
  Future* prepare(const std::string& query);
  Future* executeBatch(const Batch& batch);
  SchemaSnapshotPtr schema() const;
  // Completes once the published schema holds the tables and columns of the
  // keyspace (of all keyspaces when all is set); see schemaOnDemand.
  Future* loadSchema(const std::string& keyspace, bool all);
  // Pool connections that are open and serve requests (any thread).
  int readyConnectionCount() const { return m_readyConnections.load(std::memory_order_acquire); }
  // Closes every connection (pending futures fail) and joins the I/O thread.
  void close();

private:
  enum State { Idle, Connecting, Connected, Failed, Closing, Closed };

  // Application side
  Future* submitUser(std::unique_ptr<Request> request);
  bool submit(std::unique_ptr<Request>& request);
  static Future* failedFuture(CassError error, const std::string& message);
  // The write time a request carries (kNoTimestamp: the coordinator's).
  int64_t writeTimestamp() const;

  // Loop side
  static void onAsync(uv_async_t* handle);
  static void onExpiry(uv_timer_t* timer);
  void drainQueue();
  void handle(std::unique_ptr<Request> request);
  void startConnect();
  void connectTimedOut();
  void tryNextContact();
  void connectFailed(CassError error, const std::string& message);
  void openControl(const sockaddr_storage& address, const std::string& text);
  void discover(std::function<void()> done);
  void applyDiscovery(const ResultData& local, const ResultData* peers);
  void refreshSchema(std::function<void()> done);
  void readSchemaOf(std::unique_ptr<Request> request);
  void rebuildTokenMap();
  // Polls the coordinator of the change (the control connection when it has
  // no ready connection) until every live node reports one schema version.
  void awaitSchemaAgreement(uint64_t deadline, Host* coordinator, std::function<void()> done);
  void openPools();
  void openConnection(Host* host);
  void scheduleReconnect(Host* host);
  void scheduleControlReconnect();
  void finishConnect();
  void dispatch(std::unique_ptr<Request> request);
  bool sendToHost(Host* host, std::unique_ptr<Request>& request);
  // Sends to the first host of the plan that has not had the request and is
  // not stalled (a new request goes to a stalled one when no other can take
  // it); false (the request kept) when none can take it.
  bool sendOnPlan(std::unique_ptr<Request>& request);
  // Sends a failed request again where the retry policy says; false (the
  // request kept) when the failure stands.
  bool retry(std::unique_ptr<Request>& request, const Response& response);
  // Settles a request's idempotent mark from its judge, if it has one not
  // asked yet. False, with the keyspace named in missing, when the judge
  // lacks a keyspace's schema not read for it yet (missing given); without
  // missing it judges from the schema held.
  bool judgeIdempotence(Request& request, std::string* missing = nullptr);
  // judgeIdempotence for the stall paths, which cannot park a request: a
  // keyspace the judge lacks is read beside it, and false (not settled yet)
  // leaves the request where it is until a later scan finds the read done;
  // a keyspace read already is judged from the schema held.
  bool judgeIdempotenceBeside(Request& request);
  // Whether a host other than the given one, not stalled, has a ready
  // connection (and, with untriedOnly, has not had the request yet).
  bool servedElsewhere(const Request& request, const Host* host, bool untriedOnly) const;
  static bool isStalled(const Host& host);
  bool isAnyStalled() const;
  // Sends the idempotent requests of a stalled connection sent at or before
  // the time (and those it never sent) to the next host that answers.
  void moveFromStalled(Host* host, Connection* connection, uint64_t sentBefore);
  // While a node is stalled, sends the reads that their coordinators timed
  // out and still hold since the time to those coordinators afresh.
  void resendToCoordinators(uint64_t sentBefore);
  std::vector<Host*> queryPlan(const Request& request);
  const std::vector<size_t>* replicasFor(const std::string& keyspace, int64_t token);
  void onUserResponse(std::unique_ptr<Request> request, Response& response);
  void reprepare(std::unique_ptr<Request> request, const std::string& unpreparedId);
  void applyKeyspace(std::unique_ptr<Request> request, std::shared_ptr<ResultData> result);
  void restoreKeyspace();
  // done(connection, failure text or empty) once the connection answered.
  void useKeyspace(Connection* connection, const std::string& keyspace,
                   std::function<void(Connection*, const std::string&)> done);
  // Loop time at which a request started now times out; 0 = no limit.
  uint64_t requestDeadline();
  void shutdown();
  // Closes every connection and pending timer; nothing reconnects after it.
  void closeConnections();
  // Stops the loop and joins its thread; m_lifecycleMutex held.
  void stopLoop();
  // Forgets everything a failed connect left on the loop side (loop stopped).
  void resetLoopState();
  // On the control connection unless another is given.
  void runQueries(const std::vector<std::string>& queries,
                  std::function<void(std::vector<std::shared_ptr<ResultData>>&)> done, Connection* via = nullptr);
  void runAfter(uint64_t delayMs, std::function<void()> task);
  ConnectionConfig connectionConfig(bool control) const;
  bool passesHostFilters(const std::string& address) const;
  bool eligible(const Host& host) const;

  void onConnectionReady(Connection* connection) override;
  void onConnectionClosed(Connection* connection, CassError error, const std::string& message) override;
  void onEvent(Connection* connection, Response& response) override;

  // Shared with application threads
  std::atomic<int> m_state{Idle};
  std::atomic<int> m_readyConnections{0};
  std::atomic<int> m_version{4};
  std::atomic<int> m_submitters{0};
  std::atomic<Request*> m_queue{nullptr};
  std::mutex m_lifecycleMutex; // connect/close only
  mutable std::mutex m_schemaMutex;
  SchemaSnapshotPtr m_schema;
  // The version of the last snapshot published; kept across reconnects.
  uint32_t m_schemaVersion = 0;

  std::thread m_thread;
  uv_loop_t m_loop;
  uv_async_t m_async;
  uv_timer_t m_expiryTimer;
  bool m_loopStarted = false;

  // Loop side only
  ClusterSettings m_settings;
  Future* m_connectFuture = nullptr;
  std::vector<std::pair<sockaddr_storage, std::string>> m_contacts;
  std::map<std::string, std::string> m_contactNames; // address text -> host name it was given as
  size_t m_contactIndex = 0;
  CassError m_lastError = CASS_OK;
  std::string m_lastMessage;
  Connection* m_control = nullptr;
  bool m_controlConnecting = false;
  std::vector<std::unique_ptr<Host>> m_hosts;
  std::string m_localDc;
  std::string m_partitioner;
  std::string m_keyspace;
  std::set<std::string> m_hostWhitelist;
  std::set<std::string> m_hostBlacklist;
  uint64_t m_roundRobin = 0;
  std::unique_ptr<ReplicaPlacement> m_placement;
  std::vector<Host*> m_ringHosts;
  std::map<std::string, std::vector<std::vector<size_t>>> m_replicaCache;
  std::set<uv_timer_t*> m_timers;
  // User requests waiting inside the session rather than on a connection
  // (schema agreement, USE replays, re-prepare): expiry scans them too.
  std::set<Request*> m_parked;
  bool m_shuttingDown = false;
  bool m_schemaRefreshPending = false;
  uint64_t m_schemaReadsStarted = 0;   // schema reads sent
  uint64_t m_schemaReadPublished = 0;  // the read the published snapshot came from
  // With schemaOnDemand: the keyspaces whose tables each schema read takes in,
  // or all of them.
  std::set<std::string> m_schemaKeyspaces;
  bool m_schemaOfAll = false;
  bool m_discoveryPending = false;
  size_t m_poolAttempts = 0;   // first pool connections still opening (while connecting)
  bool m_poolsStarted = false; // the connect path has opened the pools
};

} // namespace Orvel::CQLClient
