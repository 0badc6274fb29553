#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEColumn;
class AEStatement;
class AETable;
class AEValueExpr;
class ETMaterializer;

// Turns INSERT, INSERT ... DEFAULT VALUES, searched UPDATE and searched
// DELETE into their execution statements, and one SET clause into its node.
// The target is always made first and marked as a node that is opened again
// after a close; the WHERE conjuncts of UPDATE and DELETE go down to table
// access, and only what nothing below took is evaluated by the statement.
// Other statement kinds reach DefaultVisit ("InvalidOperation").
class ETDmlMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETDmlMaterializer(ETMaterializer* materializer);

    // A null statement raises "InvalidArgument".
    Support::AutoPtr<ETStatement> Materialize(AEStatement* statement);
    // The value, converted from its own type when the column's differs. A
    // null clause raises "InvalidArgument".
    Support::SharedPtr<ETSetClause> MaterializeSetClause(AESetClause* clause);
    // UPDATE's SET list: a clause that the target table writes by an amount
    // (DSIExtResultSet::IsWrittenByAmount) becomes its amount, any other goes
    // through the materializer's MaterializeSetClause.
    Support::AutoPtr<ETSetClauseList> MaterializeSetClauses(AETable* table, AESetClauseList* list);
    // The rows INSERT reads: the source, read whole before the first row is
    // written when it reads the target table itself (unless the connection's
    // cursors are insensitive), converted to the types of the columns
    // inserted.
    Support::AutoPtr<ETRelationalExpr> BuildInsertSource(AEInsert* node);

    void VisitInsert(AEInsert* node) override;
    void VisitInsertDefaults(AEInsertDefaults* node) override;
    void VisitSearchedDelete(AESearchedDelete* node) override;
    void VisitSearchedUpdate(AESearchedUpdate* node) override;

private:
    // The value, converted from its own type when the column's differs.
    Support::SharedPtr<ETValueExpr> MaterializeAssigned(AEColumn* column, AEValueExpr* value);

    ETMaterializer* m_materializer;
    Support::AutoPtr<ETStatement> m_result;
};

} // namespace SQLEngine
} // namespace Orvel
