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

// The CQL that SQL CREATE TABLE and DROP TABLE send. Names arrive in their
// final case (the engine has folded the unquoted ones as the connection's
// identifier case says) and are quoted as they are; the keyspace (UTF-8) may
// be empty, and the table then stands alone. Column types are written as their type names, which for
// columns of an SQL CREATE TABLE are the names the statement gave.

// "CONoPrimaryKeyInCreateTable" without constraints, and
// "COUniqueConstraintNoSupported" for a UNIQUE one, both before anything is
// sent.
std::string MakeCreateTableText(const std::string& keyspace, const std::string& table, DSI::IColumns& columns,
                                const Support::AutoVector<SQLEngine::TableConstraint>& constraints);
std::string MakeDropTableText(const std::string& keyspace, const std::string& table);

// Build the text and send it; a server refusal is "COExecutionFailed".
void BuildCreateTable(const std::string& keyspace, const std::string& table, DSI::IColumns& columns,
                      const Support::AutoVector<SQLEngine::TableConstraint>& constraints,
                      CassandraClient& client);
void BuildDropTable(const std::string& keyspace, const std::string& table, CassandraClient& client);

} // namespace CassandraODBC
} // namespace Orvel
