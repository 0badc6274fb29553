// The write side of COTable: rows keyed by their primary key, batched.

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "CassandraODBC/DataEngine/COTable.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionTableWriter.h"
#include "CassandraODBC/DataEngine/WriteBatchSize.h"
#include "CassandraODBC/DriverLogging.h"
#include "CassandraODBC/RequestControl.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/CallDeadline.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace CassandraODBC {

using Support::AutoPtr;
using Support::SqlData;

namespace {

const char* const TABLE_CLASS = "COTable";

constexpr int32_t DML_INSERT = 0;
constexpr int32_t DML_UPDATE = 1;
// Cassandra's timestamps count milliseconds.
constexpr uint32_t NANOSECONDS_PER_MILLISECOND = 1000000;

// Whether Cassandra answered that too few replicas are up.
bool IsTooFewReplicas(const Support::ErrorException& error)
{
    return error.HasOwnNativeErrorCode() &&
           ((CASS_ERROR_SERVER_UNAVAILABLE & 0xFFFF) == static_cast<uint32_t>(error.GetNativeErrorCode()));
}

[[noreturn]] void RaiseReadOnly(const char* operation)
{
    throw SQLEngine::SEInvalidOperationException(operation, __FILE__, __LINE__);
}

} // namespace

// A column past the visible ones counts as not a list index, so callers may ask before they have
// checked the number.
bool COTable::IsListIndexColumn(uint16_t column) const
{
    return (column < m_visibleColumns.size()) && (COLUMN_KIND_LIST_INDEX == m_visibleColumns[column].m_kind);
}

// Resets the counts and queues that the row calls then build up. A row's ordinal counts from 1 and
// is m_finishedRows + 1 while the row is being finished. m_sentRows is the highest ordinal handed
// over for sending, and m_writtenRows counts the rows known written without a gap from the first.
// OnFinishRowUpdate and DeleteRow add rows, FlushBatchedOps sends them once enough are pending,
// and OnFinishDMLBatch sends the rest.
void COTable::OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate)
{
    const bool isCounterTable = !IsVirtualTable() && HasCounterColumn();
    // Cassandra changes counters through UPDATE only, so an INSERT is refused here, before a row
    // is taken.
    if ((DML_INSERT == dmlKind) && isCounterTable)
    {
        ThrowCassandraError(u"COCounterInsertError", {});
    }
    // Cassandra takes counter writes in COUNTER and UNLOGGED batches only,
    // and other writes in no COUNTER batch.
    m_writeContext.m_batchType = isCounterTable ? CASS_BATCH_TYPE_COUNTER : -1;
    m_dmlKind = dmlKind;
    m_expectedRows = rowEstimate;
    m_finishedRows = 0;
    m_writtenRows = 0;
    m_sentRows = 0;
    m_isRowWritten.clear();
    // A failed or refused send sets this flag, and OnFinishDMLBatch then drops what is still
    // queued instead of sending it.
    m_isWriteFailed = false;
    m_batchedOrdinals.clear();
    m_batchedBytes = 0;
    m_pendingOperations = 0;
    m_cachedRows.clear();
    m_cachedOrdinals.clear();
    m_client->ResetBatch(m_writeContext);
}

void COTable::AppendRow()
{
    if (m_isReadOnly)
    {
        RaiseReadOnly("AppendRow");
    }
    // OnFinishRowUpdate reads this flag to choose between inserting and updating a collection
    // element.
    m_isRowAppend = true;
    m_isRowUpdateStarted = false;
    // m_rowValues holds plain pointers, many of them into the copies m_rowCopies owns, so both are
    // cleared together. The size stays as it was, because WriteData checks column numbers against
    // it.
    m_rowValues.assign(m_rowValues.size(), nullptr);
    m_rowCopies.clear();
    m_rowCopies.resize(m_rowValues.size());
    // -1 stands for no position given; it stays so unless WriteData receives a list index of 0 or
    // more.
    m_listIndex = -1;
}

void COTable::OnStartRowUpdate()
{
    LogEntry(m_log, TABLE_CLASS, "OnStartRowUpdate");
    if (m_isReadOnly)
    {
        RaiseReadOnly("OnStartRowUpdate");
    }
    m_isRowAppend = false;
    // From here WriteData refuses key columns: the key comes from the scanned row and names the
    // row to change.
    m_isRowUpdateStarted = true;
    m_rowValues.assign(m_rowValues.size(), nullptr);
    m_rowCopies.clear();
    m_rowCopies.resize(m_rowValues.size());
    // This has to follow the clearing above, which would otherwise wipe the key pointers it
    // stores.
    LoadKeyValues();
}

