#include "CassandraODBC/DataEngine/CQLResultSet.h"

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/DataEngine/CQLStatementText.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "CassandraODBC/DriverLogging.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char* const RESULT_SET_CLASS = "CQLResultSet";

// The keyspace and table the server says column i comes from; false when
// it names none.
bool GetColumnTable(const CassResult* result, size_t i, std::string& keyspace, std::string& table)
{
    const char* keyspaceName = nullptr;
    const char* tableName = nullptr;
    size_t keyspaceLength = 0;
    size_t tableLength = 0;
    const CassError error =
        cass_result_column_table(result, i, &keyspaceName, &keyspaceLength, &tableName, &tableLength);
    if ((CASS_OK != error) || (0 == tableLength))
    {
        return false;
    }
    keyspace.assign(keyspaceName, keyspaceLength);
    table.assign(tableName, tableLength);
    return true;
}

// What a result column shows: the table column named by the statement's
// select list (under any alias), none for anything else; a count is marked.
struct ShownColumn
{
    std::string m_column;
    bool m_isCount = false;
};

// One entry per column of the result. isRead is false when the text's list
// cannot be read term by term: each column then shows the column of its own
// name.
std::vector<ShownColumn> FindShownColumns(const CassResult* result, const std::string& cqlText, bool& isRead)
{
    isRead = false;
    std::vector<ShownColumn> shown;
    if (nullptr == result)
    {
        return shown;
    }
    shown.resize(cass_result_column_count(result));
    std::vector<CQLSelectedTerm> terms;
    bool isStar = false;
    const bool isList = CQLStatementText::GetSelectedTerms(cqlText, terms, isStar);
    isRead = isList && (isStar || (terms.size() == shown.size()));
    for (size_t i = 0; i < shown.size(); ++i)
    {
        if (isRead && !isStar)
        {
            shown[i].m_column = terms[i].m_column;
            shown[i].m_isCount = terms[i].m_isCount;
            continue;
        }
        const char* name = nullptr;
        size_t length = 0;
        if ((CASS_OK == cass_result_column_name(result, i, &name, &length)) && (nullptr != name))
        {
            shown[i].m_column.assign(name, length);
        }
    }
    return shown;
}

// Entry i is set when column i of the result is never NULL: a count, or a key
// column of the table the server says it comes from.
std::vector<bool> FindNeverNullColumns(const CassResult* result, const std::vector<ShownColumn>& shown,
                                       CassandraClient& client)
{
    std::vector<bool> neverNull;
    std::string lastKeyspace;
    std::string lastTable;
    std::vector<Support::orvel_wstring> keyNames;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        std::string keyspaceName;
        std::string tableName;
        bool isKey = false;
        if (!shown[i].m_column.empty() && GetColumnTable(result, i, keyspaceName, tableName))
        {
            if ((keyspaceName != lastKeyspace) || (tableName != lastTable) || (0 == i))
            {
                lastKeyspace = keyspaceName;
                lastTable = tableName;
                std::vector<Support::orvel_wstring> clustering;
                keyNames.clear();
                client.GetKeyColumns(Support::orvel_wstring::FromUtf8(keyspaceName),
                                     Support::orvel_wstring::FromUtf8(tableName), keyNames, clustering);
                keyNames.insert(keyNames.end(), clustering.begin(), clustering.end());
            }
            const Support::orvel_wstring columnName = Support::orvel_wstring::FromUtf8(shown[i].m_column);
            for (const Support::orvel_wstring& key : keyNames)
            {
                isKey = isKey || (key == columnName);
            }
        }
        neverNull.push_back(isKey || shown[i].m_isCount);
    }
    return neverNull;
}

// The base column and table of each column of a list that was read: a
// column that shows a table column names it and the table and keyspace the
// server says it comes from; anything else names none.
void DescribeBaseColumns(const CassResult* result, const std::vector<ShownColumn>& shown,
                         DSI::IColumns& columns)
{
    for (uint16_t i = 0; (i < columns.GetColumnCount()) && (i < shown.size()); ++i)
    {
        DSI::DSIColumnMetadata* metadata = columns.GetColumn(i)->GetColumnMetadata();
        std::string keyspace;
        std::string table;
        if (shown[i].m_column.empty() || !GetColumnTable(result, i, keyspace, table))
        {
            metadata->m_baseName = Support::orvel_wstring(u"");
            continue;
        }
        metadata->m_baseName = Support::orvel_wstring::FromUtf8(shown[i].m_column);
        metadata->m_tableName = Support::orvel_wstring::FromUtf8(table);
        metadata->m_schemaName = Support::orvel_wstring::FromUtf8(keyspace);
    }
}

} // namespace

