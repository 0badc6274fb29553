/*
 * Tree node of an UPDATE with three operands: target table, SET list and row condition. The
 * clauses arrive already checked and with their numeric literals typed, as AESetClause does that
 * when built; this constructor adds only the types of DEFAULT values. Duplicate column names are
 * found later, by the list's ValidateSemantics.
 */
#pragma once

#include "SQLEngine/AETree/AETernaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// UPDATE table SET ... WHERE condition (TRUE without WHERE).
class AESearchedUpdate
    : public AETernaryExprT<AERowCountStatement, AETable, AESetClauseList, AEBooleanExpr, Support::AutoPtr<AETable>,
                            Support::AutoPtr<AESetClauseList>, Support::AutoPtr<AEBooleanExpr>>
{
public:
    // Every DEFAULT value takes its column's type.
    AESearchedUpdate(Support::AutoPtr<AETable> table, Support::AutoPtr<AESetClauseList> setClauses,
                     Support::AutoPtr<AEBooleanExpr> condition);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SEARCHED_UPDATE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESearchedUpdate, GetAsSearchedUpdate)

private:
    // Private, so outside code copies through Clone, which also runs the clone validator.
    AESearchedUpdate(const AESearchedUpdate& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
