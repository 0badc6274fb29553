#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace SQLEngine {

class LongDataCacheTable;

// The column description of a temporary table: its visible columns, which of
// them hold long data, which may overflow their cells (text and binary whose
// values can exceed the declared length), and the hidden key column that
// keeps, per row, the bookmark through which the rest of a long value is
// found again. An overflowing value's cell references its cache row itself,
// so that rows whose values fit carry nothing for it.
class TemporaryTableInfo
{
public:
    static constexpr uint16_t NO_KEY_COLUMN = 0xFFFF;

    // Visible columns (not owned; they outlive the table); no long-data
    // handling and no key.
    explicit TemporaryTableInfo(DSI::IColumns* columns);
    virtual ~TemporaryTableInfo();

    TemporaryTableInfo(const TemporaryTableInfo&) = delete;
    TemporaryTableInfo& operator=(const TemporaryTableInfo&) = delete;

    // What a column's cell may hold besides its value; one kind per column.
    enum ColumnKind : uint8_t
    {
        PLAIN_COLUMN,
        // The cell keeps a prefix of the value; the rest is found through the
        // row's hidden key.
        LONG_DATA_COLUMN,
        // The cell keeps what fits; a longer value lies whole in the
        // long-data cache.
        OVERFLOW_COLUMN,
        // The cell (exact numeric) may reference a number no record holds
        // (SqlData::SetLongNumber), kept whole in the long-data cache.
        LONG_NUMBER_COLUMN
    };

    DSI::IColumns* GetColumns() const noexcept { return m_columns; }
    // Counted once: the rows' layout is made from the columns as they are.
    uint16_t GetVisibleColumnCount() const noexcept { return m_visibleColumnCount; }
    ColumnKind GetColumnKind(uint16_t column) const
    {
        return (column < m_columnKinds.size()) ? m_columnKinds[column] : PLAIN_COLUMN;
    }
    bool IsLongDataColumn(uint16_t column) const { return LONG_DATA_COLUMN == GetColumnKind(column); }
    bool IsOverflowColumn(uint16_t column) const { return OVERFLOW_COLUMN == GetColumnKind(column); }
    bool IsLongNumberColumn(uint16_t column) const { return LONG_NUMBER_COLUMN == GetColumnKind(column); }
    bool HasOverflowColumns() const
    {
        return std::find(m_columnKinds.begin(), m_columnKinds.end(), OVERFLOW_COLUMN) != m_columnKinds.end();
    }
    uint16_t GetHiddenKeyLength() const noexcept { return m_hiddenKeyLength; }
    uint16_t GetKeyColumnIndex() const noexcept { return m_keyColumnIndex; }
    // Null when the table keeps no bookmarks.
    Support::SqlData* GetKeyHolder() const noexcept { return m_keyHolder.Get(); }
    DSI::IColumn* GetHiddenKeyColumn() const noexcept { return m_hiddenKeyColumn.Get(); }
    // Whether the table keeps a long-data cache (for overflowing values, and
    // long values where IsLongDataCached; long numbers have one besides).
    bool HasLongDataCache() const noexcept { return m_hasLongDataCache; }
    // Whether long values are kept in the cache, the hidden key being the
    // cache's bookmark (else they are read again from the source).
    bool IsLongDataCached() const noexcept { return m_isLongDataCached; }
    // Whether a long value past a row's prefix is read again from the source
    // row of the row's bookmark, not from the table's own rows and cache.
    bool ReadsLongDataFromSource() const noexcept { return !m_keyHolder.IsNull() && !m_isLongDataCached; }
    // The cache; null until a value is first kept in it.
    LongDataCacheTable* GetLongDataCache() const noexcept { return m_longDataCache.get(); }
    // The cache, made on the first call; null without one (or long-number
    // columns).
    LongDataCacheTable* ObtainLongDataCache();

    // A VARBINARY column of that length.
    static DSI::IColumn* MakeBinaryColumn(uint16_t length);

protected:
    // The hidden VARBINARY column of the key length, and its holder.
    void MakeHiddenKeyColumn(uint16_t keyLength);
    // The cache of a description that has one.
    virtual LongDataCacheTable* MakeLongDataCache() { return nullptr; }

    uint16_t m_hiddenKeyLength;
    uint16_t m_keyColumnIndex;
    // Declared before the holder, whose type it owns.
    Support::AutoPtr<DSI::IColumn> m_hiddenKeyColumn;
    Support::AutoPtr<Support::SqlData> m_keyHolder;
    DSI::IColumns* m_columns;
    uint16_t m_visibleColumnCount;
    // Empty where every column is plain.
    std::vector<ColumnKind> m_columnKinds;
    bool m_hasLongNumberColumns = false;
    bool m_hasLongDataCache = false;
    bool m_isLongDataCached = false;
    std::unique_ptr<LongDataCacheTable> m_longDataCache;
};

} // namespace SQLEngine
} // namespace Orvel
