/*
 * Turns one statement into its execution statement by double dispatch. Materialize makes the
 * statement current in the executor context, lets it call back the Visit method for its kind, and
 * moves m_result out to the caller. Queries and procedure calls go to the shared ETMaterializer,
 * inserts, updates and deletes to a temporary ETDmlMaterializer, and the creation or dropping of
 * tables and indexes to a temporary ETDdlMaterializer. The remaining Visit methods raise an error.
 * Code below the dispatch can read the current statement from the context, so the dispatch runs
 * inside that scope.
 */
#include "SQLEngine/Executor/Materializer/ETStatementMaterializer.h"

#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/Materializer/ETDdlMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETDmlMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETMaterializer.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETStatementMaterializer.cpp";

// Clears the context's current statement when the run ends, however it ends.
class CurrentStatementScope
{
public:
    CurrentStatementScope(DSIExtExecutorContext* context, AEStatement* statement) : m_context(context)
    {
        // If this call raises, the object was never constructed and its destructor does not run,
        // so a statement that was already current is not cleared.
        m_context->SetCurrentStatement(statement);
    }
    ~CurrentStatementScope() { m_context->SetCurrentStatement(nullptr); }

    // A copy would clear the current statement a second time, possibly while the run is still
    // going on.
    CurrentStatementScope(const CurrentStatementScope&) = delete;
    CurrentStatementScope& operator=(const CurrentStatementScope&) = delete;

private:
    DSIExtExecutorContext* m_context;
};
} // namespace

ETStatementMaterializer::ETStatementMaterializer(ETMaterializer* materializer) : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETStatementMaterializer", SOURCE_UNIT, __LINE__);
    }
}

Support::AutoPtr<ETStatement> ETStatementMaterializer::Materialize(AEStatement* statement)
{
    if (nullptr == statement)
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    {
        // The inner block ends the scope before the result is handed over, so the context has no
        // current statement any more when the caller receives it.
        CurrentStatementScope scope(m_materializer->GetExecutorContext(), statement);
        statement->Accept(this);
    }
    return std::move(m_result);
}

void ETStatementMaterializer::VisitQuery(AEQuery* node)
{
    m_result = m_materializer->MaterializeQuery(node);
}

void ETStatementMaterializer::VisitProcedureCall(AEProcedureCall* node)
{
    // The operand is materialized straight through the shared materializer, without a push-down
    // container, and the call node takes ownership of the result.
    Support::AutoPtr<ETRelationalExpr> procedure = m_materializer->MaterializeProcedure(node->GetOperand());
    m_result = Support::AutoPtr<ETStatement>(new ETProcedureCall(std::move(procedure)));
}

void ETStatementMaterializer::VisitInsert(AEInsert* node)
{
    // The temporary lives until the end of this statement, so it keeps no state from one statement
    // to the next; only its result is stored.
    m_result = ETDmlMaterializer(m_materializer).Materialize(node);
}

void ETStatementMaterializer::VisitInsertDefaults(AEInsertDefaults* node)
{
    m_result = ETDmlMaterializer(m_materializer).Materialize(node);
}

void ETStatementMaterializer::VisitSearchedDelete(AESearchedDelete* node)
{
    m_result = ETDmlMaterializer(m_materializer).Materialize(node);
}

void ETStatementMaterializer::VisitSearchedUpdate(AESearchedUpdate* node)
{
    m_result = ETDmlMaterializer(m_materializer).Materialize(node);
}

void ETStatementMaterializer::VisitCreateIndex(AECreateIndex* node)
{
    m_result = ETDdlMaterializer(m_materializer).Materialize(node);
}

void ETStatementMaterializer::VisitCreateTable(AECreateTable* node)
{
    m_result = ETDdlMaterializer(m_materializer).Materialize(node);
}

void ETStatementMaterializer::VisitDropIndex(AEDropIndex* node)
{
    m_result = ETDdlMaterializer(m_materializer).Materialize(node);
}

void ETStatementMaterializer::VisitDropTable(AEDropTable* node)
{
    m_result = ETDdlMaterializer(m_materializer).Materialize(node);
}

void ETStatementMaterializer::VisitAlterTable(AEAlterTable*)
{
    // Raising here leaves through Materialize, where unwinding still clears the current statement.
    ETNode::RaiseInvalidOperation("VisitAlterTable", SOURCE_UNIT, __LINE__);
}

void ETStatementMaterializer::VisitCreateView(AECreateView*)
{
    ETNode::RaiseInvalidOperation("VisitCreateView", SOURCE_UNIT, __LINE__);
}

void ETStatementMaterializer::VisitDropView(AEDropView*)
{
    ETNode::RaiseInvalidOperation("VisitDropView", SOURCE_UNIT, __LINE__);
}

void ETStatementMaterializer::VisitGrant(AEGrant*)
{
    ETNode::RaiseInvalidOperation("VisitGrant", SOURCE_UNIT, __LINE__);
}

void ETStatementMaterializer::VisitRevoke(AERevoke*)
{
    ETNode::RaiseInvalidOperation("VisitRevoke", SOURCE_UNIT, __LINE__);
}

void ETStatementMaterializer::VisitSetCatalog(AESetCatalog*)
{
    ETNode::RaiseInvalidOperation("VisitSetCatalog", SOURCE_UNIT, __LINE__);
}

void ETStatementMaterializer::VisitSetSchema(AESetSchema*)
{
    ETNode::RaiseInvalidOperation("VisitSetSchema", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