// Reads the key of the row the scan stands on into m_keyValues and points the first entries of
// m_rowValues at it. The key columns are the first m_keyValues.size() columns, a layout the
// binding code relies on too. The value objects are made once and filled again for each row, so a
// key pointer is good only until the next call.
void COTable::LoadKeyValues()
{
    for (uint16_t column = 0; column < m_keyValues.size(); ++column)
    {
        if (m_keyValues[column].IsNull())
        {
            m_keyValues[column] =
                Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_columns->GetColumn(column)->GetMetadata());
        }
        CassandraValueConverter::ReadCell(m_selectPositions[column], column, m_keyValues[column].Get(), 0, -1,
                                          m_scanContext);
        m_rowValues[column] = m_keyValues[column].Get();
        // The key belongs to the mask even though WriteData does not receive it for an update or a
        // delete.
        m_keyColumnMask[column] = true;
    }
}

// Checks one column's value and keeps a copy of it for OnFinishRowUpdate. The checks come before
// the copy, so a refused value leaves the row's entry for that column untouched.
bool COTable::WriteData(uint16_t column, SqlData* data, int64_t, bool isDefault)
{
    if (column >= m_rowValues.size())
    {
        throw SQLEngine::SEInvalidArgumentException("WriteData", __FILE__, __LINE__);
    }
    const bool isKey = IsKeyColumn(column);
    const bool isListIndex = IsListIndexColumn(column);
    if (isDefault)
    {
        // Cassandra has no column defaults: a key needs a value, and so does
        // every column of a virtual row but its position.
        CheckKeyValue(column, nullptr);
        if (IsVirtualTable() && !isListIndex)
        {
            ThrowCassandraError(u"COKeyColumnDefaultValueError", {});
        }
        // The column's entry stays a null pointer, as the start of the row left it.
        return false;
    }
    const bool isNull = (nullptr == data) || data->IsNull();
    CheckKeyValue(column, isNull ? nullptr : data);
    if (isNull && IsVirtualTable() && !isListIndex)
    {
        ThrowCassandraError(Support::DIAG_23000, u"COInsertNullPrimaryKeyError", {});
    }
    if (!isNull)
    {
        WarnOfDroppedDigits(column, *data);
    }
    if (m_isRowUpdateStarted && isKey)
    {
        ThrowCassandraError(u"COUpdatePrimaryKeyError", {});
    }
    if (isListIndex && !isNull)
    {
        int32_t index = 0;
        std::memcpy(&index, data->GetBuffer(), std::min<size_t>(sizeof(index), data->GetLength()));
        // Any negative index becomes -1, the same as no position given: -5 is stored as -1, while
        // 0 and 7 are kept.
        m_listIndex = (index < 0) ? -1 : index;
    }
    // The engine's value lasts for this call only (a literal's is made again
    // for each row): the row holds a copy until it is bound or cached.
    m_rowCopies[column] = CassandraValueConverter::CopyValue(*data);
    m_rowValues[column] = m_rowCopies[column].Get();
    // Only the first row adds columns to the mask. A statement prepared from it is used again for
    // later rows, so its set of parameters must not change once that row is finished.
    if (!m_isFirstRowWritten)
    {
        m_keyColumnMask[column] = true;
    }
    return false;
}

// Tells whether the column is a counter, which takes an amount to add or subtract through
// WriteAmount. Setting a counter to a plain value raises an error, since Cassandra can only
// increment or decrement one.
bool COTable::IsWrittenByAmount(uint16_t column, bool isAmount)
{
    if ((column >= m_visibleColumns.size()) ||
        (CASS_VALUE_TYPE_COUNTER != m_visibleColumns[column].m_valueType))
    {
        return false;
    }
    if (!isAmount)
    {
        ThrowCassandraError(u"COCounterAssignmentError",
                            {Support::orvel_wstring::FromUtf8(m_visibleColumns[column].m_name)});
    }
    return true;
}

