/*
 * Copies the needed columns of its operand into an indexed temporary table and answers seeks and
 * moves from it. Open makes the empty table; the first seek or move starts Fill, which copies
 * operand rows and may return early on one that matches, so that later moves resume the copying
 * until the operand ends and the index takes over. FillWhole reads the operand in one go instead
 * and, once the table has written swap bytes, spreads the rows over hash partitions, which
 * LoadPartition makes the current table one at a time. m_isComplete, m_isExhausted and m_isOnRow
 * carry this state from call to call.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"

#include <cstring>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETIndexedResult.cpp";
// The long-data prefix read per request.
constexpr int64_t LONG_DATA_PIECE = 256;

} // namespace

ETIndexedResult::ETIndexedResult(Support::AutoPtr<ETRelationalExpr> operand,
                                 std::unique_ptr<DSI::IColumns> operandColumns,
                                 DSIExtCustomBehaviorProvider* customBehavior, bool isOuterJoinOperand)
    : ETUnaryRelationalExpr(std::move(operand)), m_operandColumns(std::move(operandColumns)),
      m_customBehavior(customBehavior), m_columnCount(0), m_isOuterJoinOperand(isOuterJoinOperand)
{
    if (!m_operandColumns)
    {
        RaiseInvalidArgument("ETIndexedResult", SOURCE_UNIT, __LINE__);
    }
    m_columnCount = GetOperand()->GetColumnCount();
    // Table columns are numbered by their place among the needed ones. With four operand columns
    // of which 1 and 3 are needed, m_neededColumns becomes {1, 3} and m_columnMap maps 1 to 0 and
    // 3 to 1. A column outside the map cannot be read through this node.
    for (uint16_t i = 0; i < m_columnCount; ++i)
    {
        if (GetOperand()->IsDataNeeded(i))
        {
            m_columnMap[i] = static_cast<uint16_t>(m_neededColumns.size());
            m_neededColumns.push_back(i);
        }
    }
    m_columns.reset(new ColumnSubsetView(m_neededColumns, m_operandColumns.get()));
}

ETIndexedResult::~ETIndexedResult() {}

// Takes the key expressions with one type and one column metadata each. The pointers are stored as
// they are, so what they point to must outlive their use here. Expressions and types must not be
// null; a null metadata is accepted and gets the default collation in MakeIndex. Must be called
// before Open, which creates the index from these lists.
void ETIndexedResult::SetKeyInfo(const std::vector<ETValueExpr*>& keyExprs,
                                 const std::vector<const Support::SqlTypeMetadata*>& keyTypes,
                                 const std::vector<const DSI::DSIColumnMetadata*>& keyColumnMetadata)
{
    if ((keyExprs.size() != keyTypes.size()) || (keyExprs.size() != keyColumnMetadata.size()))
    {
        RaiseInvalidArgument("SetKeyInfo", SOURCE_UNIT, __LINE__);
    }
    for (size_t i = 0; i < keyExprs.size(); ++i)
    {
        if ((nullptr == keyExprs[i]) || (nullptr == keyTypes[i]))
        {
            RaiseInvalidArgument("SetKeyInfo", SOURCE_UNIT, __LINE__);
        }
    }
    m_keyExprs = keyExprs;
    m_keyTypes = keyTypes;
    m_keyColumnMetadata = keyColumnMetadata;
}

void ETIndexedResult::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitIndexedResult(this);
}

Support::orvel_wstring ETIndexedResult::GetLogString() const
{
    return Support::orvel_wstring(u"ETIndexedResult");
}

void ETIndexedResult::Open(uint32_t /*cursorType*/)
{
    // A table still present means the node is open already, or that Close kept a complete table;
    // in both cases its rows serve again and the operand is not opened.
    if (!m_table.IsNull())
    {
        return;
    }
    if (IsTableKept())
    {
        // The read-once notice: the table keeps the rows.
        GetOperand()->Open();
    }
    GetOperand()->Open(0u);
    MakeTable();
    m_isComplete = false;
    m_isExhausted = false;
    m_isOnRow = true;
}

