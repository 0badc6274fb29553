#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CQLClient/src/protocol/CellArray.h"
#include "CQLClient/src/protocol/DataType.h"
#include "CQLClient/src/protocol/Value.h"

namespace Orvel::CQLClient {

struct ColumnSpec {
  std::string keyspace;
  std::string table;
  std::string name;
  DataTypePtr type;
};

struct ResultMetadata {
  std::vector<ColumnSpec> columns;
  std::vector<uint16_t> partitionKeyIndexes; // prepared bind metadata only (v4)
};

enum class ResultKind : int32_t {
  Void = 1,
  Rows = 2,
  SetKeyspace = 3,
  Prepared = 4,
  SchemaChange = 5,
};

// A decoded RESULT message. Owns the frame body; rows' values point into it.
struct ResultData {
  ResultKind kind = ResultKind::Void;
  std::vector<uint8_t> body;

  // Rows
  std::shared_ptr<const ResultMetadata> metadata;
  bool hasMorePages = false;
  std::string pagingState;
  size_t rowCount = 0;
  size_t columnCount = 0;
  CellArray cells; // rowCount * columnCount, row-major

  // Set_keyspace
  std::string keyspace;

  // Prepared
  std::string preparedId;
  std::shared_ptr<const ResultMetadata> bindMetadata;

  // Schema_change
  std::string changeType;
  std::string changeTarget;
  std::string changeKeyspace;
  std::string changeName;
};

// A decoded ERROR message.
struct ServerError {
  int32_t code = 0;
  std::string message;
  std::string unpreparedId; // Unprepared (0x2500) only
  // Read_timeout (0x1200) and Write_timeout (0x1100): the replica answers
  // the coordinator had and waited for.
  int32_t received = 0;
  int32_t blockFor = 0;
  bool dataPresent = false; // Read_timeout: the replica asked for the data answered
  std::string writeType;    // Write_timeout: SIMPLE, BATCH, BATCH_LOG, COUNTER, CAS, ...
};

} // namespace Orvel::CQLClient