void COTable::WriteAmount(uint16_t column, SqlData* amount, bool isSubtracted)
{
    if ((column >= m_rowValues.size()) || (column >= m_visibleColumns.size()))
    {
        throw SQLEngine::SEInvalidArgumentException("WriteAmount", __FILE__, __LINE__);
    }
    // There is no amount to add in a NULL, and Cassandra refuses a null counter increment, so the
    // error is raised here with the column's name.
    if ((nullptr == amount) || amount->IsNull())
    {
        ThrowCassandraError(u"COCounterNullAmountError",
                            {Support::orvel_wstring::FromUtf8(m_visibleColumns[column].m_name)});
    }
    m_rowCopies[column] = CassandraValueConverter::CopyValue(*amount);
    m_rowValues[column] = m_rowCopies[column].Get();
    m_amountMask[column] = true;
    // The sign is kept in the mask, not in the value: the mask goes to PrepareCounterUpdate, and
    // the amount is bound as it was given.
    m_subtractedMask[column] = isSubtracted;
    // Sends OnFinishRowUpdate down its counter path, which prepares an UPDATE in place of an
    // INSERT.
    m_hasAmounts = true;
}

// Refuses key values Cassandra could not store, with a null data pointer standing for NULL or a
// default. Columns outside the key pass unchecked.
void COTable::CheckKeyValue(uint16_t column, const SqlData* data) const
{
    if (!IsKeyColumn(column))
    {
        return;
    }
    if (column >= m_visibleColumns.size())
    {
        return;
    }
    const CassandraColumnRecord& record = m_visibleColumns[column];
    const Support::orvel_wstring name = Support::orvel_wstring::FromUtf8(record.m_name);
    if (nullptr == data)
    {
        ThrowCassandraError(Support::DIAG_23000, u"COKeyColumnNull", {name});
    }
    // Cassandra refuses an empty partition key: only a key of one column can
    // serialize to no bytes.
    const Support::SqlTypeMetadata* type = data->GetMetadata();
    if ((0 == data->GetLength()) && (type->IsCharacterOrWide() || type->m_isBinary) &&
        (1 == m_partitionKeys.size()) &&
        (m_partitionKeys[0] == Support::orvel_wstring::FromUtf8(record.m_cqlName)))
    {
        ThrowCassandraError(Support::DIAG_23000, u"COPartitionKeyEmpty", {name});
    }
}

// Posts a warning when a timestamp is finer than a millisecond; the write itself goes on. A
// fraction of 123456789 ns leaves 456789 after division by 1000000 and warns, while 123000000
// leaves 0 and does not.
void COTable::WarnOfDroppedDigits(uint16_t column, const SqlData& data) const
{
    const int16_t sqlType = data.GetMetadata()->GetSqlType();
    Support::IWarningListener* listener = m_dataEngine->GetWarningListener();
    // SQL_TIMESTAMP is the ODBC 2 code for the type ODBC 3 calls SQL_TYPE_TIMESTAMP, so both are
    // accepted. The test must come before the copy below, which reads the buffer as a timestamp.
    if (((SQL_TYPE_TIMESTAMP != sqlType) && (SQL_TIMESTAMP != sqlType)) || (nullptr == listener))
    {
        return;
    }
    Support::TDWTimestamp timestamp;
    std::memcpy(&timestamp, data.GetBuffer(), sizeof(timestamp));
    if (0 == timestamp.Fraction % NANOSECONDS_PER_MILLISECOND)
    {
        return;
    }
    const Support::orvel_wstring name =
        (column < m_visibleColumns.size()) ? Support::orvel_wstring::FromUtf8(m_visibleColumns[column].m_name)
                                           : Support::orvel_wstring();
    listener->PostWarning(
        Support::ErrorException(Support::DIAG_01S07, COMPONENT_ID_CASSANDRA,
                                Support::orvel_wstring(u"COTimestampDigitsDropped"),
                                {name, Support::orvel_wstring::FromUtf8(timestamp.ToString(9))}),
        Support::DIAG_01S07);
}