Support::AutoPtr<ETIndexedTemporaryTable> ETIndexedResult::MakeEmptyTable(uint64_t blockSize)
{
    // The operand is closed once read, so long values cannot be read again
    // from it: the table keeps them whole in a cache of its own.
    Support::AutoPtr<ETIndexedTemporaryTable> table =
        ETIndexUtils::MakeIndexedTemporaryTable(m_columns.get(), GetOperand(), false, nullptr, blockSize);
    for (size_t j = 0; j < m_neededColumns.size(); ++j)
    {
        // Table positions count needed columns alone, so a long column is also given the number it
        // has in the operand.
        if (m_columns->GetColumn(static_cast<uint16_t>(j))->GetMetadata()->m_isLong)
        {
            table->SetColumnMapping(static_cast<uint16_t>(j), m_neededColumns[j]);
        }
    }
    return table;
}

void ETIndexedResult::MakeTable()
{
    m_table = MakeEmptyTable();
    MakeIndex(false);
}

// Creates the index of the current table and, where the keys are cells of the row itself, lets the
// table read them there. With isOverRows the rows already in the table are indexed in place; that
// works for such keys alone and raises for others, which is why CanPartition tests AreKeysColumns
// beforehand.
void ETIndexedResult::MakeIndex(bool isOverRows)
{
    std::vector<Support::SharedPtr<DSI::ICollation>> collations;
    for (const DSI::DSIColumnMetadata* metadata : m_keyColumnMetadata)
    {
        collations.push_back(((nullptr == metadata) || metadata->GetCollation().IsNull())
                                 ? DSI::GetDefaultCollation()
                                 : metadata->GetCollation());
    }
    m_keyComparator = m_table->CreateIndex(m_keyTypes, collations, m_customBehavior, m_hashedKeyCount);
    // Made for the first table and used again for later ones, as the columns stay the same.
    // CopyOperandRow and PartitionRow share these buffers, so a value in them lasts until the next
    // row is read.
    if (m_columnRequests.empty() && !m_neededColumns.empty())
    {
        m_columnRequests = std::vector<ETDataRequest>(m_neededColumns.size());
        InitializeDataRequests(m_columns.get(), m_columnRequests, m_table.Get());
    }
    if (m_keyRequests.size() != m_keyTypes.size())
    {
        m_keyRequests = std::vector<ETDataRequest>(m_keyTypes.size());
        for (size_t j = 0; j < m_keyTypes.size(); ++j)
        {
            m_keyRequests[j].SetMetadata(const_cast<Support::SqlTypeMetadata*>(m_keyTypes[j]), true);
            // A long key value is asked for in a single request, so the index key is made from no
            // more than this prefix.
            m_keyRequests[j].SetMaxSize(m_keyTypes[j]->m_isLong ? LONG_DATA_PIECE : -1);
        }
    }
    std::vector<uint16_t> keyColumns;
    if (AreKeysColumns(keyColumns))
    {
        // A spilled index makes its entries again from the table's rows.
        m_table->SetKeyReader([this](ETIndexKey& key) {
            // The reader can be called while this node stands on no row, when RetrieveData would
            // answer NULL for an outer join operand. The flag is therefore raised for the read and
            // put back on both ways out. The function captures this node, so the table must not
            // outlive it.
            const bool isOnRow = m_isOnRow;
            m_isOnRow = true;
            try
            {
                for (size_t j = 0; j < m_keyExprs.size(); ++j)
                {
                    ETIndexedTemporaryTable::CopyKeyCell(RetrieveKeyValue(j), key[j]);
                }
            }
            catch (...)
            {
                m_isOnRow = isOnRow;
                throw;
            }
            m_isOnRow = isOnRow;
        });
        // Keys that are the row's own cells are read there, not copied (a
        // conversion keeps the bytes where the table finds the types alike).
        if (isOverRows)
        {
            m_table->IndexRows(&keyColumns);
            return;
        }
        m_table->SetKeyColumns(keyColumns);
    }
    if (isOverRows)
    {
        RaiseInvalidOperation("MakeIndex", SOURCE_UNIT, __LINE__);
    }
}

