#include "CassandraODBC/DataEngine/CODataEngine.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "CassandraODBC/COConnection.h"
#include "CassandraODBC/CQLTableDefinition.h"
#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/COColumnFactory.h"
#include "CassandraODBC/DataEngine/COReplanningExecutor.h"
#include "CassandraODBC/DataEngine/COStatement.h"
#include "CassandraODBC/DataEngine/COTable.h"
#include "CassandraODBC/DataEngine/CQLQueryExecutor.h"
#include "CassandraODBC/DataEngine/CQLStatementText.h"
#include "CassandraODBC/DataEngine/Passdown/COOperationHandlerFactory.h"
#include "CassandraODBC/DataEngine/Metadata/COForeignKeysMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/COMetadataHelper.h"
#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"
#include "CassandraODBC/DataEngine/Metadata/CONameListMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/COPrimaryKeysMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/CORowIdentifierMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/COStatisticsMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/COTypeInfoMetadataSource.h"
#include "CassandraODBC/DriverLogging.h"
#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSILogUtilities.h"
#include "DSI/IStatement.h"
#include "Support/IWarningListener.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/TableDefinition.h"
#include "SQLEngine/Parser/PSParser.h"
#include "Support/CallDeadline.h"

namespace Orvel {
namespace CassandraODBC {

using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

const char* const ENGINE_CLASS = "CODataEngine";
constexpr int32_t QUERY_MODE_SQL = 0;
constexpr int32_t QUERY_MODE_CQL = 1;

COConnection* ConnectionOf(DSI::IStatement* statement)
{
    if (nullptr == statement)
    {
        throw SQLEngine::SEInvalidArgumentException("CODataEngine", __FILE__, __LINE__);
    }
    // Every statement of this driver belongs to one of its connections.
    return static_cast<COConnection*>(statement->GetParentConnection());
}

// A restriction that is present, not NULL and not the driver's catalog
// (any case): the catalog call has no rows.
bool IsForeignCatalog(const DSI::DSIMetadataRestrictions& restrictions, DSI::DSIMetadataColumnTag tag)
{
    const auto found = restrictions.find(tag);
    return (restrictions.end() != found) && !found->second.IsNull() && !IsCassandraCatalog(found->second);
}

// The first word of the text in upper case, after blanks and comments.
std::string FirstWord(const std::string& text)
{
    std::string word;
    for (size_t at = CQLStatementText::StartOfCode(text);
         (at < text.size()) && std::isalpha(static_cast<unsigned char>(text[at])); ++at)
    {
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[at]))));
    }
    return word;
}

// A statement the engine reads but does not carry out (a view, ALTER TABLE,
// GRANT, REVOKE): in QueryMode 2 it is the application's CQL.
bool IsStatementForCql(const Support::ErrorException& failure, const std::string& word)
{
    return (failure.GetMessageKey() == orvel_wstring(u"FeatureNotSupported")) &&
           ((word == "CREATE") || (word == "DROP") || (word == "ALTER") || (word == "GRANT") ||
            (word == "REVOKE"));
}

// SQL's refusal of the statement's types: no conversion between them, or
// operands no operation takes together. CQL has types of its own (a
// timeuuid written with now(), a timestamp compared with milliseconds): the
// statement runs as CQL, and the record says so.
bool IsTypeRefusal(const Support::ErrorException& failure)
{
    if (Support::DIAG_07006 == failure.GetDiagState())
    {
        return true;
    }
    static const char16_t* const s_typeRefusals[] = {u"IncompatibleBinaryOperandTypes",
                                                     u"IncompatibleTypeInPredicate",
                                                     u"IncompatibleInsertType",
                                                     u"IncompatibleUnionColumnTypes",
                                                     u"IncompatibleSetColumnTypes",
                                                     u"IncompatibleCaseResultTypes",
                                                     u"InvalidExtractType",
                                                     u"InvalidOperandTypeForSetFn",
                                                     u"InvalidArithmeticOperandType",
                                                     u"InvalidBinaryArithmeticOperandType",
                                                     u"DataConvAlgorithmNotSupported"};
    const orvel_wstring key = failure.GetMessageKey();
    return std::any_of(std::begin(s_typeRefusals), std::end(s_typeRefusals),
                       [&key](const char16_t* refusal) { return key == orvel_wstring(refusal); });
}

