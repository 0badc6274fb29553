#include "CQLClient/src/protocol/ResponseDecoder.h"

#include <new>

#include "CQLClient/src/protocol/ByteReader.h"
#include "CQLClient/src/protocol/ProtocolError.h"

namespace Orvel::CQLClient::ResponseDecoder {

namespace {

constexpr int32_t kFlagGlobalTablesSpec = 0x0001;
constexpr int32_t kFlagHasMorePages = 0x0002;
constexpr int32_t kFlagNoMetadata = 0x0004;

// Smallest encoding of one column description: name [string] + type [option].
constexpr size_t kMinColumnSpec = 2 + 2;

void readColumnSpecs(ByteReader& reader, int32_t flags, int32_t count, ResultMetadata& metadata, int& budget) {
  if (count < 0 || static_cast<uint64_t>(count) * kMinColumnSpec > reader.remaining())
    throw ProtocolError("column count past the end of the message");
  std::string keyspace, table;
  bool global = (flags & kFlagGlobalTablesSpec) != 0;
  if (global) {
    keyspace = std::string(reader.readString());
    table = std::string(reader.readString());
  }
  metadata.columns.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    ColumnSpec column;
    if (global) {
      column.keyspace = keyspace;
      column.table = table;
    } else {
      column.keyspace = std::string(reader.readString());
      column.table = std::string(reader.readString());
    }
    column.name = std::string(reader.readString());
    column.type = DataType::read(reader, budget);
    metadata.columns.push_back(std::move(column));
  }
}

// Result metadata (Rows and the second metadata of Prepared).
std::shared_ptr<ResultMetadata> readRowsMetadata(ByteReader& reader, ResultData* rows, int32_t& columnCount,
                                                 bool& noMetadata, int& budget) {
  int32_t flags = reader.readInt();
  columnCount = reader.readInt();
  if (columnCount < 0) throw ProtocolError("negative column count");
  if (flags & kFlagHasMorePages) {
    int32_t size;
    const uint8_t* state = reader.readBytes(size);
    if (rows && size > 0) {
      rows->hasMorePages = true;
      rows->pagingState.assign(reinterpret_cast<const char*>(state), static_cast<size_t>(size));
    }
  }
  noMetadata = (flags & kFlagNoMetadata) != 0;
  auto metadata = std::make_shared<ResultMetadata>();
  if (!noMetadata) readColumnSpecs(reader, flags, columnCount, *metadata, budget);
  return metadata;
}

// From cell onwards, each cell read through the reader as [bytes]: the first
// that runs past the end raises the reader's error.
[[gnu::noinline]] void readCellsThroughReader(ByteReader& reader, const uint8_t* position, const ColumnSpec* columns,
                                              size_t columnCount, size_t column, Value* cell, Value* const end) {
  reader.skip(static_cast<size_t>(position - reader.current()));
  for (; cell != end; ++cell) {
    Value value{columns[column].type.get(), nullptr, -1};
    value.data = reader.readBytes(value.size);
    new (cell) Value(value);
    if (++column == columnCount) column = 0;
  }
}

// Writes count cells (whole rows of columnCount) into cells, read in place
// from the reader's position, and moves the reader past them. The caller has
// checked that the bytes left hold every cell's 4-byte length; slack, the
// bytes beyond those lengths, then bounds every value: while values fit in it
// each length is read without a check of its own (the bytes left are always
// slack + 4 x the cells left). A value longer than the slack cannot fit with
// the cells after it: from that cell on the reader reads each, and raises at
// the first one past the end, as a cell-by-cell read would. (Not
// SLP-vectorised: GCC would build each cell's two pointers in a vector
// register through the stack, twice the stores of writing them; clang has no
// such attribute.)
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("no-tree-slp-vectorize")]]
#endif
void readCells(ByteReader& reader, const ColumnSpec* columns, size_t columnCount, Value* cells, size_t count) {
  const uint8_t* position = reader.current();
  size_t slack = reader.remaining() - count * 4;
  Value* cell = cells;
  Value* const end = cells + count;
  const ColumnSpec* const columnsEnd = columns + columnCount;
  while (cell != end) {
    for (const ColumnSpec* column = columns; column != columnsEnd; ++column, ++cell) {
      const DataType* type = column->type.get();
      const int32_t size = static_cast<int32_t>((uint32_t(position[0]) << 24) | (uint32_t(position[1]) << 16) |
                                                (uint32_t(position[2]) << 8) | uint32_t(position[3]));
      // A negative length is a null value.
      const bool isNull = size < 0;
      const size_t length = isNull ? 0 : static_cast<size_t>(size);
      if (length > slack) {
        readCellsThroughReader(reader, position, columns, columnCount, static_cast<size_t>(column - columns), cell,
                               end);
        return;
      }
      slack -= length;
      new (cell) Value{type, isNull ? nullptr : position + 4, isNull ? -1 : size};
      position += 4 + length;
    }
  }
  reader.skip(static_cast<size_t>(position - reader.current()));
}

} // namespace