// Whether each key is a needed column of this node, bare or under a single conversion; columns
// then holds their table positions in key order. It returns false with no keys at all, and on
// false columns may hold the positions found before the key that failed.
bool ETIndexedResult::AreKeysColumns(std::vector<uint16_t>& columns) const
{
    columns.clear();
    // A column of this node reads the table's row and keeps nothing of it;
    // so does a conversion of one that cannot warn (text into text at least
    // as long), converting again.
    for (size_t j = 0; j < m_keyExprs.size(); ++j)
    {
        ETValueExpr* expr = m_keyExprs[j];
        const bool isConverted = (ET_NT_CONVERT == expr->GetNodeType());
        if (isConverted)
        {
            expr = static_cast<ETConvert*>(expr)->GetOperand();
        }
        if (ET_NT_COLUMN_REF != expr->GetNodeType())
        {
            return false;
        }
        const ETColumnRef* column = expr->GetAsColumnRef();
        const auto mapped = m_columnMap.find(column->GetColumnNumber());
        if ((column->GetRelation() != this) || (m_columnMap.end() == mapped))
        {
            return false;
        }
        const Support::SqlTypeMetadata& source = *m_columns->GetColumn(mapped->second)->GetMetadata();
        const Support::SqlTypeMetadata& target = *m_keyTypes[j];
        // Text of length 10 converted to length 20 passes, since 20 >= 10; converted to length 5
        // it could be cut short with a warning, so such a key must be evaluated once and copied. A
        // long target needs no length test.
        if (isConverted && !(source.IsCharacterOrWide() && target.IsCharacterOrWide() &&
                             (target.m_isLong ||
                              (target.m_lengthOrIntervalPrecision >= source.m_lengthOrIntervalPrecision))))
        {
            return false;
        }
        columns.push_back(mapped->second);
    }
    return !m_keyExprs.empty();
}

// Evaluates one key expression into the request kept for that key. The result belongs to the
// request and is overwritten by the next call for the same position, so a caller must use or copy
// it before then. The NULL flag is cleared first, as it may still be set from an earlier row.
Support::SqlData* ETIndexedResult::RetrieveKeyValue(size_t keyPosition)
{
    Support::SqlData* data = m_keyRequests[keyPosition].GetData();
    data->SetNull(false);
    m_keyExprs[keyPosition]->RetrieveData(m_keyRequests[keyPosition]);
    return data;
}

void ETIndexedResult::StartReading()
{
    // The operand is read once, from its first row, by the first fill; a
    // fill that returned early holds the rows read.
    if (!m_table.IsNull() && !m_isComplete && (0 == m_table->GetRowCount()) && GetOperand()->IsOpen())
    {
        GetOperand()->StartReading();
    }
}

// Forgets the current seek, then either keeps a complete table for the next Open or drops the
// table with what depends on it. An incomplete table is dropped even where tables are kept,
// because it holds just part of the rows and the operand is closed here. m_keyComparator came from
// the table's CreateIndex and is cleared along with it.
void ETIndexedResult::Close()
{
    m_soughtKey = nullptr;
    m_isInKeyRun = false;
    m_seekKind = ITemporaryIndex::SEEK_FIRST;
    m_isRewindPending = false;
    // A table read again starts with no finished seek.
    m_isExhausted = false;
    if (m_isComplete && IsTableKept())
    {
        return;
    }
    if (GetOperand()->IsOpen())
    {
        GetOperand()->Close();
    }
    m_table.Reset();
    m_partitions.reset();
    m_loadedPartition = -1;
    m_keyComparator = nullptr;
    m_isComplete = false;
}

void ETIndexedResult::RetainCaches()
{
    // A node that keeps its complete table marks itself and does not go through the base class.
    if (m_isCompleteTableKept)
    {
        MarkRetainCaches();
        return;
    }
    ETUnaryRelationalExpr::RetainCaches();
}

// Offers the table's row store as a source of memory once the table is complete and its store
// read-only; null before that, while rows may still be appended.
RowBlockStore* ETIndexedResult::GetMemoryDonor()
{
    if (m_table.IsNull() || !m_isComplete || !m_table->GetStore().IsReadOnly())
    {
        return nullptr;
    }
    return &m_table->GetStore();
}