// A SQL UPDATE or DELETE the engine parsed but could not answer (a name it
// did not find) is not sent as CQL: there an UPDATE writes a row that did
// not exist. Only text the engine cannot parse, or refused for its types
// (a SET value as a VALUES item), falls back.
bool MayFallBack(const Support::ErrorException& failure, const std::string& word)
{
    return ((word != "UPDATE") && (word != "DELETE")) ||
           (failure.GetMessageKey() == orvel_wstring(u"ParsingFailure")) || IsTypeRefusal(failure);
}

// SQL's refusal of a value the statement computed or was given: a data
// exception (an overflow, a division by zero, an invalid date, text that is
// not a number), a literal too long or malformed. CQL would not answer what
// SQL refused, it would give the value another meaning (a sum wrapped in 32
// bits): the refusal is the answer, and nothing is sent.
bool IsValueRefusal(const Support::ErrorException& failure)
{
    if (IsTypeRefusal(failure))
    {
        return false;
    }
    if (Support::IsDataExceptionState(failure.GetDiagState()) ||
        (Support::COMPONENT_ID_SUPPORT == failure.GetComponentId()))
    {
        return true;
    }
    static const char16_t* const s_valueRefusals[] = {u"InvalidArgForSoundExFn", u"MaxBinaryLiteralLenExceeded",
                                                      u"MaxCharLiteralLenExceeded", u"InvalidBinaryLiteral"};
    const orvel_wstring key = failure.GetMessageKey();
    return std::any_of(std::begin(s_valueRefusals), std::end(s_valueRefusals),
                       [&key](const char16_t* refusal) { return key == orvel_wstring(refusal); });
}

// SQL's refusal of the statement's markers (one where no value goes, too
// many of them). CQL here takes no markers at all, so it cannot run the
// statement either: SQL's reason is the answer, as in QueryMode 0.
bool IsMarkerRefusal(const Support::ErrorException& failure)
{
    const orvel_wstring key = failure.GetMessageKey();
    return (key == orvel_wstring(u"DynParamNotAllowed")) ||
           (key == orvel_wstring(u"TooManyParameterMarkers"));
}

// Text SQL cannot read at all is the application's CQL.
bool IsUnparsed(const Support::ErrorException& failure)
{
    const orvel_wstring key = failure.GetMessageKey();
    return (key == orvel_wstring(u"ParsingFailure")) || (key == orvel_wstring(u"UknownParsingFailure"));
}

// Two failures that would give the application the same record.
bool IsSameFailure(const Support::ErrorException& first, const Support::ErrorException& second)
{
    return (first.GetDiagState() == second.GetDiagState()) && (first.GetComponentId() == second.GetComponentId()) &&
           (first.GetMessageKey() == second.GetMessageKey()) &&
           (first.GetMessageParameters() == second.GetMessageParameters());
}

} // namespace

CODataEngine::CODataEngine(DSI::IStatement* statement)
    : SQLEngine::DSIExtSqlDataEngine(statement, true), m_client(ConnectionOf(statement)->GetClient()),
      m_settings(&ConnectionOf(statement)->GetSettings()), m_requestControl(nullptr),
      m_passdownContext(1), m_isPrepared(true),
      m_isCqlFallback(true)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "CODataEngine");
    if (COStatement* owner = dynamic_cast<COStatement*>(statement))
    {
        m_requestControl = &owner->GetRequestControl();
    }
    // A parameter that no column sizes takes any value a text or blob column
    // holds.
    SetProperty(SQLEngine::DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH,
                Support::AttributeData::MakeNewUInt32AttributeData(m_settings->m_stringColumnLength));
    SetProperty(SQLEngine::DSIEXT_DATAENGINE_BINARY_PARAMETER_LENGTH,
                Support::AttributeData::MakeNewUInt32AttributeData(m_settings->m_binaryColumnLength));
}

CODataEngine::~CODataEngine() = default;

