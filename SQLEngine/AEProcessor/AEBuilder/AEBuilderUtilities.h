#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;
class PSParseNode;

// Shared steps of the query builders.
//
// Interim form: only the TOP-N sort; the ORDER BY and GROUP BY list steps
// come with the sort and grouping list builders.
class AEBuilderUtilities
{
public:
    // The AETopNSort of a sorted query with TOP or LIMIT: the row count
    // (a PS_NT_SELECT_LIMIT node) built in the TOP/LIMIT clause, its PERCENT
    // flag, the sort specifications taken from the scope and the scope's
    // visible select-list column count.
    static Support::AutoPtr<AERelationalExpr>
    BuildTopNSort(PSParseNode* limit, Support::AutoPtr<AERelationalExpr> operand, AEQueryScope* scope);
};

} // namespace SQLEngine
} // namespace Orvel
