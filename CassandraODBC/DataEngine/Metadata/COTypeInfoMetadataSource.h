#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CassandraODBC/ConnectionSettings.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtTypeInfoMetadataSource.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace CassandraODBC {

// SQLGetTypeInfo: the Cassandra types under the SQL types columns of them are
// described with; one SQL type may carry several Cassandra names (BIGINT:
// bigint and counter). In the SQL modes each type also has the engine's own
// name after them, which the engine's CREATE TABLE makes a column of the
// Cassandra type that stores the SQL type. Every name listed makes a column
// in CREATE TABLE in the connection's mode: types Cassandra cannot store
// (intervals) and names that make no column alone (the collections, the
// user-defined and tuple types) are left out.
class COTypeInfoMetadataSource : public SQLEngine::DSIExtTypeInfoMetadataSource
{
public:
    // The settings and the log stay the connection's and outlive the source.
    COTypeInfoMetadataSource(const ConnectionSettings* settings,
                             const DSI::DSIMetadataRestrictions& restrictions, Support::ILogger* log,
                             bool odbc3);

protected:
    int32_t PrepareType(SQLEngine::DSIExtTypeInfoRow& row) override;

private:
    // The Cassandra value types reported under a SQL type, the closest first.
    std::vector<int32_t> GetCassandraTypes(int16_t sqlType) const;
    // The rows of a SQL type in order: Cassandra value types and the
    // engine's own row (ENGINE_ROW).
    std::vector<int32_t> GetRows(int16_t sqlType) const;

    const ConnectionSettings* m_settings;
    Support::ILogger* m_log;
    bool m_isOdbc3;
    // The SQL type last offered and how many rows it has had: each standard
    // type is offered once, then again for every row after its first.
    int16_t m_offeredType = 0;
    size_t m_offerCount = 0;
};

} // namespace CassandraODBC
} // namespace Orvel
