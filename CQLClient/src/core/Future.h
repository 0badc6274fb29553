#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CQLClient/src/core/Prepared.h"
#include "CQLClient/src/core/RefCounted.h"
#include "CQLClient/src/protocol/ResultData.h"
#include "cassandra.h"

namespace Orvel::CQLClient {

// The outcome of one asynchronous call. Completed once by the I/O thread;
// waited on and read by any number of application threads.
class Future : public RefCounted {
public:
  // mayHaveBeenApplied: some attempt of the request may have been applied
  // (see Request::mayHaveBeenApplied).
  void setError(CassError code, std::string message, bool mayHaveBeenApplied = false);
  void setResult(std::shared_ptr<ResultData> result);
  // Rows are decoded by the reader, off the I/O thread: the raw body and what
  // is needed to decode it.
  void setRows(int version, std::vector<uint8_t> body, size_t offset,
               std::shared_ptr<const ResultMetadata> fallbackMetadata);
  void setPrepared(PreparedPtr prepared);
  void setDone(); // success without a value (connect)

  void wait();
  // Waits at most the given time; true once the future is complete (its
  // rows are decoded by the first read, as after wait()).
  bool waitFor(uint64_t microseconds);
  // Ends the timed wait in progress, or the next one when none is: it
  // returns at once with the future's state. One wake ends one wait.
  void wake();
  CassError errorCode();
  // The message text stays valid while the future lives.
  const std::string& errorMessage();
  // Whether the failed request may have been applied; false on success.
  bool mayHaveBeenApplied();
  std::shared_ptr<const ResultData> result();
  PreparedPtr prepared();

private:
  void complete(std::unique_lock<std::mutex>& lock);
  void resolve(std::unique_lock<std::mutex>& lock);

  std::mutex m_mutex;
  std::condition_variable m_ready;
  bool m_done = false;
  bool m_woken = false; // a wake no timed wait has taken yet
  CassError m_error = CASS_OK;
  std::string m_message;
  bool m_mayHaveBeenApplied = false;
  std::shared_ptr<ResultData> m_result;
  PreparedPtr m_prepared;

  bool m_pendingRows = false;
  int m_version = 4;
  std::vector<uint8_t> m_body;
  size_t m_offset = 0;
  std::shared_ptr<const ResultMetadata> m_fallbackMetadata;
};

} // namespace Orvel::CQLClient