void CODataEngine::SetDirectExecution()
{
    m_isPrepared = false;
}

AutoPtr<DSI::IQueryExecutor> CODataEngine::Prepare(orvel_wstring sqlText)
{
    Support::ILogger* log = GetParentStatement()->GetLog();
    LogEntry(log, ENGINE_CLASS, "Prepare");
    // Planning reads schema and indexes: those requests obey the statement's
    // cancel and time-out like its own.
    const RequestControl::Current current(m_requestControl);
    const Support::CallDeadline::Scope deadline((nullptr == m_requestControl) ? 0 : m_requestControl->GetTimeout());
    // A direct execution is marked before each of its preparations.
    const bool isPrepared = m_isPrepared;
    m_isPrepared = true;
    // Each text reads the indexes anew; its executions share them.
    m_indexCache.clear();
    m_isPlanStale = false;
    m_openedTables.clear();
    const bool isVirtualTableText =
        !sqlText.IsNull() &&
        (sqlText.IndexOf(orvel_wstring::FromUtf8(m_settings->m_vtTableNameSeparator)) >= 0);
    // Both languages read the text in UTF-8 from here on, the parser in
    // place: one copy of the text is held, not two.
    std::string text = SQLEngine::PSParser::ToScanText(sqlText);
    sqlText.Clear();
    CQLStatementText::EraseTerminators(text);
    const int32_t queryMode = m_settings->m_queryMode;
    if (QUERY_MODE_CQL == queryMode)
    {
        return PrepareCql(text, isPrepared);
    }
    if (!isVirtualTableText && CQLStatementText::ApplyTruncateRule(text))
    {
        return PrepareCql(text, isPrepared);
    }
    m_isCqlFallback = false;
    const std::string firstWord = FirstWord(text);
    std::unique_ptr<Support::ErrorException> sqlFailure;
    try
    {
        // Only the CQL fall-back reads the text once it is parsed.
        const bool isTextKept = QUERY_MODE_SQL != queryMode;
        if (!isPrepared)
        {
            return SQLEngine::DSIExtSqlDataEngine::PrepareText(text, isTextKept);
        }
        // A prepared statement keeps its text: it is planned again once its
        // tables change. The version is read first, so that a change made
        // while planning is looked at.
        std::string kept = isTextKept ? std::string() : text;
        const uint32_t version = m_client->GetSchemaVersion();
        PlannedTables tables;
        AutoPtr<DSI::IQueryExecutor> executor = PlanSql(text, isTextKept, tables);
        if (isTextKept)
        {
            kept = std::move(text);
        }
        return AutoPtr<DSI::IQueryExecutor>(
            new COReplanningExecutor(*this, std::move(kept), std::move(executor), std::move(tables), version));
    }
    catch (Support::ErrorException& failure)
    {
        if ((failure.GetMessageKey() == orvel_wstring(u"InvalidOpDriverReadOnly")) ||
            (QUERY_MODE_SQL == queryMode) ||
            (!MayFallBack(failure, firstWord) && !IsCollectionColumnRefusal(failure)) ||
            IsValueRefusal(failure) || IsMarkerRefusal(failure))
        {
            throw;
        }
        if (IsTypeRefusal(failure) || (failure.GetMessageKey() == orvel_wstring(u"InvalidScalarFnName")) ||
            IsCollectionColumnRefusal(failure))
        {
            ReadValuesBeforeFallBack(text);
        }
        sqlFailure.reset(new Support::ErrorException(failure));
        if ((nullptr != log) && (log->GetLogLevel() >= LOG_LEVEL_INFO))
        {
            const std::string reason =
                failure.GetMessageText(GetParentStatement()->GetMessageSource(), "en-US").ToUtf8String();
            log->LogInfo(LOG_NAMESPACE, ENGINE_CLASS, "Prepare",
                         "The query failed to be parsed as SQL: %s. Falling back to trying CQL.",
                         DSI::DSILogUtilities::MaskPasswords(reason).c_str());
        }
    }
    m_isCqlFallback = true;
    try
    {
        if (IsUnparsed(*sqlFailure) || IsStatementForCql(*sqlFailure, firstWord))
        {
            return PrepareCql(text, isPrepared);
        }
        // Text SQL parsed and refused runs with CQL's meaning, which may not
        // be SQL's: each execution says so. A preparation succeeds plainly:
        // tools such as isql take nothing else from SQLPrepare and would
        // not run the statement. Formatting replaces an exception's key by
        // its text: a copy is formatted, so that SQL's failure still
        // compares with CQL's.
        Support::ErrorException reason(*sqlFailure);
        const Support::ErrorException notice(
            Support::DIAG_01000, COMPONENT_ID_CASSANDRA, orvel_wstring(u"CORanAsCql"),
            {reason.GetMessageText(GetParentStatement()->GetMessageSource(), "en-US")});
        return PrepareCql(text, isPrepared, &notice);
    }
    catch (const Support::ErrorException& cqlFailure)
    {
        // Neither language takes the text. Text SQL cannot parse is the
        // application's CQL: Cassandra's answer comes first (most
        // applications show only the first record), then SQL's; text SQL
        // parsed and refused (an ambiguous name, say) keeps SQL's reason
        // first. A cause both give (an unknown DefaultKeyspace) is said once.
        // A cancel or time-out comes first whatever the text: a write left
        // unanswered may have been applied, and one retried on SQL's reason
        // would be written twice.
        Support::IWarningListener* listener = GetParentStatement()->GetWarningListener();
        const Support::DiagState cqlState = cqlFailure.GetDiagState();
        if ((nullptr == listener) || IsSameFailure(*sqlFailure, cqlFailure))
        {
            throw;
        }
        const bool isCanceled = (Support::DIAG_HY008 == cqlState) || (Support::DIAG_HYT00 == cqlState);
        // A statement SQL reads but leaves to CQL (GRANT, a view) is not
        // refused by SQL in this mode: Cassandra's refusal is the one answer.
        if (IsStatementForCql(*sqlFailure, firstWord))
        {
            throw;
        }
        const bool isCqlText = IsUnparsed(*sqlFailure) || isCanceled;
        if (!isCqlText)
        {
            listener->PostWarning(*sqlFailure, sqlFailure->GetDiagState());
            throw;
        }
        listener->PostWarning(cqlFailure, cqlState);
        throw Support::ErrorException(*sqlFailure);
    }
}