CQLResultSet::CQLResultSet(CQLQueryContext* context, CassandraClient* client, Support::ILogger* log,
                           const std::string& cqlText)
    : m_queryContext(context), m_columns(true), m_client(client), m_log(log), m_rowCount(-1),
      m_blockReader(*context)
{
    LogEntry(m_log, RESULT_SET_CLASS, "CQLResultSet");
    const CassResult* result = m_queryContext->m_result.Get();
    bool isRead = false;
    const std::vector<ShownColumn> shown = FindShownColumns(result, cqlText, isRead);
    CassandraTypeMapping::BuildResultColumns(result, Support::orvel_wstring(), Support::orvel_wstring(),
                                             *m_client->GetSettings(), m_columns,
                                             FindNeverNullColumns(result, shown, *m_client));
    if (isRead)
    {
        DescribeBaseColumns(result, shown, m_columns);
    }
    const uint16_t count = m_columns.GetColumnCount();
    m_queryContext->m_selectedCount = count;
    m_queryContext->m_columnTypes.clear();
    m_queryContext->m_columnTypes.reserve(count);
    for (uint16_t column = 0; column < count; ++column)
    {
        m_queryContext->m_columnTypes.push_back(
            static_cast<int32_t>(m_columns.GetColumn(column)->GetMetadata()->GetTDWType()));
    }
    m_blockReader.SetColumns(m_columns);
    m_plans.resize(count);
}

CQLResultSet::~CQLResultSet()
{
    // The iterators must not outlive a result set that reads them.
    m_queryContext->m_elementIterator.Reset();
    m_queryContext->m_rowIterator.Reset();
}

DSI::IColumns* CQLResultSet::GetSelectColumns()
{
    LogEntry(m_log, RESULT_SET_CLASS, "GetSelectColumns");
    return &m_columns;
}

int32_t CQLResultSet::GetResultType()
{
    LogEntry(m_log, RESULT_SET_CLASS, "GetResultType");
    return DSI::RESULT_TYPE_RESULT_SET;
}

bool CQLResultSet::HasRowCount()
{
    LogEntry(m_log, RESULT_SET_CLASS, "HasRowCount");
    return false;
}

int64_t CQLResultSet::GetRowCount()
{
    LogEntry(m_log, RESULT_SET_CLASS, "GetRowCount");
    return m_rowCount;
}

bool CQLResultSet::PrepareToMove(bool& isPaging)
{
    // A closed cursor has released its result: there is no next row.
    if (m_queryContext->m_result.IsNull())
    {
        return false;
    }
    isPaging = m_client->GetSettings()->m_enablePaging;
    if (isPaging)
    {
        m_queryContext->m_session = m_client->GetSession();
    }
    return true;
}

bool CQLResultSet::MoveToNextRow()
{
    LogEntry(m_log, RESULT_SET_CLASS, "MoveToNextRow");
    // The next row of the page at hand, outside a collection scan, needs
    // neither the paging settings nor a page fetch (the iterator's step
    // raises nothing).
    CQLQueryContext& context = *m_queryContext;
    if (!context.m_isCollection && !context.m_result.IsNull())
    {
        CassIterator* const rows = context.m_rowIterator.Get();
        if ((nullptr != rows) && cass_iterator_next(rows))
        {
            // The iterator's row stays at one address as it moves: only a
            // new iterator is asked for it.
            if ((rows != m_rowOf) || (nullptr == m_row))
            {
                m_rowOf = rows;
                m_row = cass_iterator_get_row(rows);
            }
            m_hasCells = false;
            return true;
        }
    }
    // A move that raises may have replaced the iterator: nothing is kept.
    ForgetRow();
    // Otherwise as ever: an iterator at the end of its page stays there, and
    // the row fetch asks for the next page.
    bool isPaging = false;
    const bool moved = PrepareToMove(isPaging) && CollectionVirtualTables::FetchNextRow(context, isPaging);
    m_rowOf = m_queryContext->m_rowIterator.Get();
    m_row = (nullptr == m_rowOf) ? nullptr : cass_iterator_get_row(m_rowOf);
    return moved;
}

