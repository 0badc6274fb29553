/*
 * Takes over a condition expression and raises when it is null.
 */
#include "SQLEngine/Executor/ETScreeningPredicate.h"

namespace Orvel {
namespace SQLEngine {

ETScreeningPredicate::ETScreeningPredicate(Support::AutoPtr<ETBooleanExpr> condition)
    : m_condition(std::move(condition))
{
    // Tests the member, since the parameter is empty once moved.
    if (m_condition.IsNull())
    {
        ETNode::RaiseInvalidArgument("ETScreeningPredicate", "SQLEngine/Executor/ETScreeningPredicate.cpp",
                                     __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
