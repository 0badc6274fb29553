#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// A column of an ODBC SQL type; length is the character or binary length.
inline DSI::IColumn* MakeColumn(int16_t sqlType, uint32_t length = 0, bool isUnsigned = false)
{
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
    if (0 != length)
    {
        metadata->SetLengthOrIntervalPrecision(length);
    }
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata(DSI::GetDefaultCollation()));
    columnMetadata->m_columnLength = length;
    return new DSI::DSIColumn(std::move(metadata), std::move(columnMetadata));
}

struct ColumnType
{
    int16_t m_sqlType;
    uint32_t m_length;
};

inline std::unique_ptr<DSI::DSIResultSetColumns> MakeColumns(const std::vector<ColumnType>& types)
{
    std::unique_ptr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
    for (const ColumnType& type : types)
    {
        columns->AddColumn(MakeColumn(type.m_sqlType, type.m_length));
    }
    return columns;
}

// A holder of a column's type, for writing and reading cells.
inline Support::AutoPtr<Support::SqlData> MakeHolder(DSI::IColumn* column)
{
    return Support::SqlDataFactory::GetInstance()->MakeNewSqlData(column->GetMetadata());
}

inline void SetBytes(Support::SqlData& data, const void* bytes, uint32_t length)
{
    data.SetNull(false);
    data.SetLength(length);
    if (0 != length)
    {
        std::memcpy(data.GetBuffer(), bytes, length);
    }
}

inline void SetText(Support::SqlData& data, const std::string& text)
{
    SetBytes(data, text.data(), static_cast<uint32_t>(text.size()));
}

inline std::string GetText(const Support::SqlData& data)
{
    return std::string(static_cast<const char*>(data.GetBuffer()), data.GetLength());
}

template <typename Value> void SetValue(Support::SqlData& data, Value value)
{
    data.SetNull(false);
    std::memcpy(data.GetBuffer(), &value, sizeof(value));
}

template <typename Value> Value GetValue(const Support::SqlData& data)
{
    Value value;
    std::memcpy(&value, data.GetBuffer(), sizeof(value));
    return value;
}

inline std::string KeyOf(const Support::ErrorException& error)
{
    return error.GetMessageKey().ToUtf8String();
}

// A memory manager of its own for one test (no threshold below the limit).
inline std::unique_ptr<DSI::MemoryManager> MakeMemoryManager(uint64_t limit,
                                                             uint16_t strategy = DSI::MEMORY_STRATEGY_DEFAULT)
{
    return std::unique_ptr<DSI::MemoryManager>(new DSI::MemoryManager(limit, 100, strategy));
}

// Rows 0, 1, ... in the store's first column (BIGINT) until it has the
// blocks (those past the limit written to swap), then read-only, every third
// block read back.
inline void FillReadOnlyRows(RowBlockStore& store, uint64_t blockCount)
{
    for (int64_t i = 0; store.GetBlockCount() < blockCount; ++i)
    {
        store.AppendRow()->SetData(0, &i, sizeof(i), 0);
    }
    store.SetReadOnly(true);
    DSI::RowBlock* cursor = nullptr;
    for (uint64_t row = 0; row < store.GetRowCount(); row += 3 * store.GetLayout().m_rowsPerBlock)
    {
        store.GetRow(cursor, row);
    }
    store.ReleaseReadBlock(cursor);
}

// The first of every step-th row of such a store that no longer holds its
// number; -1 for none.
inline int64_t FindChangedRow(RowBlockStore& store, DSI::IColumn* column, uint64_t step)
{
    Support::AutoPtr<Support::SqlData> holder = MakeHolder(column);
    DSI::RowBlock* cursor = nullptr;
    int64_t changed = -1;
    for (uint64_t row = 0; (row < store.GetRowCount()) && (-1 == changed); row += step)
    {
        store.GetRow(cursor, row);
        cursor->GetData(0, holder.Get(), 0, -1);
        changed = (static_cast<int64_t>(row) == GetValue<int64_t>(*holder)) ? -1 : static_cast<int64_t>(row);
    }
    store.ReleaseReadBlock(cursor);
    return changed;
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