bool CQLResultSet::IsBulkFetchSupported(const std::set<uint16_t>& columns)
{
    LogEntry(m_log, RESULT_SET_CLASS, "IsBulkFetchSupported");
    return !m_queryContext->m_isCollection && (nullptr == m_queryContext->m_columnRecords) &&
           m_blockReader.CanRead(columns);
}

int64_t CQLResultSet::DoBulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters)
{
    LogEntry(m_log, RESULT_SET_CLASS, "DoBulkFetch");
    // A block may end on a new page's iterator: the row is asked for again.
    ForgetRow();
    bool isPaging = false;
    return PrepareToMove(isPaging) ? m_blockReader.Fetch(rowCount, isPaging, converters) : 0;
}

bool CQLResultSet::IsPlannedColumn(uint16_t column) const
{
    return !m_queryContext->m_isCollection && (nullptr == m_queryContext->m_columnRecords) &&
           (column < m_plans.size());
}

const CassRow* CQLResultSet::CurrentRow() const
{
    const CassIterator* rows = m_queryContext->m_rowIterator.Get();
    return ((rows == m_rowOf) && (nullptr != m_row))
               ? m_row
               : ((nullptr == rows) ? nullptr : cass_iterator_get_row(rows));
}

void CQLResultSet::Replan(CassandraValueConverter::CellPlan& plan, int16_t sqlType)
{
    plan = CassandraValueConverter::PlanCell(sqlType);
}

void CQLResultSet::KeepCells()
{
    m_cells = cass_row_get_cells(m_row, &m_cellCount);
    m_hasCells = true;
}

inline bool CQLResultSet::HasKeptCell(uint16_t column)
{
    if ((m_queryContext->m_rowIterator.Get() != m_rowOf) || (nullptr == m_row))
    {
        return false;
    }
    if (!m_hasCells)
    {
        KeepCells();
    }
    return column < m_cellCount;
}

inline bool CQLResultSet::ReadKeptCell(uint16_t column, CassValueType& valueType, const cass_byte_t*& bytes,
                                       cass_int32_t& size)
{
    if (!HasKeptCell(column))
    {
        return false;
    }
    cass_cell_bytes(m_cells, column, &valueType, &bytes, &size);
    return true;
}

bool CQLResultSet::RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize)
{
    return CassandraValueConverter::KeepingLongNumbers(data, [&]() {
        return m_heldText.ReadCell(
            column, data, offset, maxSize,
            [&](Support::SqlData* output, int64_t from, int64_t most) {
                if (IsPlannedColumn(column))
                {
                    return CassandraValueConverter::ReadRowCell(
                        CurrentRow(), column, PlanOf(column, output->GetMetadata()->GetSqlType()), output,
                        from, most);
                }
                return CassandraValueConverter::ReadCell(column, column, output, from, most, *m_queryContext);
            },
            [&]() {
                const CassResult* result = m_queryContext->m_result.Get();
                return (nullptr != result) &&
                       !CassandraValueConverter::IsOwnBytes(cass_result_column_type(result, column),
                                                            data->GetMetadata()->GetSqlType());
            });
    });
}

bool CQLResultSet::PeekData(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& bytes,
                            int64_t& size)
{
    m_heldText.Forget(column);
    // The usual peek, a text or binary cell of a row whose cells are kept,
    // makes no call: the cells were asked for, the plan stands.
    if (m_hasCells && IsPlannedColumn(column))
    {
        const CassandraValueConverter::CellPlan& plan = m_plans[column];
        CassValueType valueType = CASS_VALUE_TYPE_UNKNOWN;
        const cass_byte_t* cellBytes = nullptr;
        cass_int32_t cellSize = -1;
        if ((plan.m_sqlType == metadata.GetSqlType()) && CassandraValueConverter::IsPeekable(plan, metadata) &&
            ReadKeptCell(column, valueType, cellBytes, cellSize))
        {
            if (CassandraValueConverter::PeekTextOrBinaryCell(valueType, cellBytes, cellSize, plan, bytes, size))
            {
                return true;
            }
            return PeekKeptCell(column, bytes, size);
        }
    }
    return PeekDataInGeneral(column, metadata, bytes, size);
}