void CODataEngine::ReadValuesBeforeFallBack(std::string& text)
{
    try
    {
        ReadValuesBesideRefusals(text);
    }
    catch (const Support::ErrorException& failure)
    {
        // SQL's refusal of a value is the statement's answer, as when SQL
        // runs it; a cancel or time-out ends the call. Any other failure of
        // the reading leaves the statement to CQL.
        const Support::DiagState state = failure.GetDiagState();
        if (IsValueRefusal(failure) || (Support::DIAG_HY008 == state) || (Support::DIAG_HYT00 == state))
        {
            throw;
        }
    }
}

bool CODataEngine::IsCollectionColumnRefusal(const Support::ErrorException& failure) const
{
    const std::vector<orvel_wstring>& parameters = failure.GetMessageParameters();
    if ((failure.GetMessageKey() != orvel_wstring(u"ColumnNotFound")) || parameters.empty())
    {
        return false;
    }
    const std::string column = m_settings->m_vtTableNameSeparator + parameters[0].ToUtf8String();
    return std::any_of(m_openedTables.begin(), m_openedTables.end(), [this, &column](const std::string& key) {
        const auto found = m_schemaCache.find(key + column);
        return (m_schemaCache.end() != found) && found->second.IsVirtual();
    });
}

AutoPtr<DSI::IQueryExecutor> CODataEngine::PlanSql(std::string& text, bool isTextKept, PlannedTables& tables)
{
    m_plannedTables = &tables;
    try
    {
        AutoPtr<DSI::IQueryExecutor> executor = SQLEngine::DSIExtSqlDataEngine::PrepareText(text, isTextKept);
        m_plannedTables = nullptr;
        return executor;
    }
    catch (...)
    {
        m_plannedTables = nullptr;
        throw;
    }
}

