/*
 * Turns a CREATE or DROP statement for a table or an index into the execution statement that
 * carries it out. Materialize has the statement accept this visitor, and the matching Visit method
 * builds the node from the parts of the algebraic one and leaves it in m_result, from where it is
 * moved to the caller. The statements get the data engine context, read from the executor context
 * while the node is built.
 */
#include "SQLEngine/Executor/Materializer/ETDdlMaterializer.h"

#include <utility>

#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Statement/ETDDLStatement.h"
#include "SQLEngine/Executor/Materializer/ETMaterializer.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETDdlMaterializer.cpp";
} // namespace

ETDdlMaterializer::ETDdlMaterializer(ETMaterializer* materializer) : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETDdlMaterializer", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<ETStatement> ETDdlMaterializer::Materialize(AEStatement* statement)
{
    if (nullptr == statement)
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    // The visit returns nothing, so its result comes back through m_result and is moved out right
    // after.
    statement->Accept(this);
    return std::move(m_result);
}

void ETDdlMaterializer::VisitCreateIndex(AECreateIndex* node)
{
    // The index is described by the node's own parts together with the table it belongs to.
    m_result = AutoPtr<ETStatement>(new ETCreateIndexStatement(
        node->GetIndexName(), node->GetColumns(), node->GetIndexType(), node->IsUnique(), node->GetTable(),
        m_materializer->GetExecutorContext()->GetDataEngineContext()));
}

void ETDdlMaterializer::VisitCreateTable(AECreateTable* node)
{
    m_result = AutoPtr<ETStatement>(new ETCreateTableStatement(
        m_materializer->GetExecutorContext()->GetDataEngineContext(), node->GetTableSpecification()));
}

void ETDdlMaterializer::VisitDropIndex(AEDropIndex* node)
{
    m_result = AutoPtr<ETStatement>(
        new ETDropIndexStatement(node->GetIndexName(), node->GetTable(),
                                 m_materializer->GetExecutorContext()->GetDataEngineContext()));
}

void ETDdlMaterializer::VisitDropTable(AEDropTable* node)
{
    // The table to drop is named by catalog, schema and table name, whereas the two index
    // statements are given the node's table itself.
    m_result = AutoPtr<ETStatement>(
        new ETDropTableStatement(node->GetCatalogName(), node->GetSchemaName(), node->GetTableName(),
                                 m_materializer->GetExecutorContext()->GetDataEngineContext()));
}

} // namespace SQLEngine
} // namespace Orvel
