/*
 * Reads a Cassandra table, or a virtual table made from a collection column, as a result set.
 * Filter and limit are gathered first; the first scan, count or key lookup takes this clause, and
 * m_clauseHolder tells who has it, so that a later AddFilter or AddLimit throws. A scan runs from
 * SendScan through ReceiveAnswer to MoveToNextRow or BulkFetch, while key lookups put their
 * answers in the same m_scanContext. BuildSelectText fills m_selectPositions, by which cells are
 * found. Stale plan failures pass through ReadScan, which marks the engine so that the next
 * execution checks the schema.
 */
#include "CassandraODBC/DataEngine/COTable.h"

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "CassandraODBC/DataEngine/COKeyLookupIndex.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionTableWriter.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "CassandraODBC/DriverLogging.h"
#include "CassandraODBC/RequestControl.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/StringUtilities.h"

#include <algorithm>
#include <cstring>

namespace Orvel {
namespace CassandraODBC {

using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

const char* const TABLE_CLASS = "COTable";
// The farthest row PeekData reads.
constexpr uint64_t MAX_PEEK_AHEAD = 32;

// The sizes can be compared first because folding ASCII letters keeps the byte count.
bool EqualsIgnoringCase(const std::string& left, const std::string& right)
{
    if (left.size() != right.size())
    {
        return false;
    }
    for (size_t i = 0; i < left.size(); ++i)
    {
        if (Support::StringUtilities::ToAsciiLower(left[i]) !=
            Support::StringUtilities::ToAsciiLower(right[i]))
        {
            return false;
        }
    }
    return true;
}

} // namespace

// With keySkip the constructor stops before the key query, and the write buffers and
// m_selectPositions stay unsized. BuildSelectText sizes the positions later, and GetKeyColumns
// fetches the keys when asked.
COTable::COTable(CassandraClient* client, const ConnectionSettings* settings, AutoPtr<DSI::IColumns> columns,
                 CassandraTableRecord tableRecord, CODataEngine* dataEngine, Support::ILogger* log,
                 bool isReadOnly, bool keySkip)
    : m_isCountResult(false), m_client(client), m_settings(settings), m_columns(std::move(columns)),
      m_tableRecord(std::move(tableRecord)), m_dataEngine(dataEngine), m_log(log),
      m_limit(0), m_hasLimit(false), m_pendingOperations(0), m_listIndex(-1),
      m_isExecuted(false), m_isReadOnly(isReadOnly), m_blockReader(m_scanContext)
{
    LogEntry(m_log, TABLE_CLASS, "COTable");
    m_scanContext.m_session = m_client->GetSession();
    m_scanContext.m_control = m_dataEngine->GetRequestControl();
    m_writeContext.m_session = m_scanContext.m_session;
    m_writeContext.m_control = m_scanContext.m_control;
    for (const CassandraColumnRecord& record : m_tableRecord.GetColumns())
    {
        if (!record.m_isHidden)
        {
            m_visibleColumns.push_back(record);
        }
        // Hidden key columns are entered too, so m_keyValues below gets a slot for each key name,
        // shown or not.
        if (record.IsKey())
        {
            m_keyColumnNames.insert(record.m_cqlName);
        }
    }
    // A second loop, run when m_visibleColumns has stopped growing: push_back may move the records
    // and would leave earlier pointers dangling.
    for (CassandraColumnRecord& record : m_visibleColumns)
    {
        m_visibleColumnPointers.push_back(&record);
    }
    m_keyspace = orvel_wstring::FromUtf8(m_tableRecord.GetKeyspace());
    m_displayName = orvel_wstring::FromUtf8(m_tableRecord.GetDisplayName());
    m_baseTableName = orvel_wstring::FromUtf8(m_tableRecord.GetBaseTableName());
    if (keySkip)
    {
        return;
    }
    {
        const RequestControl::Current current(m_scanContext.m_control);
        m_client->GetKeyColumns(m_keyspace, m_baseTableName, m_partitionKeys, m_clusteringKeys);
    }
    if (m_partitionKeys.empty())
    {
        ThrowCassandraError(u"CONoPrimaryKeys", {});
    }
    const uint16_t columnCount = m_columns->GetColumnCount();
    if (!m_isReadOnly)
    {
        m_columnNames.resize(columnCount);
        // Bounded by both lists, which come from separate arguments; a column past the visible
        // records keeps an empty name.
        for (uint16_t column = 0; (column < columnCount) && (column < m_visibleColumns.size()); ++column)
        {
            m_columnNames[column] = m_visibleColumns[column].m_cqlName;
        }
        m_rowValues.assign(columnCount, nullptr);
        m_keyColumnMask.assign(columnCount, false);
        m_amountMask.assign(columnCount, false);
        m_subtractedMask.assign(columnCount, false);
        m_keyValues.resize(m_keyColumnNames.size());
    }
    m_selectPositions.resize(columnCount);
}

COTable::~COTable() = default;

// Columns of a result are numbered by this list, so callers go through TableColumn before they
// index m_visibleColumns or m_selectPositions.
DSI::IColumns* COTable::GetSelectColumns()
{
    return m_projectedColumns.IsNull() ? m_columns.Get() : m_projectedColumns.Get();
}

void COTable::GetCatalogName(orvel_wstring& catalogName)
{
    if (m_columns->GetColumnCount() > 0)
    {
        m_columns->GetColumn(0)->GetCatalogName(catalogName);
        return;
    }
    catalogName = orvel_wstring(CASSANDRA_CATALOG_NAME);
}

void COTable::GetSchemaName(orvel_wstring& schemaName)
{
    schemaName = m_keyspace;
}

void COTable::GetTableName(orvel_wstring& tableName)
{
    tableName = m_displayName;
}

// Both tables must belong to one engine and agree in name, projection and filter. Filters are
// compared as text, so the same conditions added in another order give false.
bool COTable::ScansSameRowsAs(SQLEngine::DSIExtResultSet& other)
{
    const COTable* table = dynamic_cast<const COTable*>(&other);
    // The clause must still be in the table: once a scan or count has taken it, m_filterText is
    // empty and two different filters would look equal.
    const auto isPlainScan = [](const COTable& each) {
        return !each.m_isCountResult && !each.m_isExecuted && !each.m_hasLimit &&
               (CLAUSE_IN_TABLE == each.m_clauseHolder);
    };
    return (nullptr != table) && (this != table) && (m_dataEngine == table->m_dataEngine) && isPlainScan(*this) &&
           isPlainScan(*table) && (m_keyspace == table->m_keyspace) && (m_displayName == table->m_displayName) &&
           (m_baseTableName == table->m_baseTableName) && (m_listIndex == table->m_listIndex) &&
           (m_columnMap == table->m_columnMap) && (m_filterText == table->m_filterText);
}

// Conditions of "x = 1" and then "y = 2" leave " WHERE x = 1 AND y = 2". The leading space lets
// AppendClause put the text straight after the table name.
void COTable::AddFilter(std::string condition)
{
    RequireClauseHere("AddFilter");
    const char* const joint = m_filterText.empty() ? " WHERE " : " AND ";
    m_filterText.reserve(m_filterText.size() + std::strlen(joint) + condition.size());
    m_filterText += joint;
    m_filterText += condition;
}

// A later call replaces the earlier limit. AppendClause goes by m_hasLimit, not by the number, to
// tell whether one is set.
void COTable::AddLimit(uint64_t limit)
{
    RequireClauseHere("AddLimit");
    m_limit = limit;
    m_hasLimit = true;
}

// Opens a new clause, whoever held the last one. A scan's request and statement carry the old text
// and are dropped with it; the limit stays as it was.
void COTable::ClearFilter()
{
    LogEntry(m_log, TABLE_CLASS, "ClearFilter");
    m_filterText.clear();
    // Clearing alone would keep the buffer, which may be as large as the longest literal it held.
    m_filterText.shrink_to_fit();
    if (CLAUSE_IN_SCAN == m_clauseHolder)
    {
        m_scanContext.m_pendingScan.Reset();
        m_scanContext.m_statement.Reset();
    }
    m_clauseHolder = CLAUSE_IN_TABLE;
}

void COTable::RequireClauseHere(const char* operation) const
{
    // The clause is complete before the first scan or count, which takes it.
    if (CLAUSE_IN_TABLE != m_clauseHolder)
    {
        throw SQLEngine::SEInvalidOperationException(operation, __FILE__, __LINE__);
    }
}

// Queries the client only if the constructor was told to skip the keys, and keeps the answer for
// later calls.
void COTable::GetKeyColumns(std::vector<orvel_wstring>& partitionKeys,
                            std::vector<orvel_wstring>& clusteringKeys)
{
    if (m_partitionKeys.empty())
    {
        const RequestControl::Current current(m_scanContext.m_control);
        m_client->GetKeyColumns(m_keyspace, m_baseTableName, m_partitionKeys, m_clusteringKeys);
    }
    partitionKeys = m_partitionKeys;
    clusteringKeys = m_clusteringKeys;
}

void COTable::GetIndexedColumns(std::map<orvel_wstring, orvel_wstring>& indexes)
{
    indexes = m_dataEngine->GetIndexedColumns(m_keyspace, m_baseTableName);
}

void COTable::GetInexactIndexedColumns(std::set<orvel_wstring>& columns)
{
    columns = m_dataEngine->GetInexactIndexedColumns(m_keyspace, m_baseTableName);
}

// Adds nothing for an ordinary table. For a virtual one, the two lists grow together, so an index
// into one fits the other.
void COTable::GetKeyColumnPairs(std::vector<orvel_wstring>& names, std::vector<orvel_wstring>& cqlNames)
{
    if (!IsVirtualTable())
    {
        return;
    }
    for (const CassandraColumnRecord& record : m_visibleColumns)
    {
        if (record.IsKey())
        {
            names.push_back(orvel_wstring::FromUtf8(record.m_name));
            cqlNames.push_back(orvel_wstring::FromUtf8(record.m_cqlName));
        }
    }
}

// A null schema or table name is matched as empty text. Keyspace and base table match without
// regard to ASCII case, but the display name is compared exactly, so an entry shown under the very
// name asked for is left out.
void COTable::ListVirtualTables(const orvel_wstring& schema, const orvel_wstring& table,
                                const CassandraTableMap& tables,
                                std::vector<std::pair<orvel_wstring, orvel_wstring>>& pairs)
{
    const std::string schemaText = schema.IsNull() ? std::string() : schema.ToUtf8String();
    const std::string tableText = table.IsNull() ? std::string() : table.ToUtf8String();
    for (const auto& entry : tables)
    {
        const CassandraTableRecord& record = entry.second;
        if (record.IsVirtual() && EqualsIgnoringCase(record.GetBaseTableName(), tableText) &&
            EqualsIgnoringCase(record.GetKeyspace(), schemaText) && (record.GetDisplayName() != tableText))
        {
            pairs.emplace_back(orvel_wstring::FromUtf8(record.GetKeyspace()),
                               orvel_wstring::FromUtf8(record.GetDisplayName()));
        }
    }
}

void COTable::SetProjectedColumns(AutoPtr<DSI::IColumns> columns)
{
    m_projectedColumns = std::move(columns);
}

std::string COTable::Quote(const std::string& utf8Name) const
{
    return CassandraClient::QuoteIdentifier(utf8Name, true);
}

// A column is read when the engine needs it, or as a key when the table is writable. The last
// visible column of a virtual table is read in any case, and for a map the one before it too: of 5
// visible columns these are 3 and 4, counted from 0.
bool COTable::IsSelected(size_t column) const
{
    const size_t count = m_visibleColumns.size();
    return const_cast<COTable*>(this)->IsDataNeeded(static_cast<uint16_t>(column)) ||
           (!m_isReadOnly && m_visibleColumns[column].IsKey()) ||
           (IsVirtualTable() && (column + 1 == count)) ||
           ((COLLECTION_KIND_MAP == m_tableRecord.GetCollectionKind()) && (column + 2 == count));
}

// Writes the select list and records each column's position. Selected columns and CQL columns are
// counted apart, because the element and index columns of a collection share one CQL column: a
// key, a list index and its element make 3 selected but 2 in the text. A column left out gets no
// position here, which is why CheckResultTypes and IsBulkFetchSupported ask IsSelected first.
std::string COTable::BuildSelectText()
{
    std::string text = "SELECT ";
    m_scanContext.m_tableRecord = &m_tableRecord;
    m_scanContext.m_columnRecords = &m_visibleColumnPointers;
    m_selectPositions.resize(m_visibleColumns.size());
    int64_t selected = 0;
    int64_t cqlColumns = 0;
    bool isCollectionAdded = false;
    for (size_t column = 0; column < m_visibleColumns.size(); ++column)
    {
        if (!IsSelected(column))
        {
            continue;
        }
        const CassandraColumnRecord& record = m_visibleColumns[column];
        m_selectPositions[column] = static_cast<uint16_t>(selected);
        ++selected;
        if ((COLUMN_KIND_ELEMENT == record.m_kind) || (COLUMN_KIND_LIST_INDEX == record.m_kind))
        {
            // The collection column is read once and feeds all its columns.
            m_scanContext.m_isCollection = true;
            if (isCollectionAdded)
            {
                continue;
            }
            isCollectionAdded = true;
        }
        text += ((0 == cqlColumns) ? "" : ", ") + Quote(record.m_cqlName);
        ++cqlColumns;
    }
    // CQL needs something between SELECT and FROM, so when no column's data is wanted the first
    // one is read to have rows to walk through.
    if ((0 == selected) && !m_visibleColumns.empty())
    {
        m_selectPositions[0] = 0;
        text += Quote(m_visibleColumns[0].m_cqlName);
        selected = 1;
        cqlColumns = 1;
    }
    m_scanContext.m_selectedCount = selected;
    m_scanContext.m_cqlColumnCount = cqlColumns;
    text += " FROM " + Quote(m_tableRecord.GetKeyspace()) + "." + Quote(m_tableRecord.GetBaseTableName());
    AppendClause(text, true);
    return text;
}

// Uses the scan's filter but not its limit, which bounds the rows given back: this query gives
// back a single one.
std::string COTable::BuildCountText() const
{
    std::string text = "SELECT COUNT(*) FROM " + Quote(m_tableRecord.GetKeyspace()) + "." +
                       Quote(m_tableRecord.GetBaseTableName());
    AppendClause(text, false);
    return text;
}

// Hands the clause to the count. A second count, or a first scan after it, throws in
// RequireClauseHere until ClearFilter opens a new clause.
std::string COTable::TakeCountText()
{
    RequireClauseHere("TakeCountText");
    std::string text = BuildCountText();
    // Swapping with an empty string gives the buffer back, which clear would not do.
    std::string().swap(m_filterText);
    m_clauseHolder = CLAUSE_IN_COUNT;
    return text;
}

// Any filter or limit brings ALLOW FILTERING, without which Cassandra refuses conditions that its
// keys and indexes cannot serve; a bare read gets nothing. A filter on id with a limit of 10 ends
// as " WHERE id = 1 LIMIT 10 ALLOW FILTERING", the order CQL demands.
void COTable::AppendClause(std::string& text, bool withLimit) const
{
    const std::string limit = (withLimit && m_hasLimit) ? " LIMIT " + std::to_string(m_limit) : std::string();
    if (m_filterText.empty() && limit.empty())
    {
        return;
    }
    const char* const filtering = " ALLOW FILTERING";
    // One allocation: the filter may hold a literal of many megabytes.
    text.reserve(text.size() + m_filterText.size() + limit.size() + std::strlen(filtering));
    text += m_filterText;
    text += limit;
    text += filtering;
}

// Sends the scan without waiting; ExecuteScan later finds the request pending and only has to
// receive it. Calling this again while the request is pending or after it was read does nothing.
void COTable::StartReading()
{
    // Rows found through bookmarks are read by key, not by the scan.
    if (m_isExecuted || IsVirtualTable() || !m_scanContext.m_pendingScan.IsNull() ||
        (CLAUSE_IN_COUNT == m_clauseHolder) || (nullptr != GetBookmarkSource()))
    {
        return;
    }
    SendScan();
}

// A wait of 0 tests the future without blocking. With nothing sent and nothing read the answer is
// false.
bool COTable::IsAnswerIn()
{
    CassFuture* const pending = m_scanContext.m_pendingScan.Get();
    return m_isExecuted || ((nullptr != pending) && cass_future_wait_timed(pending, 0));
}

void COTable::SendScan()
{
    // An empty text stands for the statement already in the context: the filter was given away at
    // the first scan, so the text could not be built again.
    if (CLAUSE_IN_SCAN == m_clauseHolder)
    {
        m_client->SendScanText(std::string(), m_scanContext);
        return;
    }
    RequireClauseHere("MoveToNextRow");
    std::string text = BuildSelectText();
    // From here the statement alone holds the text, for every later scan:
    // the clause may carry a literal of many megabytes.
    std::string().swap(m_filterText);
    m_clauseHolder = CLAUSE_IN_SCAN;
    m_client->SendScanText(std::move(text), m_scanContext);
}

void COTable::ExecuteScan()
{
    if (m_scanContext.m_pendingScan.IsNull())
    {
        SendScan();
    }
    ReceiveAnswer([this]() { m_client->AwaitScan(m_scanContext); });
}

// Runs a read and turns the failure of a stale plan into one that names the table; other failures
// pass unchanged. The mark is set before either throw, and COReplanningExecutor::FollowSchema
// takes it at the next execution.
template <typename Read>
auto COTable::ReadScan(const Read& read) -> decltype(read())
{
    try
    {
        return read();
    }
    catch (const Support::ErrorException& failure)
    {
        if (!CODataEngine::IsStalePlanFailure(failure))
        {
            throw;
        }
        m_dataEngine->MarkStalePlan();
        // CheckResultTypes raised this one, and it already says that the table changed, so it is
        // not wrapped again.
        if (orvel_wstring(u"COTableChanged") == failure.GetMessageKey())
        {
            throw;
        }
        // The rows are read after the execution, whose plan and columns the
        // application holds: the failure says the table changed (the
        // server's refusal may name a column the statement never named),
        // and the next execution plans the statement again.
        m_dataEngine->ThrowTableChanged(Support::DIAG_HY000,
                                        MakeTableKey(m_tableRecord.GetKeyspace(), m_tableRecord.GetDisplayName()),
                                        failure);
    }
}

// Common end of scans and key lookups: wait must leave the answer in m_scanContext. The types are
// checked before a row is read, and the block reader then learns which cell serves each column.
void COTable::ReceiveAnswer(const std::function<void()>& wait)
{
    ReadScan([this, &wait]() {
        wait();
        m_scanContext.m_session = m_client->GetSession();
        m_isExecuted = true;
        CheckResultTypes();
    });
    // The reader needs positions in the order of the projection. If it asks for table columns 4
    // and 1, and the text selects 1 and then 4, m_selectPositions holds 1 for column 4 and 0 for
    // column 1, and the reader gets 1, 0.
    const uint16_t count = GetSelectColumns()->GetColumnCount();
    std::vector<size_t> positions(count, 0);
    for (uint16_t column = 0; column < count; ++column)
    {
        const uint16_t tableColumn = TableColumn(column);
        if (tableColumn < m_selectPositions.size())
        {
            positions[column] = m_selectPositions[tableColumn];
        }
    }
    m_blockReader.SetPositions(std::move(positions));
}

// Offers a lookup by partition key, but only for an ordinary table with no filter or limit that
// has not been read. The first call decides and later ones repeat its answer, null included.
SQLEngine::DSIExtIndexMetadata* COTable::GetKeyLookupIndex()
{
    if (m_isKeyLookupChecked)
    {
        return m_keyLookupIndex.Get();
    }
    m_isKeyLookupChecked = true;
    if (IsVirtualTable() || m_isCountResult || m_hasLimit || !m_filterText.empty() ||
        (CLAUSE_IN_TABLE != m_clauseHolder) || m_isExecuted || m_partitionKeys.empty())
    {
        return nullptr;
    }
    DSI::IColumns* columns = GetSelectColumns();
    std::vector<uint16_t> keyColumns;
    for (const orvel_wstring& name : m_partitionKeys)
    {
        const std::string cqlName = name.ToUtf8String();
        // The column count stands for "not found". A partition key missing from the select columns
        // ends the search with no index, as a lookup needs a value for each of them.
        uint16_t found = columns->GetColumnCount();
        const uint16_t count = columns->GetColumnCount();
        for (uint16_t column = 0; (column < count) && (found == count); ++column)
        {
            const CassandraColumnRecord* record = GetColumnRecord(column);
            if ((nullptr != record) && (COLUMN_KIND_ORDINARY == record->m_kind) &&
                (record->m_cqlName == cqlName))
            {
                found = column;
            }
        }
        if (found == columns->GetColumnCount())
        {
            return nullptr;
        }
        // Equal in the engine exactly when Cassandra finds the key.
        switch (GetColumnRecord(found)->m_valueType)
        {
        case CASS_VALUE_TYPE_INT:
        case CASS_VALUE_TYPE_BIGINT:
        case CASS_VALUE_TYPE_SMALL_INT:
        case CASS_VALUE_TYPE_TINY_INT:
        case CASS_VALUE_TYPE_TEXT:
        case CASS_VALUE_TYPE_VARCHAR:
        case CASS_VALUE_TYPE_ASCII:
        case CASS_VALUE_TYPE_UUID:
        case CASS_VALUE_TYPE_TIMEUUID:
        case CASS_VALUE_TYPE_TIMESTAMP:
            break;
        // One key column of another type rules out the index. A decimal, for example, is stored
        // with its scale: 1.0 and 1.00 are equal numbers but different key bytes.
        default:
            return nullptr;
        }
        keyColumns.push_back(found);
    }
    m_keyLookupIndex.Reset(new COKeyLookupIndexMetadata(columns, keyColumns));
    return m_keyLookupIndex.Get();
}

Support::AutoPtr<SQLEngine::DSIExtIndex> COTable::OpenIndex(SQLEngine::DSIExtIndexMetadata* index)
{
    // Compared by address: only the metadata that GetKeyLookupIndex made passes, so the cast below
    // meets the type it names.
    if ((nullptr == index) || (index != m_keyLookupIndex.Get()))
    {
        return DSIExtSimpleResultSet::OpenIndex(index);
    }
    return Support::AutoPtr<SQLEngine::DSIExtIndex>(
        new COKeyLookupIndex(this, static_cast<COKeyLookupIndexMetadata*>(m_keyLookupIndex.Get())));
}

// Looks up one key and waits for the answer. The values must come in the order of m_partitionKeys,
// one for each, because the markers in the lookup text are written in that order.
void COTable::LookUpKey(const std::vector<Support::SqlData*>& keyValues)
{
    if ((nullptr == m_keyLookupIndex.Get()) || (keyValues.size() != m_partitionKeys.size()))
    {
        throw SQLEngine::SEInvalidOperationException("LookUpKey", __FILE__, __LINE__);
    }
    // The last lookup's rows and any request still pending leave the context before it takes new
    // values.
    m_scanContext.ReleaseResult();
    m_scanContext.m_pendingScan.Reset();
    m_scanContext.m_session = m_client->GetSession();
    PrepareLookup();
    std::vector<uint16_t> positions(keyValues.size());
    for (size_t position = 0; position < positions.size(); ++position)
    {
        // Values and markers match one to one: two keys give positions 0 and 1.
        positions[position] = static_cast<uint16_t>(position);
    }
    CassandraClient::BindColumns(positions, keyValues, m_scanContext);
    ReceiveAnswer([this]() { m_client->ExecuteBound(m_scanContext, false); });
}

// Sends a lookup without waiting; TakeLookup receives it. The statement is bound in the caller's
// context, so lookups held in separate contexts can be under way together on the one prepared
// statement of m_scanContext.
void COTable::SendLookup(const std::vector<Support::SqlData*>& keyValues, CQLQueryContext& lookup)
{
    if ((nullptr == m_keyLookupIndex.Get()) || (keyValues.size() != m_partitionKeys.size()))
    {
        throw SQLEngine::SEInvalidOperationException("SendLookup", __FILE__, __LINE__);
    }
    PrepareLookup();
    lookup.m_session = m_client->GetSession();
    lookup.m_control = m_scanContext.m_control;
    lookup.m_isResendable = m_scanContext.m_isResendable;
    // cass_prepared_bind gives a new statement that its receiver must free, and lookup takes it
    // over.
    lookup.m_statement.Reset(cass_prepared_bind(m_scanContext.m_prepared.Get()));
    for (size_t position = 0; position < keyValues.size(); ++position)
    {
        CassandraValueConverter::BindValue(keyValues[position], &lookup, position, nullptr);
    }
    m_client->SendBound(lookup);
}

// Detach moves the statement and the request into m_scanContext, so each keeps a single owner.
// From there the rows are read as a scan's are.
void COTable::TakeLookup(CQLQueryContext& lookup)
{
    m_scanContext.ReleaseResult();
    m_scanContext.m_statement.Reset(lookup.m_statement.Detach());
    m_scanContext.m_pendingScan.Reset(lookup.m_pendingScan.Detach());
    ReceiveAnswer([this]() { m_client->AwaitScan(m_scanContext); });
}

void COTable::PrepareLookup()
{
    // Needed before the prepare: besides the text, it sets the column records and counts in
    // m_scanContext by which the answer is read.
    MakeLookupTexts();
    if (!m_isLookupPrepared)
    {
        m_client->PrepareKept(m_lookupText, m_scanContext);
        m_scanContext.m_isResendable = true;
        // Set last, so that a prepare that throws is tried again at the next lookup.
        m_isLookupPrepared = true;
    }
}

// Sends the prepare ahead of the first lookup. The prepared flag stays false, so PrepareLookup
// still calls PrepareKept and finishes the work.
void COTable::SendLookupPrepare()
{
    if (!m_isLookupPrepared && (nullptr != m_keyLookupIndex.Get()))
    {
        MakeLookupTexts();
        m_scanContext.m_session = m_client->GetSession();
        m_client->SendPrepareKept(m_lookupText, m_scanContext);
    }
}

// Derives three texts from one select list. For a table shop.items with key id and a column name,
// quoting aside, they are SELECT id, name FROM shop.items, the same with token(id) after name, and
// the first with WHERE id = ? at its end. GetKeyLookupIndex offers the index only without filter
// and limit, so WHERE can follow the table name directly.
void COTable::MakeLookupTexts()
{
    if (m_isLookupTextMade)
    {
        return;
    }
    RequireClauseHere("LookUpKey");
    std::string text = BuildSelectText();
    // The whole read's rows carry their token: how far through the ring
    // a page ends.
    const std::string from =
        " FROM " + Quote(m_tableRecord.GetKeyspace()) + "." + Quote(m_tableRecord.GetBaseTableName());
    std::string token = ", token(";
    const char* comma = "";
    for (const orvel_wstring& name : m_partitionKeys)
    {
        token += comma + Quote(name.ToUtf8String());
        comma = ", ";
    }
    m_wholeReadText = text;
    m_tokenReadText = text;
    // Searched from the end, because a quoted column name could hold the same words earlier in the
    // text.
    const size_t at = text.rfind(from);
    if (std::string::npos != at)
    {
        m_tokenReadText.insert(at, token + ")");
        // The token comes after the selected cells, so its index is their count: behind 2 columns
        // it is cell 2.
        m_wholeReadTokenCell = static_cast<size_t>(m_scanContext.m_cqlColumnCount);
    }
    const char* separator = " WHERE ";
    for (const orvel_wstring& name : m_partitionKeys)
    {
        text += separator + Quote(name.ToUtf8String()) + " = ?";
        separator = " AND ";
    }
    m_lookupText = std::move(text);
    // The clause is used up: a filter or limit added from here on could not reach these texts, so
    // RequireClauseHere has to refuse it.
    m_clauseHolder = CLAUSE_IN_SCAN;
    m_isLookupTextMade = true;
}

// An empty value as the whole key is refused, two empty values in a key of two columns are
// accepted, and a key of exactly LONGEST_KEY_BYTES still fits.
bool COTable::IsHoldableKeySize(size_t keyBytes, size_t keyColumns)
{
    // Cassandra measures a key by its values' bytes together; only a key
    // of one column can be empty.
    return ((0 != keyBytes) || (1 != keyColumns)) && (keyBytes <= LONGEST_KEY_BYTES);
}

// Adds up the measured sizes of the values, given in partition key order. A value that cannot be
// measured makes the key unholdable. The key lookup index must exist, since its metadata tells the
// columns.
bool COTable::IsHoldableKey(const std::vector<Support::SqlData*>& keyValues) const
{
    const std::vector<uint16_t>& keyColumns =
        static_cast<const COKeyLookupIndexMetadata*>(m_keyLookupIndex.Get())->GetKeyColumns();
    size_t keyBytes = 0;
    for (size_t position = 0; position < keyValues.size(); ++position)
    {
        size_t bytes = 0;
        if (!CassandraValueConverter::MeasureKeyValue(GetColumnRecord(keyColumns[position])->m_valueType,
                                                      *keyValues[position], bytes))
        {
            return false;
        }
        keyBytes += bytes;
    }
    return IsHoldableKeySize(keyBytes, keyValues.size());
}

// Starts a read of the whole table in the caller's context. False means that nothing was sent, for
// want of a key lookup index or because a collection is read. A limit of UINT64_MAX means none,
// while 500 adds LIMIT 500. GetRingShareRead needs a page read with tokens.
bool COTable::SendWholeRead(CQLQueryContext& context, uint64_t limit, bool withTokens)
{
    if ((nullptr == m_keyLookupIndex.Get()) || m_scanContext.m_isCollection)
    {
        return false;
    }
    MakeLookupTexts();
    context.m_session = m_client->GetSession();
    context.m_control = m_scanContext.m_control;
    const std::string& text = withTokens ? m_tokenReadText : m_wholeReadText;
    m_client->SendScanText((UINT64_MAX == limit) ? text : text + " LIMIT " + std::to_string(limit), context);
    return true;
}

void COTable::SendSizeEstimate(CQLQueryContext& context)
{
    context.m_session = m_client->GetSession();
    context.m_control = m_scanContext.m_control;
    // The names are quoted as text literals, not as identifiers, because here they are values in
    // the system table's rows.
    m_client->SendScanText("SELECT partitions_count FROM system.size_estimates WHERE keyspace_name = " +
                               CassandraClient::QuoteTextLiteral(m_tableRecord.GetKeyspace()) +
                               " AND table_name = " +
                               CassandraClient::QuoteTextLiteral(m_tableRecord.GetBaseTableName()),
                           context);
}

// Adds up the partition counts, as Cassandra keeps a row for each token range. The result is -1
// when the read failed or no row held a number, which differs from an estimate of 0. Counts of
// 100, 0 and 50 give 150.
int64_t COTable::ReadSizeEstimate(CQLQueryContext& context)
{
    try
    {
        m_client->AwaitScan(context);
    }
    catch (const Support::ErrorException&)
    {
        return -1;
    }
    int64_t partitions = -1;
    IteratorHolder rows(cass_iterator_from_result(context.m_result.Get()));
    while (cass_iterator_next(rows.Get()))
    {
        cass_int64_t count = 0;
        if (CASS_OK == cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(rows.Get()), 0), &count))
        {
            // The first count lifts the -1 to 0 before it is added; otherwise 100 would come out
            // as 99.
            partitions = std::max<int64_t>(partitions, 0) + count;
        }
    }
    context.Reset();
    return partitions;
}

