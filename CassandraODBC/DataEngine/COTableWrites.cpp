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
#include "CassandraODBC/DriverLogging.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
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

// Cassandra refuses a batch over several partitions whose mutations exceed
// batch_size_fail_threshold (50 KiB by default); batches are cut well below.
constexpr uint64_t BATCH_BYTES_LIMIT = 32 * 1024;
// What a cell costs beyond its value in the estimate.
constexpr uint64_t CELL_OVERHEAD_BYTES = 16;

[[noreturn]] void RaiseReadOnly(const char* operation)
{
    throw SQLEngine::SEInvalidOperationException(operation, __FILE__, __LINE__);
}

} // namespace

bool COTable::IsListIndexColumn(uint16_t column) const
{
    return (column < m_visibleColumns.size()) && (COLUMN_KIND_LIST_INDEX == m_visibleColumns[column].m_kind);
}

void COTable::OnStartDMLBatch(int32_t dmlKind, int64_t)
{
    const bool isCounterTable = !IsVirtualTable() && HasCounterColumn();
    if ((DML_INSERT == dmlKind) && isCounterTable)
    {
        ThrowCassandraError(u"COCounterInsertError", {});
    }
    // Cassandra takes counter writes in COUNTER and UNLOGGED batches only,
    // and other writes in no COUNTER batch.
    m_writeContext.m_batchType = isCounterTable ? CASS_BATCH_TYPE_COUNTER : -1;
    m_dmlKind = dmlKind;
    m_sentRows = 0;
    m_batchedRows = 0;
    m_batchedBytes = 0;
    m_pendingOperations = 0;
    m_cachedRows.clear();
    m_client->ResetBatch(m_writeContext);
}

void COTable::AppendRow()
{
    if (m_isReadOnly)
    {
        RaiseReadOnly("AppendRow");
    }
    m_isRowAppend = true;
    m_isRowUpdateStarted = false;
    m_rowValues.assign(m_rowValues.size(), nullptr);
    m_rowCopies.clear();
    m_rowCopies.resize(m_rowValues.size());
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
    m_isRowUpdateStarted = true;
    m_rowValues.assign(m_rowValues.size(), nullptr);
    m_rowCopies.clear();
    m_rowCopies.resize(m_rowValues.size());
    LoadKeyValues();
}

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
        m_keyColumnMask[column] = true;
    }
}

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
        m_listIndex = (index < 0) ? -1 : index;
    }
    if (m_settings->m_enableNullInsert)
    {
        m_rowValues[column] = data;
    }
    else
    {
        m_rowCopies[column] = CassandraValueConverter::CopyValue(*data);
        m_rowValues[column] = m_rowCopies[column].Get();
    }
    if (!m_isFirstRowWritten)
    {
        m_keyColumnMask[column] = true;
    }
    return false;
}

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
    if ((nullptr == amount) || amount->IsNull())
    {
        ThrowCassandraError(u"COCounterNullAmountError",
                            {Support::orvel_wstring::FromUtf8(m_visibleColumns[column].m_name)});
    }
    m_rowCopies[column] = CassandraValueConverter::CopyValue(*amount);
    m_rowValues[column] = m_rowCopies[column].Get();
    m_amountMask[column] = true;
    m_subtractedMask[column] = isSubtracted;
    m_hasAmounts = true;
}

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

