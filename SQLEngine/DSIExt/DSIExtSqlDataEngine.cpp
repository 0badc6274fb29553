/*
 * Turns SQL text into a query executor and builds the catalog results of a data engine, with
 * refusals or empty answers where a data store has nothing to offer. Text is parsed to a parse
 * tree, built into a statement tree against a fresh context, and handed to an executor that owns
 * it. A second path computes a statement's values by themselves, through small helper statements
 * built the same way. Catalog requests go from a table id to a metadata source, then to a result
 * sorted by that id's key columns. Both sides share the property map and the current context; the
 * context has to be created before anything that builds or executes a statement.
 */
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilder.h"

#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/TableTypesMetadataSource.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "SQLEngine/AETree/AEGraphVizLogVisitor.h"
#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "SQLEngine/Parser/PSAssignedValues.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSParseTreeLog.h"
#include "SQLEngine/Parser/PSParser.h"
#include "Support/DiagState.h"
#include "Support/DiskFile.h"
#include "Support/OrvelSettingReader.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/DSIExtCustomAggregateFn.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtCustomScalarFn.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/DSIExt/DSIExtPassdownInformation.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtCatalogSchemasOnlyMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtCatalogsOnlyMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtColumnsMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtPrimaryKeysMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtProcedureColumnsMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtProceduresMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtSchemasOnlyMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtStatisticsMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtTablesMetadataSource.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/Variant.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// SQL_NULL_COLLATION of the connection.
constexpr int32_t CONNECTION_PROPERTY_NULL_COLLATION = 89;

const char* const LOG_NAMESPACE = "Orvel::SQLEngine";
// The rule after a tree log's header word.
constexpr size_t TREE_LOG_RULE_LENGTH = 58;
// Every record, traces included.
constexpr int32_t TRACE_LOG_LEVEL = 6;
// Ids into the property map; the constructor's default table is indexed by the same numbers.
constexpr int32_t ENGINE_PROPERTY_AE_TREE_LOG = 4;
constexpr int32_t ENGINE_PROPERTY_SKIP_LIMIT_CHECKS = 6;
constexpr int32_t ENGINE_PROPERTY_PARSE_TREE_LOG = 7;
// Bits of the AE-tree log mask read here.
constexpr uint32_t AE_TREE_LOG_PRE_OPTIMIZE = 1;
// Tested only once the pre-optimize bit is found set: a mask of 17 writes both the log and the
// graph, while 16 alone writes neither.
constexpr uint32_t AE_TREE_LOG_GRAPHVIZ = 16;

} // namespace

// The null test sits in the base initializer so that a missing statement is refused before the
// base class is constructed with it.
DSIExtSqlDataEngine::DSIExtSqlDataEngine(IStatement* statement, bool storeDefaults)
    : DSIDataEngine((nullptr != statement) ? statement
                                           : throw SEInvalidArgumentException(
                                                 "DSIExtSqlDataEngine", "DSIExtSqlDataEngine", __LINE__))
{
    // Without defaults the map gets no entries here, so a property has to be set before
    // GetProperty can return it.
    if (!storeDefaults)
    {
        return;
    }
    // Every value but the log mask and the parameter lengths (0) is
    // "Y" or "N".
    static const char16_t* const s_defaults[] = {u"N", u"Y", u"N", u"Y", nullptr, u"Y",    u"N",
                                                 u"N", u"N", u"N", u"Y", u"Y",    nullptr, nullptr};
    // The position in the table is the property id, so entries must not be reordered: position 4
    // is the AE-tree log mask (0), position 6 the skip-limit-checks switch ("N") and position 7
    // the parse-tree log ("N").
    for (int32_t id = 0; id < static_cast<int32_t>(sizeof(s_defaults) / sizeof(s_defaults[0])); ++id)
    {
        SetProperty(id, (nullptr == s_defaults[id])
                            ? AttributeData::MakeNewUInt32AttributeData(0)
                            : AttributeData::MakeNewWStringAttributeData(orvel_wstring(s_defaults[id])));
    }
}

DSIExtSqlDataEngine::~DSIExtSqlDataEngine()
{
    // Gives back the reference taken in CreateContext; there is none if no statement was ever
    // prepared or read.
    if (nullptr != m_context)
    {
        m_context->Release();
    }
}

