/*
 * Builds what a session sends: statements, prepared statements' bound copies, batches and
 * collections. Values are serialized as soon as they are bound or appended, so the caller's memory
 * is not needed afterwards. Statement values go through bind(), which appends to the statement's
 * value buffer and then commits the slot; collection items go through append(), which writes a
 * length and then the bytes. A finished collection is itself bound as one value, and a statement
 * added to a batch is copied. Bad input is reported by an error code, or by null from the
 * functions that create objects.
 */
#include <cstring>

#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/protocol/ValueCodec.h"

using namespace Orvel::CQLClient;

namespace {

Statement* statementOf(CassStatement* statement) { return fromHandle<Statement>(statement); }
Collection* collectionOf(CassCollection* collection) { return fromHandle<Collection>(collection); }

// A [bytes] length is an int32: longer values can never be sent.
constexpr size_t kMaxValueSize = 0x7FFFFFFF;

// size: the value's encoded length when known before encoding (variable-length
// values), so an oversized one is refused before any byte is copied.
template <typename Encode> CassError bind(CassStatement* handle, size_t index, Encode encode, size_t size = 0) {
  // The handle, the index and the announced size are checked before anything is written, so a
  // refused call leaves the statement as it was.
  if (!handle) return CASS_ERROR_LIB_BAD_PARAMS;
  Statement* statement = statementOf(handle);
  if (index >= statement->values.slots.size()) return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS;
  if (size > kMaxValueSize) return CASS_ERROR_LIB_MESSAGE_ENCODE;
  std::vector<uint8_t>& out = statement->values.begin(index);
  // The buffer can already hold bytes of other values, so this value's length is measured from
  // here.
  size_t start = out.size();
  encode(out);
  // Catches a value whose encoder announced no size. The fixed-width encoders rely on the default
  // of 0.
  if (out.size() - start > kMaxValueSize) {
    // Keeps the slot's previous value.
    out.resize(start);
    return CASS_ERROR_LIB_MESSAGE_ENCODE;
  }
  // Must come after the size check: until this call the slot still has its previous value.
  statement->values.finish();
  return CASS_OK;
}

template <typename Encode> CassError append(CassCollection* handle, size_t size, Encode encode) {
  if (!handle) return CASS_ERROR_LIB_BAD_PARAMS;
  if (size > 0x7FFFFFFF) return CASS_ERROR_LIB_MESSAGE_ENCODE;
  // The length prefix is written before the bytes, so size must be exactly what encode appends. A
  // wrong size would make a reader of the collection take the following items from the wrong
  // offset.
  encode(collectionOf(handle)->beginItem(size));
  return CASS_OK;
}

void raw(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Callers let a null pointer through only with size 0, and then nothing is copied.
  if (size) out.insert(out.end(), bytes, bytes + size);
}

// The scale comes first, in 4 bytes, then the unscaled number. 123.45 is 12345 with scale 2, so
// the bytes are 00 00 00 02 30 39.
void decimal(std::vector<uint8_t>& out, const cass_byte_t* varint, size_t size, cass_int32_t scale) {
  ValueCodec::encodeInt32(out, scale);
  raw(out, varint, size);
}

void inet(std::vector<uint8_t>& out, const CassInet& value) {
  // Every length other than 16 is written as 4 bytes. inetSize() must keep the same rule, because
  // collections write its answer as the item's length before these bytes.
  size_t length = value.address_length == 16 ? 16 : 4;
  raw(out, value.address, length);
}

size_t inetSize(const CassInet& value) { return value.address_length == 16 ? 16 : 4; }

} // namespace

