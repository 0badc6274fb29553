/*
 * Reads query results through C handles: a result gives an iterator, the iterator gives rows, rows
 * give cells, and cells are decoded by ValueCodec or handed out as raw bytes. Cells sit in one
 * flat array, row after row, and an iterator's row handle is a small cursor inside it that changes
 * with each step. Nested values get iterators of their own, which split the value up front. Every
 * iterator starts before its first item, so cass_iterator_next must succeed before anything can be
 * read. Returned pointers are borrowed from the result, type or iterator behind them.
 */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/protocol/ValueCodec.h"

using namespace Orvel::CQLClient;

namespace {

const ResultData* resultOf(const CassResult* result) { return fromHandle<ResultHandle>(result)->data.get(); }
const Value* valueOf(const CassValue* value) { return fromHandle<Value>(value); }

class ResultIterator final : public Iterator {
public:
  explicit ResultIterator(std::shared_ptr<const ResultData> result)
      : Iterator(Kind::Result), m_result(std::move(result)) {
    m_row.result = m_result.get();
  }
  bool next() override {
    // At the end m_row is left alone, so the last row stays readable after next() has returned
    // false.
    if (m_next >= m_result->rowCount) return false;
    m_row.index = m_next++;
    return true;
  }
  // As count calls of next(): the rows moved.
  size_t skip(size_t count) {
    // Clamped to the rows left: with 10 rows and m_next at 3, skip(20) moves 7, giving m_next 10
    // and row index 9. The subtraction cannot wrap because m_next never passes rowCount.
    const size_t moved = std::min(count, m_result->rowCount - m_next);
    // A zero move must change nothing: before the first row, m_next - 1 would wrap around, and
    // row() must go on returning null.
    if (moved > 0) {
      m_next += moved;
      m_row.index = m_next - 1;
    }
    return moved;
  }
  // One RowView is reused for all rows, so a row pointer taken earlier shows the new row after
  // next() or skip().
  const RowView* row() const { return m_next == 0 ? nullptr : &m_row; }

private:
  std::shared_ptr<const ResultData> m_result; // rows stay valid while the iterator lives
  RowView m_row;
  size_t m_next = 0;
};

// List/set elements, a map as key, value, key, value... (Kind::Collection),
// or a map walked pairwise (Kind::Map).
class ElementIterator : public Iterator {
public:
  ElementIterator(Kind kind, const Value& value) : Iterator(kind) {
    // A value that fails to split is treated as empty, dropping any elements gathered before the
    // failure, so the caller sees no items and no error.
    if (!ValueCodec::splitCollection(value, m_elements)) m_elements.clear();
  }
  bool next() override {
    // A map walk needs a whole pair left. With five elements the pairs start at 0 and 2, and the
    // lone fifth element is never reached.
    size_t step = kind == Kind::Map ? 2 : 1;
    if (m_next + step > m_elements.size()) return false;
    m_position = m_next;
    m_next += step;
    m_started = true;
    return true;
  }
  // Offset 0 is the element or map key, offset 1 the map value. The pointer leads into m_elements,
  // so it is valid only while the iterator lives.
  const Value* at(size_t offset) const {
    if (!m_started || m_position + offset >= m_elements.size()) return nullptr;
    return &m_elements[m_position + offset];
  }

private:
  std::vector<Value> m_elements;
  size_t m_position = 0;
  size_t m_next = 0;
  // Tells a position of 0 before the first next() from a position of 0 after it.
  bool m_started = false;
};

class FieldIterator : public Iterator {
public:
  // Keeps only a plain pointer to the value's type, so the type must outlive the iterator for
  // name() to work.
  explicit FieldIterator(const Value& value) : Iterator(Kind::Fields), m_type(value.type) {
    if (!ValueCodec::splitFields(value, m_fields)) m_fields.clear();
  }
  bool next() override {
    if (m_next >= m_fields.size()) return false;
    m_current = m_next++;
    return true;
  }
  const Value* value() const { return m_next == 0 ? nullptr : &m_fields[m_current]; }
  bool name(const char** text, size_t* length) const {
    if (m_next == 0) return false;
    // Fields without a name give an empty string with length 0, never a null pointer.
    static const char empty[] = "";
    const std::string* name =
        m_current < m_type->fieldNames.size() ? &m_type->fieldNames[m_current] : nullptr; // tuples have none
    *text = name ? name->c_str() : empty;
    *length = name ? name->size() : 0;
    return true;
  }

private:
  const DataType* m_type;
  std::vector<Value> m_fields;
  size_t m_next = 0;
  size_t m_current = 0;
};

// The kind tag does the work of dynamic_cast: the static_cast holds because each kind is created
// with one class only. Null or an iterator of another kind gives null, which the getters turn into
// null, zero or an error.
template <typename T> const T* as(const CassIterator* iterator, Iterator::Kind kind) {
  if (!iterator) return nullptr;
  const Iterator* base = fromHandle<Iterator>(iterator);
  return base->kind == kind ? static_cast<const T*>(base) : nullptr;
}

// The current row of a result iterator; null before its first row.
const RowView* currentRow(const CassIterator* iterator) {
  const auto* rows = as<ResultIterator>(iterator, Iterator::Kind::Result);
  return rows ? rows->row() : nullptr;
}

} // namespace