void COTable::WarnOfDroppedDigits(uint16_t column, const SqlData& data) const
{
    const int16_t sqlType = data.GetMetadata()->GetSqlType();
    Support::IWarningListener* listener = m_dataEngine->GetWarningListener();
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

void COTable::OnFinishRowUpdate()
{
    LogEntry(m_log, TABLE_CLASS, "OnFinishRowUpdate");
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
        SqlData* first = isMap ? m_rowValues[count - 2] : m_rowValues[count - 1];
        SqlData* second = isMap ? m_rowValues[count - 1] : nullptr;
        if (m_isRowAppend)
        {
            writer.InsertElement(keys, first, second, isList ? m_listIndex : -1);
        }
        else
        {
            writer.UpdateElement(keys, m_scanContext.m_elementIndex, first, second);
            if (isList && (nullptr != m_rowValues[count - 2]))
            {
                writer.RecordMove(keys, m_scanContext.m_elementIndex, m_listIndex);
            }
        }
    }
    else if (m_hasAmounts)
    {
        if (m_writeContext.m_prepared.IsNull())
        {
            m_client->PrepareCounterUpdate(m_tableRecord.GetKeyspace(), m_tableRecord.GetBaseTableName(),
                                           m_keyValues.size(), m_amountMask, m_subtractedMask, m_columnNames,
                                           m_writeContext);
        }
        std::vector<bool> mask = m_amountMask;
        std::vector<SqlData*> parameters;
        for (size_t column = 0; column < mask.size(); ++column)
        {
            if (m_amountMask[column])
            {
                parameters.push_back(m_rowValues[column]);
            }
        }
        for (size_t column = 0; column < m_keyValues.size(); ++column)
        {
            mask[column] = true;
            parameters.push_back(m_rowValues[column]);
        }
        BindToBatch(mask, m_rowValues, &parameters);
    }
    else if ((DML_UPDATE == m_dmlKind) || m_settings->m_enableNullInsert)
    {
        if (m_writeContext.m_prepared.IsNull())
        {
            m_client->PrepareInsert(m_tableRecord.GetKeyspace(), m_tableRecord.GetBaseTableName(), m_keyColumnMask, m_columnNames, m_writeContext);
        }
        BindToBatch(m_keyColumnMask, m_rowValues);
    }
    else
    {
        m_cachedRows.push_back(std::move(m_rowCopies));
        m_rowCopies.clear();
        PrepareAndBindCachedRows(false);
    }
    ++m_pendingOperations;
    FlushBatchedOps(false);
}

void COTable::DeleteRow()
{
    LogEntry(m_log, TABLE_CLASS, "DeleteRow");
    if (m_isReadOnly)
    {
        RaiseReadOnly("DeleteRow");
    }
    m_rowValues.assign(m_rowValues.size(), nullptr);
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
        BindToBatch(m_keyColumnMask, m_rowValues);
    }
    ++m_pendingOperations;
    FlushBatchedOps(false);
}

void COTable::OnFinishDMLBatch()
{
    if (!m_settings->m_enableNullInsert)
    {
        PrepareAndBindCachedRows(true);
    }
    FlushBatchedOps(true);
}

void COTable::BindToBatch(const std::vector<bool>& mask, const std::vector<SqlData*>& row,
                          const std::vector<SqlData*>* parameters)
{
    uint64_t bytes = 0;
    for (size_t column = 0; column < mask.size(); ++column)
    {
        if (mask[column])
        {
            bytes += CELL_OVERHEAD_BYTES + (((nullptr == row[column]) || row[column]->IsNull()) ? 0 : row[column]->GetLength());
        }
    }
    // The statements of a batch share its write time, at which Cassandra
    // keeps the greater of two values of one cell: a row written again goes
    // to the next batch, whose later time makes the last value stand.
    std::string key;
    for (size_t column = 0; column < m_keyValues.size(); ++column)
    {
        const SqlData* value = row[column];
        const uint32_t length = ((nullptr == value) || value->IsNull()) ? 0 : value->GetLength();
        key.append(reinterpret_cast<const char*>(&length), sizeof(length));
        key.append(static_cast<const char*>((0 == length) ? "" : value->GetBuffer()), length);
    }
    if ((0 != m_batchedRows) &&
        ((m_batchedBytes + bytes > BATCH_BYTES_LIMIT) || (0 != m_batchedKeys.count(key))))
    {
        SendBatch();
    }
    if (0 == m_batchedRows)
    {
        m_batchedKeys.clear();
    }
    m_batchedKeys.insert(std::move(key));
    if (nullptr != parameters)
    {
        CassandraClient::BindRow(std::vector<bool>(parameters->size(), true), *parameters, m_writeContext);
    }
    else
    {
        CassandraClient::BindRow(mask, row, m_writeContext);
    }
    m_client->AddToBatch(m_writeContext);
    ++m_batchedRows;
    m_batchedBytes += bytes;
}

