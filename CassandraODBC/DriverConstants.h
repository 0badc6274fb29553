#pragma once

#include <cstdint>
#include <vector>

#include "Support/CriticalSection.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// The CQL names of the Cassandra data types; "udt" stands for any
// user-defined type.
namespace CQLTypeNames {
constexpr const char* ASCII = "ascii";
constexpr const char* BIGINT = "bigint";
constexpr const char* BLOB = "blob";
constexpr const char* BOOLEAN = "boolean";
constexpr const char* COUNTER = "counter";
constexpr const char* DATE = "date";
constexpr const char* DECIMAL = "decimal";
constexpr const char* DOUBLE = "double";
constexpr const char* FLOAT = "float";
constexpr const char* INET = "inet";
constexpr const char* INT = "int";
constexpr const char* LIST = "list";
constexpr const char* MAP = "map";
constexpr const char* SET = "set";
constexpr const char* SMALLINT = "smallint";
constexpr const char* TEXT = "text";
constexpr const char* TIME = "time";
constexpr const char* TIMESTAMP = "timestamp";
constexpr const char* TIMEUUID = "timeuuid";
constexpr const char* TINYINT = "tinyint";
constexpr const char* TUPLE = "tuple";
constexpr const char* UDT = "udt";
constexpr const char* UUID = "uuid";
constexpr const char* VARCHAR = "varchar";
constexpr const char* VARINT = "varint";
} // namespace CQLTypeNames

// Statement keywords: the SQL prefix that becomes a CQL truncation, its CQL
// replacement (one trailing blank), and the leading words of pass-through
// statements that return rows.
constexpr const char* TruncateTableKeyword = "TRUNCATE TABLE";
constexpr const char* TruncateCqlCommand = "TRUNCATE ";
constexpr const char* CqlSelectKeyword = "SELECT";
constexpr const char* CqlListKeyword = "LIST";

typedef std::vector<uint16_t> ServerVersion;

// Below 2.0 schema reading uses its oldest column query; below 3.0 the schema
// lives in keyspace "system" with the old table names. Built on first use.
const ServerVersion& ServerVersion2_0();
const ServerVersion& ServerVersion3_0();

// The display texts of the enumerated settings, by position. Position 8 of
// the consistency names stands for the value 10 (LOCAL_ONE); 8 and 9 have
// no text.
constexpr int32_t AUTH_MECH_OPTION_COUNT = 2;
constexpr int32_t CONSISTENCY_LEVEL_COUNT = 9;
constexpr int32_t LOAD_BALANCING_OPTION_COUNT = 2;
constexpr int32_t QUERY_MODE_OPTION_COUNT = 3;
const Support::orvel_wstring* AuthMechOptionNames();
const Support::orvel_wstring* ConsistencyLevelNames();
const Support::orvel_wstring* LoadBalancingOptionNames();
const Support::orvel_wstring* QueryModeOptionNames();

// The position of a consistency value in ConsistencyLevelNames, -1 for a
// value without text.
int32_t GetConsistencyLevelPosition(int32_t consistency);

// The lock of the process-wide live-client count. Made on first use and never
// destroyed: client-library threads may still run while the process exits.
Support::CriticalSection& ClientCountLock();

} // namespace CassandraODBC
} // namespace Orvel