void ETIndexedResult::Reset()
{
    // The next move gives the first row in key order (a move of the table
    // itself would continue from the index's scan position).
    m_isExhausted = false;
    m_isRewindPending = true;
    m_isOnRow = false;
}

DSI::IColumn* ETIndexedResult::GetColumn(uint16_t column)
{
    const auto mapped = m_columnMap.find(column);
    if (mapped == m_columnMap.end())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return m_columns->GetColumn(mapped->second);
}

// Answers from one of three places, tested in this order: NULL for an outer join operand that is
// on no row, the operand itself while a row is partitioned without being copied, otherwise the
// table. As the NULL test comes first, m_isOnRow must be true whenever key expressions read
// through this node, also while m_isReadingOperand is set. The first two use the operand's column
// number, the table the mapped one.
bool ETIndexedResult::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (column >= m_columnCount)
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    if (m_isOuterJoinOperand && !m_isOnRow)
    {
        request.GetData()->SetNull(true);
        return false;
    }
    const auto mapped = m_columnMap.find(column);
    if (mapped == m_columnMap.end())
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    if (m_isReadingOperand)
    {
        return GetOperand()->RetrieveData(column, request);
    }
    if (m_table.IsNull())
    {
        RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    return m_table->RetrieveData(mapped->second, request.GetData(), request.GetOffset(), request.GetMaxSize());
}

// The bookmark is the row's position in the table as eight raw bytes, so the buffer must have room
// for them, and it has meaning only for the table it was taken from. Without a table it is 0.
void ETIndexedResult::GetBookmark(unsigned char* bookmark)
{
    const uint64_t row = m_table.IsNull() ? 0 : m_table->GetPosition();
    std::memcpy(bookmark, &row, sizeof(row));
}

bool ETIndexedResult::GotoBookmark(const unsigned char* bookmark)
{
    uint64_t row = 0;
    std::memcpy(&row, bookmark, sizeof(row));
    if (m_table.IsNull() || (row >= static_cast<uint64_t>(m_table->GetRowCount())))
    {
        return false;
    }
    // The qualified call moves by stored row number, bypassing the indexed table's own Move, which
    // follows the index. In a table of 5 rows the positions 0 to 4 are accepted and 5 is refused
    // above.
    return m_table->TemporaryTable::Move(TemporaryTable::DIRECTION_ABSOLUTE, static_cast<int64_t>(row));
}

// Whether the row just copied answers the current seek, so that Fill can return it before the
// operand is read to its end. With 10 sought, a row key of 12 compares above it and matches
// SEEK_GREATER and SEEK_GREATER_OR_EQUAL but not SEEK_EQUAL. Kinds such as first or last fall to
// the default: which row they mean is not known until the rows are all there.
bool ETIndexedResult::IsPendingMatch() const
{
    const ETIndexKey* rowKey = m_table->GetPendingKey();
    // A kept table is read whole before its first seek is answered.
    if ((nullptr == rowKey) || (nullptr == m_soughtKey) || IsTableKept())
    {
        return false;
    }
    const int32_t order = m_keyComparator->Compare(*rowKey, *m_soughtKey);
    switch (m_seekKind)
    {
    case ITemporaryIndex::SEEK_EQUAL:
        return 0 == order;
    case ITemporaryIndex::SEEK_GREATER:
        return order > 0;
    case ITemporaryIndex::SEEK_GREATER_OR_EQUAL:
        return order >= 0;
    default:
        return false;
    }
}

// Appends the operand's current row to the table together with its key. The cells must be written
// before the keys are evaluated, because key expressions read the new row back through this node.
void ETIndexedResult::CopyOperandRow()
{
    ETRelationalExpr* operand = GetOperand();
    m_table->AppendRow(true);
    // Key expressions may read the new row through this node.
    m_isOnRow = true;
    for (size_t j = 0; j < m_neededColumns.size(); ++j)
    {
        Support::SqlData* data = m_columnRequests[j].GetData();
        data->SetNull(false);
        operand->RetrieveData(m_neededColumns[j], m_columnRequests[j]);
        m_table->WriteData(static_cast<uint16_t>(j), data, 0);
    }
    for (size_t j = 0; j < m_keyExprs.size(); ++j)
    {
        m_table->SetKeyValue(static_cast<uint16_t>(j), RetrieveKeyValue(j));
    }
}