AutoPtr<DSI::IQueryExecutor> CODataEngine::Replan(std::string& text, const PlannedTables& previous,
                                                  PlannedTables& tables)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "Replan");
    const RequestControl::Current current(m_requestControl);
    const Support::CallDeadline::Scope deadline((nullptr == m_requestControl) ? 0 : m_requestControl->GetTimeout());
    // The cache only grows: a dropped column would stay in it.
    m_schemaCache.clear();
    m_indexCache.clear();
    m_isCqlFallback = false;
    try
    {
        return PlanSql(text, true, tables);
    }
    catch (Support::ErrorException& failure)
    {
        const Support::DiagState state = failure.GetDiagState();
        const PlannedTable* changed =
            ((Support::DIAG_HY008 == state) || (Support::DIAG_HYT00 == state)) ? nullptr : FindChangedTable(previous);
        if (nullptr == changed)
        {
            throw;
        }
        ThrowTableChanged(state, changed->m_key, failure);
    }
}

void CODataEngine::ThrowTableChanged(Support::DiagState state, const std::string& tableKey,
                                     Support::ErrorException cause) const
{
    ThrowCassandraError(state, u"COTableChanged",
                        {orvel_wstring::FromUtf8(tableKey),
                         cause.GetMessageText(GetParentStatement()->GetMessageSource(), "en-US")});
}

bool CODataEngine::IsStalePlanFailure(const Support::ErrorException& failure)
{
    const orvel_wstring key = failure.GetMessageKey();
    const std::vector<orvel_wstring>& parameters = failure.GetMessageParameters();
    // A snapshot taken while the table was made anew may lack its keys.
    if ((orvel_wstring(u"COTableChanged") == key) || (orvel_wstring(u"CONoPrimaryKeys") == key))
    {
        return true;
    }
    if (orvel_wstring(u"CORetrieveFailed") == key)
    {
        return (parameters.size() > 1) &&
               (parameters[1] == orvel_wstring(u"The value does not have the column's type"));
    }
    if ((COMPONENT_ID_CASSANDRA != failure.GetComponentId()) ||
        ((orvel_wstring(u"COStatementRefused") != key) && (orvel_wstring(u"COPrepareRefused") != key)))
    {
        return false;
    }
    if ((Support::DIAG_42S22 == failure.GetDiagState()) || (Support::DIAG_42S02 == failure.GetDiagState()))
    {
        return true;
    }
    return !parameters.empty() && (parameters[0].IndexOf(orvel_wstring(u"Unknown CF")) >= 0);
}

void CODataEngine::MarkStalePlan() noexcept
{
    m_isPlanStale = true;
}

bool CODataEngine::TakeStalePlanMark() noexcept
{
    const bool isStale = m_isPlanStale;
    m_isPlanStale = false;
    return isStale;
}

const CODataEngine::PlannedTable* CODataEngine::FindChangedTable(const PlannedTables& tables)
{
    CassandraTableMap present;
    std::set<std::string> keyspaces;
    for (const PlannedTable& table : tables)
    {
        if (keyspaces.insert(table.m_keyspace).second)
        {
            m_client->ReadSchemaForTable(present, orvel_wstring(), orvel_wstring::FromUtf8(table.m_keyspace));
        }
        const auto found = present.find(table.m_key);
        if ((present.end() == found) || (found->second.GetSignature() != table.m_signature))
        {
            return &table;
        }
    }
    return nullptr;
}

AutoPtr<DSI::IQueryExecutor> CODataEngine::PrepareCql(std::string& text, bool isPrepared,
                                                      const Support::ErrorException* notice)
{
    CQLStatementText::EraseCatalogQualifiers(text);
    AutoPtr<CQLQueryExecutor> executor(new CQLQueryExecutor(GetParentStatement()->GetLog(), m_client,
                                                            std::move(text), isPrepared, m_requestControl));
    if (nullptr != notice)
    {
        executor->SetNotice(*notice);
    }
    return AutoPtr<DSI::IQueryExecutor>(executor.Detach());
}

