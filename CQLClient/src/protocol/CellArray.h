#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>

#include "CQLClient/src/protocol/Value.h"

namespace Orvel::CQLClient {

// The cells of a page of rows, row-major. The decoder takes storage for the
// page's cell count once and writes every cell exactly once in place: no
// value-initialised array first, no growth, no per-cell capacity check.
class CellArray {
public:
  CellArray() = default;
  CellArray(std::initializer_list<Value> cells) { assign(cells.begin(), cells.size()); }
  CellArray(const CellArray& other) { assign(other.data(), other.size()); }
  CellArray(CellArray&&) noexcept = default;
  CellArray& operator=(const CellArray& other) {
    if (this != &other) assign(other.data(), other.size());
    return *this;
  }
  CellArray& operator=(CellArray&&) noexcept = default;
  CellArray& operator=(std::initializer_list<Value> cells) {
    assign(cells.begin(), cells.size());
    return *this;
  }

  // Storage for count cells, replacing the former ones. Each cell must be
  // written (placement new) before anyone reads it.
  Value* allocate(size_t count) {
    m_cells.reset(static_cast<Value*>(::operator new(std::max<size_t>(count, 1) * sizeof(Value))));
    m_size = count;
    return m_cells.get();
  }

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const Value* data() const { return m_cells.get(); }
  const Value& operator[](size_t index) const { return m_cells.get()[index]; }
  const Value* begin() const { return m_cells.get(); }
  const Value* end() const { return m_cells.get() + m_size; }

private:
  // Values own nothing: the storage goes without destructor calls.
  static_assert(std::is_trivially_destructible_v<Value> && std::is_trivially_copyable_v<Value>);
  struct Release {
    void operator()(Value* cells) const { ::operator delete(cells); }
  };

  void assign(const Value* cells, size_t count) {
    Value* target = allocate(count);
    for (size_t i = 0; i < count; ++i) new (target + i) Value(cells[i]);
  }

  std::unique_ptr<Value, Release> m_cells;
  size_t m_size = 0;
};

} // namespace Orvel::CQLClient