// Waits outside ReadScan, so a failure reaches the caller just as AwaitScan threw it, with no mark
// on the engine.
void COTable::AwaitWholeRead(CQLQueryContext& context)
{
    m_client->AwaitScan(context);
}

// Takes the token of the page's last row as the progress of a whole read, whose rows come in token
// order. Token 0 lies halfway and gives 0.5. The subtraction is done in double, because in int64_t
// it would overflow for any token from 0 up. 0 is also the answer when the page is empty, has no
// token cell or holds a token that is not a 64-bit integer.
double COTable::GetRingShareRead(const CassResult* page) const
{
    const size_t rowCount = cass_result_row_count(page);
    IteratorHolder rows(cass_iterator_from_result(page));
    cass_int64_t token = 0;
    if ((0 == rowCount) || (cass_result_column_count(page) <= m_wholeReadTokenCell) ||
        (cass_iterator_skip_rows(rows.Get(), rowCount) != rowCount) ||
        (CASS_OK != cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(rows.Get()), m_wholeReadTokenCell),
                                         &token)))
    {
        return 0;
    }
    // Tokens run from INT64_MIN to INT64_MAX.
    return (static_cast<double>(token) - static_cast<double>(INT64_MIN)) / 18446744073709551616.0;
}

// Reads from a row whose cells the caller supplies, not from the scan's current row. The cells
// must stand in the order of the select list, as m_selectPositions indexes them.
bool COTable::RetrieveRowData(const CassValue* const* cells, uint16_t column, Support::SqlData* data,
                              int64_t offset, int64_t maxSize)
{
    column = TableColumn(column);
    if ((nullptr == cells) || (column >= m_selectPositions.size()))
    {
        throw Support::ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_DSI,
                                      orvel_wstring(u"InvalidColumnNum"),
                                      {orvel_wstring::FromUtf8(std::to_string(column))});
    }
    return ReadCellValue(cells[m_selectPositions[column]], column, data, offset, maxSize);
}