extern "C" {

CassStatement* cass_statement_new(const char* query, size_t parameter_count) {
  // The protocol counts a request's values in 16 bits: 65535 parameters are accepted, 65536 are
  // not.
  if (parameter_count > 0xFFFF) return nullptr;
  auto* statement = new Statement;
  statement->query = query ? query : "";
  statement->values.resize(parameter_count);
  return toHandle<CassStatement>(statement);
}

void cass_statement_free(CassStatement* statement) { delete statementOf(statement); }

CassError cass_statement_set_consistency(CassStatement* statement, CassConsistency consistency) {
  // The cast turns a negative value into a very large one, so a single comparison refuses values
  // on both sides of the range.
  if (!statement || static_cast<unsigned>(consistency) > CASS_CONSISTENCY_LOCAL_ONE) return CASS_ERROR_LIB_BAD_PARAMS;
  statementOf(statement)->consistency = consistency;
  return CASS_OK;
}

CassError cass_statement_set_is_idempotent(CassStatement* statement, cass_bool_t is_idempotent) {
  if (!statement) return CASS_ERROR_LIB_BAD_PARAMS;
  // Only cass_true itself marks the statement idempotent; another nonzero value counts as false,
  // unlike in bind_bool.
  statementOf(statement)->idempotent = is_idempotent == cass_true;
  return CASS_OK;
}

CassError cass_statement_set_idempotence_judge(CassStatement* statement, CassIdempotenceJudge judge) {
  if (!statement) return CASS_ERROR_LIB_BAD_PARAMS;
  // Null removes an earlier judge. Wrapping it in the lambda below would instead leave a judge
  // that calls through a null pointer.
  if (!judge) {
    statementOf(statement)->idempotenceJudge = nullptr;
    return CASS_OK;
  }
  statementOf(statement)->idempotenceJudge = [judge](std::string_view query, const std::string& keyspace,
                                                     const SchemaSnapshotPtr& schema, std::string& missing) {
    // Lives on the stack for this one call: the judge may read the schema but must neither keep
    // nor free the handle. It gets an empty schema when there is none, never a null handle.
    SchemaHandle held{schema ? schema : std::make_shared<SchemaSnapshot>()};
    char named[256] = {};
    // The query is passed with its length because a string_view need not end in a zero byte.
    const bool idempotent = judge(query.data(), query.size(), keyspace.c_str(), toHandle<CassSchemaMeta>(&held),
                                  named, sizeof named) == cass_true;
    // strnlen stops at the end of the array, so a judge that fills all 256 bytes without a
    // terminator is still read within bounds.
    missing.assign(named, strnlen(named, sizeof named));
    return idempotent;
  };
  return CASS_OK;
}

CassError cass_statement_set_paging_size(CassStatement* statement, int page_size) {
  if (!statement) return CASS_ERROR_LIB_BAD_PARAMS;
  // Zero and negative sizes are all stored as -1, so 0 and -5 have the same effect.
  statementOf(statement)->pageSize = page_size > 0 ? page_size : -1;
  return CASS_OK;
}

CassError cass_statement_set_paging_state(CassStatement* statement, const CassResult* result) {
  if (!statement || !result) return CASS_ERROR_LIB_BAD_PARAMS;
  const ResultData& data = *fromHandle<ResultHandle>(result)->data;
  // The state of a last page is stored as empty, and the statement would then start again from its
  // first page. A paging loop must therefore check for more pages before it executes again.
  statementOf(statement)->pagingState = data.hasMorePages ? data.pagingState : std::string();
  return CASS_OK;
}

// An empty token sends the statement again from its first page.
CassError cass_statement_set_paging_state_token(CassStatement* statement, const char* paging_state,
                                                size_t paging_state_size) {
  if (!statement || (!paging_state && paging_state_size)) return CASS_ERROR_LIB_BAD_PARAMS;
  // The token is copied by length, so it may contain zero bytes. The substitute text is used only
  // for a null pointer with size 0.
  statementOf(statement)->pagingState.assign(paging_state ? paging_state : "", paging_state_size);
  return CASS_OK;
}

CassError cass_statement_bind_null(CassStatement* statement, size_t index) {
  if (!statement) return CASS_ERROR_LIB_BAD_PARAMS;
  if (index >= statementOf(statement)->values.slots.size()) return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS;
  statementOf(statement)->values.setNull(index);
  return CASS_OK;
}

CassError cass_statement_bind_bool(CassStatement* statement, size_t index, cass_bool_t value) {
  // Any nonzero value is written as 1.
  return bind(statement, index, [&](std::vector<uint8_t>& out) { out.push_back(value ? 1 : 0); });
}

CassError cass_statement_bind_int8(CassStatement* statement, size_t index, cass_int8_t value) {
  return bind(statement, index, [&](std::vector<uint8_t>& out) { out.push_back(static_cast<uint8_t>(value)); });
}

CassError cass_statement_bind_int16(CassStatement* statement, size_t index, cass_int16_t value) {
  return bind(statement, index, [&](std::vector<uint8_t>& out) { ValueCodec::encodeInt16(out, value); });
}

CassError cass_statement_bind_int32(CassStatement* statement, size_t index, cass_int32_t value) {
  return bind(statement, index, [&](std::vector<uint8_t>& out) { ValueCodec::encodeInt32(out, value); });
}

CassError cass_statement_bind_uint32(CassStatement* statement, size_t index, cass_uint32_t value) {
  // The cast keeps the bit pattern: 4294967295 becomes -1, and both are the bytes FF FF FF FF.
  return bind(statement, index,
              [&](std::vector<uint8_t>& out) { ValueCodec::encodeInt32(out, static_cast<int32_t>(value)); });
}

CassError cass_statement_bind_int64(CassStatement* statement, size_t index, cass_int64_t value) {
  return bind(statement, index, [&](std::vector<uint8_t>& out) { ValueCodec::encodeInt64(out, value); });
}

CassError cass_statement_bind_float(CassStatement* statement, size_t index, cass_float_t value) {
  return bind(statement, index, [&](std::vector<uint8_t>& out) { ValueCodec::encodeFloat(out, value); });
}

CassError cass_statement_bind_double(CassStatement* statement, size_t index, cass_double_t value) {
  return bind(statement, index, [&](std::vector<uint8_t>& out) { ValueCodec::encodeDouble(out, value); });
}

CassError cass_statement_bind_decimal(CassStatement* statement, size_t index, const cass_byte_t* varint,
                                      size_t varint_size, cass_int32_t scale) {
  if (!varint && varint_size) return CASS_ERROR_LIB_BAD_PARAMS;
  // Leaves room for the 4 bytes of scale: the longest varint is 2147483643 bytes, which makes
  // 2147483647 in all. Checked here because bind() is given no size for decimals.
  if (varint_size > kMaxValueSize - 4) return CASS_ERROR_LIB_MESSAGE_ENCODE;
  return bind(statement, index, [&](std::vector<uint8_t>& out) { decimal(out, varint, varint_size, scale); });
}

CassError cass_statement_bind_bytes(CassStatement* statement, size_t index, const cass_byte_t* value,
                                    size_t value_size) {
  // A null pointer with size 0 is an empty value. A CQL null is bound with
  // cass_statement_bind_null.
  if (!value && value_size) return CASS_ERROR_LIB_BAD_PARAMS;
  return bind(statement, index, [&](std::vector<uint8_t>& out) { raw(out, value, value_size); }, value_size);
}

CassError cass_statement_bind_string_n(CassStatement* statement, size_t index, const char* value,
                                       size_t value_length) {
  if (!value && value_length) return CASS_ERROR_LIB_BAD_PARAMS;
  // The characters are copied as they are: no terminator is added and the text encoding is not
  // checked.
  return bind(statement, index, [&](std::vector<uint8_t>& out) { raw(out, value, value_length); }, value_length);
}

CassError cass_statement_bind_uuid(CassStatement* statement, size_t index, CassUuid value) {
  return bind(statement, index, [&](std::vector<uint8_t>& out) { ValueCodec::encodeUuid(out, value); });
}

CassError cass_statement_bind_inet(CassStatement* statement, size_t index, CassInet value) {
  return bind(statement, index, [&](std::vector<uint8_t>& out) { inet(out, value); });
}

CassError cass_statement_bind_collection(CassStatement* statement, size_t index, const CassCollection* collection) {
  if (!collection) return CASS_ERROR_LIB_BAD_PARAMS;
  const Collection* items = fromHandle<Collection>(collection);
  // An odd count means a key without its value. With 3 items, encode() would announce 1 pair and
  // still write all 3 items.
  if (items->type == CASS_COLLECTION_TYPE_MAP && items->itemCount % 2 != 0) return CASS_ERROR_LIB_INVALID_ITEM_COUNT;
  // The 4 is the count that encode() puts before the items. Three int32 items take 3 * (4 + 4) =
  // 24 bytes, so the value takes 28.
  return bind(statement, index, [&](std::vector<uint8_t>& out) { items->encode(out); }, items->items.size() + 4);
}

CassError cass_statement_get_bound_bytes(const CassStatement* statement, size_t index, const cass_byte_t** value,
                                         cass_int32_t* size) {
  if (!statement || !value || !size) return CASS_ERROR_LIB_BAD_PARAMS;
  const BoundValues& values = fromHandle<Statement>(statement)->values;
  if (index >= values.slots.size()) return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS;
  // The caller gets a pointer into the statement's own buffer, not a copy. Binding another value
  // can move that buffer, so the bytes must be used before then. A negative size comes with a null
  // pointer.
  const BoundValues::Slot& slot = values.slots[index];
  *size = slot.size;
  *value = slot.size >= 0 ? values.data.data() + slot.offset : nullptr;
  return CASS_OK;
}

void cass_prepared_free(const CassPrepared* prepared) { delete fromHandle<PreparedHandle>(prepared); }

CassStatement* cass_prepared_bind(const CassPrepared* prepared) {
  if (!prepared) return nullptr;
  const PreparedPtr& data = fromHandle<PreparedHandle>(prepared)->prepared;
  auto* statement = new Statement;
  // The statement holds its own reference to the prepared data, so the prepared handle may be
  // freed first.
  statement->prepared = data;
  statement->query = data->query;
  // One slot for each bind column. Without bind metadata there are no slots, and binding at any
  // index reports out of bounds.
  statement->values.resize(data->bindMetadata ? data->bindMetadata->columns.size() : 0);
  return toHandle<CassStatement>(statement);
}

const CassResult* cass_prepared_result_metadata(const CassPrepared* prepared) {
  if (!prepared) return nullptr;
  const PreparedPtr& data = fromHandle<PreparedHandle>(prepared)->prepared;
  auto described = std::make_shared<ResultData>();
  // The columns are presented as a rows result to which no rows are added, so the ordinary result
  // functions can read them. The caller frees it as a result.
  described->kind = ResultKind::Rows;
  // Missing metadata is replaced by an empty one, since the next line dereferences it.
  described->metadata = data->resultMetadata ? data->resultMetadata : std::make_shared<const ResultMetadata>();
  described->columnCount = described->metadata->columns.size();
  auto* handle = new ResultHandle;
  handle->data = std::move(described);
  return toHandle<CassResult>(handle);
}

CassBatch* cass_batch_new(CassBatchType type) {
  if (static_cast<unsigned>(type) > CASS_BATCH_TYPE_COUNTER) return nullptr;
  auto* batch = new Batch;
  batch->type = type;
  return toHandle<CassBatch>(batch);
}

void cass_batch_free(CassBatch* batch) { delete fromHandle<Batch>(batch); }

CassError cass_batch_set_consistency(CassBatch* batch, CassConsistency consistency) {
  if (!batch || static_cast<unsigned>(consistency) > CASS_CONSISTENCY_LOCAL_ONE) return CASS_ERROR_LIB_BAD_PARAMS;
  fromHandle<Batch>(batch)->consistency = consistency;
  return CASS_OK;
}

CassError cass_batch_set_is_idempotent(CassBatch* batch, cass_bool_t is_idempotent) {
  if (!batch) return CASS_ERROR_LIB_BAD_PARAMS;
  fromHandle<Batch>(batch)->idempotent = is_idempotent == cass_true;
  return CASS_OK;
}

CassError cass_batch_add_statement(CassBatch* batch, CassStatement* statement) {
  if (!batch || !statement) return CASS_ERROR_LIB_BAD_PARAMS;
  Batch* target = fromHandle<Batch>(batch);
  // Tested before the copy is added, so a batch holds at most 65535 statements, the largest count
  // that fits in 16 bits.
  if (target->statements.size() >= 0xFFFF) return CASS_ERROR_LIB_INVALID_ITEM_COUNT;
  // The batch keeps a copy: the caller may free the statement or bind new values to it without
  // changing the batch.
  target->statements.push_back(*statementOf(statement));
  // Runs on the batch's copy, so the caller's statement keeps its buffer as it is.
  target->statements.back().values.compact();
  return CASS_OK;
}

CassCollection* cass_collection_new(CassCollectionType type, size_t item_count) {
  if (type != CASS_COLLECTION_TYPE_LIST && type != CASS_COLLECTION_TYPE_MAP && type != CASS_COLLECTION_TYPE_SET)
    return nullptr;
  auto* collection = new Collection;
  collection->type = type;
  // item_count is only a hint and does not limit appending. Eight bytes fit an int32 item with its
  // length, so 10 items reserve 80 bytes; the cap keeps a huge count from reserving more than 4096
  // * 8 = 32768.
  collection->items.reserve(std::min<size_t>(item_count, 4096) * 8);
  return toHandle<CassCollection>(collection);
}

void cass_collection_free(CassCollection* collection) { delete collectionOf(collection); }

CassError cass_collection_append_bool(CassCollection* collection, cass_bool_t value) {
  return append(collection, 1, [&](std::vector<uint8_t>& out) { out.push_back(value ? 1 : 0); });
}

CassError cass_collection_append_int8(CassCollection* collection, cass_int8_t value) {
  return append(collection, 1, [&](std::vector<uint8_t>& out) { out.push_back(static_cast<uint8_t>(value)); });
}

CassError cass_collection_append_int16(CassCollection* collection, cass_int16_t value) {
  // The fixed sizes must match what the encoder writes. The value 300 becomes 00 00 00 02, its
  // length, and then 01 2C.
  return append(collection, 2, [&](std::vector<uint8_t>& out) { ValueCodec::encodeInt16(out, value); });
}

CassError cass_collection_append_int32(CassCollection* collection, cass_int32_t value) {
  return append(collection, 4, [&](std::vector<uint8_t>& out) { ValueCodec::encodeInt32(out, value); });
}

CassError cass_collection_append_uint32(CassCollection* collection, cass_uint32_t value) {
  return append(collection, 4,
                [&](std::vector<uint8_t>& out) { ValueCodec::encodeInt32(out, static_cast<int32_t>(value)); });
}

CassError cass_collection_append_int64(CassCollection* collection, cass_int64_t value) {
  return append(collection, 8, [&](std::vector<uint8_t>& out) { ValueCodec::encodeInt64(out, value); });
}

CassError cass_collection_append_float(CassCollection* collection, cass_float_t value) {
  return append(collection, 4, [&](std::vector<uint8_t>& out) { ValueCodec::encodeFloat(out, value); });
}

CassError cass_collection_append_double(CassCollection* collection, cass_double_t value) {
  return append(collection, 8, [&](std::vector<uint8_t>& out) { ValueCodec::encodeDouble(out, value); });
}

CassError cass_collection_append_decimal(CassCollection* collection, const cass_byte_t* varint, size_t varint_size,
                                         cass_int32_t scale) {
  if (!varint && varint_size) return CASS_ERROR_LIB_BAD_PARAMS;
  // The item's length includes the scale, so a 3-byte varint is announced as 7 bytes.
  return append(collection, varint_size + 4,
                [&](std::vector<uint8_t>& out) { decimal(out, varint, varint_size, scale); });
}

CassError cass_collection_append_bytes(CassCollection* collection, const cass_byte_t* value, size_t value_size) {
  if (!value && value_size) return CASS_ERROR_LIB_BAD_PARAMS;
  // A size of 0 adds an item of length 0, which still counts as an item.
  return append(collection, value_size, [&](std::vector<uint8_t>& out) { raw(out, value, value_size); });
}

CassError cass_collection_append_string_n(CassCollection* collection, const char* value, size_t value_length) {
  if (!value && value_length) return CASS_ERROR_LIB_BAD_PARAMS;
  return append(collection, value_length, [&](std::vector<uint8_t>& out) { raw(out, value, value_length); });
}

CassError cass_collection_append_uuid(CassCollection* collection, CassUuid value) {
  return append(collection, 16, [&](std::vector<uint8_t>& out) { ValueCodec::encodeUuid(out, value); });
}

CassError cass_collection_append_inet(CassCollection* collection, CassInet value) {
  // The length comes from the same 16-or-4 rule that inet() uses for the bytes.
  return append(collection, inetSize(value), [&](std::vector<uint8_t>& out) { inet(out, value); });
}

} // extern "C"