SharedPtr<DSIExtCustomScalarFn> DSIExtSqlDataEngine::OpenCustomScalarFn(const orvel_wstring&, uint64_t)
{
    // A null pointer for whatever name is asked: this class brings no scalar functions of its own.
    return SharedPtr<DSIExtCustomScalarFn>();
}

SharedPtr<DSIExtCustomAggregateFn> DSIExtSqlDataEngine::OpenCustomAggregateFn(const orvel_wstring&, int32_t,
                                                                              uint64_t)
{
    return SharedPtr<DSIExtCustomAggregateFn>();
}

AutoPtr<DSIExtCustomBehaviorProvider> DSIExtSqlDataEngine::CreateCustomBehaviorProvider()
{
    // The caller owns the provider; a new one is made on each call.
    return AutoPtr<DSIExtCustomBehaviorProvider>(new DSIExtCustomBehaviorProvider());
}

// Hands out the current context without adding a reference. The pointer can go stale at the next
// CreateContext, which releases the engine's hold on the old one, so it should not be kept across
// a new preparation.
DSIExtDataEngineContext* DSIExtSqlDataEngine::GetContext() const
{
    if (nullptr == m_context)
    {
        throw SEInvalidOperationException("GetContext", "SQLEngine/DSIExt/DSIExtSqlDataEngine.cpp", __LINE__);
    }
    return m_context;
}

// Replaces the context, so that parameters and other state gathered for one statement do not mix
// with the next.
DSIExtDataEngineContext* DSIExtSqlDataEngine::CreateContext()
{
    DSIExtDataEngineContext* context = new DSIExtDataEngineContext(GetParentStatement(), this);
    context->Retain();
    // The old context is released only after the new one exists and is retained; if the
    // construction throws, the engine still has its previous context.
    if (nullptr != m_context)
    {
        m_context->Release();
    }
    m_context = context;
    return m_context;
}

namespace {

// The header line of each tree in a tree log.
void LogTreeHeader(DSI::DSILog& log, const char* title)
{
    // Title and rule share one line, the rule being 58 equals signs.
    log.LogTrace(LOG_NAMESPACE, "DSIExtSqlDataEngine", "Prepare", "%s%s", title,
                 std::string(TREE_LOG_RULE_LENGTH, '=').c_str());
}

} // namespace

// Converts the text to the parser's form and drops the wide copy at once, so a long statement is
// not held twice during the parse. The converted text is local, hence false: PrepareText may free
// it too.
AutoPtr<IQueryExecutor> DSIExtSqlDataEngine::Prepare(orvel_wstring sqlText)
{
    std::string text = PSParser::ToScanText(sqlText);
    sqlText.Clear();
    return PrepareText(text, false);
}

// Runs parse, build and executor creation in that order. With isTextKept false the caller's string
// is empty afterwards; a caller that still needs the text has to pass true.
AutoPtr<IQueryExecutor> DSIExtSqlDataEngine::PrepareText(std::string& utf8Text, bool isTextKept)
{
    const bool skipLimitChecks = IsPropertyExactlyYes(ENGINE_PROPERTY_SKIP_LIMIT_CHECKS);
    AutoPtr<PSParseResult> parsed =
        PSParser::ParseStatement(GetParentStatement()->GetParentConnection(), utf8Text, skipLimitChecks);
    if (!isTextKept)
    {
        // Swapping with an empty temporary gives the buffer back now, where clear() could keep its
        // capacity until the string is destroyed.
        std::string().swap(utf8Text);
    }
    // Made after the parse, so a text the parser rejects with an exception leaves the earlier
    // context in place, and before the build, whose input parameters are read from it below.
    DSIExtDataEngineContext* context = CreateContext();
    if (IsPropertyExactlyYes(ENGINE_PROPERTY_PARSE_TREE_LOG))
    {
        PSParseTreeLog log(orvel_wstring(u"ParseTree.log"));
        log.SetLogLevel(TRACE_LOG_LEVEL);
        log.SetLogNamespace(LOG_NAMESPACE);
        LogTreeHeader(log, "ParseTree ");
        log.LogParseTree(parsed->GetRoot());
    }
    AutoPtr<AEStatement> statement = BuildStatement(parsed->GetRoot());
    // The statement tree holds what it needs of the parse tree (a long
    // literal's text among it).
    parsed.Reset();
    // Parameter types are settled while the tree is as the builder made it.
    for (AEParameter* parameter : context->GetInputParameters())
    {
        // Called for its effect; the returned metadata is not used here.
        parameter->GetMetadata();
    }
    // The mask comes from the context's view of the engine properties, unlike the two switches
    // above, which are read from the engine itself.
    const uint32_t mask = context->GetEngineProperty(ENGINE_PROPERTY_AE_TREE_LOG)->GetUInt32Value();
    if (0 != (mask & AE_TREE_LOG_PRE_OPTIMIZE))
    {
        AETreeLog log(orvel_wstring(u"AETree.log"));
        LogTreeHeader(log, "Pre-Optimize ");
        log.LogTree(statement.Get());
        if (0 != (mask & AE_TREE_LOG_GRAPHVIZ))
        {
            DiskFile file(orvel_wstring(OrvelSettingReader::GetLogPath()) + u"AETreePreOptimize.dot",
                          FILE_MODE_WRITE);
            AEGraphVizLogVisitor::WriteTree(&file, statement.Get());
        }
    }
    AutoPtr<AEStatements> statements(new AEStatements());
    statements->AddStatement(std::move(statement));
    // Ownership of the tree passes to the executor here, so the logging above has to come first.
    return CreateQueryExecutor(std::move(statements));
}