void COTable::CheckResultTypes() const
{
    // The session learns of another client's change a moment after it is
    // made: till then a plan may read a table made anew with other types.
    const auto normal = [](int32_t type) {
        // In Cassandra text and varchar are two names of one type, so a record with one and a
        // result with the other show no change.
        return (CASS_VALUE_TYPE_TEXT == type) ? static_cast<int32_t>(CASS_VALUE_TYPE_VARCHAR) : type;
    };
    const CassResult* result = m_scanContext.m_result.Get();
    // Positions in a virtual table do not number the cells of the result, because its element
    // columns share one.
    if (IsVirtualTable() || (nullptr == result))
    {
        return;
    }
    for (size_t column = 0; column < m_visibleColumns.size(); ++column)
    {
        const CassandraColumnRecord& record = m_visibleColumns[column];
        // A column that was not selected has no cell to compare, and types other than scalar ones
        // are not checked here.
        if (!IsSelected(column) || !CassandraTypeMapping::IsScalarType(record.m_valueType))
        {
            continue;
        }
        const int32_t type = cass_result_column_type(result, m_selectPositions[column]);
        if (CassandraTypeMapping::IsScalarType(type) && (normal(type) != normal(record.m_valueType)))
        {
            ThrowCassandraError(u"COTableChanged",
                                {orvel_wstring::FromUtf8(MakeTableKey(m_tableRecord.GetKeyspace(),
                                                                      m_tableRecord.GetDisplayName())),
                                 orvel_wstring(u"the column ") + orvel_wstring::FromUtf8(record.m_name) +
                                     orvel_wstring(u" has another type")});
        }
    }
}