// Whether FillWhole may spread the rows over partitions. To be asked after Open and before the
// first row is copied, as a table with rows gives false. Some leading key cells must be hashed,
// since they choose the partition; the keys must be columns, since LoadPartition indexes the rows
// in place; and no needed column may be long.
bool ETIndexedResult::CanPartition()
{
    if (m_table.IsNull() || m_isComplete || m_isCompleteTableKept || (0 == m_hashedKeyCount) ||
        (0 != m_table->GetRowCount()) || !m_table->GetTreeIndex()->CanHashLeadingCells() ||
        !m_table->GetStore().GetMemoryManager().IsSwapAllowed())
    {
        return false;
    }
    for (size_t j = 0; j < m_neededColumns.size(); ++j)
    {
        if (m_columns->GetColumn(static_cast<uint16_t>(j))->GetMetadata()->m_isLong)
        {
            return false;
        }
    }
    std::vector<uint16_t> keyColumns;
    return AreKeysColumns(keyColumns);
}

bool ETIndexedResult::HasOutgrownMemory() const
{
    // At the first block the table writes: the rows it holds are drained
    // into the partitions from memory, none written twice, so that the bytes
    // written do not grow with the memory given.
    return 0 != m_table->GetStore().GetSwapBytesWritten();
}

// Reads the rest of the operand and returns whether its rows ended up in partitions. Called again
// afterwards, it just reports that result. CanPartition is not asked here, so it must have been
// asked before the call. With partitions, m_isComplete stays false until LoadPartition puts one in
// place.
bool ETIndexedResult::FillWhole(const std::atomic<bool>* cancelFlag)
{
    if (m_table.IsNull() || m_isComplete || !GetOperand()->IsOpen())
    {
        return IsPartitioned();
    }
    m_soughtKey = nullptr;
    m_seekKind = ITemporaryIndex::SEEK_FIRST;
    ETRelationalExpr* operand = GetOperand();
    ETMoveRequest next;
    while (operand->Move(next))
    {
        if (nullptr != cancelFlag)
        {
            CheckOperationCanceled(cancelFlag->load());
        }
        if (IsPartitioned())
        {
            // This row never reaches the table, so the key expressions have to read it from the
            // operand through this node. They may have cached values of the row before; without
            // the notice the row would be placed by an old key.
            NotifyCacheInvalidationListeners();
            m_isReadingOperand = true;
            try
            {
                PartitionRow(nullptr, *m_table->GetTreeIndex());
            }
            catch (...)
            {
                m_isReadingOperand = false;
                throw;
            }
            m_isReadingOperand = false;
            continue;
        }
        CopyOperandRow();
        if (HasOutgrownMemory())
        {
            StartPartitions(cancelFlag);
        }
    }
    operand->Close();
    // The fill leaves the node on no row: a move gives false until a seek, Reset or Close clears
    // this.
    m_isExhausted = true;
    m_isOnRow = false;
    if (IsPartitioned())
    {
        m_partitions->Seal();
        return true;
    }
    m_isComplete = true;
    // The key of the last row copied may still be pending outside the index, and a seek would then
    // miss that row.
    m_table->InsertPendingKey();
    return false;
}

