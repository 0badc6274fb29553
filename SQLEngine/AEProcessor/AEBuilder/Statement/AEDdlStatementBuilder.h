#pragma once

#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/DSIExt/TableConstraint.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class IColumnFactory;

// CREATE TABLE, DROP TABLE, CREATE INDEX and DROP INDEX statements. The
// builder checks that the data source supports the statement and is
// writable, resolves the table's names and checks its existence, and
// prepares what the data engine needs later: the table definition of
// CREATE TABLE, the opened table of the index statements. Nothing is created
// or dropped here.
class AEDdlStatementBuilder : public AEStatementBuilderBase
{
public:
    using AEStatementBuilderBase::AEStatementBuilderBase;

    // PS_NT_CREATE_INDEX_STATEMENT, PS_NT_CREATE_TABLE_STATEMENT,
    // PS_NT_DROP_INDEX_STATEMENT or PS_NT_DROP_TABLE_STATEMENT. The support
    // check comes first, then the read-only check, then the shapes.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // The column of a PS_NT_COLUMN_DEFINITION, made by the factory from the
    // type name and its parameters as written; isPrimaryKey, when given, says
    // whether the definition declares the column the primary key.
    Support::AutoPtr<DSI::IColumn> BuildColumnDefinition(const Support::orvel_wstring& catalogName,
                                                         const Support::orvel_wstring& schemaName,
                                                         const Support::orvel_wstring& tableName,
                                                         PSParseNode* node, IColumnFactory* factory,
                                                         bool* isPrimaryKey = nullptr);
    // A PRIMARY KEY or UNIQUE constraint over positions in the columns:
    // "ColumnNotFound" for a name that matches no column.
    Support::AutoPtr<TableConstraint>
    BuildTableConstraint(PSParseNode* node, DSI::DSIResultSetColumns& columns, bool isCaseSensitive);

private:
    void BuildCreateTable(PSNonTerminalParseNode* node);
    void BuildCreateIndex(PSNonTerminalParseNode* node);
    void BuildDropIndex(PSNonTerminalParseNode* node);
    void BuildDropTable(PSNonTerminalParseNode* node);

    // The names of a PS_NT_TABLE_NAME, catalog and schema resolved (the
    // current catalog filled in).
    void ReadTableName(PSParseNode* node, Support::orvel_wstring& catalogName,
                       Support::orvel_wstring& schemaName, Support::orvel_wstring& tableName);
    // "TableOrViewNotFound" unless the table exists and opens for writing.
    Support::SharedPtr<DSIExtResultSet> OpenExistingTable(const Support::orvel_wstring& catalogName,
                                                          const Support::orvel_wstring& schemaName,
                                                          const Support::orvel_wstring& tableName);
    // Connection property 57 is 3.
    bool IsCaseSensitive();
    // The bits of a 32-bit connection property; the refusal when one is clear.
    void RequireSupport(int32_t propertyId, uint32_t bit, int32_t errorKey);
};

} // namespace SQLEngine
} // namespace Orvel
