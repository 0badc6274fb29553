#pragma once

#include <string>

#include "Support/AutoVector.h"

namespace Orvel {
namespace DSI {
class IColumns;
}
namespace SQLEngine {
class TableConstraint;
}
namespace CassandraODBC {

class CassandraClient;

// The CQL that SQL CREATE TABLE and DROP TABLE send. Names are quoted as the
// client's QuoteIdentifier does (lower-cased unless case-sensitive); the keyspace (UTF-8) may be empty, and the table
// then stands alone. Column types are written as their type names, which for
// columns of an SQL CREATE TABLE are the names the statement gave.

// "CONoPrimaryKeyInCreateTable" without constraints, and
// "COUniqueConstraintNoSupported" for a UNIQUE one, both before anything is
// sent.
std::string MakeCreateTableText(const std::string& keyspace, const std::string& table, DSI::IColumns& columns,
                                const Support::AutoVector<SQLEngine::TableConstraint>& constraints,
                                bool isCaseSensitive);
std::string MakeDropTableText(const std::string& keyspace, const std::string& table, bool isCaseSensitive);

// Build the text and send it; a server refusal is "COExecutionFailed".
void BuildCreateTable(const std::string& keyspace, const std::string& table, DSI::IColumns& columns,
                      const Support::AutoVector<SQLEngine::TableConstraint>& constraints,
                      CassandraClient& client);
void BuildDropTable(const std::string& keyspace, const std::string& table, CassandraClient& client);

} // namespace CassandraODBC
} // namespace Orvel
