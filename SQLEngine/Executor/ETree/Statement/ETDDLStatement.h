#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/DSIExt/DSIExtIndexColumn.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/DSIExt/TableDefinition.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// CREATE and DROP of tables and indexes: each execution checks, through the
// data store, whether the object is there, raises the SQL error of the wrong
// case and otherwise hands the work to the data store. No row count (-1), no
// children, nothing kept between executions.
class ETDDLStatement : public ETRowCountStatement
{
public:
    uint64_t GetChildCount() const override { return 0; }
    // No children: "InvalidArgument".
    ETNode* GetChild(uint64_t index) override;

    int64_t GetRowCount() override { return -1; }
    void Open(uint64_t /*parameterSetCount*/) override { SetOpenForExecution(true); }
    void Close() override { SetOpenForExecution(false); }

protected:
    ETDDLStatement() = default;
};

// CREATE [UNIQUE] INDEX name ON table (columns): through the table's result
// set; "IndexAlreadyExists" (42S11) when the table has an index of the name.
class ETCreateIndexStatement : public ETDDLStatement
{
public:
    // qualifier: the optional second name given with the index name (NULL
    // when absent). The columns are copied; the context is not owned. An
    // absent table or context raises "InvalidArgument".
    ETCreateIndexStatement(const Support::orvel_wstring& indexName,
                           const std::vector<DSIExtIndexColumn>& indexColumns,
                           const Support::orvel_wstring& qualifier, bool isUnique,
                           Support::SharedPtr<DSIExtResultSet> table, DSIExtDataEngineContext* engineContext);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_CREATE_INDEX_STATEMENT; }
    Support::orvel_wstring GetLogString() const override;
    int64_t Execute() override;

private:
    Support::orvel_wstring m_indexName;
    std::vector<DSIExtIndexColumn> m_indexColumns;
    Support::orvel_wstring m_qualifier;
    bool m_isUnique;
    Support::SharedPtr<DSIExtResultSet> m_table;
    DSIExtDataEngineContext* m_engineContext;
};

// CREATE TABLE: through the data engine; "TableOrViewAlreadyExists" (42S01)
// when the table exists.
class ETCreateTableStatement : public ETDDLStatement
{
public:
    // An absent context or table definition raises "InvalidArgument".
    ETCreateTableStatement(DSIExtDataEngineContext* engineContext,
                           Support::SharedPtr<TableSpecification> tableSpecification);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_CREATE_TABLE_STATEMENT; }
    Support::orvel_wstring GetLogString() const override;
    int64_t Execute() override;

private:
    DSIExtDataEngineContext* m_engineContext;
    Support::SharedPtr<TableSpecification> m_tableSpecification;
};

// DROP INDEX: through the table's result set; "IndexNotFound" (42S12) when
// the table has no index of the name.
class ETDropIndexStatement : public ETDDLStatement
{
public:
    // An absent table or context raises "InvalidArgument".
    ETDropIndexStatement(const Support::orvel_wstring& indexName, Support::SharedPtr<DSIExtResultSet> table,
                         DSIExtDataEngineContext* engineContext);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_DROP_INDEX_STATEMENT; }
    Support::orvel_wstring GetLogString() const override;
    int64_t Execute() override;

private:
    Support::orvel_wstring m_indexName;
    Support::SharedPtr<DSIExtResultSet> m_table;
    DSIExtDataEngineContext* m_engineContext;
};

// DROP TABLE: through the data engine; "TableOrViewNotFound" (42S02) when
// the table does not exist.
class ETDropTableStatement : public ETDDLStatement
{
public:
    // An absent context raises "InvalidArgument".
    ETDropTableStatement(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                         const Support::orvel_wstring& tableName, DSIExtDataEngineContext* engineContext);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_DROP_TABLE_STATEMENT; }
    Support::orvel_wstring GetLogString() const override;
    int64_t Execute() override;

private:
    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_tableName;
    DSIExtDataEngineContext* m_engineContext;
};

} // namespace SQLEngine
} // namespace Orvel
