/*
 * Implements the small helpers that tree nodes share: three-valued negation, listener registration
 * and the raising of engine exceptions. The first two report bad input through the raise
 * functions, which pass the method name, source unit and line on to the exception.
 */
#include "SQLEngine/Executor/ETree/ETNode.h"

#include <algorithm>

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/ETNode.cpp";
} // namespace

ETBoolean operator!(ETBoolean value)
{
    switch (value)
    {
    case ET_TRUE:
        return ET_FALSE;
    case ET_FALSE:
        return ET_TRUE;
    case ET_UNKNOWN:
        return ET_UNKNOWN;
    }
    // Reached only by a value outside the enumeration, such as 3. The call does not return, so no
    // result is needed.
    ETNode::RaiseInvalidOperation("operator!", SOURCE_UNIT, __LINE__);
}

void ETCacheInvalidationListenerList::Add(ETCacheInvalidationListener* listener)
{
    if (nullptr == listener)
    {
        ETNode::RaiseInvalidArgument("AddCacheInvalidationListener", SOURCE_UNIT, __LINE__);
    }
    if (m_listeners.end() == std::find(m_listeners.begin(), m_listeners.end(), listener))
    {
        m_listeners.push_back(listener);
    }
}

void ETNode::RaiseInvalidOperation(const char* operation, const char* sourceUnit, int32_t line)
{
    throw SEInvalidOperationException(operation, sourceUnit, line);
}

void ETNode::RaiseInvalidArgument(const char* method, const char* sourceUnit, int32_t line)
{
    throw SEInvalidArgumentException(method, sourceUnit, line);
}

} // namespace SQLEngine
} // namespace Orvel