void COTable::PrepareAndBindCachedRows(bool isForced)
{
    LogEntry(m_log, TABLE_CLASS, "prepareAndBindCachedRows");
    if (m_cachedRows.empty() || (!isForced && (m_cachedRows.size() < m_settings->m_batchLimit)))
    {
        return;
    }
    // Each row names its key and the columns it gives a value: a NULL
    // leaves the stored cell as it is, whatever the other rows hold.
    std::vector<bool> preparedMask;
    std::vector<bool> mask(m_keyColumnMask.size(), false);
    std::vector<SqlData*> row(mask.size(), nullptr);
    for (std::vector<AutoPtr<SqlData>>& cached : m_cachedRows)
    {
        for (size_t column = 0; column < row.size(); ++column)
        {
            row[column] = (column < cached.size()) ? cached[column].Get() : nullptr;
            const bool hasValue = (nullptr != row[column]) && !row[column]->IsNull();
            mask[column] =
                m_keyColumnMask[column] && (IsKeyColumn(static_cast<uint16_t>(column)) || hasValue);
        }
        if (mask != preparedMask)
        {
            m_client->PrepareInsert(m_tableRecord.GetKeyspace(), m_tableRecord.GetBaseTableName(), mask,
                                    m_columnNames, m_writeContext);
            preparedMask = mask;
        }
        BindToBatch(mask, row);
        cached.clear();
    }
    m_cachedRows.clear();
}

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
            if (!isForced && !m_scanContext.m_hasCrossedRow)
            {
                return;
            }
            m_writer->Flush();
            m_writer->Reset();
        }
        m_pendingOperations = 0;
        return;
    }
    SendBatch();
    m_pendingOperations = 0;
}

void COTable::SendBatch()
{
    if (m_writeContext.m_batch.IsNull() || (0 == m_batchedRows))
    {
        return;
    }
    const int64_t firstRow = m_sentRows + 1;
    const int64_t lastRow = m_sentRows + m_batchedRows;
    m_sentRows = lastRow;
    m_batchedRows = 0;
    m_batchedBytes = 0;
    try
    {
        m_client->ExecuteBatch(m_writeContext, !HasCounterColumn());
    }
    catch (const Support::ErrorException& error)
    {
        // The batch is dropped, never sent again: its rows are reported.
        m_writeContext.DropBatch();
        // The cause: Cassandra's message, or the library's code and message.
        const std::vector<Support::orvel_wstring>& causeParameters = error.GetMessageParameters();
        std::string cause;
        for (const Support::orvel_wstring& parameter : causeParameters)
        {
            cause += (cause.empty() ? std::string() : std::string(": ")) +
                     (parameter.IsNull() ? std::string() : parameter.ToUtf8String());
        }
        if (causeParameters.size() > 1)
        {
            cause = "error " + cause;
        }
        Support::ErrorException failure(error.GetDiagState(), COMPONENT_ID_CASSANDRA,
                                        Support::orvel_wstring(u"COBatchWriteFailed"),
                                        {Support::orvel_wstring::FromUtf8(std::to_string(firstRow)),
                                         Support::orvel_wstring::FromUtf8(std::to_string(lastRow)),
                                         Support::orvel_wstring::FromUtf8(cause)});
        if (error.HasOwnNativeErrorCode())
        {
            failure.SetNativeErrorCode(error.GetNativeErrorCode());
        }
        throw failure;
    }
    m_writeContext.DropBatch();
}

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

void COTable::CreateWriter()
{
    if (m_writer.IsNull())
    {
        const size_t count = m_visibleColumns.size();
        const bool isMap = COLLECTION_KIND_MAP == m_tableRecord.GetCollectionKind();
        Support::SqlTypeMetadata* firstType = m_columns->GetColumn(static_cast<uint16_t>(isMap ? count - 2 : count - 1))->GetMetadata();
        Support::SqlTypeMetadata* secondType = m_columns->GetColumn(static_cast<uint16_t>(count - 1))->GetMetadata();
        m_writer.Reset(new CollectionTableWriter(m_client, m_tableRecord, m_visibleColumns,
                                                 m_tableRecord.GetCollectionKind(), m_keyValues.size(), firstType,
                                                 secondType));
    }
}

} // namespace CassandraODBC
} // namespace Orvel