bool COTable::MoveToNextRow()
{
    if (!m_isExecuted)
    {
        ExecuteScan();
    }
    // Wrapped like the first answer, because fetching a later page can also fail as a stale plan's
    // read does.
    const bool isOnRow =
        ReadScan([this]() { return CollectionVirtualTables::FetchNextRow(m_scanContext, m_settings->m_enablePaging); });
    if (IsVirtualTable() && m_scanContext.m_hasCrossedRow)
    {
        // Changes to the base row just left may be written now.
        FlushBatchedOps(false);
    }
    return isOnRow;
}

// One unfit column refuses the whole set. The call also prepares the block reader, which gets the
// select columns only when all those asked for pass, so it belongs before BulkFetch.
bool COTable::IsBulkFetchSupported(const std::set<uint16_t>& columns)
{
    if (IsVirtualTable())
    {
        return false;
    }
    DSI::IColumns* selectColumns = GetSelectColumns();
    for (uint16_t column : columns)
    {
        const uint16_t tableColumn = TableColumn(column);
        if ((column >= selectColumns->GetColumnCount()) || (tableColumn >= m_visibleColumns.size()) ||
            !IsSelected(tableColumn))
        {
            return false;
        }
        const CassandraColumnRecord& record = m_visibleColumns[tableColumn];
        // The row path reads a cell as its record's type.
        if ((COLUMN_KIND_ELEMENT == record.m_kind) || (COLUMN_KIND_LIST_INDEX == record.m_kind) ||
            (record.m_sqlType != selectColumns->GetColumn(column)->GetMetadata()->GetSqlType()))
        {
            return false;
        }
    }
    m_blockReader.SetColumns(*selectColumns);
    return m_blockReader.CanRead(columns);
}

