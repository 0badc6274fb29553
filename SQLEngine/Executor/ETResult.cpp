/*
 * Supplies raising defaults for what a result may not offer: bulk fetching and the casts to a
 * concrete kind. A class overrides the cast to its own kind, as ETProcedureResult does, so asking
 * for the wrong kind raises instead of giving null.
 */
#include "SQLEngine/Executor/ETResult.h"

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETResult.cpp";
} // namespace

int64_t ETResult::BulkFetch(int64_t, std::vector<DSI::IBlockColumnConverter*>&)
{
    ETNode::RaiseInvalidOperation("BulkFetch", SOURCE_UNIT, __LINE__);
}

ETProcedureResult* ETResult::GetAsProcedureResult()
{
    ETNode::RaiseInvalidOperation("GetAsProcedureResult", SOURCE_UNIT, __LINE__);
}

ETResultSet* ETResult::GetAsResultSet()
{
    ETNode::RaiseInvalidOperation("GetAsResultSet", SOURCE_UNIT, __LINE__);
}

ETRowCountResult* ETResult::GetAsRowCountResult()
{
    ETNode::RaiseInvalidOperation("GetAsRowCountResult", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