bool CQLResultSet::PeekKeptCell(uint16_t column, const void*& bytes, int64_t& size)
{
    CassValueType valueType = CASS_VALUE_TYPE_UNKNOWN;
    const cass_byte_t* cellBytes = nullptr;
    cass_int32_t cellSize = -1;
    cass_cell_bytes(m_cells, column, &valueType, &cellBytes, &cellSize);
    return CassandraValueConverter::PeekGivenCell(cass_cell_value(m_cells, column), valueType, cellBytes, cellSize,
                                                  m_plans[column], m_cellText, bytes, size);
}

bool CQLResultSet::PeekDataInGeneral(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& bytes,
                                     int64_t& size)
{
    if (!IsPlannedColumn(column))
    {
        return false;
    }
    const CassandraValueConverter::CellPlan& plan = PlanOf(column, metadata.GetSqlType());
    if (!CassandraValueConverter::IsPeekable(plan, metadata))
    {
        return false;
    }
    CassValueType valueType = CASS_VALUE_TYPE_UNKNOWN;
    const cass_byte_t* cellBytes = nullptr;
    cass_int32_t cellSize = -1;
    if (!ReadKeptCell(column, valueType, cellBytes, cellSize))
    {
        return CassandraValueConverter::PeekRowCell(CurrentRow(), column, plan, metadata, m_cellText, bytes, size);
    }
    return CassandraValueConverter::PeekGivenCell(cass_cell_value(m_cells, column), valueType, cellBytes, cellSize,
                                                  plan, m_cellText, bytes, size);
}

bool CQLResultSet::PeekRecord(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& record,
                              int64_t& size)
{
    // The usual call, a column read before in this row as the same type,
    // makes no call but the plan's: PeekRecordAside would read the same.
    if (IsPlannedColumn(column))
    {
        const CassandraValueConverter::CellPlan& plan = m_plans[column];
        if ((plan.m_sqlType == metadata.GetSqlType()) && (nullptr != plan.m_peekCell) &&
            (m_queryContext->m_rowIterator.Get() == m_rowOf) && (nullptr != m_row))
        {
            if (!m_hasCells)
            {
                return PeekFirstRecord(column, plan, record, size);
            }
            if (column < m_cellCount)
            {
                return plan.m_peekCell(cass_cell_value(m_cells, column), m_cellRecord, record, size);
            }
        }
    }
    return PeekRecordAside(column, metadata, record, size);
}

bool CQLResultSet::PeekFirstRecord(uint16_t column, const CassandraValueConverter::CellPlan& plan,
                                   const void*& record, int64_t& size)
{
    KeepCells();
    if (column < m_cellCount)
    {
        return plan.m_peekCell(cass_cell_value(m_cells, column), m_cellRecord, record, size);
    }
    return PeekRowRecord(column, plan, record, size);
}

bool CQLResultSet::PeekRecordAside(uint16_t column, const Support::SqlTypeMetadata& metadata,
                                   const void*& record, int64_t& size)
{
    if (!IsPlannedColumn(column))
    {
        return false;
    }
    const CassandraValueConverter::CellPlan& plan = PlanOf(column, metadata.GetSqlType());
    if (nullptr == plan.m_peekCell)
    {
        return false;
    }
    if (HasKeptCell(column))
    {
        return plan.m_peekCell(cass_cell_value(m_cells, column), m_cellRecord, record, size);
    }
    return PeekRowRecord(column, plan, record, size);
}

bool CQLResultSet::PeekRowRecord(uint16_t column, const CassandraValueConverter::CellPlan& plan,
                                 const void*& record, int64_t& size)
{
    if (!CassandraValueConverter::PeekRowRecord(CurrentRow(), column, plan, m_cellRecord, size))
    {
        return false;
    }
    record = (0 <= size) ? m_cellRecord : nullptr;
    return true;
}

void CQLResultSet::DoCloseCursor()
{
    LogEntry(m_log, RESULT_SET_CLASS, "DoCloseCursor");
    ForgetRow();
    m_queryContext->ReleaseResult();
}

} // namespace CassandraODBC
} // namespace Orvel
