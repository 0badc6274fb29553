#include "CQLClient/src/core/Logger.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace Orvel::CQLClient::Logger {

namespace {

// A callback and its data are published together. Replaced sinks are kept
// (chained) rather than freed: an I/O thread may still be calling one, and
// nothing here is destroyed at exit.
struct Sink {
  CassLogCallback callback;
  void* data;
  const Sink* previous;
};

std::atomic<int> s_level{CASS_LOG_DISABLED};
std::atomic<const Sink*> s_sink{nullptr};

} // namespace

void setLevel(CassLogLevel level) { s_level.store(level, std::memory_order_relaxed); }

void setCallback(CassLogCallback callback, void* data) {
  const Sink* previous = s_sink.load(std::memory_order_acquire);
  const Sink* sink = new Sink{callback, data, previous};
  while (!s_sink.compare_exchange_weak(previous, sink, std::memory_order_acq_rel)) {
    const_cast<Sink*>(sink)->previous = previous;
  }
}

bool enabled(CassLogLevel severity) {
  int level = s_level.load(std::memory_order_relaxed);
  return severity != CASS_LOG_DISABLED && severity <= level;
}

void log(CassLogLevel severity, const char* function, const char* format, ...) {
  const Sink* sink = s_sink.load(std::memory_order_acquire);
  if (!sink || !sink->callback) return;
  CassLogMessage message{};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  message.time_ms = static_cast<cass_uint64_t>(now.tv_sec) * 1000u + static_cast<cass_uint64_t>(now.tv_nsec / 1000000);
  message.severity = severity;
  message.file = "";
  message.line = 0;
  message.function = function;
  va_list args;
  va_start(args, format);
  std::vsnprintf(message.message, sizeof message.message, format, args);
  va_end(args);
  sink->callback(&message, sink->data);
}

} // namespace Orvel::CQLClient::Logger