// Takes the finished row along one of four paths: to the collection writer, into a counter UPDATE,
// straight into the batch, or into the cache of rows bound later. Each path reads m_finishedRows
// before it is raised below, which is what makes the row's ordinal m_finishedRows + 1.
void COTable::OnFinishRowUpdate()
{
    LogEntry(m_log, TABLE_CLASS, "OnFinishRowUpdate");
    // Freezes m_keyColumnMask: from the next row on, WriteData adds no columns to it.
    m_isFirstRowWritten = true;
    if (IsVirtualTable())
    {
        CreateWriter();
        CollectionTableWriter& writer = *m_writer;
        const size_t keyCount = m_keyValues.size();
        const std::vector<SqlData*> keys(m_rowValues.begin(), m_rowValues.begin() + keyCount);
        const size_t count = m_rowValues.size();
        const bool isMap = COLLECTION_KIND_MAP == m_tableRecord.GetCollectionKind();
        const bool isList = COLLECTION_KIND_LIST == m_tableRecord.GetCollectionKind();
        // The element's columns come last, after the keys. With two key columns, a map has four
        // columns and passes 2 and 3; a list also has four, its index in 2 and its element in 3;
        // any other kind passes its last column alone.
        SqlData* first = isMap ? m_rowValues[count - 2] : m_rowValues[count - 1];
        SqlData* second = isMap ? m_rowValues[count - 1] : nullptr;
        if (m_isRowAppend)
        {
            writer.InsertElement(keys, first, second, isList ? m_listIndex : -1);
        }
        else
        {
            writer.UpdateElement(keys, m_scanContext.m_elementIndex, first, second);
            // The list's index column has an entry only if the statement assigned it, so an update
            // of the element alone records no move.
            if (isList && (nullptr != m_rowValues[count - 2]))
            {
                writer.RecordMove(keys, m_scanContext.m_elementIndex, m_listIndex);
            }
        }
    }
    else if (m_hasAmounts)
    {
        // Prepared for the first row and used again for the later ones, which therefore bind the
        // same amounts with the same signs.
        if (m_writeContext.m_prepared.IsNull())
        {
            m_client->PrepareCounterUpdate(m_tableRecord.GetKeyspace(), m_tableRecord.GetBaseTableName(),
                                           m_keyValues.size(), m_amountMask, m_subtractedMask, m_columnNames,
                                           m_writeContext);
        }
        // UPDATE ... SET c = c + ? ... WHERE key = ?: the amounts, then the key.
        std::vector<uint16_t> columns;
        for (size_t column = 0; column < m_amountMask.size(); ++column)
        {
            if (m_amountMask[column])
            {
                columns.push_back(static_cast<uint16_t>(column));
            }
        }
        for (size_t column = 0; column < m_keyValues.size(); ++column)
        {
            columns.push_back(static_cast<uint16_t>(column));
        }
        // The list of columns overrides the mask's own order, in which the key would come first.
        // With key columns 0 and 1 and an amount in column 3, the values are bound as 3, 0, 1.
        BindToBatch(m_amountMask, m_rowValues, m_finishedRows + 1, &columns);
    }
    else if ((DML_UPDATE == m_dmlKind) || m_settings->m_enableNullInsert)
    {
        if (m_writeContext.m_prepared.IsNull())
        {
            m_client->PrepareInsert(m_tableRecord.GetKeyspace(), m_tableRecord.GetBaseTableName(), m_keyColumnMask, m_columnNames, m_writeContext);
        }
        // All rows here share one mask, so a masked column this row gave no value is bound from a
        // null pointer.
        BindToBatch(m_keyColumnMask, m_rowValues, m_finishedRows + 1);
    }
    else
    {
        // The row is bound at the end: what binding would refuse is refused
        // now, while its parameter set is the one being written.
        CassandraClient::CheckColumnTexts(m_rowValues, m_visibleColumns);
        m_cachedRows.push_back(std::move(m_rowCopies));
        m_cachedOrdinals.push_back(m_finishedRows + 1);
        // Binds nothing until the cache holds m_batchLimit rows. With a limit of 3, the third row
        // causes all three to be bound, and the FlushBatchedOps call below then counts 3 pending
        // rows and sends them.
        PrepareAndBindCachedRows(false);
    }
    // The row is bound, cached or copied by the writer: its own copies go
    // before a batch is sent, which copies the bound values once more.
    m_rowCopies.clear();
    m_rowValues.assign(m_rowValues.size(), nullptr);
    ++m_finishedRows;
    ++m_pendingOperations;
    FlushBatchedOps(false);
}

