#include "CassandraODBC/DataEngine/COKeyLookupIndex.h"

#include <algorithm>
#include <cstring>

#include "CassandraODBC/DataEngine/COTable.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSeekCondition.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char* const SOURCE_UNIT = "CassandraODBC/DataEngine/COKeyLookupIndex.cpp";

} // namespace

COKeyLookupIndexMetadata::COKeyLookupIndexMetadata(DSI::IColumns* columns,
                                                   const std::vector<uint16_t>& keyColumns)
    : m_keyColumns(keyColumns), m_keyColumnList(keyColumns, columns)
{
    for (uint16_t column : keyColumns)
    {
        m_columns.push_back(new SQLEngine::DSIExtIndexColumn(columns->GetColumn(column),
                                                             SQLEngine::INDEX_COLUMN_NO_ORDER));
    }
    const uint16_t count = columns->GetColumnCount();
    for (uint16_t column = 0; column < count; ++column)
    {
        m_columnMap[column] = column;
    }
}

COKeyLookupIndex::COKeyLookupIndex(COTable* table, COKeyLookupIndexMetadata* metadata)
    : m_table(table), m_metadata(metadata)
{
    if ((nullptr == table) || (nullptr == metadata))
    {
        throw SQLEngine::SEInvalidArgumentException("COKeyLookupIndex", SOURCE_UNIT, __LINE__);
    }
    DSI::IColumns* keys = metadata->GetKeyColumnList();
    for (uint16_t position = 0; position < keys->GetColumnCount(); ++position)
    {
        m_keyValues.push_back(
            Support::SqlDataFactory::GetInstance()->MakeNewSqlData(keys->GetColumn(position)->GetMetadata()));
    }
}

void COKeyLookupIndex::Seek(const SQLEngine::DSIExtSeekCondition* condition)
{
    if ((nullptr == condition) || (condition->GetSegmentCount() != m_keyValues.size()))
    {
        throw SQLEngine::SEInvalidArgumentException("Seek", SOURCE_UNIT, __LINE__);
    }
    m_hasNullKey = false;
    std::vector<Support::SqlData*> values;
    for (size_t position = 0; position < m_keyValues.size(); ++position)
    {
        const SQLEngine::DSIExtKeySegment& segment = condition->GetSegments()[position];
        Support::SqlData& value = *m_keyValues[position];
        if (nullptr == segment.m_data)
        {
            // = NULL holds for no row.
            m_hasNullKey = true;
            continue;
        }
        // The segment is the value record of the column's type (or its text
        // or bytes), as the holder keeps it.
        value.SetNull(false);
        value.SetLength(segment.m_length);
        std::memcpy(value.GetBuffer(), segment.m_data, std::min(segment.m_length, value.GetLength()));
        values.push_back(&value);
    }
    m_isSought = true;
    if (!m_hasNullKey)
    {
        m_table->LookUpKey(values);
    }
}

bool COKeyLookupIndex::MoveNext()
{
    if (!m_isSought)
    {
        throw SQLEngine::SEInvalidOperationException("MoveNext", SOURCE_UNIT, __LINE__);
    }
    return !m_hasNullKey && m_table->MoveToNextLookupRow();
}

void COKeyLookupIndex::Rewind()
{
    if (!m_isSought || m_hasNullKey)
    {
        return;
    }
    std::vector<Support::SqlData*> values;
    for (Support::AutoPtr<Support::SqlData>& value : m_keyValues)
    {
        values.push_back(value.Get());
    }
    m_table->LookUpKey(values);
}

bool COKeyLookupIndex::RetrieveData(uint16_t indexColumn, Support::SqlData* data, int64_t offset,
                                    int64_t maxSize)
{
    // The index holds every column under its table number.
    return m_table->RetrieveData(indexColumn, data, offset, maxSize);
}

} // namespace CassandraODBC
} // namespace Orvel
