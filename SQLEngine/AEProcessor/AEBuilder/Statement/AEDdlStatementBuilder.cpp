/*
 * Builds the statement trees for creating and dropping tables and indexes. The visitor picks one
 * build method by node type, and each of them follows the same order: the connection must support
 * the statement and be writable, then the node's shape is checked, the names are resolved and the
 * table is looked up. CREATE TABLE gathers columns and constraints into a TableSpecification,
 * while the index statements carry the opened table with them. No table or index is created or
 * dropped here; the methods only set m_result or throw.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEDdlStatementBuilder.h"

#include "SQLEngine/AETree/AEColumnName.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExt/IColumnFactory.h"
#include "SQLEngine/DSIExt/TableDefinition.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/AutoVector.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Statement/AEDdlStatementBuilder.cpp";

// Keys of the connection properties read below. The first three hold bit masks tested by
// RequireSupport; the last holds a single code that IsCaseSensitive compares.
constexpr int32_t CONNECTION_PROPERTY_CREATE_TABLE = 34;
constexpr int32_t CONNECTION_PROPERTY_INDEX = 44;
constexpr int32_t CONNECTION_PROPERTY_DROP_TABLE = 52;
constexpr int32_t CONNECTION_PROPERTY_IDENTIFIER_CASE = 57;

// Masks that belong to different properties, which is why values repeat. CREATE TABLE and its
// constraints share one property: 0x1001 allows both, 0x1 only tables without key or unique
// constraints. Creating and dropping an index also share one, with a bit each.
constexpr uint32_t CREATE_TABLE_SUPPORTED = 0x1;
constexpr uint32_t TABLE_CONSTRAINTS_SUPPORTED = 0x1000;
constexpr uint32_t CREATE_INDEX_SUPPORTED = 0x1;
constexpr uint32_t DROP_INDEX_SUPPORTED = 0x2;
constexpr uint32_t DROP_TABLE_SUPPORTED = 0x1;
constexpr uint16_t IDENTIFIER_CASE_SENSITIVE = 3;

// Nullability of a column as ODBC codes it.
constexpr int32_t COLUMN_NO_NULLS = 0;
constexpr int32_t COLUMN_NULLABLE = 1;
constexpr int32_t COLUMN_NULLABILITY_UNKNOWN = 2;

// Returns the name by value, so that comparisons can use it inside an expression.
orvel_wstring ColumnName(DSI::IColumn* column)
{
    orvel_wstring name;
    column->GetName(name);
    return name;
}

// Being noreturn, it can end a path in a function that returns a value.
[[noreturn]] void RaiseWithName(int32_t errorKey, const orvel_wstring& name)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(errorKey), {name});
}

// The position of the column an identifier of a key or index column list
// names (AEColumnNameMatcher); "ColumnNotFound" with the settled name when
// none.
uint16_t FindNamedColumn(const PSParseNode* identifier, const orvel_wstring& settledName,
                         DSI::IColumns& columns, bool isCaseSensitive)
{
    // The match works on the text as written together with its quoting; the settled name serves
    // only the error message.
    AEColumnName reference;
    reference.m_columnName = AEParseTreeVisitor::OptionalText(identifier);
    reference.m_isColumnQuoted = AEParseTreeVisitor::IsQuotedIdentifier(identifier);
    AEColumnNameMatcher matcher(reference, isCaseSensitive);
    // The loop does not stop at a match: the matcher is offered all the columns before it is asked
    // for its choice.
    for (uint16_t j = 0; j < columns.GetColumnCount(); ++j)
    {
        matcher.Offer(ColumnName(columns.GetColumn(j)), j);
    }
    uint16_t position = 0;
    // An empty name is refused before the matcher is asked, so it cannot select a column.
    if (reference.m_columnName.IsEmpty() || !matcher.GetFound(position))
    {
        RaiseWithName(ColumnNotFound, settledName);
    }
    return position;
}

} // namespace

void AEDdlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    switch (node->GetNonTerminalType())
    {
    case PS_NT_CREATE_INDEX_STATEMENT:
        BuildCreateIndex(node);
        return;
    case PS_NT_CREATE_TABLE_STATEMENT:
        BuildCreateTable(node);
        return;
    case PS_NT_DROP_INDEX_STATEMENT:
        BuildDropIndex(node);
        return;
    case PS_NT_DROP_TABLE_STATEMENT:
        BuildDropTable(node);
        return;
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

// One set bit of the mask is enough to pass. The caller chooses the error, so the same property
// can give different messages for different statements.
void AEDdlStatementBuilder::RequireSupport(int32_t propertyId, uint32_t bit, int32_t errorKey)
{
    if (0 == (GetDataEngine()->GetContext()->GetConnectionProperty(propertyId)->GetUInt32Value() & bit))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(errorKey), {});
    }
}

// Only the code 3 counts as case-sensitive; any other value makes column names match without
// regard to case unless they are quoted.
bool AEDdlStatementBuilder::IsCaseSensitive()
{
    return IDENTIFIER_CASE_SENSITIVE == GetDataEngine()
                                            ->GetContext()
                                            ->GetConnectionProperty(CONNECTION_PROPERTY_IDENTIFIER_CASE)
                                            ->GetUInt16Value();
}

// Fills the three names from the settled form of the identifiers. Unlike AETableNameBuilder, it
// tries no other spelling and opens nothing, so the DDL statements work on exactly the name that
// results.
void AEDdlStatementBuilder::ReadTableName(PSParseNode* node, orvel_wstring& catalogName,
                                          orvel_wstring& schemaName, orvel_wstring& tableName)
{
    // A table name: 0 the qualifier (null, or 0 catalog and 1 schema), 1 the
    // table identifier.
    if (!IsNonTerminal(node, PS_NT_TABLE_NAME) || (2 != node->GetChildCount()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    DSIExtDataEngineContext* context = GetDataEngine()->GetContext();
    // Cleared first, so that without a qualifier the resolving below starts from absent names and
    // not from what the caller's strings held.
    catalogName = orvel_wstring();
    schemaName = orvel_wstring();
    PSParseNode* qualifier = node->GetChild(0);
    if (!IsAbsent(qualifier))
    {
        if (2 != qualifier->GetChildCount())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        catalogName = IdentifierName(qualifier->GetChild(0), context);
        schemaName = IdentifierName(qualifier->GetChild(1), context);
    }
    tableName = IdentifierName(node->GetChild(1), context);
    // Runs after both parts are read, since it completes whichever of them is missing.
    context->ResolveCatalogAndSchema(catalogName, schemaName, true);
}

// Used by both index statements, which hand the open table on to their tree node. The names must
// already be resolved by ReadTableName.
SharedPtr<DSIExtResultSet> AEDdlStatementBuilder::OpenExistingTable(const orvel_wstring& catalogName,
                                                                    const orvel_wstring& schemaName,
                                                                    const orvel_wstring& tableName)
{
    if (!GetDataEngine()->DoesTableExist(catalogName, schemaName, tableName))
    {
        RaiseWithName(TableOrViewNotFound, tableName);
    }
    SharedPtr<DSIExtResultSet> table =
        GetDataEngine()->OpenTableByExactName(catalogName, schemaName, tableName, TABLE_OPEN_READ_WRITE);
    // The table may have gone since it was found.
    if (table.IsNull())
    {
        RaiseWithName(TableOrViewNotFound, tableName);
    }
    return table;
}

// Support and writability are checked before the tree is read, so a connection that cannot create
// tables gets that error whatever the definition contains. The columns are completed before the
// table constraints, because those refer to columns by position.
void AEDdlStatementBuilder::BuildCreateTable(PSNonTerminalParseNode* node)
{
    // CREATE TABLE: 0 table name, 1 column definitions, 2 table constraints
    // or null.
    RequireSupport(CONNECTION_PROPERTY_CREATE_TABLE, CREATE_TABLE_SUPPORTED, CreateTableNotSupported);
    GetDataEngine()->GetContext()->CheckWritable(orvel_wstring(u"CREATE"));
    if ((3 != node->GetChildCount()) || IsAbsent(node->GetChild(0)) || IsAbsent(node->GetChild(1)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    orvel_wstring catalogName;
    orvel_wstring schemaName;
    orvel_wstring tableName;
    ReadTableName(node->GetChild(0), catalogName, schemaName, tableName);
    // Checked before any column is built, so an existing table is reported ahead of errors in the
    // definitions.
    if (GetDataEngine()->DoesTableExist(catalogName, schemaName, tableName))
    {
        RaiseWithName(TableOrViewAlreadyExists, tableName);
    }
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    IColumnFactory* factory = GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetColumnFactory();
    // Without a column factory no column can be made; this is a matter of the provider's setup,
    // not of the statement, hence the different exception.
    if (nullptr == factory)
    {
        throw SEInvalidOperationException("BuildCreateTable", SOURCE_UNIT, __LINE__);
    }
    const bool isCaseSensitive = IsCaseSensitive();
    PSParseNode* definitions = node->GetChild(1);
    // A quoted name repeats only a name equal to it (two unquoted names
    // follow the case rule).
    std::vector<bool> isQuoted;
    // A primary key declared with its column, as PRIMARY KEY (column) after
    // the columns.
    AutoVector<TableConstraint> constraints;
    for (uint64_t i = 0; i < definitions->GetChildCount(); ++i)
    {
        bool isPrimaryKey = false;
        AutoPtr<DSI::IColumn> column = BuildColumnDefinition(
            catalogName, schemaName, tableName, definitions->GetChild(i), factory, &isPrimaryKey);
        if (isPrimaryKey)
        {
            // The position is the loop index, because each definition adds exactly one column in
            // written order.
            constraints.push_back(new PrimaryKeyConstraint({static_cast<uint16_t>(i)}));
        }
        // Kept in step with the columns by index. The entry must be pushed before the comparison
        // below, which reads isQuoted[i].
        isQuoted.push_back(IsQuotedIdentifier(definitions->GetChild(i)->GetChild(0)));
        const orvel_wstring name = ColumnName(column.Get());
        for (uint16_t j = 0; j < columns->GetColumnCount(); ++j)
        {
            // Case is ignored only if the connection ignores it and neither name is quoted: a and
            // A clash when both are unquoted, but are two columns as soon as one is quoted.
            if (name.IsEqual(ColumnName(columns->GetColumn(j)),
                             isCaseSensitive || isQuoted[i] || isQuoted[j]))
            {
                RaiseWithName(NonUniqueColRef, name);
            }
        }
        // Added only after the comparison, so that a column is not compared with itself. Detach
        // hands the column over to the list.
        columns->AddColumn(column.Detach());
    }
    PSParseNode* constraintList = node->GetChild(2);
    // A primary key written with its column needs the same support as one in the constraint list.
    // A table with neither passes without the second bit.
    if (!constraints.empty() || !IsAbsent(constraintList))
    {
        RequireSupport(CONNECTION_PROPERTY_CREATE_TABLE, TABLE_CONSTRAINTS_SUPPORTED,
                       TableConstraintNotSupported);
    }
    if (!IsAbsent(constraintList))
    {
        for (uint64_t i = 0; i < constraintList->GetChildCount(); ++i)
        {
            constraints.push_back(
                BuildTableConstraint(constraintList->GetChild(i), *columns, isCaseSensitive).Detach());
        }
    }
    // Counts keys from both places: id INTEGER PRIMARY KEY followed by PRIMARY KEY (id) makes 2
    // and is refused, although both name the same column. UNIQUE constraints are not counted and
    // may repeat.
    size_t primaryKeys = 0;
    for (const TableConstraint* constraint : constraints)
    {
        primaryKeys += (TABLE_CONSTRAINT_PRIMARY_KEY == constraint->GetConstraintKind()) ? 1 : 0;
    }
    if (primaryKeys > 1)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(MultiplePrimaryKeys), {});
    }
    // The column list moves into the specification, so columns must not be used after this line.
    SharedPtr<TableSpecification> table(new TableSpecification(
        AutoPtr<DSI::IColumns>(std::move(columns)), constraints, catalogName, schemaName, tableName));
    m_result.Reset(new AECreateTable(table));
}

// Reads one definition and leaves the making of the column to the factory. isPrimaryKey is only
// ever set to true, so the caller must start it at false; it may be null when the answer is not
// wanted.
AutoPtr<DSI::IColumn> AEDdlStatementBuilder::BuildColumnDefinition(const orvel_wstring& catalogName,
                                                                   const orvel_wstring& schemaName,
                                                                   const orvel_wstring& tableName,
                                                                   PSParseNode* node, IColumnFactory* factory,
                                                                   bool* isPrimaryKey)
{
    // A column definition: 0 name, 1 data type, 2 column constraint or null;
    // the data type: 0 the type, 1 its attribute list or null.
    if (!IsNonTerminal(node, PS_NT_COLUMN_DEFINITION) || (3 != node->GetChildCount()) ||
        IsAbsent(node->GetChild(1)) || (2 != node->GetChild(1)->GetChildCount()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const orvel_wstring columnName = IdentifierName(node->GetChild(0), GetDataEngine()->GetContext());
    PSParseNode* type = node->GetChild(1)->GetChild(0);
    orvel_wstring typeName;
    std::vector<orvel_wstring> parameters;
    // Stays unknown when the definition writes neither NULL nor NOT NULL, which leaves the
    // decision to the factory.
    int32_t nullable = COLUMN_NULLABILITY_UNKNOWN;
    if ((nullptr != type) && (PS_DT_INTERVAL_DATATYPE == type->GetNodeType()))
    {
        // An interval node carries its type and precisions itself instead of in an attribute list.
        // The order matters to the factory: INTERVAL DAY(3) TO SECOND(2) gives the parameters "3"
        // and "2".
        const PSIntervalDataTypeParseNode* interval = static_cast<const PSIntervalDataTypeParseNode*>(type);
        typeName = SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(interval->GetSqlType());
        parameters.push_back(NumberConverter::ConvertInt32ToWString(interval->GetLeadingPrecision()));
        parameters.push_back(NumberConverter::ConvertInt32ToWString(interval->GetFractionalPrecision()));
        // Interval columns are always nullable, whatever the definition says.
        nullable = COLUMN_NULLABLE;
    }
    else
    {
        typeName = OptionalText(type);
        PSParseNode* attributes = node->GetChild(1)->GetChild(1);
        if (!IsAbsent(attributes))
        {
            // Attributes are passed on as text in written order: DECIMAL(10, 2) gives "10" and
            // "2".
            for (uint64_t i = 0; i < attributes->GetChildCount(); ++i)
            {
                parameters.push_back(OptionalText(attributes->GetChild(i)));
            }
        }
        PSParseNode* constraints = node->GetChild(2);
        const uint64_t count = IsAbsent(constraints) ? 0 : constraints->GetChildCount();
        // No constraint node at all is normal; one that is present but has no children is
        // malformed.
        if (!IsAbsent(constraints) && (0 == count))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        for (uint64_t i = 0; i < count; ++i)
        {
            PSParseNode* flag = constraints->GetChild(i);
            if ((nullptr == flag) || (PS_DT_FLAG != flag->GetNodeType()))
            {
                RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
            }
            // The flags are taken in written order, and PRIMARY KEY leaves the nullability as it
            // is.
            switch (flag->GetFlagValue())
            {
            case PS_FLAG_NULL:
                nullable = COLUMN_NULLABLE;
                break;
            case PS_FLAG_NOT_NULL:
                nullable = COLUMN_NO_NULLS;
                break;
            case PS_FLAG_PRIMARY_KEY:
                // Two in one definition declare one key.
                if (nullptr != isPrimaryKey)
                {
                    *isPrimaryKey = true;
                }
                break;
            default:
                RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
            }
        }
    }
    // Neither the type name nor the number of parameters is checked here; both go to the factory
    // as read.
    return factory->CreateColumn(catalogName, schemaName, tableName, columnName, typeName, parameters,
                                 nullable);
}

// Turns the column names into zero-based positions in the new table, in the order of the
// constraint: with columns id, name, city, UNIQUE (city, id) becomes {2, 0}. The column list must
// be complete by now, or a valid name would be reported as not found.
AutoPtr<TableConstraint> AEDdlStatementBuilder::BuildTableConstraint(PSParseNode* node,
                                                                     DSI::DSIResultSetColumns& columns,
                                                                     bool isCaseSensitive)
{
    // A table constraint: 0 the kind flag, 1 the column-name list.
    if ((nullptr == node) || (2 != node->GetChildCount()) ||
        (PS_DT_FLAG != node->GetChild(0)->GetNodeType()) || IsAbsent(node->GetChild(1)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* names = node->GetChild(1);
    std::vector<uint16_t> positions;
    for (uint64_t i = 0; i < names->GetChildCount(); ++i)
    {
        PSParseNode* identifier = names->GetChild(i);
        positions.push_back(FindNamedColumn(
            identifier, IdentifierName(identifier, GetDataEngine()->GetContext()), columns, isCaseSensitive));
    }
    // Only the two key kinds are known; another flag counts as a malformed tree.
    switch (node->GetChild(0)->GetFlagValue())
    {
    case PS_FLAG_UNIQUE:
        return AutoPtr<TableConstraint>(new UniqueConstraint(positions));
    case PS_FLAG_PRIMARY_KEY:
        return AutoPtr<TableConstraint>(new PrimaryKeyConstraint(positions));
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

// The table is opened before the column list is read, because the listed names are looked up among
// its columns. The collected index columns keep the written order.
void AEDdlStatementBuilder::BuildCreateIndex(PSNonTerminalParseNode* node)
{
    // CREATE INDEX: 0 UNIQUE flag or null, 1 index type or null, 2 index
    // name, 3 table name, 4 the order column list.
    RequireSupport(CONNECTION_PROPERTY_INDEX, CREATE_INDEX_SUPPORTED, CreateIndexNotSupported);
    GetDataEngine()->GetContext()->CheckWritable(orvel_wstring(u"CREATE"));
    if ((5 != node->GetChildCount()) || IsAbsent(node->GetChild(2)) || IsAbsent(node->GetChild(3)) ||
        IsAbsent(node->GetChild(4)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    bool isUnique = false;
    PSParseNode* uniqueFlag = node->GetChild(0);
    if (!IsAbsent(uniqueFlag))
    {
        // The slot may hold nothing but UNIQUE, so any other node is refused instead of being read
        // as a plain index.
        if ((PS_DT_FLAG != uniqueFlag->GetNodeType()) || (PS_FLAG_UNIQUE != uniqueFlag->GetFlagValue()))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        isUnique = true;
    }
    // The index type is optional and is passed on as written, without a check here.
    const orvel_wstring indexType = OptionalText(node->GetChild(1));
    const orvel_wstring indexName = IdentifierName(node->GetChild(2), GetDataEngine()->GetContext());
    orvel_wstring catalogName;
    orvel_wstring schemaName;
    orvel_wstring tableName;
    ReadTableName(node->GetChild(3), catalogName, schemaName, tableName);
    SharedPtr<DSIExtResultSet> table = OpenExistingTable(catalogName, schemaName, tableName);
    PSParseNode* orderColumns = node->GetChild(4);
    if (!IsNonTerminal(orderColumns, PS_NT_ORDER_COLUMN_LIST) || (0 == orderColumns->GetChildCount()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    DSI::IColumns* tableColumns = table->GetSelectColumns();
    const bool isCaseSensitive = IsCaseSensitive();
    std::vector<DSIExtIndexColumn> indexColumns;
    for (uint64_t i = 0; i < orderColumns->GetChildCount(); ++i)
    {
        // An order column: 0 the column identifier, 1 ASC, DESC or null.
        PSParseNode* orderColumn = orderColumns->GetChild(i);
        if ((nullptr == orderColumn) || (2 != orderColumn->GetChildCount()))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        PSParseNode* identifier = orderColumn->GetChild(0);
        const orvel_wstring name = IdentifierName(identifier, GetDataEngine()->GetContext());
        // Tested inside the loop, so that a table without column information is reported with the
        // name of the first listed column.
        if (nullptr == tableColumns)
        {
            RaiseWithName(ColumnNotFound, name);
        }
        DSI::IColumn* column =
            tableColumns->GetColumn(FindNamedColumn(identifier, name, *tableColumns, isCaseSensitive));
        // Compares the names of the columns found, not the words written. If id and ID both lead
        // to the same column, the second is refused; an exact comparison is enough, since both
        // names come from the table.
        for (DSIExtIndexColumn& collected : indexColumns)
        {
            if (ColumnName(column).IsEqual(ColumnName(&collected), true))
            {
                RaiseWithName(NonUniqueColRef, name);
            }
        }
        // An order that is not written stays distinct from a written ASC, so the tree node can
        // tell the two apart.
        int32_t sortOrder = INDEX_COLUMN_NO_ORDER;
        PSParseNode* ordering = orderColumn->GetChild(1);
        if (!IsAbsent(ordering))
        {
            // A node that is not a flag becomes PS_FLAG_ALL, which fits neither branch below and
            // so ends in the parse tree error.
            const PSFlagValue flag =
                (PS_DT_FLAG == ordering->GetNodeType()) ? ordering->GetFlagValue() : PS_FLAG_ALL;
            if (PS_FLAG_ASC == flag)
            {
                sortOrder = INDEX_COLUMN_ASCENDING;
            }
            else if (PS_FLAG_DESC == flag)
            {
                sortOrder = INDEX_COLUMN_DESCENDING;
            }
            else
            {
                RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
            }
        }
        // Added after the duplicate check, so that a column is compared only with those listed
        // before it.
        indexColumns.emplace_back(column, sortOrder);
    }
    m_result.Reset(new AECreateIndex(indexName, indexColumns, indexType, isUnique, table));
}

// Only the table is looked up here; whether it has an index of this name is not checked. The open
// table goes into the tree node with the index name.
void AEDdlStatementBuilder::BuildDropIndex(PSNonTerminalParseNode* node)
{
    // DROP INDEX: 0 index name, 1 table name.
    RequireSupport(CONNECTION_PROPERTY_INDEX, DROP_INDEX_SUPPORTED, DropIndexNotSupported);
    GetDataEngine()->GetContext()->CheckWritable(orvel_wstring(u"DROP"));
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const orvel_wstring indexName = IdentifierName(node->GetChild(0), GetDataEngine()->GetContext());
    orvel_wstring catalogName;
    orvel_wstring schemaName;
    orvel_wstring tableName;
    ReadTableName(node->GetChild(1), catalogName, schemaName, tableName);
    m_result.Reset(new AEDropIndex(indexName, OpenExistingTable(catalogName, schemaName, tableName)));
}

// The tree node receives the resolved names alone, with no open table.
void AEDdlStatementBuilder::BuildDropTable(PSNonTerminalParseNode* node)
{
    // DROP TABLE: 0 table name; the table is looked up, never opened for
    // writing.
    RequireSupport(CONNECTION_PROPERTY_DROP_TABLE, DROP_TABLE_SUPPORTED, DropTableNotSupported);
    GetDataEngine()->GetContext()->CheckWritable(orvel_wstring(u"DROP"));
    if (!HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    orvel_wstring catalogName;
    orvel_wstring schemaName;
    orvel_wstring tableName;
    ReadTableName(node->GetChild(0), catalogName, schemaName, tableName);
    // Reports a missing table while the statement is being built, before a tree node for it
    // exists.
    if (!GetDataEngine()->DoesTableExist(catalogName, schemaName, tableName))
    {
        RaiseWithName(TableOrViewNotFound, tableName);
    }
    m_result.Reset(new AEDropTable(catalogName, schemaName, tableName));
}

} // namespace SQLEngine
} // namespace Orvel