// Deletes the row the scan stands on, or just its element when the table shows a collection.
// Ordinals, pending counts and flushing work as they do for a written row.
void COTable::DeleteRow()
{
    LogEntry(m_log, TABLE_CLASS, "DeleteRow");
    if (m_isReadOnly)
    {
        RaiseReadOnly("DeleteRow");
    }
    m_rowValues.assign(m_rowValues.size(), nullptr);
    // Must run before the keys are taken from m_rowValues, which the line above has just emptied.
    LoadKeyValues();
    if (IsVirtualTable())
    {
        const std::vector<SqlData*> keys(m_rowValues.begin(), m_rowValues.begin() + m_keyValues.size());
        CreateWriter();
        m_writer->DeleteElement(keys, m_scanContext.m_elementIndex);
    }
    else
    {
        if (m_writeContext.m_prepared.IsNull())
        {
            m_client->PrepareDelete(m_tableRecord.GetKeyspace(), m_tableRecord.GetBaseTableName(), m_keyColumnMask, m_columnNames, m_writeContext);
        }
        BindToBatch(m_keyColumnMask, m_rowValues, m_finishedRows + 1);
    }
    ++m_finishedRows;
    ++m_pendingOperations;
    FlushBatchedOps(false);
}

void COTable::OnFinishDMLBatch()
{
    if (m_isWriteFailed)
    {
        // Nothing more is sent once a batch failed: the rows written are
        // those before it.
        m_cachedRows.clear();
        m_cachedOrdinals.clear();
        m_writeContext.DropBatch();
        m_batchedOrdinals.clear();
        if (!m_writer.IsNull())
        {
            m_writer->Reset();
        }
        return;
    }
    if (!m_settings->m_enableNullInsert)
    {
        // The last rows may be fewer than m_batchLimit and so still unbound. They must enter the
        // batch before the flush below, which sends only bound rows. Without cached rows the call
        // returns at once.
        PrepareAndBindCachedRows(true);
    }
    FlushBatchedOps(true);
}

// Binds one row and adds it to the open batch, first sending that batch if the row may not join
// it. The batch, m_batchedOrdinals, m_batchedKeys and m_batchedBytes change together; SendBatch
// relies on the n-th ordinal belonging to the n-th statement.
void COTable::BindToBatch(const std::vector<bool>& mask, const std::vector<SqlData*>& row, int64_t ordinal,
                          const std::vector<uint16_t>* parameterColumns)
{
    // The bound values in the prepared statement's order: the masked columns
    // in column order unless the statement gives its own order.
    m_boundColumns.clear();
    if (nullptr != parameterColumns)
    {
        m_boundColumns = *parameterColumns;
    }
    else
    {
        for (size_t column = 0; column < mask.size(); ++column)
        {
            if (mask[column])
            {
                m_boundColumns.push_back(static_cast<uint16_t>(column));
            }
        }
    }
    m_boundKinds.clear();
    for (const uint16_t column : m_boundColumns)
    {
        m_boundKinds.push_back(KindOfColumn(IsKeyColumn(column), m_visibleColumns[column].m_valueType));
    }
    // Binding comes before the size check because the size is measured on the bound statement.
    CassandraClient::BindColumns(m_boundColumns, row, m_writeContext, &m_visibleColumns);
    // The statements of a batch share its write time, at which Cassandra
    // keeps the greater of two values of one cell: a row written again goes
    // to the next batch, whose later time makes the last value stand.
    std::string key;
    for (size_t column = 0; column < m_keyValues.size(); ++column)
    {
        const SqlData* value = row[column];
        const uint32_t length = ((nullptr == value) || value->IsNull()) ? 0 : value->GetLength();
        // The length in front of each part keeps different keys apart: the parts "ab", "c" and
        // "a", "bc" would otherwise both join to "abc". A NULL and an empty value both give length
        // 0.
        key.append(reinterpret_cast<const char*>(&length), sizeof(length));
        key.append(static_cast<const char*>((0 == length) ? "" : value->GetBuffer()), length);
    }
    const uint64_t bytes = BoundWriteSize(m_writeContext.m_statement.Get(), m_boundKinds);
    // An empty batch takes a row of any size, so a row above the limit by itself still goes out,
    // with no other row that would exceed the limit beside it.
    if (!m_batchedOrdinals.empty() &&
        ((m_batchedBytes + bytes > WRITE_BATCH_BYTES_LIMIT) || (0 != m_batchedKeys.count(key))))
    {
        SendBatch();
    }
    if (m_batchedOrdinals.empty())
    {
        // The keys matter only within one batch. They are cleared here, not in SendBatch, so a
        // batch sent from any caller is covered.
        m_batchedKeys.clear();
    }
    m_batchedKeys.insert(std::move(key));
    m_client->AddToBatch(m_writeContext);
    m_batchedOrdinals.push_back(ordinal);
    m_batchedBytes += bytes;
}