int64_t COTable::BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters)
{
    // Must come before the fetch: ReceiveAnswer also gives the block reader its cell positions.
    if (!m_isExecuted)
    {
        ExecuteScan();
    }
    return ReadScan([&]() { return m_blockReader.Fetch(rowCount, m_settings->m_enablePaging, converters); });
}

// Reads a cell of the current row through m_heldText, which gets two callbacks: one reads a piece
// of the cell, the other tells whether its text is made by conversion or is the cell's own bytes.
bool COTable::RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize)
{
    column = TableColumn(column);
    if (column >= m_selectPositions.size())
    {
        throw Support::ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_DSI,
                                      orvel_wstring(u"InvalidColumnNum"),
                                      {orvel_wstring::FromUtf8(std::to_string(column))});
    }
    return CassandraValueConverter::KeepingLongNumbers(data, [&]() {
        return m_heldText.ReadCell(
            column, data, offset, maxSize,
            [&](Support::SqlData* output, int64_t from, int64_t most) {
                return CassandraValueConverter::ReadCell(m_selectPositions[column], column, output, from,
                                                         most, m_scanContext);
            },
            [&]() { return IsMadeText(column, data->GetMetadata()->GetSqlType()); });
    });
}

// The column record decides the types if there is one. Without it the value type comes from the
// result, or is unknown if there is no result either, and the SQL type is the caller's.
bool COTable::IsMadeText(uint16_t tableColumn, int16_t sqlType) const
{
    const CassandraColumnRecord* record = nullptr;
    if ((nullptr != m_scanContext.m_columnRecords) && (tableColumn < m_scanContext.m_columnRecords->size()))
    {
        record = (*m_scanContext.m_columnRecords)[tableColumn];
    }
    const CassResult* result = m_scanContext.m_result.Get();
    const int32_t valueType =
        (nullptr != record) ? record->m_valueType
        : (nullptr != result)
            ? static_cast<int32_t>(cass_result_column_type(result, m_selectPositions[tableColumn]))
            : CASS_VALUE_TYPE_UNKNOWN;
    return !CassandraValueConverter::IsOwnBytes(
        valueType, (nullptr != record) ? static_cast<int16_t>(record->m_sqlType) : sqlType);
}

