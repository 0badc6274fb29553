#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETComplexBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/IComparisonFunctor.h"

namespace Orvel {
namespace SQLEngine {

// value IN (sub-query). Built directly only over a data store's equality
// functor; the engine's own typed and character forms derive from it and
// differ in Evaluate alone.
class ETInSQPredicate : public ETComplexBooleanExpr
{
public:
    // The functor may be empty (the derived nodes compare themselves); its
    // requests are pointed at the node's.
    ETInSQPredicate(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                    Support::AutoPtr<ETRelationalExpr> subQuery, Support::AutoPtr<IComparisonFunctor> functor,
                    Support::SqlTypeMetadata* leftType = nullptr, Support::SqlTypeMetadata* rightType = nullptr);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_IN_SQ_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    // The functor judges every row, NULLs included: TRUE at the first TRUE
    // row, else UNKNOWN when a row was UNKNOWN, else FALSE (so FALSE over an
    // empty sub-query whatever the left value).
    ETBoolean Evaluate() override;

private:
    // Declared after the requests it points into, so it goes first.
    Support::AutoPtr<IComparisonFunctor> m_customComparator;
};

} // namespace SQLEngine
} // namespace Orvel