AutoPtr<DSI::DSIMetadataSource>
CODataEngine::MakeNewMetadataTable(int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions,
                                   const orvel_wstring&, const orvel_wstring&, bool)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "MakeNewMetadataTable");
    const RequestControl::Current current(m_requestControl);
    const Support::CallDeadline::Scope deadline((nullptr == m_requestControl) ? 0 : m_requestControl->GetTimeout());
    // Catalog calls open tables without asking for their keys. The type list
    // opens none, and the SQL path reads it while it prepares (the type names
    // of CAST): its tables stay writable.
    if (DSI::METADATA_TYPE_INFO != tableId)
    {
        m_isCqlFallback = true;
    }
    typedef AutoPtr<DSI::DSIMetadataSource> Source;
    switch (tableId)
    {
    case DSI::METADATA_TABLES:
    case DSI::METADATA_COLUMNS:
        if (IsForeignCatalog(restrictions, DSI::TAG_CATALOG_NAME))
        {
            return Source(new DSI::DSIEmptyMetadataSource(restrictions));
        }
        m_client->ReadSchema(m_schemaCache, RestrictionOf(restrictions, DSI::TAG_SCHEMA_NAME),
                             RestrictionOf(restrictions, DSI::TAG_TABLE_NAME));
        // The engine's own sources list the cache through the metadata helper.
        return Source();
    case DSI::METADATA_CATALOGS_ONLY:
        return Source(new COCatalogsMetadataSource(restrictions, {orvel_wstring(CASSANDRA_CATALOG_NAME)}));
    case DSI::METADATA_SCHEMAS_ONLY:
        return Source(new COSchemasMetadataSource(restrictions, m_client->ListKeyspaces()));
    case DSI::METADATA_FOREIGN_KEYS:
        if ((QUERY_MODE_CQL == m_settings->m_queryMode) ||
            IsForeignCatalog(restrictions, DSI::TAG_PK_CATALOG_NAME))
        {
            return Source(new DSI::DSIEmptyMetadataSource(restrictions));
        }
        m_client->ReadSchema(m_schemaCache, RestrictionOf(restrictions, DSI::TAG_PK_SCHEMA_NAME),
                             RestrictionOf(restrictions, DSI::TAG_PK_TABLE_NAME));
        return Source(new COForeignKeysMetadataSource(restrictions, this, m_schemaCache));
    case DSI::METADATA_PRIMARY_KEYS:
        // The sources find the opened table's record in the cache: it must
        // hold the table.
        m_client->ReadSchema(m_schemaCache, RestrictionOf(restrictions, DSI::TAG_PK_SCHEMA_NAME),
                             RestrictionOf(restrictions, DSI::TAG_PK_TABLE_NAME));
        return Source(new COPrimaryKeysMetadataSource(restrictions, this, m_schemaCache));
    case DSI::METADATA_STATISTICS:
        m_client->ReadSchema(m_schemaCache, RestrictionOf(restrictions, DSI::TAG_SCHEMA_NAME),
                             RestrictionOf(restrictions, DSI::TAG_TABLE_NAME));
        return Source(new COStatisticsMetadataSource(restrictions, this, m_schemaCache, m_client));
    case DSI::METADATA_TYPE_INFO:
        return Source(new COTypeInfoMetadataSource(m_settings, restrictions, GetParentStatement()->GetLog(),
                                                   IsOdbc3Behavior()));
    case DSI::METADATA_SPECIAL_COLUMNS:
        m_client->ReadSchema(m_schemaCache, RestrictionOf(restrictions, DSI::TAG_SCHEMA_NAME),
                             RestrictionOf(restrictions, DSI::TAG_TABLE_NAME));
        return Source(new CORowIdentifierMetadataSource(restrictions, this, m_schemaCache));
    case DSI::METADATA_PROCEDURES:
    case DSI::METADATA_PROCEDURE_COLUMNS:
        // Cassandra has no procedures: empty results with their columns.
        return Source(new DSI::DSIEmptyMetadataSource(restrictions));
    default:
        return Source();
    }
}

