/*
 * Checks the data engine before the base of the statement builders stores it, so that derived
 * builders can use GetDataEngine() without testing for null.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.cpp";

DSIExtSqlDataEngine* RequireEngine(DSIExtSqlDataEngine* dataEngine)
{
    if (nullptr == dataEngine)
    {
        throw SEInvalidArgumentException("AEStatementBuilderBase", SOURCE_UNIT, __LINE__);
    }
    return dataEngine;
}

} // namespace

// The null handed to the base stands where other builders pass their query scope, so derived
// builders must bring their own.
AEStatementBuilderBase::AEStatementBuilderBase(DSIExtSqlDataEngine* dataEngine)
    : AEBuilderBaseT(nullptr), m_dataEngine(RequireEngine(dataEngine))
{}

} // namespace SQLEngine
} // namespace Orvel
