#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The predicates left over after an index seek, evaluated on each index row
// before its bookmark is yielded. Registered with the relations and
// parameters the condition reads, so a change there marks it invalidated.
class ETScreeningPredicate : public ETCacheInvalidationListener
{
public:
    // Takes the condition; "InvalidArgument" for none.
    explicit ETScreeningPredicate(Support::AutoPtr<ETBooleanExpr> condition);

    ETBooleanExpr* GetCondition() const noexcept { return m_condition.Get(); }

private:
    Support::AutoPtr<ETBooleanExpr> m_condition;
};

} // namespace SQLEngine
} // namespace Orvel