// Computes the values a statement contains without running the statement, so that a value in error
// is reported even if the engine refuses other parts of it. It works in two stages: first the
// parts that need no rows and the compared values, each in a helper statement, then the whole
// statement with refused values replaced by NULL. The text is parsed twice and left unchanged by
// this method.
void DSIExtSqlDataEngine::ReadValuesBesideRefusals(std::string& utf8Text)
{
    DSI::IConnection* connection = GetParentStatement()->GetParentConnection();
    const bool skipLimitChecks = IsPropertyExactlyYes(ENGINE_PROPERTY_SKIP_LIMIT_CHECKS);
    {
        // A parse of its own: the reading below puts NULL in place of values.
        AutoPtr<PSParseResult> parts = PSParser::ParseStatement(connection, utf8Text, skipLimitChecks);
        if (!parts.IsNull())
        {
            ComputeRowFreeParts(parts->GetRoot());
            // A value compared with a column, or a part of a SET value, is
            // read as written into the column: one its type does not hold is
            // SQL's error, where CQL would compute it wrapped in that type
            // (and write or read another row).
            for (const PSAssignedValues::ComparedValue& compared :
                 PSAssignedValues::CollectComparedValues(*parts))
            {
                // A new INSERT for each value, since InsertInPlace alters the tree it is given. A
                // value that cannot be placed or built is passed over, but a data exception leaves
                // the method.
                AutoPtr<PSParseResult> insert =
                    ParseOwnText(orvel_wstring(u"INSERT INTO t (c) VALUES (NULL)"));
                if (!insert.IsNull() && PSAssignedValues::InsertInPlace(*insert, compared))
                {
                    ReadBuiltValues(*insert);
                }
            }
        }
    }
    AutoPtr<PSParseResult> parsed = PSParser::ParseStatement(connection, utf8Text, skipLimitChecks);
    // The helper statements above each installed a context of their own; this one serves all tries
    // of the loop below.
    CreateContext();
    AutoPtr<AEStatement> statement;
    while (statement.IsNull())
    {
        try
        {
            // If the build throws, statement stays null and the loop tries again with the altered
            // parse tree.
            statement = BuildStatement(parsed->GetRoot());
        }
        catch (const ErrorException& failure)
        {
            // The first message parameter names the column or function to blank out, so the list
            // is checked for being empty before it is indexed. Each round handles one error: with
            // two incompatible columns reported one after the other, the first two builds fail and
            // the third succeeds.
            const std::vector<orvel_wstring>& parameters = failure.GetMessageParameters();
            const orvel_wstring key = failure.GetMessageKey();
            const bool isReplaced =
                !parameters.empty() && (((orvel_wstring(u"IncompatibleInsertType") == key) &&
                                         PSAssignedValues::SetNullForColumn(*parsed, parameters[0])) ||
                                        ((orvel_wstring(u"InvalidScalarFnName") == key) &&
                                         PSAssignedValues::SetNullWhereCalled(*parsed, parameters[0])));
            if (!isReplaced)
            {
                // A refusal that cannot be replaced ends the reading without an error. This also
                // ends the loop, which would otherwise meet the same failure again.
                return;
            }
        }
    }
    // Reached only with a built statement; the values that were not replaced by NULL are computed
    // now.
    ReadStatementValues(std::move(statement));
}