Support::SharedPtr<SQLEngine::DSIExtResultSet> CODataEngine::OpenTable(const orvel_wstring& catalogName,
                                                                       const orvel_wstring& schemaName,
                                                                       const orvel_wstring& tableName,
                                                                       int32_t openType)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "OpenTable");
    return OpenNamedTable(catalogName, schemaName, tableName, openType, false);
}

Support::SharedPtr<SQLEngine::DSIExtResultSet>
CODataEngine::OpenTableByExactName(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                                   const orvel_wstring& tableName, int32_t openType)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "OpenTableByExactName");
    return OpenNamedTable(catalogName, schemaName, tableName, openType, true);
}

std::vector<orvel_wstring> CODataEngine::FindTablesIgnoringCase(const orvel_wstring& catalogName,
                                                                const orvel_wstring& schemaName,
                                                                const orvel_wstring& tableName)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "FindTablesIgnoringCase");
    const RequestControl::Current current(m_requestControl);
    // OpenNamedTable has just read the schema when it did not find the name.
    if (m_schemaCache.empty())
    {
        m_client->ReadSchemaForTable(m_schemaCache, catalogName, schemaName);
    }
    return m_client->FindTablesIgnoringCase(catalogName, schemaName, tableName, m_schemaCache);
}

std::vector<orvel_wstring> CODataEngine::FindSchemasIgnoringCase(const orvel_wstring& catalogName,
                                                                 const orvel_wstring& schemaName)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "FindSchemasIgnoringCase");
    const RequestControl::Current current(m_requestControl);
    return m_client->FindKeyspacesIgnoringCase(catalogName, schemaName);
}

Support::SharedPtr<SQLEngine::DSIExtResultSet>
CODataEngine::OpenNamedTable(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                             const orvel_wstring& tableName, int32_t openType, bool isExactName)
{
    Support::ILogger* log = GetParentStatement()->GetLog();
    const RequestControl::Current current(m_requestControl);
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    CassandraTableRecord record;
    // The schema of the table's keyspace is read into the engine's cache
    // once, not at every open: each execution of a prepared statement
    // reopens its tables. A table the cache lacks (created since, in another
    // keyspace, or a cache a catalog call narrowed) makes one more read.
    const bool wasCacheEmpty = m_schemaCache.empty();
    if (wasCacheEmpty)
    {
        m_client->ReadSchemaForTable(m_schemaCache, catalogName, schemaName);
    }
    bool isFound = m_client->FindTable(catalogName, schemaName, tableName, m_schemaCache, *columns, record,
                                       true, isExactName);
    if (!isFound && !wasCacheEmpty)
    {
        m_client->ReadSchemaForTable(m_schemaCache, catalogName, schemaName);
        isFound = m_client->FindTable(catalogName, schemaName, tableName, m_schemaCache, *columns, record,
                                      true, isExactName);
    }
    if (!isFound && m_client->AwaitTableInSchema(schemaName, tableName, isExactName))
    {
        m_client->ReadSchemaForTable(m_schemaCache, catalogName, schemaName);
        isFound = m_client->FindTable(catalogName, schemaName, tableName, m_schemaCache, *columns, record,
                                      true, isExactName);
    }
    if (!isFound)
    {
        // A view SQL does not read is named as one, not as a name unknown.
        const std::string view = m_client->FindView(schemaName, tableName, isExactName);
        if (!view.empty())
        {
            ThrowCassandraError(Support::DIAG_42S02, u"COViewNotRead", {orvel_wstring::FromUtf8(view)});
        }
        return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
    }
    const std::string key = MakeTableKey(record.GetKeyspace(), record.GetDisplayName());
    if (!m_isCqlFallback && (m_openedTables.end() == std::find(m_openedTables.begin(), m_openedTables.end(), key)))
    {
        m_openedTables.push_back(key);
    }
    if (nullptr != m_plannedTables)
    {
        if (std::none_of(m_plannedTables->begin(), m_plannedTables->end(),
                         [&key](const PlannedTable& table) { return table.m_key == key; }))
        {
            m_plannedTables->push_back({key, record.GetKeyspace(), record.GetSignature()});
        }
    }
    return Support::SharedPtr<SQLEngine::DSIExtResultSet>(
        new COTable(m_client, m_settings, AutoPtr<DSI::IColumns>(columns.Detach()), std::move(record), this, log,
                    SQLEngine::TABLE_OPEN_READ_ONLY == openType, m_isCqlFallback));
}

