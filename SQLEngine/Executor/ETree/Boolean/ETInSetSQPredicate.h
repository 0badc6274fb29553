#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETValueSet.h"

namespace Orvel {
namespace SQLEngine {

// value IN (sub-query) over a sub-query that reads no outer row: its values
// go into a set at the first evaluation after each Open, and a row costs one
// search. Answers as the row-by-row forms: a NULL left value gives UNKNOWN
// over a sub-query with a row and FALSE over an empty one; otherwise TRUE
// when a row equals it, else UNKNOWN when a row was NULL, else FALSE.
class ETInSetSQPredicate : public ETInSQPredicate
{
public:
    // The comparator orders the comparison type as its equality holds equal.
    ETInSetSQPredicate(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                       Support::AutoPtr<ETRelationalExpr> subQuery,
                       Support::AutoPtr<ICellComparator> comparator);

    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    ETBoolean Evaluate() override;

private:
    ETValueSet m_set;
    bool m_isSetStale = true;
};

} // namespace SQLEngine
} // namespace Orvel
