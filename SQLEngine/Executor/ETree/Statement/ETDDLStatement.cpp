/*
 * Carries out the creation and removal of tables and indexes by delegating to the data store.
 * Constructors check and keep what the statement needs, and Execute does the work: it looks the
 * object up by name, raises an SQL error if it is present for a create or absent for a drop, and
 * then makes one call that changes the store. Index statements go through the table's result set,
 * table statements through the engine obtained from the context. Each Execute returns -1, as there
 * are no rows to count.
 */
#include "SQLEngine/Executor/ETree/Statement/ETDDLStatement.h"

#include <utility>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Statement/ETDDLStatement.cpp";

// Being marked as not returning, this lets the Execute methods go straight on after their check:
// the code below a call to it runs just when the check has passed. The name fills the message's
// parameter.
[[noreturn]] void RaiseSqlError(int32_t error, const Support::orvel_wstring& name)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(error), {name});
}

} // namespace

// The child count is 0, so there is no valid index and each call is an error.
ETNode* ETDDLStatement::GetChild(uint64_t /*index*/)
{
    RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
}

// Name, columns and qualifier are copied and the table is shared, so the statement can run after
// the caller's own values are gone. The context is a plain pointer and must outlive the statement.
ETCreateIndexStatement::ETCreateIndexStatement(const Support::orvel_wstring& indexName,
                                               const std::vector<DSIExtIndexColumn>& indexColumns,
                                               const Support::orvel_wstring& qualifier, bool isUnique,
                                               Support::SharedPtr<DSIExtResultSet> table,
                                               DSIExtDataEngineContext* engineContext)
    : m_indexName(indexName), m_indexColumns(indexColumns), m_qualifier(qualifier), m_isUnique(isUnique),
      m_table(std::move(table)), m_engineContext(engineContext)
{
    if (m_table.IsNull() || (nullptr == m_engineContext))
    {
        RaiseInvalidArgument("ETCreateIndexStatement", SOURCE_UNIT, __LINE__);
    }
}

void ETCreateIndexStatement::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitCreateIndexStatement(this);
}

Support::orvel_wstring ETCreateIndexStatement::GetLogString() const
{
    return Support::orvel_wstring(u"ETCreateIndexStatement");
}

int64_t ETCreateIndexStatement::Execute()
{
    // The lookup comes before the column copies are made, so a name already in use ends the
    // execution with nothing built or sent to the table.
    if (nullptr != m_table->GetIndexMetadataList()->FindIndex(m_indexName))
    {
        RaiseSqlError(IndexAlreadyExists, m_indexName);
    }
    // The data store may keep or change the columns it is given: every
    // execution hands it copies of its own.
    Support::AutoVector<DSIExtIndexColumn> columns;
    // Copies are appended in the order of m_indexColumns, which must be kept because the order of
    // an index's columns is part of its definition. The member list itself stays unchanged for a
    // further execution.
    for (const DSIExtIndexColumn& column : m_indexColumns)
    {
        columns.push_back(new DSIExtIndexColumn(column));
    }
    m_table->CreateIndex(m_indexName, columns, m_qualifier, m_isUnique);
    return -1;
}

ETCreateTableStatement::ETCreateTableStatement(DSIExtDataEngineContext* engineContext,
                                               Support::SharedPtr<TableSpecification> tableSpecification)
    : m_engineContext(engineContext), m_tableSpecification(std::move(tableSpecification))
{
    if ((nullptr == m_engineContext) || m_tableSpecification.IsNull())
    {
        RaiseInvalidArgument("ETCreateTableStatement", SOURCE_UNIT, __LINE__);
    }
}

void ETCreateTableStatement::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitCreateTableStatement(this);
}

Support::orvel_wstring ETCreateTableStatement::GetLogString() const
{
    return Support::orvel_wstring(u"ETCreateTableStatement");
}

int64_t ETCreateTableStatement::Execute()
{
    // The engine is fetched from the context on each execution and not stored, so the context must
    // still be alive here.
    DSIExtSqlDataEngine* engine = m_engineContext->GetEngine();
    const TableSpecification& table = *m_tableSpecification;
    // Catalog, schema and table name all take part in the check, so a table of the same name in
    // another schema is not asked about. The error shows the table name alone.
    if (engine->DoesTableExist(table.GetCatalogName(), table.GetSchemaName(), table.GetTableName()))
    {
        RaiseSqlError(TableOrViewAlreadyExists, table.GetTableName());
    }
    // The shared pointer itself is passed, not the reference used for the names above.
    engine->CreateTable(m_tableSpecification);
    return -1;
}

ETDropIndexStatement::ETDropIndexStatement(const Support::orvel_wstring& indexName,
                                           Support::SharedPtr<DSIExtResultSet> table,
                                           DSIExtDataEngineContext* engineContext)
    : m_indexName(indexName), m_table(std::move(table)), m_engineContext(engineContext)
{
    if (m_table.IsNull() || (nullptr == m_engineContext))
    {
        RaiseInvalidArgument("ETDropIndexStatement", SOURCE_UNIT, __LINE__);
    }
}

void ETDropIndexStatement::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitDropIndexStatement(this);
}

Support::orvel_wstring ETDropIndexStatement::GetLogString() const
{
    return Support::orvel_wstring(u"ETDropIndexStatement");
}

int64_t ETDropIndexStatement::Execute()
{
    // One lookup serves twice: a null result means there is no such index, and otherwise the entry
    // found is the very argument DropIndex takes. It is looked up anew on each execution, since an
    // entry kept from an earlier one could already have been dropped.
    DSIExtIndexMetadata* index = m_table->GetIndexMetadataList()->FindIndex(m_indexName);
    if (nullptr == index)
    {
        RaiseSqlError(IndexNotFound, m_indexName);
    }
    m_table->DropIndex(index);
    return -1;
}

// The table is kept as three names and not as an opened result set, so whether it exists is first
// asked in Execute.
ETDropTableStatement::ETDropTableStatement(const Support::orvel_wstring& catalogName,
                                           const Support::orvel_wstring& schemaName,
                                           const Support::orvel_wstring& tableName,
                                           DSIExtDataEngineContext* engineContext)
    : m_catalogName(catalogName), m_schemaName(schemaName), m_tableName(tableName),
      m_engineContext(engineContext)
{
    if (nullptr == m_engineContext)
    {
        RaiseInvalidArgument("ETDropTableStatement", SOURCE_UNIT, __LINE__);
    }
}

void ETDropTableStatement::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitDropTableStatement(this);
}

Support::orvel_wstring ETDropTableStatement::GetLogString() const
{
    return Support::orvel_wstring(u"ETDropTableStatement");
}

int64_t ETDropTableStatement::Execute()
{
    DSIExtSqlDataEngine* engine = m_engineContext->GetEngine();
    if (!engine->DoesTableExist(m_catalogName, m_schemaName, m_tableName))
    {
        RaiseSqlError(TableOrViewNotFound, m_tableName);
    }
    // The same three names are used as in the check above, so the table dropped is the one that
    // was found.
    engine->DropTable(m_catalogName, m_schemaName, m_tableName);
    return -1;
}

} // namespace SQLEngine
} // namespace Orvel