bool CODataEngine::IsByteOrderedPartitioner() const
{
    return m_client->IsByteOrderedPartitioner();
}

const CODataEngine::TableIndexes& CODataEngine::GetIndexes(const orvel_wstring& keyspace, const orvel_wstring& table)
{
    const auto key = std::make_pair(keyspace, table);
    auto found = m_indexCache.find(key);
    if (m_indexCache.end() == found)
    {
        TableIndexes indexes;
        const RequestControl::Current current(m_requestControl);
        m_client->GetIndexedColumns(keyspace, table, indexes.m_columns, &indexes.m_inexactColumns);
        found = m_indexCache.emplace(key, std::move(indexes)).first;
    }
    return found->second;
}

const std::map<orvel_wstring, orvel_wstring>& CODataEngine::GetIndexedColumns(const orvel_wstring& keyspace,
                                                                             const orvel_wstring& table)
{
    return GetIndexes(keyspace, table).m_columns;
}

const std::set<orvel_wstring>& CODataEngine::GetInexactIndexedColumns(const orvel_wstring& keyspace,
                                                                     const orvel_wstring& table)
{
    return GetIndexes(keyspace, table).m_inexactColumns;
}

bool CODataEngine::IsTableNotFoundError(const Support::ErrorException& error)
{
    const orvel_wstring key = error.GetMessageKey();
    return DSIExtSqlDataEngine::IsTableNotFoundError(error) || (orvel_wstring(u"CONullKeyspace") == key) ||
           (orvel_wstring(u"CONoPrimaryKeys") == key) || (orvel_wstring(u"COUnsupportedType") == key) ||
           (orvel_wstring(u"COViewNotRead") == key);
}

void CODataEngine::CreateTable(Support::SharedPtr<SQLEngine::TableSpecification> table)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "CreateTable");
    BuildCreateTable(table->GetSchemaName().ToUtf8String(), table->GetTableName().ToUtf8String(),
                     *table->GetColumns(), table->GetConstraints(), *m_client);
}

void CODataEngine::DropTable(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                             const orvel_wstring& tableName)
{
    LogEntry(GetParentStatement()->GetLog(), ENGINE_CLASS, "DropTable");
    // A table that does not open is left to the server, which names the fault.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> opened =
        OpenNamedTable(catalogName, schemaName, tableName, SQLEngine::TABLE_OPEN_READ_ONLY, true);
    if (opened.IsNull())
    {
        BuildDropTable(schemaName.ToUtf8String(), tableName.ToUtf8String(), *m_client);
        return;
    }
    const CassandraTableRecord& record = static_cast<COTable*>(opened.Get())->GetTableRecord();
    if (record.IsVirtual())
    {
        ThrowCassandraError(u"CODropVirtualNoSupported", {});
    }
    BuildDropTable(record.GetKeyspace(), record.GetBaseTableName(), *m_client);
}

AutoPtr<SQLEngine::DSIExtCustomBehaviorProvider> CODataEngine::CreateCustomBehaviorProvider()
{
    return AutoPtr<SQLEngine::DSIExtCustomBehaviorProvider>(new COCustomBehaviorProvider());
}

Support::IWarningListener* CODataEngine::GetWarningListener() const
{
    return GetParentStatement()->GetWarningListener();
}

AutoPtr<SQLEngine::DSIExtOperationHandlerFactory> CODataEngine::CreateOperationHandlerFactory()
{
    return AutoPtr<SQLEngine::DSIExtOperationHandlerFactory>(
        new COOperationHandlerFactory(m_client, GetParentStatement()->GetLog(), this));
}

AutoPtr<SQLEngine::DSIExtMetadataHelper> CODataEngine::CreateMetadataHelper()
{
    return AutoPtr<SQLEngine::DSIExtMetadataHelper>(new COMetadataHelper(m_schemaCache));
}

} // namespace CassandraODBC
} // namespace Orvel