// Walks the tree from the top and computes the largest parts it can. Once a node has been computed
// its children are skipped; if it cannot be built alone, the walk goes down. For a sum with one
// refused operand, the sum fails to build and each operand is then tried separately.
void DSIExtSqlDataEngine::ComputeRowFreeParts(PSParseNode* node)
{
    // The order of the tests matters: a leaf is also offered to ComputeAlone before the node type
    // ends the walk.
    if ((nullptr == node) || (PSAssignedValues::IsComputedWithoutRows(node) && ComputeAlone(node)) ||
        (PS_DT_NONTERMINAL != node->GetNodeType()))
    {
        return;
    }
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        ComputeRowFreeParts(node->GetChild(i));
    }
}

// Puts the value where the NULL of a fresh SELECT stands and reads that statement. False means it
// could not be parsed, placed or built, which tells the walk to try the children; a data exception
// goes through to the caller.
bool DSIExtSqlDataEngine::ComputeAlone(PSParseNode* value)
{
    AutoPtr<PSParseResult> select = ParseOwnText(orvel_wstring(u"SELECT NULL"));
    return !select.IsNull() && PSAssignedValues::SelectInPlaceOfNull(*select, value) &&
           ReadBuiltValues(*select);
}

// Parses one of the engine's fixed helper texts under the same limit setting as the user's
// statement. Callers test the result for null before using it.
AutoPtr<PSParseResult> DSIExtSqlDataEngine::ParseOwnText(const orvel_wstring& text)
{
    return PSParser::ParseStatement(GetParentStatement()->GetParentConnection(), text,
                                    IsPropertyExactlyYes(ENGINE_PROPERTY_SKIP_LIMIT_CHECKS));
}

// Builds a helper statement and computes its values. True means they were read, false that the
// statement could not be built. It replaces the engine's context, so a caller going on to build
// another statement makes a new one.
bool DSIExtSqlDataEngine::ReadBuiltValues(PSParseResult& parsed)
{
    CreateContext();
    AutoPtr<AEStatement> statement;
    try
    {
        statement = BuildStatement(parsed.GetRoot());
    }
    catch (const ErrorException& failure)
    {
        // A data exception during the build is already the answer sought, that the value is in
        // error, so it goes on to the caller. Other refusals concern only the helper statement.
        if (Support::IsDataExceptionState(failure.GetDiagState()))
        {
            throw;
        }
        return false;
    }
    // Outside the try block, so an error while computing, of whatever kind, reaches the caller and
    // is not turned into false.
    ReadStatementValues(std::move(statement));
    return true;
}

// Uses a temporary executor over the current context. The statement moves into it and is destroyed
// with it on return, and no result factories are built, since only the assigned values are read.
void DSIExtSqlDataEngine::ReadStatementValues(AutoPtr<AEStatement> statement)
{
    AutoPtr<AEStatements> statements(new AEStatements());
    statements->AddStatement(std::move(statement));
    DSIExtQueryExecutor executor(std::move(statements), GetContext(), GetParentStatement()->GetLog());
    executor.ReadAssignedValues();
}

AutoPtr<IQueryExecutor> DSIExtSqlDataEngine::CreateQueryExecutor(AutoPtr<AEStatements> statements)
{
    AutoPtr<DSIExtQueryExecutor> executor(
        new DSIExtQueryExecutor(std::move(statements), GetContext(), GetParentStatement()->GetLog()));
    // Run while the smart pointer still owns the executor, so a failure here frees it; only then
    // is it detached into the interface pointer.
    executor->BuildResultFactories();
    return AutoPtr<IQueryExecutor>(executor.Detach());
}

AutoPtr<DSIExtOperationHandlerFactory> DSIExtSqlDataEngine::CreateOperationHandlerFactory()
{
    // Null: this class has no operation handlers to offer.
    return AutoPtr<DSIExtOperationHandlerFactory>();
}

AutoPtr<DSIExtPassdownInformation> DSIExtSqlDataEngine::CreatePassdownInformation()
{
    return AutoPtr<DSIExtPassdownInformation>(new DSIExtPassdownInformation());
}

AutoPtr<AEStatement> DSIExtSqlDataEngine::BuildStatement(PSParseNode* root)
{
    // The builder gets the engine as well as the tree. A statement it refuses surfaces as an
    // exception, which the value-reading methods above depend on.
    return BuildAEStatement(root, this);
}