// The row is there only if more than ahead cells come back: for ahead 2, at least 3. Any selected
// cell shows that, so the first position will do. The bound is tested before the call because the
// array has just 33 slots.
bool COTable::CanPeek(uint64_t ahead)
{
    const CassValue* cells[MAX_PEEK_AHEAD + 1];
    CassIterator* rows = m_scanContext.m_rowIterator.Get();
    return (nullptr != rows) && !m_scanContext.m_isCollection && (ahead <= MAX_PEEK_AHEAD) &&
           !m_selectPositions.empty() &&
           (cass_iterator_get_column_values(rows, m_selectPositions[0], ahead + 1, cells) > ahead);
}

// Counts the rows that the page in hand still offers. 0 always comes with isAll false and means
// that no count can be given, not that the table is empty. With paging off the page is the whole
// result, so isAll needs only a count above 0.
uint64_t COTable::CountRowsAtHand(bool& isAll)
{
    isAll = false;
    CassIterator* rows = m_scanContext.m_rowIterator.Get();
    const CassResult* page = m_scanContext.m_result.Get();
    // Rows found through bookmarks are read by key, not by the scan.
    if ((nullptr == rows) || (nullptr == page) || m_scanContext.m_isCollection || IsVirtualTable() ||
        (nullptr != GetBookmarkSource()))
    {
        return 0;
    }
    // With no columns asked for, the rows there are.
    const size_t count = cass_iterator_get_columns_bytes(rows, nullptr, 0, SIZE_MAX, nullptr, nullptr);
    isAll = (0 != count) && (!m_settings->m_enablePaging || !cass_result_has_more_pages(page));
    return count;
}

