#include "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.h"

#include <sqlext.h>

#include <typeinfo>

#include "DSI/DSIDefaultComparator.h"
#include "DSI/DSIErrors.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETCharCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "Support/ErrorException.h"
#include "Support/PadStripper.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.cpp";

// How equality seeks may hash a key column with this comparator: integers
// and binary by their bytes; text of the default order in an encoding whose
// pad stripper drops trailing 0x20 and 0x09, by its bytes without them.
ETIndexCellHashing GetCellHashing(ICellComparator* comparator, const Support::SqlTypeMetadata& metadata)
{
    const bool isVariable = metadata.m_isCharacter || metadata.m_isWideCharacter || metadata.m_isBinary;
    switch (ETKeyColumn(0, comparator, false, isVariable, true, true).m_kind)
    {
    case ETKeyValueKind::SIGNED:
    case ETKeyValueKind::UNSIGNED:
    case ETKeyValueKind::BYTES:
        return ETIndexCellHashing::BYTES;
    case ETKeyValueKind::BYTE_TEXT:
    {
        const auto& comparer = static_cast<const DSI::DSIDefaultComparator&>(
            static_cast<const ETCharCellComparator*>(comparator)->GetComparer());
        try
        {
            Support::AutoPtr<Support::PadStripper> stripper =
                Support::PadStripper::Create(static_cast<Support::EncodingType>(comparer.GetEncoding()));
            if (!stripper.IsNull())
            {
                const Support::PadStripper& padStripper = *stripper;
                if (typeid(padStripper) == typeid(Support::BytePadStripper))
                {
                    return ETIndexCellHashing::TEXT_UNPADDED;
                }
            }
        }
        catch (const Support::ErrorException&)
        {
            // A transcoding stripper without a converter: the tree serves.
        }
        return ETIndexCellHashing::NONE;
    }
    default:
        return ETIndexCellHashing::NONE;
    }
}

// Whether a key of the type holds the very bytes the column's cell holds:
// the same type, or text of one encoding, of one length if padded.
bool IsStoredAsKey(const Support::SqlTypeMetadata& column, const Support::SqlTypeMetadata& key)
{
    if (column.m_isLong || key.m_isLong || (column.GetSqlType() != key.GetSqlType()))
    {
        return false;
    }
    if (!column.IsCharacterOrWide() || !key.IsCharacterOrWide())
    {
        return column.IsEqual(key);
    }
    const bool isPadded = (SQL_CHAR == key.GetSqlType()) || (SQL_WCHAR == key.GetSqlType());
    return (column.m_encoding == key.m_encoding) &&
           (!isPadded || (column.m_lengthOrIntervalPrecision == key.m_lengthOrIntervalPrecision));
}

} // namespace

// Reads key cells in their rows' blocks while those are resident, else
// through the key reader at the row.
class ETIndexedTemporaryTable::RowKeyCells : public IRowKeyCells
{
public:
    RowKeyCells(ETIndexedTemporaryTable& table, const std::vector<uint16_t>& columns)
        : m_table(table), m_columns(columns)
    {}

    size_t GetCellCount() const override { return m_columns.size(); }

    bool GetResidentCell(uint64_t location, size_t cell, const unsigned char*& bytes,
                         int32_t& length) const override
    {
        uint32_t stored = 0;
        if ((UINT64_MAX == location) || !m_table.m_store->GetResidentValue(location, m_columns[cell], bytes, stored))
        {
            return false;
        }
        length = (nullptr == bytes) ? -1 : static_cast<int32_t>(stored);
        return true;
    }

    // The key cells of the block's current row, copied from the row; false,
    // the key partly made, where a cell refers elsewhere.
    bool CopyCurrentKey(const DSI::RowBlock& block, ETIndexKey& key) const
    {
        for (size_t j = 0; j < m_columns.size(); ++j)
        {
            const unsigned char* bytes = nullptr;
            uint32_t length = 0;
            if (!RowBlockStore::GetValueInRow(block, block.GetCurrentRowOffset(), m_columns[j], bytes, length))
            {
                return false;
            }
            ETIndexKeyCell& cell = key[j];
            cell.m_isNull = (nullptr == bytes);
            cell.m_bytes.assign(bytes, bytes + length);
        }
        return true;
    }

