/*
 * Provides an in-memory table with indexes for testing index reads, and a fixture that builds
 * index nodes over it. The table keeps its cells as text and uses row numbers as bookmarks.
 * Opening an index sorts those row numbers by key, a seek filters them by the given condition, and
 * moving through the matches yields bookmarks with which the table can be positioned. Seek has to
 * come before MoveNext, because a new index has no matches yet. The fixture's maker functions
 * postpone building a seek generator until the opened index is there, and counters shared by the
 * indexes record what was called.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/DSIExt/DSIExtColumnInSetCondition.h"
#include "SQLEngine/DSIExt/DSIExtColumnPrefixCondition.h"
#include "SQLEngine/DSIExt/DSIExtColumnRangeCondition.h"
#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExt/DSIExtSeekCondition.h"
#include "SQLEngine/DSIExt/DSIExtSimpleColumnCondition.h"
#include "SQLEngine/DSIExt/DSIExtSimpleResultSet.h"
#include "SQLEngine/DSIExt/IBookmarkComparator.h"
#include "SQLEngine/Executor/ETIndexBookmarkSource.h"
#include "SQLEngine/Executor/ETSeekConditionGenerator.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndex.h"
#include "tests/ODBC/RecordingWarningListener.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace IndexTest {

using RelationalTest::Rows;

// Bookmarks are 4-byte row numbers, ordered as numbers.
class RowNumberComparator : public IBookmarkComparator
{
public:
    // The size is what GetBookmarkSize reports; Compare reads four bytes whatever it is, so a test
    // can announce a different size.
    explicit RowNumberComparator(uint16_t size = 4) : m_size(size) {}

    // Ignores the lengths passed in, so both buffers must hold at least four bytes.
    int32_t Compare(const void* left, int32_t, const void* right, int32_t) override
    {
        uint32_t l = 0;
        uint32_t r = 0;
        // Copied rather than cast, since a bookmark inside a byte buffer need not be aligned for a
        // 32-bit read.
        std::memcpy(&l, left, sizeof(l));
        std::memcpy(&r, right, sizeof(r));
        // Compared rather than subtracted, because an unsigned difference would wrap around when
        // left is smaller.
        return (l < r) ? -1 : ((l > r) ? 1 : 0);
    }
    uint16_t GetBookmarkSize() override { return m_size; }
    bool CanOrderBookmarks() override { return true; }

private:
    uint16_t m_size;
};

// An index description over table columns (key order). With keepsOrder its
// seeks yield entries in row order instead of key order.
class FakeIndexMetadata : public DSIExtIndexMetadata
{
public:
    FakeIndexMetadata(std::string name, std::vector<uint16_t> keyColumns, bool keepsOrder)
        : m_name(std::move(name)), m_keyColumns(std::move(keyColumns)), m_keepsOrder(keepsOrder)
    {
        for (size_t i = 0; i < m_keyColumns.size(); ++i)
        {
            // Maps table column to key position, the reverse of m_keyColumns: key columns {0, 2}
            // give 0 -> 0 and 2 -> 1.
            m_columnMap[m_keyColumns[i]] = static_cast<uint16_t>(i);
        }
    }

    Support::orvel_wstring GetName() override { return Support::orvel_wstring::FromAscii(m_name); }
    const std::map<uint16_t, uint16_t>& GetColumnMap() override { return m_columnMap; }
    bool KeepsBookmarkOrder() override { return m_keepsOrder; }

    std::string m_name;
    std::vector<uint16_t> m_keyColumns;
    bool m_keepsOrder;
    std::map<uint16_t, uint16_t> m_columnMap;
};

// A table of typed rows held as text ("NULL" for NULL), with row-number
// bookmarks; rows listed in m_missing cannot be positioned on (deleted).
class FakeIndexedTable : public DSIExtSimpleResultSet
{
public:
    // The rows must have a cell for each definition, in the same order, as cells are looked up by
    // column number with at().
    FakeIndexedTable(const std::vector<RelationalTest::ColumnDefinition>& definitions, Rows rows)
        : m_definitions(definitions), m_columns(RelationalTest::MakeTypedColumns(definitions)),
          m_rows(std::move(rows))
    {
        for (uint16_t i = 0; i < m_columns->GetColumnCount(); ++i)
        {
            SetDataNeeded(i, true);
        }
    }

    // The table registers the description and hands back the same pointer, which identifies the
    // index in later OpenIndex calls.
    FakeIndexMetadata* AddIndex(const std::string& name, std::vector<uint16_t> keyColumns,
                                bool keepsOrder = false)
    {
        FakeIndexMetadata* index = new FakeIndexMetadata(name, std::move(keyColumns), keepsOrder);
        m_indexes.AddIndex(index);
        return index;
    }

    Support::AutoPtr<DSIExtIndex> OpenIndex(DSIExtIndexMetadata* index) override;

    // Needs a current row. Before the first row m_row is -1, which becomes a huge index, and at()
    // then throws.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override
    {
        return ReadCell(static_cast<size_t>(m_row), column, data, offset, maxSize);
    }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override { return static_cast<int64_t>(m_rows.size()); }
    DSI::IColumns* GetSelectColumns() override { return m_columns.get(); }
    IIndexMetadataList* GetIndexMetadataList() override { return &m_indexes; }
    void GetCatalogName(Support::orvel_wstring& name) override { name = Support::orvel_wstring(u"c"); }
    void GetSchemaName(Support::orvel_wstring& name) override { name = Support::orvel_wstring(u"s"); }
    void GetTableName(Support::orvel_wstring& name) override { name = Support::orvel_wstring(u"t"); }
    bool IsBookmarkable() override { return true; }
    uint32_t GetBookmarkSize() override { return 4; }
    void GetBookmark(unsigned char* bookmark) override
    {
        const uint32_t row = static_cast<uint32_t>(m_row);
        std::memcpy(bookmark, &row, sizeof(row));
    }
    // Each attempt counts in m_gotos, refused ones too. A row number beyond the table or listed in
    // m_missing returns false and leaves the current row unchanged.
    bool GotoBookmark(const unsigned char* bookmark) override
    {
        uint32_t row = 0;
        std::memcpy(&row, bookmark, sizeof(row));
        ++m_gotos;
        if ((row >= m_rows.size()) || (0 != m_missing.count(row)))
        {
            return false;
        }
        m_row = row;
        return true;
    }

    // The cell as the column's type holds it.
    bool ReadCell(size_t row, uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) const
    {
        const std::string& cell = m_rows.at(row).at(column);
        // The null flag is set for every cell, also to false, because callers reuse the same data
        // object for row after row.
        data->SetNull("NULL" == cell);
        if (data->IsNull())
        {
            return false;
        }
        if (SQL_BIGINT == m_definitions.at(column).m_sqlType)
        {
            const int64_t value = std::stoll(cell);
            std::memcpy(data->GetBuffer(), &value, sizeof(value));
            return false;
        }
        if (SQL_DOUBLE == m_definitions.at(column).m_sqlType)
        {
            const double value = std::stod(cell);
            std::memcpy(data->GetBuffer(), &value, sizeof(value));
            return false;
        }
        return DSI::DSITypeUtilities::OutputBinaryData(cell.data(), static_cast<uint32_t>(cell.size()), data,
                                                       offset, maxSize);
    }

    // Orders a cell against key bytes of the column's type; NULL cells first.
    int CompareCell(size_t row, uint16_t column, const void* key, uint32_t length) const
    {
        const std::string& cell = m_rows.at(row).at(column);
        if ("NULL" == cell)
        {
            return (nullptr == key) ? 0 : -1;
        }
        if (nullptr == key)
        {
            return 1;
        }
        // Compared as numbers: 9 sorts before 10, while the text "9" would sort after "10".
        if (SQL_BIGINT == m_definitions.at(column).m_sqlType)
        {
            int64_t value = 0;
            std::memcpy(&value, key, sizeof(value));
            const int64_t own = std::stoll(cell);
            return (own < value) ? -1 : ((own > value) ? 1 : 0);
        }
        // The key bytes need no terminator; length alone says where they end.
        const int order = cell.compare(std::string(static_cast<const char*>(key), length));
        return (order < 0) ? -1 : ((order > 0) ? 1 : 0);
    }

    // The rows' cells compared as the column's type; NULL first.
    bool IsCellLess(size_t left, size_t right, uint16_t column) const
    {
        const std::string& l = m_rows.at(left).at(column);
        const std::string& r = m_rows.at(right).at(column);
        if (("NULL" == l) || ("NULL" == r))
        {
            return ("NULL" == l) && ("NULL" != r);
        }
        if (SQL_BIGINT == m_definitions.at(column).m_sqlType)
        {
            return std::stoll(l) < std::stoll(r);
        }
        if (SQL_DOUBLE == m_definitions.at(column).m_sqlType)
        {
            return std::stod(l) < std::stod(r);
        }
        return l < r;
    }

    const Rows& GetRows() const noexcept { return m_rows; }

    // Row numbers GotoBookmark refuses. Indexes still list them, so an index read can yield a
    // bookmark whose row is gone.
    std::set<uint32_t> m_missing;
    int m_gotos = 0;

protected:
    // Closing and resetting both put the cursor before the first row; the next MoveToNextRow then
    // lands on row 0.
    void DoCloseCursor() override { m_row = -1; }
    void DoReset() override { m_row = -1; }
    bool MoveToNextRow() override { return ++m_row < static_cast<int64_t>(m_rows.size()); }

private:
    std::vector<RelationalTest::ColumnDefinition> m_definitions;
    std::unique_ptr<DSI::IColumns> m_columns;
    Rows m_rows;
    DSIExtIndexMetadataList m_indexes;
    int64_t m_row = -1;
};

// What the indexes of a test did, summed over every index opened.
struct IndexCounters
{
    // Plain totals: they can't tell which index was used, so a test that opens several sees their
    // sum.
    int m_opens = 0;
    int m_closes = 0;
    int m_seeks = 0;
    int m_rewinds = 0;
    int m_moves = 0;
    // ExpectSeekCount's calls, the last one's values.
    int m_countsTold = 0;
    uint64_t m_leastSeeks = 0;
    uint64_t m_mostSeeks = 0;
};

// An index of a FakeIndexedTable: its entries are the rows sorted by key
// (rows with equal keys in row order); a seek keeps the entries that the
// condition describes, the way a data store would read it.
class FakeIndex : public DSIExtIndex
{
public:
    // Sorts once, on creation. Table and metadata are held by reference and the key columns are
    // the table's own column objects, so the table has to outlive the index.
    FakeIndex(FakeIndexedTable& table, FakeIndexMetadata& metadata)
        : m_table(table), m_metadata(metadata), m_keyColumns(new DSI::DSIResultSetColumns(false))
    {
        for (uint16_t column : metadata.m_keyColumns)
        {
            m_keyColumns->AddColumn(table.GetSelectColumns()->GetColumn(column));
        }
        for (uint32_t row = 0; row < table.GetRows().size(); ++row)
        {
            // Entries start in row order, and the stable sort keeps that order among equal keys.
            m_entries.push_back(row);
        }
        std::stable_sort(m_entries.begin(), m_entries.end(), [this](uint32_t left, uint32_t right) {
            for (uint16_t column : m_metadata.m_keyColumns)
            {
                // Both directions are tested before the next key column is looked at, because only
                // cells that are equal may pass the decision on. On (a, c), c decides just between
                // rows with the same a.
                if (m_table.IsCellLess(left, right, column))
                {
                    return true;
                }
                if (m_table.IsCellLess(right, left, column))
                {
                    return false;
                }
            }
            return false;
        });
    }

    DSI::IColumns* GetKeyColumns() override { return m_keyColumns.get(); }
    bool IsPartialKeySeekSupported() override { return true; }
    bool IsColumnConditionSupported(DSIExtColumnConditionType, uint16_t) override { return true; }
    // Does the filtering at once and keeps the result in m_matches, so later moves merely walk a
    // list. A null condition keeps every entry. The position goes back before the first match.
    void Seek(const DSIExtSeekCondition* condition) override
    {
        ++s_counters.m_seeks;
        m_matches.clear();
        for (uint32_t row : m_entries)
        {
            if ((nullptr == condition) || Matches(row, *condition))
            {
                m_matches.push_back(row);
            }
        }
        // The matches arrive in key order; sorting the row numbers gives bookmark order, as
        // KeepsBookmarkOrder promises for such an index.
        if (m_metadata.m_keepsOrder)
        {
            std::sort(m_matches.begin(), m_matches.end());
        }
        m_position = -1;
    }
    // The announced bounds are recorded for the tests and don't influence any seek.
    void ExpectSeekCount(uint64_t least, uint64_t most) override
    {
        ++s_counters.m_countsTold;
        s_counters.m_leastSeeks = least;
        s_counters.m_mostSeeks = most;
    }
    void Open() override { ++s_counters.m_opens; }
    // Drops the position but keeps the matches of the last seek.
    void Close() override
    {
        ++s_counters.m_closes;
        m_position = -1;
    }
    DSIExtIndexMetadata* GetMetadata() override { return &m_metadata; }
    // The position stops one past the last match, so further calls keep returning false. With two
    // matches it goes from -1 to 0, 1 and then 2, where the call reports the end.
    bool MoveNext() override
    {
        ++s_counters.m_moves;
        if (m_position < static_cast<int64_t>(m_matches.size()))
        {
            ++m_position;
        }
        return m_position < static_cast<int64_t>(m_matches.size());
    }
    // Lets the same matches be read again without another seek.
    void Rewind() override
    {
        ++s_counters.m_rewinds;
        m_position = -1;
    }
    // Takes a position within the key, not a table column: on the index over (a, c), key column 1
    // reads table column 2. Without a current match at() throws.
    bool RetrieveData(uint16_t indexColumn, Support::SqlData* data, int64_t offset, int64_t maxSize) override
    {
        return m_table.ReadCell(m_matches.at(static_cast<size_t>(m_position)),
                                m_metadata.m_keyColumns.at(indexColumn), data, offset, maxSize);
    }
    bool ProvidesTableBookmarks() override { return m_providesBookmarks; }
    bool KeepsBookmarkOrder() override { return m_metadata.m_keepsOrder; }
    IBookmarkComparator* GetBookmarkComparator() override
    {
        return m_hasComparator ? &m_comparator : nullptr;
    }
    // Points straight into m_matches, so the bytes have the same layout as the table's
    // GetBookmark. The pointer stays usable until the next Seek rebuilds that list.
    const unsigned char* GetTableBookmark() override
    {
        return reinterpret_cast<const unsigned char*>(&m_matches.at(static_cast<size_t>(m_position)));
    }

    // Public switches: a test can clear them to get an index without table bookmarks or without a
    // comparator.
    bool m_providesBookmarks = true;
    bool m_hasComparator = true;
    RowNumberComparator m_comparator;
    // Shared by all FakeIndex objects and not cleared between tests by itself, which is why the
    // fixture's SetUp resets it.
    static inline IndexCounters s_counters;

private:
    // The segments must equal the leading key columns; the last condition, if there is one,
    // applies to the key column right after them. On (a, c), one segment fixes a and the condition
    // tests c.
    bool Matches(uint32_t row, const DSIExtSeekCondition& condition) const
    {
        const std::vector<DSIExtKeySegment>& segments = condition.GetSegments();
        for (size_t i = 0; i < segments.size(); ++i)
        {
            if (0 != m_table.CompareCell(row, m_metadata.m_keyColumns.at(i), segments[i].m_data,
                                         segments[i].m_length))
            {
                return false;
            }
        }
        if (!condition.HasLastColumnCondition())
        {
            return true;
        }
        // The segments must leave a key column free for the condition, otherwise at() throws.
        const uint16_t column = m_metadata.m_keyColumns.at(segments.size());
        if ("NULL" == m_table.GetRows().at(row).at(column))
        {
            return false; // every last condition wants a value
        }
        const DSIExtColumnCondition* last = condition.GetLastColumnCondition();
        switch (last->GetConditionType())
        {
        case DSIEXT_COLUMN_RANGE:
        {
            const DSIExtColumnRangeCondition* range = last->GetAsColumnRange();
            if (DSIEXT_BOUND_NONE != range->GetLowerBoundType())
            {
                const DSIExtKeySegment bound = range->GetLowerBound();
                const int order = m_table.CompareCell(row, column, bound.m_data, bound.m_length);
                // Equality decides by bound type: with a lower bound of 5, a cell of 5 stays when
                // the bound is inclusive and goes when it is exclusive.
                if ((order < 0) || ((0 == order) && (DSIEXT_BOUND_EXCLUSIVE == range->GetLowerBoundType())))
                {
                    return false;
                }
            }
            // Checked independently of the lower bound, so a range may be open at either end or at
            // both.
            if (DSIEXT_BOUND_NONE != range->GetUpperBoundType())
            {
                const DSIExtKeySegment bound = range->GetUpperBound();
                const int order = m_table.CompareCell(row, column, bound.m_data, bound.m_length);
                if ((order > 0) || ((0 == order) && (DSIEXT_BOUND_EXCLUSIVE == range->GetUpperBoundType())))
                {
                    return false;
                }
            }
            return true;
        }
        // One equal value is enough, and a value listed twice can't produce the row twice, as each
        // entry is tested once.
        case DSIEXT_COLUMN_IN_SET:
            for (const DSIExtKeySegment& value : last->GetAsColumnInSet()->GetValues())
            {
                if (0 == m_table.CompareCell(row, column, value.m_data, value.m_length))
                {
                    return true;
                }
            }
            return false;
        case DSIEXT_COLUMN_PREFIX:
        {
            std::string prefix;
            last->GetAsColumnPrefix()->GetPrefix().ToAscii(prefix);
            // The comparison is cut to the prefix length, and a cell shorter than the prefix does
            // not match.
            return 0 == m_table.GetRows().at(row).at(column).compare(0, prefix.size(), prefix);
        }
        // NULL cells were already turned away above, so any row that gets here meets the
        // condition.
        default: // not null
            return true;
        }
    }

    FakeIndexedTable& m_table;
    FakeIndexMetadata& m_metadata;
    std::unique_ptr<DSI::DSIResultSetColumns> m_keyColumns;
    std::vector<uint32_t> m_entries;
    // Row numbers kept by the last seek, in the order in which MoveNext visits them.
    std::vector<uint32_t> m_matches;
    // Index into m_matches: -1 is before the first match, the list's size is after the last.
    int64_t m_position = -1;
};

// Defined after FakeIndex because creating one needs the complete class. The cast is unchecked, so
// the description must be a FakeIndexMetadata, as AddIndex creates. Each call returns a new index
// with its own position.
inline Support::AutoPtr<DSIExtIndex> FakeIndexedTable::OpenIndex(DSIExtIndexMetadata* index)
{
    return Support::AutoPtr<DSIExtIndex>(new FakeIndex(*this, *static_cast<FakeIndexMetadata*>(index)));
}

// The main table (a BIGINT, b DOUBLE, c VARCHAR, d BIGINT row id) as an
// indexed table, loaded into SQLite as "t" too, with indexes on a, on (a, c),
// on c and on d (whose seeks keep row order).
class IndexFixture : public RelationalTest::RelationalFixture
{
protected:
    // The base SetUp has to run first, since m_rows is copied into the indexed table here. The
    // counters are static and would otherwise carry over from the previous test.
    void SetUp() override
    {
        RelationalFixture::SetUp();
        FakeIndex::s_counters = IndexCounters();
        m_table =
            Support::SharedPtr<FakeIndexedTable>(new FakeIndexedTable(RelationalTest::MainColumns(), m_rows));
        m_onA = m_table->AddIndex("ia", {0});
        m_onAC = m_table->AddIndex("iac", {0, 2});
        m_onC = m_table->AddIndex("ic", {2});
        m_onD = m_table->AddIndex("id", {3}, true);
    }

    // A generator needs the opened index for its key column types, so tests pass a function that
    // is called once the index exists.
    typedef std::function<Support::AutoPtr<ETSeekConditionGenerator>(DSIExtIndex*)> GeneratorMaker;

    // An index node over the index, with the generator the maker builds for
    // the opened index (none for a null maker).
    Support::AutoPtr<ETIndex> Index(FakeIndexMetadata* metadata, const GeneratorMaker& maker,
                                    bool isOuterJoinOperand = false)
    {
        Support::AutoPtr<DSIExtIndex> index = m_table->OpenIndex(metadata);
        Support::AutoPtr<ETSeekConditionGenerator> generator;
        if (maker)
        {
            // Runs while this function still holds the index; afterwards the index is moved into
            // the node.
            generator = maker(index.Get());
        }
        // The node works on the fixture's own table, so its positioning shows up in m_gotos and
        // respects m_missing.
        return Support::AutoPtr<ETIndex>(new ETIndex(Support::SharedPtr<DSIExtResultSet>(m_table.Get()),
                                                     std::move(index), std::move(generator),
                                                     isOuterJoinOperand));
    }

    // The value for key column k of the index, in the key's own type.
    static std::unique_ptr<ETSeekConditionDataSource> Key(DSIExtIndex* index, uint16_t keyColumn,
                                                          Support::SharedPtr<ETValueExpr> value)
    {
        return std::unique_ptr<ETSeekConditionDataSource>(new ETConversionlessSeekConditionDataSource(
            value, index->GetKeyColumns()->GetColumn(keyColumn)->GetMetadata(), false));
    }

    // A DOUBLE value converted to key column k's type.
    std::unique_ptr<ETSeekConditionDataSource> DoubleKey(DSIExtIndex* index, uint16_t keyColumn, double value)
    {
        return std::unique_ptr<ETSeekConditionDataSource>(new ETConvertingSeekConditionDataSource(
            Double(value), m_table->GetSelectColumns()->GetColumn(1),
            index->GetKeyColumns()->GetColumn(keyColumn)->GetMetadata(), &m_listener, false));
    }

    // Builds the list from separate arguments, because the sources are move-only and an
    // initializer list would have to copy them.
    template <typename... Sources> static ETSeekConditionDataSources List(Sources&&... sources)
    {
        ETSeekConditionDataSources list;
        // The braces guarantee that the push_back calls run from left to right, and the leading 0
        // keeps the array from being empty when no sources are given.
        int expand[] = {0, (list.push_back(std::forward<Sources>(sources)), 0)...};
        (void)expand;
        return list;
    }

    // Equality values on the leading key columns (a null source: IS NULL).
    static GeneratorMaker Equal(std::vector<Support::SharedPtr<ETValueExpr>> values)
    {
        // The values are captured by copy, so the maker stays usable after the call that created
        // it and can be run for several indexes.
        return [values](DSIExtIndex* index) {
            ETSeekConditionDataSources sources;
            for (size_t i = 0; i < values.size(); ++i)
            {
                // Position i in the list is key column i, so a null entry has to be kept as a null
                // source; skipping it would shift the later values to the wrong columns.
                sources.push_back(values[i].IsNull() ? nullptr
                                                     : Key(index, static_cast<uint16_t>(i), values[i]));
            }
            // The empty column condition means that equality on the leading columns is the whole
            // search.
            return Support::AutoPtr<ETSeekConditionGenerator>(new ETSeekConditionGenerator(
                index, std::move(sources), Support::AutoPtr<DSIExtColumnCondition>()));
        };
    }

    // key column IN the values, after equality values on the leading ones.
    static GeneratorMaker In(std::vector<Support::SharedPtr<ETValueExpr>> prefix,
                             std::vector<Support::SharedPtr<ETValueExpr>> values)
    {
        return [prefix, values](DSIExtIndex* index) {
            ETSeekConditionDataSources prefixSources;
            for (size_t i = 0; i < prefix.size(); ++i)
            {
                prefixSources.push_back(Key(index, static_cast<uint16_t>(i), prefix[i]));
            }
            ETSeekConditionDataSources inSources;
            for (const Support::SharedPtr<ETValueExpr>& value : values)
            {
                // Every listed value addresses the same key column, the first one after the
                // prefix. With one prefix value on (a, c), these are values for c.
                inSources.push_back(Key(index, static_cast<uint16_t>(prefix.size()), value));
            }
            return Support::AutoPtr<ETSeekConditionGenerator>(
                new ETInSCG(index, std::move(prefixSources), std::move(inSources), nullptr));
        };
    }

    // A fixed condition on the key column after the equality values.
    static GeneratorMaker Fixed(std::vector<Support::SharedPtr<ETValueExpr>> prefix,
                                std::function<Support::AutoPtr<DSIExtColumnCondition>()> condition)
    {
        // The condition is passed as a function because each generator takes over an object of its
        // own; a single AutoPtr would serve for one run only.
        return [prefix, condition](DSIExtIndex* index) {
            ETSeekConditionDataSources prefixSources;
            for (size_t i = 0; i < prefix.size(); ++i)
            {
                prefixSources.push_back(Key(index, static_cast<uint16_t>(i), prefix[i]));
            }
            return Support::AutoPtr<ETSeekConditionGenerator>(
                new ETSeekConditionGenerator(index, std::move(prefixSources), condition()));
        };
    }

    // A range on the key column after the equality values; a bound is a
    // BIGINT value, or a DOUBLE converted when given as "d:<value>".
    GeneratorMaker Range(std::vector<Support::SharedPtr<ETValueExpr>> prefix, BoundType lowerType,
                         std::string lower, BoundType upperType, std::string upper)
    {
        // Captures this for DoubleKey, so the maker must not outlive the fixture.
        return [this, prefix, lowerType, lower, upperType, upper](DSIExtIndex* index) {
            ETSeekConditionDataSources prefixSources;
            for (size_t i = 0; i < prefix.size(); ++i)
            {
                prefixSources.push_back(Key(index, static_cast<uint16_t>(i), prefix[i]));
            }
            const uint16_t column = static_cast<uint16_t>(prefix.size());
            // Turns a bound's text into a source: empty text gives none, "d:2.5" a converted
            // DOUBLE of 2.5, "t:w1" the text w1, and anything else is parsed as a BIGINT.
            auto bound = [&](const std::string& text) -> std::unique_ptr<ETSeekConditionDataSource> {
                if (text.empty())
                {
                    return nullptr;
                }
                if (0 == text.compare(0, 2, "d:"))
                {
                    return DoubleKey(index, column, std::stod(text.substr(2)));
                }
                if (0 == text.compare(0, 2, "t:"))
                {
                    return Key(index, column, Text(text.substr(2)));
                }
                return Key(index, column, BigInt(std::stoll(text)));
            };
            return Support::AutoPtr<ETSeekConditionGenerator>(new ETRangeSCG(
                index, std::move(prefixSources), lowerType, bound(lower), upperType, bound(upper)));
        };
    }
    // Has the signature Fixed expects, so it can be passed there as the condition function.
    static Support::AutoPtr<DSIExtColumnCondition> NotNull()
    {
        return Support::AutoPtr<DSIExtColumnCondition>(
            new DSIExtSimpleColumnCondition(DSIEXT_COLUMN_NOT_NULL));
    }

    // The bookmarks of an index read, screened by the condition when given.
    Support::AutoPtr<ETBookmarkSource> IndexSource(FakeIndexMetadata* metadata, const GeneratorMaker& maker,
                                                   ETBooleanExpr* screening = nullptr)
    {
        Support::AutoPtr<ETScreeningPredicate> predicate;
        if (nullptr != screening)
        {
            // Takes over the screening expression, so the caller must hand in one that nothing
            // else deletes.
            predicate = Support::AutoPtr<ETScreeningPredicate>(
                new ETScreeningPredicate(Support::AutoPtr<ETBooleanExpr>(screening)));
        }
        return Support::AutoPtr<ETBookmarkSource>(
            new ETIndexBookmarkSource(Index(metadata, maker), std::move(predicate)));
    }

    static constexpr BoundType INCLUSIVE = DSIEXT_BOUND_INCLUSIVE;
    static constexpr BoundType EXCLUSIVE = DSIEXT_BOUND_EXCLUSIVE;
    static constexpr BoundType NONE = DSIEXT_BOUND_NONE;

    // Reads the chosen columns of every row the relation gives.
    static Rows ReadColumns(ETRelationalExpr& relation, const std::vector<uint16_t>& columns)
    {
        Rows rows;
        std::vector<std::unique_ptr<ETDataRequest>> requests;
        for (uint16_t column : columns)
        {
            // One request per chosen column, created once with that column's type and reused for
            // each row.
            requests.emplace_back(new ETDataRequest(relation.GetColumn(column)->GetMetadata(), true));
            requests.back()->SetMaxSize(-1);
        }
        while (relation.Move(ETMoveRequest()))
        {
            std::vector<std::string> row;
            for (size_t i = 0; i < columns.size(); ++i)
            {
                // columns[i] is the column in the relation, while i is the place in the result:
                // choosing {3, 0} returns d before a.
                relation.RetrieveData(columns[i], *requests[i]);
                // Formatted immediately, since the next row overwrites the request's data.
                row.push_back(RelationalTest::FormatValue(*requests[i]->GetData(),
                                                          requests[i]->GetMetadata()->m_sqlType));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    Support::SharedPtr<FakeIndexedTable> m_table;
    // Descriptions registered with m_table in SetUp; they are null before that and are meant for
    // use with this table alone.
    FakeIndexMetadata* m_onA = nullptr;
    FakeIndexMetadata* m_onAC = nullptr;
    FakeIndexMetadata* m_onC = nullptr;
    FakeIndexMetadata* m_onD = nullptr;
    ODBC::Test::RecordingWarningListener m_listener;
};

} // namespace IndexTest
} // namespace SQLEngine
} // namespace Orvel
