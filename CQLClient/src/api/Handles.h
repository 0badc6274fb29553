#pragma once

// The opaque C handles and the objects behind them. A handle pointer is the
// object's own address, converted with reinterpret_cast both ways; the C
// struct names are never defined.

#include <map>
#include <memory>
#include <vector>

#include "CQLClient/src/core/Batch.h"
#include "CQLClient/src/core/ClusterSettings.h"
#include "CQLClient/src/core/Collection.h"
#include "CQLClient/src/core/Future.h"
#include "CQLClient/src/core/SchemaSnapshot.h"
#include "CQLClient/src/core/Session.h"
#include "CQLClient/src/core/Statement.h"
#include "cassandra.h"

namespace Orvel::CQLClient {

struct PreparedHandle {
  PreparedPtr prepared;
};

struct ResultHandle {
  std::shared_ptr<const ResultData> data;
};

struct RowView {
  const ResultData* result = nullptr;
  size_t index = 0;
};

struct SchemaHandle {
  SchemaSnapshotPtr snapshot;
};

class Iterator {
public:
  enum class Kind { Result, Collection, Map, Fields, Keyspaces, Tables, Columns };
  explicit Iterator(Kind kind) : kind(kind) {}
  virtual ~Iterator() = default;
  virtual bool next() = 0;
  const Kind kind;
};

template <typename Handle, typename Object> inline Handle* toHandle(Object* object) {
  return reinterpret_cast<Handle*>(object);
}
template <typename Handle, typename Object> inline const Handle* toHandle(const Object* object) {
  return reinterpret_cast<const Handle*>(object);
}
template <typename Object, typename Handle> inline Object* fromHandle(Handle* handle) {
  return reinterpret_cast<Object*>(handle);
}
template <typename Object, typename Handle> inline const Object* fromHandle(const Handle* handle) {
  return reinterpret_cast<const Object*>(handle);
}

} // namespace Orvel::CQLClient