// Checks the id, picks a source, lets the base class wrap it into a result and sorts that result
// if the id has sort columns. A source passed by the caller is used as it is.
AutoPtr<IResult> DSIExtSqlDataEngine::CreateMetadataResult(int32_t tableId,
                                                           const DSIMetadataRestrictions& restrictions,
                                                           AutoPtr<DSIMetadataSource> source,
                                                           AutoVector<DSIMetadataColumn>& columns,
                                                           AutoVector<IMetadataFilter>& filters)
{
    // Checked first because the default source for an id without a case of its own is an empty
    // one: an invalid id would look like a catalog with no rows.
    if (!IsValidMetadataTableID(tableId))
    {
        RaiseInvalidMetadataTableID(tableId);
    }
    if (source.IsNull())
    {
        source = MakeDefaultMetadataSource(tableId, restrictions);
    }
    AutoPtr<IResult> result =
        DSIDataEngine::CreateMetadataResult(tableId, restrictions, std::move(source), columns, filters);
    // The result layer's columns carry the ODBC 3 names.
    const std::vector<DSIExtSortSpecification> sortColumns =
        GetMetadataSortColumns(tableId, true, restrictions);
    // Without keys the rows go out in the source's order and the copy into a sorted table is
    // spared.
    if (sortColumns.empty())
    {
        return result;
    }
    const uint32_t nullCollation = GetParentStatement()
                                       ->GetParentConnection()
                                       ->GetProperty(CONNECTION_PROPERTY_NULL_COLLATION)
                                       ->GetUInt32Value();
    // The wrapped result is read whole here, so an error while reading the source appears now and
    // not at the first fetch.
    return AutoPtr<IResult>(new DSIExtSortedResultSet(std::move(result), sortColumns, nullCollation));
}

// Lists the key columns of a catalog result, 0-based and most significant first, all ascending.
// Where the ODBC 3 list is the shorter one, rows equal in its keys keep the source's order;
// CreateMetadataResult asks for those lists only.
std::vector<DSIExtSortSpecification>
DSIExtSqlDataEngine::GetMetadataSortColumns(int32_t tableId, bool isOdbc3Metadata,
                                            const DSIMetadataRestrictions& restrictions)
{
    std::vector<uint16_t> columns;
    switch (tableId)
    {
    case METADATA_TABLES:
        // Table type comes first, then catalog, schema and name.
        columns = {3, 0, 1, 2};
        break;
    case METADATA_CATALOGS_ONLY:
    case METADATA_SPECIAL_COLUMNS:
        columns = {0};
        break;
    case METADATA_SCHEMAS_ONLY:
        // The single-purpose listings keep the column layout of the tables result, so the schema
        // is still column 1 and the table type column 3.
        columns = {1};
        break;
    case METADATA_TABLE_TYPES_ONLY:
        columns = {3};
        break;
    case METADATA_TABLE_PRIVILEGES:
        columns = isOdbc3Metadata ? std::vector<uint16_t>{0, 1, 2, 5} : std::vector<uint16_t>{0, 1, 2, 5, 4};
        break;
    case METADATA_COLUMNS:
        // Column 16 is the ordinal position. Without it, the columns of one table come out in the
        // order in which the source delivers them.
        columns = isOdbc3Metadata ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{0, 1, 2, 16};
        break;
    case METADATA_COLUMN_PRIVILEGES:
        // Catalog, schema, table, column and privilege: 8 columns either way.
        columns = {0, 1, 2, 3, 6};
        break;
    case METADATA_FOREIGN_KEYS:
        if (isOdbc3Metadata)
        {
            // Columns 4 to 6 name the foreign key's table, columns 0 to 2 the primary key's, and
            // column 8 is the position within the key.
            columns = {4, 5, 6};
        }
        else if (0 != restrictions.count(TAG_PK_TABLE_NAME))
        {
            columns = {4, 5, 6, 8};
        }
        else if (0 != restrictions.count(TAG_FK_TABLE_NAME))
        {
            columns = {0, 1, 2, 8};
        }
        break;
    case METADATA_PRIMARY_KEYS:
        columns = isOdbc3Metadata ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{0, 1, 2, 4};
        break;
    case METADATA_STATISTICS:
        // Not in column order: after the table come non-unique flag (3) and type (6), then index
        // qualifier (4), index name (5) and position in the index (7).
        columns = {0, 1, 2, 3, 6, 4, 5, 7};
        break;
    case METADATA_PROCEDURES:
        columns = {0, 1, 2};
        break;
    case METADATA_PROCEDURE_COLUMNS:
        columns = isOdbc3Metadata ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{0, 1, 2, 19, 17};
        break;
    case METADATA_TYPE_INFO:
        // DATA_TYPE order; the stable sort keeps the source's closest
        // mapping first within a type (tools take the first row of a type).
        columns = isOdbc3Metadata ? std::vector<uint16_t>{1} : std::vector<uint16_t>{1, 0};
        break;
    case METADATA_CATALOG_SCHEMAS_ONLY:
        columns = {0, 1};
        break;
    default:
        break;
    }
    std::vector<DSIExtSortSpecification> sortColumns;
    sortColumns.reserve(columns.size());
    for (uint16_t column : columns)
    {
        // Each key is marked ascending; the place of NULLs is decided separately by the
        // connection's collation.
        sortColumns.push_back({column, true});
    }
    return sortColumns;
}

