/*
 * Passes one outcome from the thread that completes it to those that read it, with m_mutex
 * guarding the shared state. Setters store their value and finish through complete(). The blocking
 * readers go through resolve(), which waits for completion and decodes pending rows on first use.
 */
#include "CQLClient/src/core/Future.h"

#include <algorithm>
#include <chrono>

#include "CQLClient/src/protocol/ProtocolError.h"
#include "CQLClient/src/protocol/ResponseDecoder.h"

namespace Orvel::CQLClient {

// Needs the lock held and the outcome already stored. It unlocks before notifying, so woken
// threads do not run straight into a held mutex.
void Future::complete(std::unique_lock<std::mutex>& lock) {
  m_done = true;
  lock.unlock();
  m_ready.notify_all();
}

void Future::setError(CassError code, std::string message, bool mayHaveBeenApplied) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The first completion wins; later ones are ignored, here and in the other setters.
  if (m_done) return;
  m_error = code;
  m_message = std::move(message);
  m_mayHaveBeenApplied = mayHaveBeenApplied;
  complete(lock);
}

void Future::setResult(std::shared_ptr<ResultData> result) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_done) return;
  m_result = std::move(result);
  complete(lock);
}

void Future::setRows(int version, std::vector<uint8_t> body, size_t offset,
                     std::shared_ptr<const ResultMetadata> fallbackMetadata) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_done) return;
  m_pendingRows = true;
  m_version = version;
  m_body = std::move(body);
  m_offset = offset;
  m_fallbackMetadata = std::move(fallbackMetadata);
  complete(lock);
}

void Future::setPrepared(PreparedPtr prepared) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_done) return;
  m_prepared = std::move(prepared);
  complete(lock);
}

void Future::setDone() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_done) return;
  complete(lock);
}

void Future::resolve(std::unique_lock<std::mutex>& lock) {
  m_ready.wait(lock, [this] { return m_done; });
  if (!m_pendingRows) return;
  // Cleared first because decoding moves the body away, so it can run only once. The lock stays
  // held meanwhile, and other readers then find the finished result or error.
  m_pendingRows = false;
  try {
    m_result = ResponseDecoder::decodeResult(m_version, std::move(m_body), m_offset, std::move(m_fallbackMetadata));
  } catch (const ProtocolError& error) {
    m_error = CASS_ERROR_LIB_MALFORMED_RESPONSE;
    m_message = std::string("Malformed result: ") + error.what();
  } catch (const std::bad_alloc&) {
    m_error = CASS_ERROR_LIB_INTERNAL_ERROR;
    m_message = "Out of memory while decoding a result";
  }
  m_body = {};
}

void Future::wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  resolve(lock);
}

bool Future::waitFor(uint64_t microseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Capped so that the deadline cannot overflow the clock.
  const uint64_t limit = std::min<uint64_t>(microseconds, uint64_t(1) << 50);
  // 2^50 microseconds is about 35 years. A wake sent before this wait began also satisfies the
  // condition.
  m_ready.wait_for(lock, std::chrono::microseconds(limit), [this] { return m_done || m_woken; });
  // Cleared whatever ended the wait, so a wake never carries over to a later one.
  m_woken = false;
  return m_done;
}

void Future::wake() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_woken = true;
  lock.unlock();
  m_ready.notify_all();
}

CassError Future::errorCode() {
  std::unique_lock<std::mutex> lock(m_mutex);
  resolve(lock);
  return m_error;
}

const std::string& Future::errorMessage() {
  std::unique_lock<std::mutex> lock(m_mutex);
  resolve(lock);
  // The reference outlives the lock, which works because the message no longer changes once
  // resolve() has returned.
  return m_message;
}

bool Future::mayHaveBeenApplied() {
  std::unique_lock<std::mutex> lock(m_mutex);
  resolve(lock);
  return m_error != CASS_OK && m_mayHaveBeenApplied;
}

std::shared_ptr<const ResultData> Future::result() {
  std::unique_lock<std::mutex> lock(m_mutex);
  resolve(lock);
  return m_error == CASS_OK ? m_result : nullptr;
}

PreparedPtr Future::prepared() {
  std::unique_lock<std::mutex> lock(m_mutex);
  resolve(lock);
  return m_error == CASS_OK ? m_prepared : nullptr;
}

} // namespace Orvel::CQLClient
