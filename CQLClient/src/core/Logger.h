/*
 * Filtered, printf-style logging: the level and callback are set separately, and the macro tests
 * the level before it logs.
 */
#pragma once

#include "cassandra.h"

namespace Orvel::CQLClient::Logger {
void setLevel(CassLogLevel level);
void setCallback(CassLogCallback callback, void* data);
bool enabled(CassLogLevel severity);
// printf-style; formats only when the level lets the message through.
void log(CassLogLevel severity, const char* function, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
} // namespace Orvel::CQLClient::Logger

// Arguments after severity are evaluated only if that level is enabled. The do/while keeps it one
// statement under an unbraced if/else.
#define CQL_LOG(severity, ...)                                                                  \
  do {                                                                                          \
    if (::Orvel::CQLClient::Logger::enabled(severity))                                          \
      ::Orvel::CQLClient::Logger::log(severity, __func__, __VA_ARGS__);                          \
  } while (0)