// Binds the cached rows in the order they came, each with a statement that names only the columns
// it fills. Unless forced, it waits for m_batchLimit rows. Binding may itself send batches, when
// BindToBatch meets the size limit or a repeated key.
void COTable::PrepareAndBindCachedRows(bool isForced)
{
    LogEntry(m_log, TABLE_CLASS, "prepareAndBindCachedRows");
    if (m_cachedRows.empty() || (!isForced && (m_cachedRows.size() < m_settings->m_batchLimit)))
    {
        return;
    }
    // After a cancel nothing is sent, a prepare (needed again when the
    // schema changed) included: the kept rows are named as not written.
    RefuseSendingWhenStopped(m_batchedOrdinals.empty() ? m_cachedOrdinals.front() : m_batchedOrdinals.front(),
                             m_cachedOrdinals.back());
    // Each row names its key and the columns it gives a value: a NULL
    // leaves the stored cell as it is, whatever the other rows hold.
    std::vector<bool> preparedMask;
    std::vector<bool> mask(m_keyColumnMask.size(), false);
    std::vector<SqlData*> row(mask.size(), nullptr);
    for (size_t index = 0; index < m_cachedRows.size(); ++index)
    {
        std::vector<AutoPtr<SqlData>>& cached = m_cachedRows[index];
        for (size_t column = 0; column < row.size(); ++column)
        {
            row[column] = (column < cached.size()) ? cached[column].Get() : nullptr;
            const bool hasValue = (nullptr != row[column]) && !row[column]->IsNull();
            // A key column stays in the mask even without a value. For key column 0 and values in
            // 1 and 2, a row (5, NULL, 'x') gives the mask 1, 0, 1, and the INSERT names columns 0
            // and 2.
            mask[column] =
                m_keyColumnMask[column] && (IsKeyColumn(static_cast<uint16_t>(column)) || hasValue);
        }
        // Rows in a run with the same mask share one prepared statement. The mask kept for
        // comparison starts empty, so the first row prepares its own.
        if (mask != preparedMask)
        {
            m_client->PrepareInsert(m_tableRecord.GetKeyspace(), m_tableRecord.GetBaseTableName(), mask,
                                    m_columnNames, m_writeContext);
            preparedMask = mask;
        }
        BindToBatch(mask, row, m_cachedOrdinals[index]);
        // The copies are freed as soon as the row is bound, so memory falls as the batch grows.
        cached.clear();
    }
    m_cachedRows.clear();
    m_cachedOrdinals.clear();
}

// Sends what is pending once m_batchLimit operations have gathered, or at once when forced.
// Collection tables go through the writer and other tables through SendBatch.
void COTable::FlushBatchedOps(bool isForced)
{
    LogEntry(m_log, TABLE_CLASS, "FlushBatchedOps");
    if (!isForced && (m_pendingOperations < static_cast<int64_t>(m_settings->m_batchLimit)))
    {
        return;
    }
    if (IsVirtualTable())
    {
        // A base row's collection is written once the scan has left the row.
        if (!m_writer.IsNull())
        {
            // m_pendingOperations is not reset on this return, so each later row tries again until
            // the scan has moved to another base row.
            if (!isForced && !m_scanContext.m_hasCrossedRow)
            {
                return;
            }
            RefuseSendingWhenStopped(m_writtenRows + 1, m_finishedRows);
            m_sentRows = m_finishedRows;
            try
            {
                m_writer->Flush();
            }
            catch (const Support::ErrorException& error)
            {
                // The collections of some base rows may be written when an
                // earlier part of the flush was.
                const bool isPartlyWritten = m_writer->IsPartlyWritten();
                m_writer->Reset();
                RaiseBatchFailure(error, m_writtenRows + 1, m_finishedRows, isPartlyWritten);
            }
            catch (...)
            {
                // Errors of other types pass on unchanged, but the flag must still be set so that
                // OnFinishDMLBatch sends nothing more.
                m_isWriteFailed = true;
                m_writer->Reset();
                throw;
            }
            m_writer->Reset();
        }
        m_writtenRows = m_finishedRows;
        m_pendingOperations = 0;
        return;
    }
    SendBatch();
    m_pendingOperations = 0;
}

