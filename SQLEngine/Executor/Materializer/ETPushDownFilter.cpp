/*
 * Builds the carrier of one conjunct and refuses a null one, so GetFilter on a constructed object
 * returns a non-null pointer.
 */
#include "SQLEngine/Executor/Materializer/ETPushDownFilter.h"

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETPushDownFilter.cpp";
}

ETPushDownFilter::ETPushDownFilter(AEBooleanExpr* filter) : m_filter(filter)
{
    if (nullptr == filter)
    {
        ETNode::RaiseInvalidArgument("ETPushDownFilter", SOURCE_UNIT, __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