// Reads a cell of a row ahead without moving the scan. CanPeek must have agreed to the same
// distance first, as only it tests for a null iterator and for a collection.
bool COTable::PeekData(uint64_t ahead, uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize)
{
    column = TableColumn(column);
    // Text held for this column may be of another row than the one read here.
    m_heldText.Forget(column);
    const CassValue* cells[MAX_PEEK_AHEAD + 1];
    if ((column >= m_selectPositions.size()) || (ahead > MAX_PEEK_AHEAD) ||
        (cass_iterator_get_column_values(m_scanContext.m_rowIterator.Get(), m_selectPositions[column], ahead + 1,
                                         cells) <= ahead))
    {
        throw Support::ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_DSI,
                                      orvel_wstring(u"InvalidColumnNum"),
                                      {orvel_wstring::FromUtf8(std::to_string(column))});
    }
    return ReadCellValue(cells[ahead], column, data, offset, maxSize);
}

bool COTable::ReadCellValue(const CassValue* cell, uint16_t tableColumn, Support::SqlData* data, int64_t offset,
                            int64_t maxSize)
{
    const CassandraColumnRecord* record = nullptr;
    if ((nullptr != m_scanContext.m_columnRecords) && (tableColumn < m_scanContext.m_columnRecords->size()))
    {
        record = (*m_scanContext.m_columnRecords)[tableColumn];
    }
    // The record's SQL type goes before that of data, as in IsMadeText.
    const int16_t sqlType =
        (nullptr != record) ? static_cast<int16_t>(record->m_sqlType) : data->GetMetadata()->GetSqlType();
    return CassandraValueConverter::KeepingLongNumbers(data, [&]() {
        // A null cell goes on as an unknown type, so its own type is never asked for.
        return CassandraValueConverter::ReadValue(cass_value_is_null(cell) ? CASS_VALUE_TYPE_UNKNOWN
                                                                           : cass_value_type(cell),
                                                  cell, sqlType, data, offset, maxSize);
    });
}

// Gives up the results of reads and writes alike. With m_isExecuted false, the next fetch runs the
// scan again.
void COTable::DoCloseCursor()
{
    m_isExecuted = false;
    m_scanContext.ReleaseResult();
    m_writeContext.ReleaseResult();
}

// Sets the scan back to before its first row. Unlike DoCloseCursor it leaves the write context
// alone.
void COTable::DoReset()
{
    if (!m_isExecuted && !m_scanContext.m_pendingScan.IsNull())
    {
        // Nothing read yet: the scan StartReading sent starts at the first row.
        return;
    }
    m_isExecuted = false;
    // The statement and the select list it reads stay for the next scan.
    m_scanContext.ReleaseResult();
    m_scanContext.m_session = m_client->GetSession();
}

} // namespace CassandraODBC
} // namespace Orvel
