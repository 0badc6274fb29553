#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;
class AETable;

// INSERT, searched UPDATE and searched DELETE statements. The target table is
// opened for writing in a scope of its own, against which the column list,
// the SET clauses and the WHERE condition resolve; an INSERT source is built
// in a second, unrelated scope with read-only table opening, so it cannot
// refer to the target.
class AEDmlStatementBuilder : public AEStatementBuilderBase
{
public:
    using AEStatementBuilderBase::AEStatementBuilderBase;

    // PS_NT_DELETE_STATEMENT_SEARCHED, PS_NT_INSERT_STATEMENT or
    // PS_NT_UPDATE_STATEMENT_SEARCHED; "InvalidOpDriverReadOnly" with the
    // statement keyword on a read-only data source, before anything else.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // The INSERT column list (null node: none named), each column resolved in
    // the scope, in statement order.
    Support::AutoPtr<AEValueList> BuildInsertColumnList(PSParseNode* node, AEQueryScope* scope);
    // The SET list of an UPDATE: "DuplicatedUpdateColumnName" for a column
    // set twice.
    Support::AutoPtr<AESetClauseList> BuildSetClauseList(PSParseNode* node, AEQueryScope* scope);

private:
    void BuildSearchedDelete(PSNonTerminalParseNode* node);
    void BuildSearchedUpdate(PSNonTerminalParseNode* node);
    void BuildInsert(PSNonTerminalParseNode* node);

    // The target table of the node, opened for writing and entered into the
    // scope, which is left in the TOP/LIMIT clause.
    Support::AutoPtr<AETable> BuildTargetTable(PSParseNode* node, AEQueryScope& scope);
    // TRUE for an absent WHERE clause, else its condition built in the WHERE
    // clause of the scope.
    Support::AutoPtr<AEBooleanExpr> BuildCondition(PSParseNode* node, AEQueryScope& scope);
};

} // namespace SQLEngine
} // namespace Orvel