// Chooses the source for a catalog request that came without one. Listings that depend on
// catalogs, schemas or procedures first ask the connection for that support and raise HYC00, the
// ODBC state for an optional feature, if it is missing. Sources built on a metadata helper raise
// the same state when the engine has none.
AutoPtr<DSIMetadataSource>
DSIExtSqlDataEngine::MakeDefaultMetadataSource(int32_t tableId, const DSIMetadataRestrictions& restrictions)
{
    IConnection* connection = GetParentStatement()->GetParentConnection();
    switch (tableId)
    {
    case METADATA_TABLES:
        return AutoPtr<DSIMetadataSource>(
            new DSIExtTablesMetadataSource(restrictions, RequireMetadataHelper(), this));
    case METADATA_CATALOGS_ONLY:
        if (!DSIPropertyUtilities::HasCatalogSupport(connection))
        {
            RaiseFuncNotSupported(DIAG_HYC00);
        }
        return AutoPtr<DSIMetadataSource>(
            new DSIExtCatalogsOnlyMetadataSource(restrictions, RequireMetadataHelper()));
    case METADATA_SCHEMAS_ONLY:
        if (!DSIPropertyUtilities::HasSchemaSupport(connection))
        {
            RaiseFuncNotSupported(DIAG_HYC00);
        }
        return AutoPtr<DSIMetadataSource>(
            new DSIExtSchemasOnlyMetadataSource(restrictions, RequireMetadataHelper()));
    case METADATA_TABLE_TYPES_ONLY:
        // Needs neither the engine nor a helper, so this listing also works where no metadata
        // helper exists.
        return AutoPtr<DSIMetadataSource>(new TableTypesMetadataSource(restrictions));
    case METADATA_COLUMNS:
        return AutoPtr<DSIMetadataSource>(
            new DSIExtColumnsMetadataSource(restrictions, RequireMetadataHelper(), this));
    case METADATA_PRIMARY_KEYS:
        // Primary keys and statistics are read through the engine alone, without a helper.
        return AutoPtr<DSIMetadataSource>(new DSIExtPrimaryKeysMetadataSource(restrictions, this));
    case METADATA_STATISTICS:
        return AutoPtr<DSIMetadataSource>(new DSIExtStatisticsMetadataSource(restrictions, this));
    case METADATA_PROCEDURES:
        if (!DSIPropertyUtilities::HasStoredProcedureSupport(connection))
        {
            RaiseFuncNotSupported(DIAG_HYC00);
        }
        return AutoPtr<DSIMetadataSource>(
            new DSIExtProceduresMetadataSource(restrictions, RequireMetadataHelper(), this));
    case METADATA_PROCEDURE_COLUMNS:
        if (!DSIPropertyUtilities::HasStoredProcedureSupport(connection))
        {
            RaiseFuncNotSupported(DIAG_HYC00);
        }
        return AutoPtr<DSIMetadataSource>(
            new DSIExtProcedureColumnsMetadataSource(restrictions, RequireMetadataHelper(), this));
    case METADATA_CATALOG_SCHEMAS_ONLY:
        if (!DSIPropertyUtilities::HasSchemaSupport(connection))
        {
            RaiseFuncNotSupported(DIAG_HYC00);
        }
        return AutoPtr<DSIMetadataSource>(
            new DSIExtCatalogSchemasOnlyMetadataSource(restrictions, RequireMetadataHelper()));
    default:
        // Privileges, foreign keys, special columns and type information: no
        // rows unless the data store has a source.
        return AutoPtr<DSIMetadataSource>(new DSIEmptyMetadataSource(restrictions));
    }
}

