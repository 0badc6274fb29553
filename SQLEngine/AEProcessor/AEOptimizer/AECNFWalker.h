#pragma once

#include <cstdint>
#include <vector>

#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;

// A cursor over the clauses of a condition read as a conjunction: every
// maximal subtree whose root is not an AEAnd is one clause (an OR, a NOT, a
// predicate), numbered from 0 left to right; AEAnd nodes only join clauses.
// Clauses can be cut out; the condition stays owned by the caller's pointer,
// which the walker replaces or clears as clauses go.
class AECNFWalker
{
public:
    // A null condition is "InvalidArgument". The first step gives the
    // leftmost clause.
    explicit AECNFWalker(Support::AutoPtr<AEBooleanExpr>* condition);

    AECNFWalker(const AECNFWalker&) = delete;
    AECNFWalker& operator=(const AECNFWalker&) = delete;

    bool HasNextClause() const noexcept { return nullptr != m_nextClause; }
    // Makes the next clause current and returns it (still owned by the
    // condition); "InvalidOperation" when there is none.
    AEBooleanExpr* GetNextClause();
    // Cuts the current clause out and returns a node holding it (the clause
    // itself or its former parent AEAnd); the next clause is kept.
    // "InvalidOperation" without a current clause.
    Support::AutoPtr<AEBooleanExpr> RemoveCurClause();
    // Back before the first clause of the condition as it now stands.
    void Reset();

    uint64_t GetClauseCount() const;
    static uint64_t CountClauses(const AEBooleanExpr* expression);
    // Cuts out the clauses numbered in the increasing list (numbers of the
    // condition as it was before the first cut); all of them deletes the
    // whole condition.
    void RemoveClauses(const std::vector<uint64_t>& clauseNumbers);

private:
    void FindNextClause();
    static AEBooleanExpr* LeftmostClause(AEBooleanExpr* expression);

    Support::AutoPtr<AEBooleanExpr>* m_condition;
    AEBooleanExpr* m_curClause = nullptr;
    AEBooleanExpr* m_nextClause = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
