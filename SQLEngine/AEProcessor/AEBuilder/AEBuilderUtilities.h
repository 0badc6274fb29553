#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;
class PSParseNode;

// Shared steps of the query and predicate builders.
class AEBuilderUtilities
{
public:
    // The AETopNSort of a sorted query with TOP or LIMIT: the row count
    // (a PS_NT_SELECT_LIMIT node) built in the TOP/LIMIT clause, its PERCENT
    // flag, the sort keys taken from the scope and the scope's
    // visible select-list column count.
    static Support::AutoPtr<AERelationalExpr>
    BuildTopNSort(PSParseNode* limit, Support::AutoPtr<AERelationalExpr> operand, AEQueryScope* scope);

    // The sub-query operand of a predicate (IN, EXISTS, a quantified
    // comparison): the query expression built in a child scope, wrapped in
    // an unnamed AESubQuery that is correlated when the query refers to a
    // column of an enclosing query.
    static Support::AutoPtr<AESubQuery> BuildPredicateSubQuery(PSParseNode* query, AEQueryScope* scope);

    // Whether the flag child of a BETWEEN, LIKE, IN or NULL predicate asks
    // for the negated form (the NOT flag).
    static bool IsNegated(PSParseNode* flag);
    // The predicate, under AENot when the flag asks for the negated form.
    static Support::AutoPtr<AEBooleanExpr> NegateIf(PSParseNode* flag, Support::AutoPtr<AEBooleanExpr> predicate);
};

} // namespace SQLEngine
} // namespace Orvel
