#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

DSI::IColumn* ETRelationalExpr::GetColumn(uint16_t)
{
    throw SEInvalidOperationException("GetColumn", "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.cpp",
                                      __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