void ETIndexedResult::StartPartitions(const std::atomic<bool>* cancelFlag)
{
    // A new empty table hashes the keys of the rows drained and of the
    // probes; the filled one stays current while its rows are read, in the
    // order it holds them. Its index goes first: the memory it held is room
    // for the partitions when their count is chosen.
    Support::AutoPtr<ETIndexedTemporaryTable> filled(std::move(m_table));
    // MakeTable works on m_table, so the filled table is set aside, the new one taken out and the
    // filled one put back for reading. m_keyComparator now belongs to the new table's index, as it
    // must, since the old index is dropped next.
    MakeTable();
    Support::AutoPtr<ETIndexedTemporaryTable> next(std::move(m_table));
    m_table = std::move(filled);
    m_table->DropIndex();
    // Refers to the index inside next, which must therefore live until the last row is drained.
    const ETBPlusTreeIndex& hashing = *next->GetTreeIndex();
    try
    {
        // Each partition is indexed in place once its turn comes; its blocks
        // are the partitions' size, so that the room affords more of them.
        m_partitions.reset(new ETHashPartitions(m_columns.get(), GetOperand(), 0, [this]() {
            return Support::AutoPtr<ETTemporaryTable>(MakeEmptyTable(ETHashPartitions::BLOCK_SIZE).Detach());
        }));
        m_partitionKey.resize(m_hashedKeyCount);
        const int64_t rowCount = m_table->GetRowCount();
        m_isOnRow = true;
        for (int64_t row = 0; row < rowCount; ++row)
        {
            // Tests for cancellation once per 1024 rows: with 3000 rows, at rows 0, 1024 and 2048.
            if ((nullptr != cancelFlag) && (0 == (row & 1023)))
            {
                CheckOperationCanceled(cancelFlag->load());
            }
            if (!m_table->TemporaryTable::Move(TemporaryTable::DIRECTION_ABSOLUTE, row))
            {
                RaiseInvalidOperation("StartPartitions", SOURCE_UNIT, __LINE__);
            }
            // The table was moved directly and not through this node, so key expressions that
            // cache its values have to be told.
            NotifyCacheInvalidationListeners();
            PartitionRow(m_table.Get(), hashing);
        }
    }
    catch (...)
    {
        // The filled table has lost its index, so on failure too the new empty table becomes the
        // current one.
        m_table = std::move(next);
        throw;
    }
    // Releases the filled table. The empty one stays current, and its index hashes the keys of the
    // rows still to come and of the probes.
    m_table = std::move(next);
}

// Writes one row to the partition chosen by the hash of its leading key cells. A null source means
// the operand's current row, read by operand column number; otherwise source is the filled table,
// read by table position. A row with NULL in a hashed cell is dropped, so the partitions serve
// only callers that need no more than the rows an equality can find.
void ETIndexedResult::PartitionRow(ITemporaryTable* source, const ETBPlusTreeIndex& hashing)
{
    for (size_t j = 0; j < m_hashedKeyCount; ++j)
    {
        Support::SqlData* data = RetrieveKeyValue(j);
        if (data->IsNull())
        {
            return; // no equality finds it
        }
        ETIndexedTemporaryTable::CopyKeyCell(data, m_partitionKey[j]);
    }
    ETTemporaryTable& target =
        m_partitions->AppendRow(m_partitions->GetPartition(hashing.HashLeadingCells(m_partitionKey)));
    for (size_t j = 0; j < m_neededColumns.size(); ++j)
    {
        Support::SqlData* data = m_columnRequests[j].GetData();
        data->SetNull(false);
        if (nullptr == source)
        {
            GetOperand()->RetrieveData(m_neededColumns[j], m_columnRequests[j]);
        }
        else
        {
            source->RetrieveData(static_cast<uint16_t>(j), data, 0, m_columnRequests[j].GetMaxSize());
        }
        target.WriteData(static_cast<uint16_t>(j), data, 0);
    }
}

uint32_t ETIndexedResult::GetPartitionCount() const noexcept
{
    return IsPartitioned() ? m_partitions->GetCount() : 0;
}

// Finds the partition in which a probe's key has to be sought; false, with partition left as it
// was, when a hashed cell is NULL. With 2 hashed cells of 3, (7, NULL, 5) gives false while (7, 3,
// NULL) still has a partition. The current table's index does the hashing; MakeIndex gives it the
// same key types, collations and hashed count as the one that spread the rows, so equal keys lead
// to the same partition.
bool ETIndexedResult::GetPartition(const ETIndexKey& key, uint32_t& partition) const
{
    if (!IsPartitioned() || m_table.IsNull() || (key.size() < m_hashedKeyCount))
    {
        RaiseInvalidOperation("GetPartition", SOURCE_UNIT, __LINE__);
    }
    for (size_t j = 0; j < m_hashedKeyCount; ++j)
    {
        if (key[j].m_isNull)
        {
            return false;
        }
    }
    partition = m_partitions->GetPartition(m_table->GetTreeIndex()->HashLeadingCells(key));
    return true;
}