// Sends the open batch and records which rows were written. If Cassandra refuses a batch of
// several rows outright, the rows are sent again singly to find the one at fault.
void COTable::SendBatch()
{
    if (m_writeContext.m_batch.IsNull() || m_batchedOrdinals.empty())
    {
        return;
    }
    std::vector<int64_t> ordinals;
    // The member list is emptied before anything can throw, so the rows are not taken for a batch
    // still waiting.
    ordinals.swap(m_batchedOrdinals);
    m_batchedBytes = 0;
    const int64_t lastRow = *std::max_element(ordinals.begin(), ordinals.end());
    const bool isCounterFree = !HasCounterColumn();
    RefuseSendingWhenStopped(*std::min_element(ordinals.begin(), ordinals.end()), lastRow);
    m_sentRows = std::max(m_sentRows, lastRow);
    try
    {
        m_client->ExecuteBatch(m_writeContext, isCounterFree);
    }
    catch (const Support::ErrorException& error)
    {
        // Rows are not sent singly when the batch may already have been applied, when it held one
        // row and would just repeat, or when counters are involved.
        if (IsWriteOutcomeUnknown(error) || (ordinals.size() < 2) ||
            !isCounterFree || (CASS_BATCH_TYPE_COUNTER == m_settings->m_batchType))
        {
            m_writeContext.DropBatch();
            RaiseBatchFailure(error, *std::min_element(ordinals.begin(), ordinals.end()), lastRow, false);
        }
        // Cassandra refused the batch whole, so none of it was applied: its
        // rows go one at a time, those before a refused row are written and
        // the failure starts at that row.
        std::vector<StatementHolder> statements = std::move(m_writeContext.m_batchedStatements);
        m_writeContext.DropBatch();
        CQLQueryContext single(m_writeContext.m_session);
        // The single sends share the statement's control object, so a cancel reaches them as well.
        single.m_control = m_writeContext.m_control;
        for (size_t index = 0; index < statements.size(); ++index)
        {
            single.m_batchedStatements.clear();
            single.m_batchedStatements.push_back(std::move(statements[index]));
            RefuseSendingWhenStopped(ordinals[index], lastRow);
            try
            {
                m_client->ExecuteBatch(single, true);
            }
            catch (const Support::ErrorException& rowError)
            {
                // With ordinals 5, 6 and 7 and row 6 refused, row 5 is already acknowledged, the
                // error names rows 6 to 7, and row 7 is not sent.
                RaiseBatchFailure(rowError, ordinals[index], lastRow, false);
            }
            AcknowledgeRow(ordinals[index]);
        }
        return;
    }
    for (const int64_t ordinal : ordinals)
    {
        AcknowledgeRow(ordinal);
    }
    m_writeContext.DropBatch();
}

// Marks a row as written and moves m_writtenRows over the unbroken run from the first row. If rows
// 1 and 3 are marked, the count is 1; marking row 2 then takes it to 3.
void COTable::AcknowledgeRow(int64_t ordinal)
{
    if (static_cast<size_t>(ordinal) > m_isRowWritten.size())
    {
        m_isRowWritten.resize(static_cast<size_t>(ordinal), false);
    }
    m_isRowWritten[ordinal - 1] = true;
    while ((static_cast<size_t>(m_writtenRows) < m_isRowWritten.size()) && m_isRowWritten[m_writtenRows])
    {
        ++m_writtenRows;
    }
}

// Throws instead of sending when the statement was canceled or its deadline has passed. It has to
// be called before each send, since a request already on its way cannot be called back.
void COTable::RefuseSendingWhenStopped(int64_t firstRow, int64_t lastRow)
{
    // The statement is over: what it sent now could land after it returned.
    const bool isCanceled = (nullptr != m_writeContext.m_control) && m_writeContext.m_control->IsCancelled();
    // A cancel wins over a deadline that has passed as well, so the error carries one cause.
    const bool isTimedOut = !isCanceled && Support::CallDeadline::IsSet() &&
                            (Support::CallDeadline::Clock::now() >= Support::CallDeadline::GetDeadline());
    if (!isCanceled && !isTimedOut)
    {
        return;
    }
    m_isWriteFailed = true;
    m_writeContext.DropBatch();
    std::vector<Support::orvel_wstring> parameters = {
        Support::orvel_wstring::FromUtf8(std::to_string(firstRow)),
        Support::orvel_wstring::FromUtf8(std::to_string(std::max(lastRow, m_expectedRows)))};
    if (isTimedOut)
    {
        parameters.push_back(
            Support::orvel_wstring::FromUtf8(std::to_string(Support::CallDeadline::GetSeconds())));
    }
    throw Support::ErrorException(
        isCanceled ? Support::DIAG_HY008 : Support::DIAG_HYT00, COMPONENT_ID_CASSANDRA,
        Support::orvel_wstring(isCanceled ? u"COBatchWriteNotSent" : u"COBatchWriteNotSentTimedOut"),
        parameters);
}