    void ReadCell(int64_t rowNumber, size_t cell, int side, const unsigned char*& bytes, int32_t& length) override
    {
        Copy& copy = m_copies[side];
        if (copy.m_rowNumber != rowNumber)
        {
            copy.m_rowNumber = -1;
            m_table.ReadRowKey(rowNumber, copy.m_key);
            copy.m_rowNumber = rowNumber;
        }
        const ETIndexKeyCell& read = copy.m_key.at(cell);
        bytes = read.m_isNull ? nullptr : read.m_bytes.data();
        length = read.m_isNull ? -1 : read.GetLength();
    }

    void Prefetch(uint64_t location) const override
    {
        if (UINT64_MAX != location)
        {
            m_table.m_store->PrefetchRow(location);
        }
    }

    bool MayBeAway() const override { return m_table.m_store->HasSwapStore(); }

private:
    struct Copy
    {
        int64_t m_rowNumber = -1;
        ETIndexKey m_key;
    };

    ETIndexedTemporaryTable& m_table;
    std::vector<uint16_t> m_columns;
    Copy m_copies[2];
};

ETIndexedTemporaryTable::ETIndexedTemporaryTable(ETTemporaryTableInfo* info, ETRelationalExpr* source,
                                                 ISwapAssistant* swapAssistant, DSI::MemoryManager* memoryManager,
                                                 uint64_t blockSize)
    : ETTemporaryTable(info, source, blockSize, 1, swapAssistant, memoryManager, true), m_keyColumnCount(0)
{
    // Seeks land on rows anywhere: a swapped row is read alone, not its block.
    m_store->KeepRowStarts();
    // Rows are only appended: blocks read back while the table fills (to make
    // index entries again) go out again unwritten.
    m_store->SetAppendOnly();
}

ETIndexedTemporaryTable::~ETIndexedTemporaryTable() {}

ETIndexKeyComparator*
ETIndexedTemporaryTable::CreateIndex(const std::vector<const Support::SqlTypeMetadata*>& keyMetadata,
                                     const std::vector<Support::SharedPtr<DSI::ICollation>>& collations,
                                     DSIExtCustomBehaviorProvider* provider, uint16_t hashedKeyCount)
{
    std::unique_ptr<ETBPlusTreeIndex> index(new ETBPlusTreeIndex());
    index->SetComparators(MakeIndexCellComparators(keyMetadata, collations, provider));
    ETIndexKeyComparator* comparator = index->GetKeyComparator();
    std::vector<ETIndexCellHashing> hashing;
    for (size_t i = 0; i < keyMetadata.size(); ++i)
    {
        hashing.push_back(GetCellHashing(comparator->GetComparator(i), *keyMetadata[i]));
    }
    index->SetEqualityHashing(hashing, &m_store->GetMemoryManager());
    std::vector<uint16_t> capacities;
    for (const Support::SqlTypeMetadata* metadata : keyMetadata)
    {
        capacities.push_back(ETSpilledIndex::GetCellCapacity(*metadata));
    }
    // Entries the join seeks stay in memory before rows it reads once per match.
    index->SetSpilling(capacities, hashedKeyCount, m_store.get());
    m_keyColumnCount = static_cast<uint16_t>(keyMetadata.size());
    m_keyTypes.clear();
    for (const Support::SqlTypeMetadata* metadata : keyMetadata)
    {
        m_keyTypes.push_back(*metadata);
    }
    m_index = std::move(index);
    m_rowKeyCells.reset();
    m_keyReader = nullptr;
    m_isKeyPending = false;
    return comparator;
}

ETBPlusTreeIndex* ETIndexedTemporaryTable::GetTreeIndex() const noexcept
{
    // CreateIndex makes only B+ tree indexes.
    return static_cast<ETBPlusTreeIndex*>(m_index.get());
}