// Makes a partition the current table, after handing back the one loaded before. Asking for the
// loaded partition again returns early and leaves the seek state alone. After a load the node is
// complete but exhausted, so a Seek or Reset has to come before the first move.
void ETIndexedResult::LoadPartition(uint32_t partition, const std::atomic<bool>* cancelFlag)
{
    if (!IsPartitioned())
    {
        RaiseInvalidOperation("LoadPartition", SOURCE_UNIT, __LINE__);
    }
    if (nullptr != cancelFlag)
    {
        CheckOperationCanceled(cancelFlag->load());
    }
    if (m_loadedPartition == static_cast<int64_t>(partition))
    {
        return;
    }
    if (m_loadedPartition >= 0)
    {
        // Its index goes; its rows go back, their blocks to the manager.
        m_table->DropIndex();
        m_partitions->Put(static_cast<uint32_t>(m_loadedPartition),
                          Support::AutoPtr<ETTemporaryTable>(m_table.Detach()));
        // Between the two partitions none is loaded; if Take fails, the old number must not make a
        // later call believe its rows are still in m_table.
        m_loadedPartition = -1;
    }
    // The cast holds because the partitions' tables are made by MakeEmptyTable, through the
    // function StartPartitions passed.
    m_table.Reset(static_cast<ETIndexedTemporaryTable*>(m_partitions->Take(partition).Detach()));
    m_loadedPartition = static_cast<int64_t>(partition);
    // Key expressions read the rows through this node while they are indexed.
    m_isOnRow = true;
    MakeIndex(true);
    m_isComplete = true;
    m_isExhausted = true;
    m_isOnRow = false;
    m_soughtKey = nullptr;
    m_isInKeyRun = false;
    m_isRewindPending = false;
}

// The loaded partition was taken out of m_partitions, so its bytes are read from its own store and
// added.
uint64_t ETIndexedResult::GetPartitionBytesWritten() const
{
    if (!IsPartitioned())
    {
        return 0;
    }
    const uint64_t loaded = (m_loadedPartition < 0) ? 0 : m_table->GetStore().GetSwapBytesWritten();
    return m_partitions->GetSwapBytesWritten() + loaded;
}

// Gives the table position of an operand column whose cells can be read from the table directly;
// on false tableColumn is not set.
bool ETIndexedResult::GetTableColumn(uint16_t column, uint16_t& tableColumn) const
{
    const auto mapped = m_columnMap.find(column);
    // A number the cell only references is read whole through the table.
    if ((m_columnMap.end() == mapped) || m_table.IsNull() || m_table->CarriesLongNumbers(mapped->second))
    {
        return false;
    }
    tableColumn = mapped->second;
    return true;
}

// Copies operand rows until one answers the current seek or the operand ends. An early return
// leaves the operand open, so the next move comes back here and copies on. With operand keys 5, 9,
// 5 and an equality seek of 5, the seek returns the first row, the next move copies 9 and returns
// the third, and the move after that meets the end and gives false. During the fill matches thus
// come in operand order, not key order.
bool ETIndexedResult::Fill()
{
    ETMoveRequest next;
    ETRelationalExpr* operand = GetOperand();
    // Move notifies the operand's listeners, so key expressions that cache
    // values of the operand's row evaluate again.
    while (operand->Move(next))
    {
        CopyOperandRow();
        if (IsPendingMatch())
        {
            return true;
        }
    }
    operand->Close();
    m_isComplete = true;
    m_table->InsertPendingKey();
    m_isExhausted = true;
    // Counts on the kinds that IsPendingMatch can match being numbered from SEEK_EQUAL upwards.
    // The other kinds, and kept tables, had no row returned during the copying and are answered
    // from the index below.
    if ((m_seekKind >= ITemporaryIndex::SEEK_EQUAL) && !IsTableKept())
    {
        // Every match was returned while it was copied.
        return false;
    }
    // The first, first non-NULL and last kinds need no key of the caller's.
    return SeekTable((nullptr == m_soughtKey) ? ETIndexKey() : *m_soughtKey, m_seekKind);
}

