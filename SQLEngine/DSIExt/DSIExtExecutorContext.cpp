/*
 * Ties the data-engine context's lifetime to the executor's shared state, with one Retain at
 * construction matched by one Release at destruction, and guards the slot for the statement being
 * materialized.
 */
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtExecutorContext.cpp";
} // namespace

DSIExtExecutorContext::DSIExtExecutorContext(DSIExtDataEngineContext* dataEngineContext,
                                             DSIExtQueryExecutor* executor)
    : m_dataEngineContext(dataEngineContext), m_executor(executor)
{
    // Checked before Retain goes through the pointer; a throwing constructor runs no destructor,
    // so no unmatched Release follows.
    if (nullptr == dataEngineContext)
    {
        throw SEInvalidArgumentException("DSIExtExecutorContext", SOURCE_UNIT, __LINE__);
    }
    m_dataEngineContext->Retain();
}

DSIExtExecutorContext::~DSIExtExecutorContext()
{
    m_dataEngineContext->Release();
}

void DSIExtExecutorContext::SetCurrentStatement(AEStatement* statement)
{
    // Switching statements needs a null call in between; clearing an empty slot is allowed.
    if ((nullptr != statement) && (nullptr != m_currentStatement))
    {
        throw SEInvalidArgumentException("SetCurrentStatement", SOURCE_UNIT, __LINE__);
    }
    m_currentStatement = statement;
}

} // namespace SQLEngine
} // namespace Orvel
