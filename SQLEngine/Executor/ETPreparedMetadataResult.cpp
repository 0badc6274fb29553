/*
 * Owns the column descriptions of a result that has not run, and raises on any attempt to read a
 * value, since there is no row to read from.
 */
#include "SQLEngine/Executor/ETPreparedMetadataResult.h"

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

ETPreparedMetadataResult::ETPreparedMetadataResult(Support::AutoPtr<DSI::IColumns> columns)
    : m_columns(std::move(columns))
{}

bool ETPreparedMetadataResult::RetrieveData(uint16_t, Support::SqlData*, int64_t, int64_t)
{
    ETNode::RaiseInvalidOperation("RetrieveData", "SQLEngine/Executor/ETPreparedMetadataResult.cpp",
                                  __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
