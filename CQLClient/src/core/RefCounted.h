#pragma once

#include <atomic>

namespace Orvel::CQLClient {

// Intrusive reference count for objects shared between application threads
// and the I/O thread (futures, SSL contexts).
class RefCounted {
public:
  void retain() const { m_references.fetch_add(1, std::memory_order_relaxed); }
  void release() const {
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

private:
  mutable std::atomic<int> m_references{1};
};

} // namespace Orvel::CQLClient