size_t messageOffset(uint8_t flags, const std::vector<uint8_t>& body) {
  if (flags & FrameFlag::Compression) throw ProtocolError("compressed frame without negotiated compression");
  ByteReader reader(body.data(), body.size());
  if (flags & FrameFlag::Tracing) reader.skip(16);
  if (flags & FrameFlag::Warning) reader.skipStringList();
  if (flags & FrameFlag::CustomPayload) reader.skipBytesMap();
  return reader.offset();
}

ServerError decodeError(const uint8_t* data, size_t size) {
  ByteReader reader(data, size);
  ServerError error;
  error.code = reader.readInt();
  error.message = std::string(reader.readString());
  if (error.code == 0x2500) error.unpreparedId = std::string(reader.readShortBytes());
  if (error.code == 0x1100 || error.code == 0x1200) {
    reader.readShort(); // consistency
    error.received = reader.readInt();
    error.blockFor = reader.readInt();
    if (error.code == 0x1200)
      error.dataPresent = reader.readByte() != 0;
    else
      error.writeType = std::string(reader.readString());
  }
  return error;
}

std::shared_ptr<ResultData> decodeResult(int version, std::vector<uint8_t> body, size_t offset,
                                         std::shared_ptr<const ResultMetadata> fallbackMetadata) {
  auto result = std::make_shared<ResultData>();
  result->body = std::move(body);
  if (offset > result->body.size()) throw ProtocolError("message offset past the body");
  ByteReader reader(result->body.data() + offset, result->body.size() - offset);
  int budget = DataType::kMaxNodesPerMessage;
  int32_t kind = reader.readInt();
  switch (kind) {
  case static_cast<int32_t>(ResultKind::Void):
    result->kind = ResultKind::Void;
    break;
  case static_cast<int32_t>(ResultKind::Rows): {
    result->kind = ResultKind::Rows;
    int32_t columnCount;
    bool noMetadata;
    auto metadata = readRowsMetadata(reader, result.get(), columnCount, noMetadata, budget);
    if (noMetadata) {
      if (!fallbackMetadata || fallbackMetadata->columns.size() != static_cast<size_t>(columnCount))
        throw ProtocolError("rows without metadata");
      result->metadata = fallbackMetadata;
    } else {
      result->metadata = metadata;
    }
    int32_t rowCount = reader.readInt();
    if (rowCount < 0) throw ProtocolError("negative row count");
    uint64_t cellCount = static_cast<uint64_t>(rowCount) * static_cast<uint64_t>(columnCount);
    if (columnCount == 0 && rowCount != 0) throw ProtocolError("rows without columns");
    // Every cell takes at least its 4-byte length.
    if (cellCount * 4 > reader.remaining()) throw ProtocolError("row count past the end of the message");
    result->rowCount = static_cast<size_t>(rowCount);
    result->columnCount = static_cast<size_t>(columnCount);
    readCells(reader, result->metadata->columns.data(), static_cast<size_t>(columnCount),
              result->cells.allocate(static_cast<size_t>(cellCount)), static_cast<size_t>(cellCount));
    break;
  }
  case static_cast<int32_t>(ResultKind::SetKeyspace):
    result->kind = ResultKind::SetKeyspace;
    result->keyspace = std::string(reader.readString());
    break;
  case static_cast<int32_t>(ResultKind::Prepared): {
    result->kind = ResultKind::Prepared;
    result->preparedId = std::string(reader.readShortBytes());
    auto bind = std::make_shared<ResultMetadata>();
    int32_t flags = reader.readInt();
    int32_t count = reader.readInt();
    if (version >= 4) {
      int32_t pkCount = reader.readInt();
      if (pkCount < 0 || static_cast<uint64_t>(pkCount) * 2 > reader.remaining())
        throw ProtocolError("partition key count past the end of the message");
      for (int32_t i = 0; i < pkCount; ++i) bind->partitionKeyIndexes.push_back(reader.readUnsignedShort());
    }
    readColumnSpecs(reader, flags, count, *bind, budget);
    for (uint16_t index : bind->partitionKeyIndexes)
      if (index >= bind->columns.size()) throw ProtocolError("partition key index out of range");
    result->bindMetadata = bind;
    int32_t columnCount;
    bool noMetadata;
    result->metadata = readRowsMetadata(reader, nullptr, columnCount, noMetadata, budget);
    break;
  }
  case static_cast<int32_t>(ResultKind::SchemaChange): {
    result->kind = ResultKind::SchemaChange;
    result->changeType = std::string(reader.readString());
    result->changeTarget = std::string(reader.readString());
    result->changeKeyspace = std::string(reader.readString());
    if (result->changeTarget != "KEYSPACE") result->changeName = std::string(reader.readString());
    break;
  }
  default:
    throw ProtocolError("unknown result kind " + std::to_string(kind));
  }
  return result;
}

std::string decodeAuthenticate(const uint8_t* data, size_t size) {
  ByteReader reader(data, size);
  return std::string(reader.readString());
}

Event decodeEvent(const uint8_t* data, size_t size) {
  ByteReader reader(data, size);
  Event event;
  event.type = std::string(reader.readString());
  event.change = std::string(reader.readString());
  return event;
}

} // namespace Orvel::CQLClient::ResponseDecoder