extern "C" {

// Drops only this handle's share of the data; iterators made from the result hold their own share
// and keep working.
void cass_result_free(const CassResult* result) { delete fromHandle<ResultHandle>(result); }

size_t cass_result_row_count(const CassResult* result) { return result ? resultOf(result)->rowCount : 0; }

size_t cass_result_column_count(const CassResult* result) {
  if (!result) return 0;
  const ResultData* data = resultOf(result);
  return data->kind == ResultKind::Rows ? data->columnCount : 0;
}

CassError cass_result_column_name(const CassResult* result, size_t index, const char** name, size_t* name_length) {
  if (!result || !name || !name_length) return CASS_ERROR_LIB_BAD_PARAMS;
  const ResultData* data = resultOf(result);
  // A result without column metadata takes the same path as an index past the end, so the outputs
  // are written only for a real column.
  if (!data->metadata || index >= data->metadata->columns.size()) return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS;
  const std::string& text = data->metadata->columns[index].name;
  *name = text.c_str();
  *name_length = text.size();
  return CASS_OK;
}

CassError cass_result_column_table(const CassResult* result, size_t index, const char** keyspace,
                                   size_t* keyspace_length, const char** table, size_t* table_length) {
  if (!result || !keyspace || !keyspace_length || !table || !table_length) return CASS_ERROR_LIB_BAD_PARAMS;
  const ResultData* data = resultOf(result);
  if (!data->metadata || index >= data->metadata->columns.size()) return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS;
  const ColumnSpec& column = data->metadata->columns[index];
  *keyspace = column.keyspace.c_str();
  *keyspace_length = column.keyspace.size();
  *table = column.table.c_str();
  *table_length = column.table.size();
  return CASS_OK;
}

CassValueType cass_result_column_type(const CassResult* result, size_t index) {
  if (!result) return CASS_VALUE_TYPE_UNKNOWN;
  const ResultData* data = resultOf(result);
  if (!data->metadata || index >= data->metadata->columns.size()) return CASS_VALUE_TYPE_UNKNOWN;
  return data->metadata->columns[index].type->type;
}

cass_bool_t cass_result_has_more_pages(const CassResult* result) {
  return result && resultOf(result)->hasMorePages ? cass_true : cass_false;
}

const CassValue* cass_row_get_column(const CassRow* row, size_t index) {
  if (!row) return nullptr;
  const RowView* view = fromHandle<RowView>(row);
  if (index >= view->result->columnCount) return nullptr;
  // Cells are stored row by row: in a four-column result, row 2 column 1 is cells[2 * 4 + 1], the
  // tenth cell.
  return toHandle<CassValue>(&view->result->cells[view->index * view->result->columnCount + index]);
}

namespace {

// The row's cells; the next row's cells, long out of cache once the page is
// decoded, are on their way while this one is read.
const Value* cellsPrefetchingNext(const RowView& view) {
  const ResultData& result = *view.result;
  const Value* const rowCells = result.cells.data() + view.index * result.columnCount;
  if (view.index + 1 < result.rowCount) {
    const char* next = reinterpret_cast<const char*>(rowCells + result.columnCount);
    for (size_t offset = 0; offset < result.columnCount * sizeof(Value); offset += 64)
      __builtin_prefetch(next + offset);
  }
  return rowCells;
}

// cass_cell_bytes reads the cells that cass_row_get_cells gives as values.
static_assert(sizeof(CassCellBytes) == sizeof(Value) && offsetof(CassCellBytes, type) == offsetof(Value, type) &&
              offsetof(CassCellBytes, data) == offsetof(Value, data) &&
              offsetof(CassCellBytes, size) == offsetof(Value, size));
static_assert(std::is_standard_layout_v<DataType> && offsetof(DataType, type) == 0,
              "a value's type pointer is a pointer to its CassValueType");

} // namespace

const CassValue* cass_row_get_column_bytes(const CassRow* row, size_t index, CassValueType* type,
                                           const cass_byte_t** data, cass_int32_t* size) {
  // The outputs type, data and size are written on every path and must not be null. A missing row
  // or column gives the unknown type, null data and size -1.
  const RowView* view = row ? fromHandle<RowView>(row) : nullptr;
  if (!view || index >= view->result->columnCount) {
    *type = CASS_VALUE_TYPE_UNKNOWN;
    *data = nullptr;
    *size = -1;
    return nullptr;
  }
  // A row is read cell by cell from its first.
  const Value* const rowCells = index == 0 ? cellsPrefetchingNext(*view)
                                           : view->result->cells.data() + view->index * view->result->columnCount;
  const Value& cell = rowCells[index];
  // Gives an empty but non-null cell a real address, so callers can tell it from a null cell by
  // the pointer alone.
  static const cass_byte_t empty[1] = {0};
  *type = cell.valueType();
  *data = cell.isNull() ? nullptr : (cell.size > 0 ? cell.data : empty);
  *size = cell.size;
  return toHandle<CassValue>(&cell);
}

const void* cass_row_get_cells(const CassRow* row, size_t* count) {
  if (!row) {
    *count = 0;
    return nullptr;
  }
  const RowView& view = *fromHandle<RowView>(row);
  *count = view.result->columnCount;
  return cellsPrefetchingNext(view);
}

// Iterator's virtual destructor lets this one call free every kind, including those made from
// schema data; null is accepted.
void cass_iterator_free(CassIterator* iterator) { delete fromHandle<Iterator>(iterator); }

cass_bool_t cass_iterator_next(CassIterator* iterator) {
  if (!iterator) return cass_false;
  Iterator* base = fromHandle<Iterator>(iterator);
  // A result's rows, the usual iterator, without the virtual call.
  if (base->kind == Iterator::Kind::Result) return static_cast<ResultIterator*>(base)->next() ? cass_true : cass_false;
  return base->next() ? cass_true : cass_false;
}

size_t cass_iterator_skip_rows(CassIterator* iterator, size_t count) {
  if (!iterator) return 0;
  Iterator* base = fromHandle<Iterator>(iterator);
  return base->kind == Iterator::Kind::Result ? static_cast<ResultIterator*>(base)->skip(count) : 0;
}

CassIterator* cass_iterator_from_result(const CassResult* result) {
  if (!result) return nullptr;
  // The new object is held as Iterator* before it becomes a handle, because the handle is later
  // cast straight back to Iterator* and must therefore carry the base address.
  Iterator* iterator = new ResultIterator(fromHandle<ResultHandle>(result)->data);
  return toHandle<CassIterator>(iterator);
}

CassIterator* cass_iterator_from_collection(const CassValue* value) {
  if (!value) return nullptr;
  const Value* data = valueOf(value);
  // Maps pass this test too and are then walked as alternating keys and values;
  // cass_iterator_from_map gives them as pairs.
  if (!data->type || !data->type->isCollection()) return nullptr;
  Iterator* iterator = new ElementIterator(Iterator::Kind::Collection, *data);
  return toHandle<CassIterator>(iterator);
}

CassIterator* cass_iterator_from_map(const CassValue* value) {
  if (!value) return nullptr;
  const Value* data = valueOf(value);
  if (data->valueType() != CASS_VALUE_TYPE_MAP) return nullptr;
  Iterator* iterator = new ElementIterator(Iterator::Kind::Map, *data);
  return toHandle<CassIterator>(iterator);
}

CassIterator* cass_iterator_fields_from_user_type(const CassValue* value) {
  if (!value) return nullptr;
  const Value* data = valueOf(value);
  if (data->valueType() != CASS_VALUE_TYPE_UDT && data->valueType() != CASS_VALUE_TYPE_TUPLE) return nullptr;
  Iterator* iterator = new FieldIterator(*data);
  return toHandle<CassIterator>(iterator);
}

const CassRow* cass_iterator_get_row(const CassIterator* iterator) {
  return toHandle<CassRow>(currentRow(iterator));
}

// Fills in pointers and sizes for a block of rows, beginning with the current row, without moving
// the iterator. A caller at index 0 reads 100 rows, then skips 100 to reach index 100 for the next
// block; a skip that moves fewer rows than asked has run out of rows.
size_t cass_iterator_get_columns_bytes(const CassIterator* iterator, const size_t* columns, size_t column_count,
                                       size_t count, const cass_byte_t** data, cass_int32_t* sizes) {
  if ((column_count > 0) && (!columns || !data || !sizes)) return 0;
  const RowView* row = currentRow(iterator);
  if (!row) return 0;
  const ResultData& result = *row->result;
  // All column indexes are checked before anything is written, so a bad one leaves the output
  // arrays untouched.
  for (size_t k = 0; k < column_count; ++k)
    if (columns[k] >= result.columnCount) return 0;
  const size_t available = std::min(count, result.rowCount - row->index);
  // Row by row: each row's cells are read once, however many columns.
  const Value* cells = result.cells.data() + row->index * result.columnCount;
  for (size_t i = 0; i < available; ++i, cells += result.columnCount) {
    for (size_t k = 0; k < column_count; ++k) {
      const Value& cell = cells[columns[k]];
      // Output is grouped by column with a stride of count, not of available: when 100 rows are
      // asked for and 50 are left, column 1 still starts at slot 100, and slots 50 to 99 are not
      // written.
      data[k * count + i] = cell.isNull() ? nullptr : cell.data;
      sizes[k * count + i] = cell.isNull() ? -1 : cell.size;
    }
  }
  return available;
}

size_t cass_iterator_get_column_values(const CassIterator* iterator, size_t column, size_t count,
                                       const CassValue** values) {
  const RowView* row = currentRow(iterator);
  if (!values || !row || column >= row->result->columnCount) return 0;
  const ResultData& result = *row->result;
  const size_t available = std::min(count, result.rowCount - row->index);
  const Value* cell = &result.cells[row->index * result.columnCount + column];
  for (size_t i = 0; i < available; ++i, cell += result.columnCount) values[i] = toHandle<CassValue>(cell);
  return available;
}

const CassValue* cass_iterator_get_value(const CassIterator* iterator) {
  // Only the Collection kind is served here; a map opened pairwise must be read through the key
  // and value getters below.
  const auto* elements = as<ElementIterator>(iterator, Iterator::Kind::Collection);
  return elements ? toHandle<CassValue>(elements->at(0)) : nullptr;
}

const CassValue* cass_iterator_get_map_key(const CassIterator* iterator) {
  const auto* pairs = as<ElementIterator>(iterator, Iterator::Kind::Map);
  return pairs ? toHandle<CassValue>(pairs->at(0)) : nullptr;
}

const CassValue* cass_iterator_get_map_value(const CassIterator* iterator) {
  const auto* pairs = as<ElementIterator>(iterator, Iterator::Kind::Map);
  return pairs ? toHandle<CassValue>(pairs->at(1)) : nullptr;
}

CassError cass_iterator_get_user_type_field_name(const CassIterator* iterator, const char** name,
                                                 size_t* name_length) {
  const auto* fields = as<FieldIterator>(iterator, Iterator::Kind::Fields);
  if (!fields || !name || !name_length) return CASS_ERROR_LIB_BAD_PARAMS;
  // Out of bounds here means that cass_iterator_next has not yet succeeded; a field without a name
  // still returns CASS_OK with empty text.
  return fields->name(name, name_length) ? CASS_OK : CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS;
}

const CassValue* cass_iterator_get_user_type_field_value(const CassIterator* iterator) {
  const auto* fields = as<FieldIterator>(iterator, Iterator::Kind::Fields);
  return fields ? toHandle<CassValue>(fields->value()) : nullptr;
}

cass_bool_t cass_value_is_null(const CassValue* value) {
  return !value || valueOf(value)->isNull() ? cass_true : cass_false;
}

CassValueType cass_value_type(const CassValue* value) {
  return value ? valueOf(value)->valueType() : CASS_VALUE_TYPE_UNKNOWN;
}

// Gives the element type of a list or set and the key type of a map. It comes from the declared
// type and not from the data, so an empty collection has one too.
CassValueType cass_value_primary_sub_type(const CassValue* collection) {
  if (!collection) return CASS_VALUE_TYPE_UNKNOWN;
  const DataType* type = valueOf(collection)->type;
  if (!type || !type->isCollection() || type->subTypes.empty()) return CASS_VALUE_TYPE_UNKNOWN;
  return type->subTypes[0]->type;
}

CassValueType cass_value_secondary_sub_type(const CassValue* collection) {
  if (!collection) return CASS_VALUE_TYPE_UNKNOWN;
  const DataType* type = valueOf(collection)->type;
  if (!type || type->type != CASS_VALUE_TYPE_MAP || type->subTypes.size() < 2) return CASS_VALUE_TYPE_UNKNOWN;
  return type->subTypes[1]->type;
}

// Each use defines one C getter that checks both pointers, then lets ValueCodec decode into
// *output and choose the error code.
#define CQL_GETTER(name, Type, call)                                                                             \
  CassError name(const CassValue* value, Type* output) {                                                         \
    if (!value || !output) return CASS_ERROR_LIB_BAD_PARAMS;                                                     \
    return ValueCodec::call(*valueOf(value), *output);                                                           \
  }

CQL_GETTER(cass_value_get_bool, cass_bool_t, getBool)
CQL_GETTER(cass_value_get_int8, cass_int8_t, getInt8)
CQL_GETTER(cass_value_get_int16, cass_int16_t, getInt16)
CQL_GETTER(cass_value_get_int32, cass_int32_t, getInt32)
CQL_GETTER(cass_value_get_uint32, cass_uint32_t, getUint32)
CQL_GETTER(cass_value_get_int64, cass_int64_t, getInt64)
CQL_GETTER(cass_value_get_float, cass_float_t, getFloat)
CQL_GETTER(cass_value_get_double, cass_double_t, getDouble)
CQL_GETTER(cass_value_get_uuid, CassUuid, getUuid)
CQL_GETTER(cass_value_get_inet, CassInet, getInet)
#undef CQL_GETTER

CassError cass_value_get_decimal(const CassValue* value, const cass_byte_t** varint, size_t* varint_size,
                                 cass_int32_t* scale) {
  if (!value || !varint || !varint_size || !scale) return CASS_ERROR_LIB_BAD_PARAMS;
  // The number comes back in two parts: a varint of 1234 with scale 2 stands for 12.34.
  return ValueCodec::getDecimal(*valueOf(value), *varint, *varint_size, *scale);
}

CassError cass_value_get_duration(const CassValue* value, cass_int32_t* months, cass_int32_t* days,
                                  cass_int64_t* nanos) {
  if (!value || !months || !days || !nanos) return CASS_ERROR_LIB_BAD_PARAMS;
  // Months, days and nanoseconds stay separate because months and days have no fixed length.
  return ValueCodec::getDuration(*valueOf(value), *months, *days, *nanos);
}

// Text and bytes read the raw serialized form of any non-null value.
CassError cass_value_get_string(const CassValue* value, const char** output, size_t* output_size) {
  if (!value || !output || !output_size) return CASS_ERROR_LIB_BAD_PARAMS;
  const Value* data = valueOf(value);
  // Null is an error, while an empty value succeeds with size 0 and a usable pointer. The bytes
  // are not copied and no terminator is added, so callers must go by the size.
  if (data->isNull()) return CASS_ERROR_LIB_NULL_VALUE;
  static const char empty[] = "";
  *output = data->size > 0 ? reinterpret_cast<const char*>(data->data) : empty;
  *output_size = static_cast<size_t>(data->size);
  return CASS_OK;
}

CassError cass_value_get_bytes(const CassValue* value, const cass_byte_t** output, size_t* output_size) {
  if (!value || !output || !output_size) return CASS_ERROR_LIB_BAD_PARAMS;
  const Value* data = valueOf(value);
  if (data->isNull()) return CASS_ERROR_LIB_NULL_VALUE;
  static const cass_byte_t empty[1] = {0};
  *output = data->size > 0 ? data->data : empty;
  *output_size = static_cast<size_t>(data->size);
  return CASS_OK;
}

} // extern "C"
