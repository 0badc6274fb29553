#pragma once

#include <cstdint>

#include "CassandraODBC/ConnectionSettings.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtTypeInfoMetadataSource.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace CassandraODBC {

// SQLGetTypeInfo: the Cassandra types under the SQL types they map to; one
// SQL type may carry several Cassandra names (BIGINT: bigint and counter).
// Types without a Cassandra counterpart, and the user-defined and tuple
// types, are left out.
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
    const ConnectionSettings* m_settings;
    Support::ILogger* m_log;
    bool m_isOdbc3;
    // How often each repeated SQL type has been offered: the n-th offer
    // (counter n + 1) takes the type's n-th name.
    int32_t m_bigintCount = 1;
    int32_t m_varcharCount = 1;
    int32_t m_wvarcharCount = 1;
};

} // namespace CassandraODBC
} // namespace Orvel