// Seeks in the index and starts a new walk, cancelling a pending rewind. m_isInKeyRun is set just
// for an equality that found a row; DoMove then steps with MoveWithinKey instead of moving and
// comparing keys.
bool ETIndexedResult::SeekTable(const ETIndexKey& key, uint32_t kind)
{
    m_isExhausted = false;
    m_isRewindPending = false;
    const bool isFound = m_table->Seek(key, kind);
    m_isInKeyRun = isFound && (ITemporaryIndex::SEEK_EQUAL == kind);
    return isFound;
}

// Whether a plain move has stayed within the matches. Only an equality seek has an end to test
// here; after other kinds the walk runs on through the table, and a caller with an upper bound
// must test it itself, for which CompareCurrentKey serves.
bool ETIndexedResult::IsInSoughtRun() const
{
    if ((ITemporaryIndex::SEEK_EQUAL != m_seekKind) || (nullptr == m_soughtKey))
    {
        return true;
    }
    const ETIndexKey* rowKey = m_table->GetIndex()->GetCurrentKey();
    return (nullptr != rowKey) && (0 == m_keyComparator->Compare(*rowKey, *m_soughtKey));
}

// Sets order above 0 when the current row's key lies after the given key, to 0 when they are equal
// and below 0 when it lies before. Without a table or a current key it returns false and leaves
// order alone.
bool ETIndexedResult::CompareCurrentKey(const ETIndexKey& key, int32_t& order) const
{
    const ETIndexKey* rowKey = m_table.IsNull() ? nullptr : m_table->GetIndex()->GetCurrentKey();
    if (nullptr == rowKey)
    {
        return false;
    }
    order = m_keyComparator->Compare(*rowKey, key);
    return true;
}

bool ETIndexedResult::Seek(const ETIndexKey& key, uint32_t kind)
{
    if (m_table.IsNull())
    {
        RaiseInvalidOperation("Seek", SOURCE_UNIT, __LINE__);
    }
    m_isRewindPending = false;
    // Only the address is kept, and later moves compare with it: the caller's key must stay alive
    // and unchanged until the next seek, Reset followed by a move, or Close.
    m_soughtKey = &key;
    m_seekKind = kind;
    m_isInKeyRun = false;
    if (!m_isComplete && GetOperand()->IsOpen())
    {
        m_isOnRow = Fill();
    }
    else
    {
        m_isOnRow = SeekTable(key, kind);
    }
    // A seek moves to a row as Move does.
    if (m_isOnRow)
    {
        NotifyCacheInvalidationListeners();
    }
    return m_isOnRow;
}

// Takes one step, trying the states in a fixed order: a finished walk stays finished, an
// unfinished fill goes on, a pending rewind starts at the first key, and otherwise the table
// moves. The request's direction and offset count only for that last plain move; the fill, the
// rewind and a walk within one key ignore them.
bool ETIndexedResult::DoMove(const ETMoveRequest& request)
{
    if (m_isExhausted)
    {
        m_isOnRow = false;
        return false;
    }
    if (m_table.IsNull())
    {
        RaiseInvalidOperation("Move", SOURCE_UNIT, __LINE__);
    }
    if (!m_isComplete && GetOperand()->IsOpen())
    {
        m_isOnRow = Fill();
        return m_isOnRow;
    }
    if (m_isRewindPending)
    {
        // A rewind also forgets the last seek, so that the following moves run through the whole
        // table and do not stop at the end of the key sought before.
        m_seekKind = ITemporaryIndex::SEEK_FIRST;
        m_soughtKey = nullptr;
        m_isInKeyRun = false;
        m_isOnRow = SeekTable(ETIndexKey(), ITemporaryIndex::SEEK_FIRST);
        return m_isOnRow;
    }
    m_isOnRow = m_isInKeyRun ? m_table->MoveWithinKey()
                             : (m_table->Move(request.m_direction, request.m_offset) && IsInSoughtRun());
    // Remembers the end, so that a further move does not go on from wherever the index was left.
    m_isExhausted = !m_isOnRow;
    return m_isOnRow;
}

} // namespace SQLEngine
} // namespace Orvel
