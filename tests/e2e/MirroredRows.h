#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// Fixed pseudo-random values for rows written to Cassandra and to SQLite
// alike: the same seed gives the same rows on every run.
class PseudoRandomValues
{
public:
    explicit PseudoRandomValues(uint32_t seed) : m_seed(seed) {}

    // A number below range.
    uint32_t Next(uint32_t range)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return (m_seed >> 8) % range;
    }

    // A number below range as SQL text, NULL one time in 25.
    std::string Value(uint32_t range)
    {
        return (0 == Next(25)) ? std::string("NULL") : std::to_string(Next(range));
    }

private:
    uint32_t m_seed;
};

// Makes the table afresh in SQLite from its CQL definition ("(id int PRIMARY
// KEY, ...)"), without the key mark.
inline void CreateSqliteTable(SQLEngine::Test::SqliteOracle& oracle, const std::string& name,
                              std::string definition)
{
    definition.erase(definition.find(" PRIMARY KEY"), 12);
    oracle.Execute("DROP TABLE IF EXISTS " + name);
    oracle.Execute("CREATE TABLE " + name + " " + definition);
}

// Runs the INSERT statements (unqualified, "INSERT INTO name ...") in SQLite
// and gives them as CQL batches of at most 40 rows into the keyspace's
// tables, for the caller to run.
inline std::vector<std::string> WriteToSqliteAndBatch(SQLEngine::Test::SqliteOracle& oracle,
                                                       const std::vector<std::string>& inserts,
                                                       const std::string& keyspace)
{
    std::vector<std::string> batches;
    for (size_t first = 0; first < inserts.size(); first += 40)
    {
        std::string batch = "BEGIN BATCH ";
        for (size_t i = first; (i < first + 40) && (i < inserts.size()); ++i)
        {
            oracle.Execute(inserts[i]);
            batch += std::string(inserts[i]).insert(12, keyspace + ".") + "; ";
        }
        batches.push_back(batch + "APPLY BATCH");
    }
    return batches;
}

// The query with every table name that starts with prefix qualified by the
// keyspace.
inline std::string QualifiedTables(std::string sql, const std::string& keyspace, const std::string& prefix)
{
    for (size_t at = 0; std::string::npos != (at = sql.find(prefix, at)); at += keyspace.size() + 1 + prefix.size())
    {
        sql.insert(at, keyspace + ".");
    }
    return sql;
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