void DSIExtSqlDataEngine::CreateTable(SharedPtr<TableSpecification>)
{
    RaiseFuncNotSupported();
}

void DSIExtSqlDataEngine::DropTable(const orvel_wstring&, const orvel_wstring&, const orvel_wstring&)
{
    RaiseFuncNotSupported();
}

// Finds out by opening the table read-only and dropping it again, so it costs as much as an open.
// A null result means false; an exception from the open is passed on.
bool DSIExtSqlDataEngine::DoesTableExist(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                                         const orvel_wstring& tableName)
{
    ILogger* log = GetParentStatement()->GetLog();
    // Entries are written from level 6, the trace level. The log may be null.
    if ((nullptr != log) && (log->GetLogLevel() > 5))
    {
        log->LogFunctionEntry("Orvel::SQLEngine", "DSIExtSqlDataEngine", "DoesTableExist");
    }
    return !OpenTableByExactName(catalogName, schemaName, tableName, TABLE_OPEN_READ_ONLY).IsNull();
}

// Gives the same answer as OpenTable in this class.
SharedPtr<DSIExtResultSet> DSIExtSqlDataEngine::OpenTableByExactName(const orvel_wstring& catalogName,
                                                                     const orvel_wstring& schemaName,
                                                                     const orvel_wstring& tableName,
                                                                     int32_t openType)
{
    return OpenTable(catalogName, schemaName, tableName, openType);
}

std::vector<orvel_wstring> DSIExtSqlDataEngine::FindTablesIgnoringCase(const orvel_wstring&,
                                                                       const orvel_wstring&,
                                                                       const orvel_wstring&)
{
    // No candidates, whatever the name.
    return {};
}

std::vector<orvel_wstring> DSIExtSqlDataEngine::FindSchemasIgnoringCase(const orvel_wstring&, const orvel_wstring&)
{
    return {};
}

// Returns a pointer into the map, owned by the engine and valid until SetProperty replaces that
// id. An id that was never set is an error, not a null.
AttributeData* DSIExtSqlDataEngine::GetProperty(int32_t propertyId)
{
    auto found = m_properties.find(propertyId);
    if (m_properties.end() == found)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidDataEngineProp),
                                  {NumberConverter::ConvertInt32ToWString(propertyId)});
    }
    // The caller may change the value in place.
    m_propertySnapshot.reset();
    return found->second.Get();
}

// Looks in the map directly so that reading a switch does not discard the snapshot, as GetProperty
// would. An id missing from the map goes through GetProperty to raise its usual error.
bool DSIExtSqlDataEngine::IsPropertyExactlyYes(int32_t propertyId)
{
    const auto found = m_properties.find(propertyId);
    return (m_properties.end() == found) ? DSIExtDataEngineContext::IsExactlyYes(GetProperty(propertyId))
                                         : DSIExtDataEngineContext::IsExactlyYes(found->second.Get());
}

// Adds or replaces the value and takes ownership. The old value is destroyed, so pointers obtained
// for this id become invalid; snapshots already handed out hold clones and do not change.
void DSIExtSqlDataEngine::SetProperty(int32_t propertyId, AutoPtr<AttributeData> value)
{
    m_properties[propertyId] = std::move(value);
    m_propertySnapshot.reset();
}

// Builds a deep copy of the properties on first use and shares it until GetProperty or SetProperty
// drops it. Holders of an older snapshot keep it alive through their own pointer.
std::shared_ptr<const DSIExtSqlDataEngine::PropertySnapshot> DSIExtSqlDataEngine::GetPropertySnapshot()
{
    if (!m_propertySnapshot)
    {
        // Filled in a local first: if a clone throws, the member stays empty and the next call
        // starts over.
        std::shared_ptr<PropertySnapshot> snapshot = std::make_shared<PropertySnapshot>();
        for (const auto& property : GetProperties())
        {
            (*snapshot)[property.first] = property.second->Clone();
        }
        m_propertySnapshot = std::move(snapshot);
    }
    return m_propertySnapshot;
}

