#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEStatement;
class ETMaterializer;

// The root of a materialization run: one statement into one execution
// statement. Queries and procedure calls are built here, data modification
// and schema statements by their own materializers; the statement kinds no
// node class stands for are refused with their entry's name.
class ETStatementMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETStatementMaterializer(ETMaterializer* materializer);

    // Makes the statement current in the executor context for the run and
    // clears it afterwards, also when the run fails; a statement already
    // current raises "InvalidArgument" and stays current. A null statement
    // raises "InvalidArgument".
    Support::AutoPtr<ETStatement> Materialize(AEStatement* statement);

    void VisitQuery(AEQuery* node) override;
    void VisitProcedureCall(AEProcedureCall* node) override;
    void VisitInsert(AEInsert* node) override;
    void VisitInsertDefaults(AEInsertDefaults* node) override;
    void VisitSearchedDelete(AESearchedDelete* node) override;
    void VisitSearchedUpdate(AESearchedUpdate* node) override;
    void VisitCreateIndex(AECreateIndex* node) override;
    void VisitCreateTable(AECreateTable* node) override;
    void VisitDropIndex(AEDropIndex* node) override;
    void VisitDropTable(AEDropTable* node) override;
    void VisitAlterTable(AEAlterTable* node) override;
    void VisitCreateView(AECreateView* node) override;
    void VisitDropView(AEDropView* node) override;
    void VisitGrant(AEGrant* node) override;
    void VisitRevoke(AERevoke* node) override;
    void VisitSetCatalog(AESetCatalog* node) override;
    void VisitSetSchema(AESetSchema* node) override;

private:
    ETMaterializer* m_materializer;
    Support::AutoPtr<ETStatement> m_result;
};

} // namespace SQLEngine
} // namespace Orvel
