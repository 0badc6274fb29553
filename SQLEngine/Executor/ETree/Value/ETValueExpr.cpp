/*
 * Supplies the raising defaults of value expressions, so a caller must know a node's kind before
 * asking for it as a parameter or column reference.
 */
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETValueExpr.cpp";
} // namespace

ETParameter* ETValueExpr::GetAsParameter()
{
    RaiseInvalidOperation("GetAsParameter", SOURCE_UNIT, __LINE__);
}

const ETParameter* ETValueExpr::GetAsParameter() const
{
    RaiseInvalidOperation("GetAsParameter", SOURCE_UNIT, __LINE__);
}

ETColumnRef* ETValueExpr::GetAsColumnRef()
{
    RaiseInvalidOperation("GetAsColumnRef", SOURCE_UNIT, __LINE__);
}

const ETColumnRef* ETValueExpr::GetAsColumnRef() const
{
    RaiseInvalidOperation("GetAsColumnRef", SOURCE_UNIT, __LINE__);
}

ETNode* ETLeafValueExpr::GetChild(uint64_t /*index*/)
{
    // The child count is 0, so no index is valid and the argument is ignored.
    RaiseInvalidOperation("GetChild", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