// Turns a send's error into one that names the rows affected and says whether they may have been
// written. The original diagnostic state and native code are carried over, so an application can
// still test for them.
void COTable::RaiseBatchFailure(const Support::ErrorException& error, int64_t firstRow, int64_t lastRow,
                                bool isPartlyWritten)
{
    // Nothing is sent after a failed batch: the rows written stay the first
    // ones, and the batch's rows are reported.
    m_isWriteFailed = true;
    std::vector<Support::orvel_wstring> parameters = {Support::orvel_wstring::FromUtf8(std::to_string(firstRow)),
                                                      Support::orvel_wstring::FromUtf8(std::to_string(lastRow))};
    const std::vector<Support::orvel_wstring>& causeParameters = error.GetMessageParameters();
    const char16_t* key = u"COBatchWriteFailed";
    // The statement's own cancel or time-out ended the wait (or, in a
    // collection's flush, came between two of its batches).
    const Support::orvel_wstring causeKey = error.GetMessageKey();
    if ((Support::orvel_wstring(u"CORequestCanceled") == causeKey) ||
        (Support::orvel_wstring(u"OperationCanceled") == causeKey))
    {
        key = u"COBatchWriteCanceled";
    }
    else if ((Support::orvel_wstring(u"CORequestTimedOut") == causeKey) ||
             (Support::orvel_wstring(u"QueryTimeoutExpired") == causeKey))
    {
        key = u"COBatchWriteTimedOut";
        parameters.push_back(causeParameters.empty() ? Support::orvel_wstring() : causeParameters[0]);
    }
    else
    {
        const bool isTooFewReplicas = IsTooFewReplicas(error);
        // The outcome matters to the caller: rows that may have been written must not be reported
        // as not written.
        if (isPartlyWritten || IsWriteOutcomeUnknown(error))
        {
            key = isTooFewReplicas ? u"COBatchTooFewReplicas" : u"COBatchWriteUnknown";
        }
        else if (isTooFewReplicas)
        {
            key = u"COBatchTooFewReplicasNotWritten";
        }
        // The cause: Cassandra's message, or the library's code and message.
        std::string cause;
        for (const Support::orvel_wstring& parameter : causeParameters)
        {
            cause += (cause.empty() ? std::string() : std::string(": ")) +
                     (parameter.IsNull() ? std::string() : parameter.ToUtf8String());
        }
        // Several parameters are a code and its message, so "12" and "refused" become "error 12:
        // refused"; a single one is used as it stands.
        if (causeParameters.size() > 1)
        {
            cause = "error " + cause;
        }
        parameters.push_back(Support::orvel_wstring::FromUtf8(cause));
    }
    Support::ErrorException failure(error.GetDiagState(), COMPONENT_ID_CASSANDRA, Support::orvel_wstring(key),
                                    parameters);
    if (error.HasOwnNativeErrorCode())
    {
        failure.SetNativeErrorCode(error.GetNativeErrorCode());
    }
    throw failure;
}

// Looks through the base table's columns, not the visible ones, because one counter decides the
// batch type for the whole table.
bool COTable::HasCounterColumn() const
{
    for (const CassandraColumnRecord& column : m_tableRecord.GetColumns())
    {
        if (CASS_VALUE_TYPE_COUNTER == column.m_valueType)
        {
            return true;
        }
    }
    return false;
}

// Makes the writer on first use and keeps it; later flushes only reset it. For a map the two types
// come from the last two columns, otherwise both come from the last column.
void COTable::CreateWriter()
{
    if (m_writer.IsNull())
    {
        const size_t count = m_visibleColumns.size();
        const bool isMap = COLLECTION_KIND_MAP == m_tableRecord.GetCollectionKind();
        Support::SqlTypeMetadata* firstType = m_columns->GetColumn(static_cast<uint16_t>(isMap ? count - 2 : count - 1))->GetMetadata();
        Support::SqlTypeMetadata* secondType = m_columns->GetColumn(static_cast<uint16_t>(count - 1))->GetMetadata();
        m_writer.Reset(new CollectionTableWriter(m_client, m_tableRecord, m_visibleColumns,
                                                 m_tableRecord.GetCollectionKind(), firstType, secondType));
    }
}

} // namespace CassandraODBC
} // namespace Orvel