SharedPtr<DSIExtProcedure> DSIExtSqlDataEngine::OpenProcedure(const orvel_wstring&, const orvel_wstring&,
                                                              const orvel_wstring&)
{
    return SharedPtr<DSIExtProcedure>();
}

// Decides by message key, not by SQL state. An engine that does not support the operation at all
// counts as not having the table.
bool DSIExtSqlDataEngine::IsTableNotFoundError(const ErrorException& error)
{
    const orvel_wstring key = error.GetMessageKey();
    return (orvel_wstring(u"TableOrViewNotFound") == key) || (orvel_wstring(u"FuncNotSupported") == key);
}

// Passes the name and type code of each listed type to visit, leaving out rows where either is
// NULL.
void DSIExtSqlDataEngine::ReadTypeInformation(const orvel_wstring& patternEscape,
                                              const orvel_wstring& identifierQuote,
                                              const std::function<void(const orvel_wstring&, int16_t)>& visit)
{
    // The restriction 0 is ODBC's SQL_ALL_TYPES, so the list is not limited to one type.
    AutoPtr<IResult> result = MakeNewMetadataResult(METADATA_TYPE_INFO, {Variant(static_cast<int16_t>(0))},
                                                    patternEscape, identifierQuote, false);
    IColumns* columns = result->GetSelectColumns();
    // One pair of buffers, shaped by the column metadata, is reused for each row; visit gets
    // values converted from them.
    AutoPtr<SqlData> name = SqlDataFactory::GetInstance()->MakeNewSqlData(columns->GetColumn(0)->GetMetadata());
    AutoPtr<SqlData> type = SqlDataFactory::GetInstance()->MakeNewSqlData(columns->GetColumn(1)->GetMetadata());
    for (uint16_t i = 0; i < columns->GetColumnCount(); ++i)
    {
        // Set before the first Move, so the source can leave out the columns that are not read
        // here.
        result->SetDataNeeded(i, i < 2);
    }
    while (result->Move(DIRECTION_NEXT, 0))
    {
        result->RetrieveData(0, name.Get(), 0, -1);
        result->RetrieveData(1, type.Get(), 0, -1);
        if (!name->IsNull() && !type->IsNull())
        {
            // ODBC type codes are small signed numbers, such as -9 for SQL_WVARCHAR, so the
            // narrowing keeps them.
            visit(orvel_wstring::FromCharData(*name),
                  static_cast<int16_t>(DSIMetadataCellValue::ReadInteger(type.Get())));
        }
    }
}

// Reads the type list under ODBC 3 and then ODBC 2 behavior, because the versions number some
// types differently: a date is 91 in ODBC 3 and 9 in ODBC 2. A name can therefore reach visit more
// than once, with equal or different codes.
void DSIExtSqlDataEngine::ReadTypeNames(const std::function<void(const orvel_wstring&, int16_t)>& visit)
{
    const bool odbc3 = IsOdbc3Behavior();
    try
    {
        for (const bool listing : {true, false})
        {
            SetOdbc3Behavior(listing);
            ReadTypeInformation(orvel_wstring(u""), orvel_wstring(u""), visit);
        }
    }
    catch (...)
    {
        // The behavior flag belongs to the engine and affects later calls, so it is put back here
        // too, also when visit itself throws.
        SetOdbc3Behavior(odbc3);
        throw;
    }
    SetOdbc3Behavior(odbc3);
}

ILogger* DSIExtSqlDataEngine::GetStatementLog() const
{
    return GetParentStatement()->GetLog();
}

AutoPtr<DSIExtMetadataHelper> DSIExtSqlDataEngine::CreateMetadataHelper()
{
    // Null means the engine has no metadata helper; RequireMetadataHelper turns that into an
    // error.
    return AutoPtr<DSIExtMetadataHelper>();
}

// Makes a new helper on each call and hands it to the caller, so sources do not share one. The
// result is not null, because a missing helper raises HYC00.
AutoPtr<DSIExtMetadataHelper> DSIExtSqlDataEngine::RequireMetadataHelper()
{
    AutoPtr<DSIExtMetadataHelper> helper = CreateMetadataHelper();
    if (helper.IsNull())
    {
        RaiseFuncNotSupported(DIAG_HYC00);
    }
    return helper;
}

} // namespace SQLEngine
} // namespace Orvel