bool ETIndexedTemporaryTable::IsIndexSpilledByHash() const noexcept
{
    // CreateIndex makes only B+ tree indexes.
    return (nullptr != m_index) && static_cast<const ETBPlusTreeIndex*>(m_index.get())->IsSpilledByHash();
}

void ETIndexedTemporaryTable::SetKeyValue(uint16_t keyPosition, Support::SqlData* data)
{
    if (!m_isKeyPending)
    {
        throw SEInvalidOperationException("SetKeyValue", SOURCE_UNIT, __LINE__);
    }
    if (keyPosition >= m_currentKey->size())
    {
        throw SEInvalidArgumentException("SetKeyValue", SOURCE_UNIT, __LINE__);
    }
    CopyKeyCell(data, (*m_currentKey)[keyPosition]);
}

void ETIndexedTemporaryTable::CopyKeyCell(Support::SqlData* data, ETIndexKeyCell& cell)
{
    cell.m_isNull = data->IsNull();
    if (cell.m_isNull)
    {
        cell.m_bytes.clear();
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data->GetBuffer());
    cell.m_bytes.assign(bytes, bytes + data->GetLength());
}

void ETIndexedTemporaryTable::SetKeyReader(std::function<void(ETIndexKey& key)> reader)
{
    if ((nullptr == m_index) || !reader)
    {
        return;
    }
    m_keyReader = std::move(reader);
    // CreateIndex makes only B+ tree indexes; the index's key of row r is
    // the row's key, read at the row.
    static_cast<ETBPlusTreeIndex*>(m_index.get())->SetKeySource([this](int64_t rowNumber, ETIndexKey& key) {
        ReadRowKey(rowNumber, key);
    });
}

void ETIndexedTemporaryTable::ReadRowKey(int64_t rowNumber, ETIndexKey& key)
{
    if (!TemporaryTable::Move(DIRECTION_ABSOLUTE, rowNumber))
    {
        DSI::RaiseSwapInvalidRowNumber();
    }
    key.resize(m_keyColumnCount);
    // Cells of the row itself need no conversion through the key reader.
    if ((nullptr == m_rowKeyCells) || !m_rowKeyCells->CopyCurrentKey(*m_currentBlock, key))
    {
        m_keyReader(key);
    }
}

void ETIndexedTemporaryTable::SetKeyColumns(const std::vector<uint16_t>& columns)
{
    if (0 == m_store->GetRowCount())
    {
        UseKeyColumns(columns);
    }
}

void ETIndexedTemporaryTable::UseKeyColumns(const std::vector<uint16_t>& columns)
{
    if ((nullptr == m_index) || !m_keyReader || (columns.size() != m_keyTypes.size()) || columns.empty())
    {
        return;
    }
    DSI::IColumns* tableColumns = m_info->GetColumns();
    for (size_t j = 0; j < columns.size(); ++j)
    {
        const uint16_t column = columns[j];
        // A long value keeps only its first bytes in the row.
        if ((column >= tableColumns->GetColumnCount()) || m_info->IsLongDataColumn(column) ||
            !IsStoredAsKey(*tableColumns->GetColumn(column)->GetMetadata(), m_keyTypes[j]))
        {
            return;
        }
    }
    m_rowKeyCells.reset(new RowKeyCells(*this, columns));
    // CreateIndex makes only B+ tree indexes.
    static_cast<ETBPlusTreeIndex*>(m_index.get())->SetRowKeyCells(m_rowKeyCells.get());
}

void ETIndexedTemporaryTable::IndexRows(const std::vector<uint16_t>* keyColumns)
{
    if ((nullptr == m_index) || m_isKeyPending || !m_keyReader)
    {
        throw SEInvalidOperationException("IndexRows", SOURCE_UNIT, __LINE__);
    }
    if (nullptr != keyColumns)
    {
        UseKeyColumns(*keyColumns);
    }
    // CreateIndex makes only B+ tree indexes; rows in their order, as their
    // appends would have inserted them.
    ETBPlusTreeIndex* index = static_cast<ETBPlusTreeIndex*>(m_index.get());
    ETIndexKey key(m_keyColumnCount);
    const uint64_t rowCount = m_store->GetRowCount();
    for (uint64_t row = 0; row < rowCount; ++row)
    {
        // A spill in Insert reads other rows: each row is sought by number.
        if (!TemporaryTable::Move(DIRECTION_ABSOLUTE, static_cast<int64_t>(row)))
        {
            DSI::RaiseSwapInvalidRowNumber();
        }
        key.resize(m_keyColumnCount);
        if ((nullptr == m_rowKeyCells) || !m_rowKeyCells->CopyCurrentKey(*m_currentBlock, key))
        {
            m_keyReader(key);
        }
        const uint64_t location =
            (nullptr == m_rowKeyCells)
                ? UINT64_MAX
                : RowBlockStore::MakeRowLocation(m_store->GetBlockIndex(row), m_currentBlock->GetCurrentRowOffset());
        index->Insert(key, static_cast<int64_t>(row), location);
    }
    m_store->SetReadOnly(true);
}

void ETIndexedTemporaryTable::DropIndex()
{
    m_index.reset();
    m_rowKeyCells.reset();
    m_keyReader = nullptr;
    m_currentKey.reset();
    m_isKeyPending = false;
    m_keyColumnCount = 0;
}

void ETIndexedTemporaryTable::InsertPendingKey()
{
    if ((nullptr != m_index) && m_isKeyPending && (0 != m_store->GetRowCount()))
    {
        // CreateIndex makes only B+ tree indexes; the index copies what it keeps.
        static_cast<ETBPlusTreeIndex*>(m_index.get())
            ->Insert(*m_currentKey, static_cast<int64_t>(m_store->GetRowCount()) - 1,
                     (nullptr != m_rowKeyCells) ? m_store->GetLastRowLocation() : UINT64_MAX);
    }
    m_isKeyPending = false;
    // Probes only read the rows: a block they bring back from the swap file
    // is dropped again, not written (the next append ends this).
    m_store->SetReadOnly(true);
}

void ETIndexedTemporaryTable::AppendRow(bool moveTo)
{
    if (nullptr != m_index)
    {
        InsertPendingKey();
        // One key serves every row: its cells keep their buffers.
        if (nullptr == m_currentKey)
        {
            m_currentKey.reset(new ETIndexKey());
        }
        m_currentKey->resize(m_keyColumnCount);
        for (ETIndexKeyCell& cell : *m_currentKey)
        {
            cell.m_isNull = true;
            cell.m_bytes.clear();
        }
        m_isKeyPending = true;
    }
    TemporaryTable::AppendRow(moveTo);
}

bool ETIndexedTemporaryTable::Seek(const ETIndexKey& key, uint32_t mode)
{
    int64_t rowNumber = -1;
    return (nullptr != m_index) && m_index->Seek(key, mode, rowNumber) && MoveToIndexedRow(rowNumber);
}

bool ETIndexedTemporaryTable::Move(int32_t direction, int64_t offset)
{
    if (nullptr == m_index)
    {
        return TemporaryTable::Move(direction, offset);
    }
    int64_t rowNumber = -1;
    return m_index->MoveNext(rowNumber) && MoveToIndexedRow(rowNumber);
}

bool ETIndexedTemporaryTable::MoveWithinKey()
{
    int64_t rowNumber = -1;
    return (nullptr != m_index) && m_index->MoveNextInKey(rowNumber) && MoveToIndexedRow(rowNumber);
}

bool ETIndexedTemporaryTable::MoveToIndexedRow(int64_t rowNumber)
{
    if (rowNumber < 0)
    {
        DSI::RaiseTempTableTraverseDirNotSupported();
    }
    if (static_cast<uint64_t>(rowNumber) >= m_store->GetRowCount())
    {
        return TemporaryTable::Move(DIRECTION_ABSOLUTE, rowNumber);
    }
    // CreateIndex makes only B+ tree indexes.
    PositionOnSingleRow(static_cast<uint64_t>(rowNumber),
                        (nullptr != m_rowKeyCells)
                            ? static_cast<const ETBPlusTreeIndex*>(m_index.get())->GetCurrentLocation()
                            : UINT64_MAX);
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
