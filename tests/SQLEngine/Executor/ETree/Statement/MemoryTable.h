/*
 * Keeps a table's rows in memory as raw cell bytes, so that statements can read and change them
 * and a test can then compare the rows, the indexes and the trace of calls. Text given to the
 * constructor is parsed into cells, and SortedRows turns the cells back into text. One cursor
 * serves reads, updates and deletes, so it must stand on a row before any of these. A written row
 * is built in a pending buffer between its start and finish calls, and appended rows wait in a
 * separate list until the batch ends. The row list and the list of deleted flags run in parallel
 * and must change together.
 */
#pragma once

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumn.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace Orvel {
namespace SQLEngine {
namespace StatementTest {

using TextRows = std::vector<std::vector<std::string>>;

// An index made by CREATE INDEX on a memory table: its name, key columns,
// qualifier and unique flag as they were handed over.
class MemoryIndex : public DSIExtIndexMetadata
{
public:
    MemoryIndex(const Support::orvel_wstring& name, Support::AutoVector<DSIExtIndexColumn>& columns,
                const Support::orvel_wstring& qualifier, bool isUnique)
        : m_name(name), m_qualifier(qualifier), m_isUnique(isUnique)
    {
        // The swap takes the column entries from the caller, whose vector is left with the empty
        // list this object started with.
        m_columns.swap(columns);
    }

    Support::orvel_wstring GetName() override { return m_name; }
    const Support::AutoVector<DSIExtIndexColumn>& GetColumns() override { return m_columns; }
    bool IsUnique() override { return m_isUnique; }

    Support::orvel_wstring m_name;
    Support::AutoVector<DSIExtIndexColumn> m_columns;
    Support::orvel_wstring m_qualifier;
    bool m_isUnique;
};

// The indexes of a memory table; names compare without regard to ASCII case.
class MemoryIndexList : public IIndexMetadataList
{
public:
    // Searches in order of creation, so the first match wins if a name occurs twice, and gives
    // nullptr if none matches. The list keeps ownership, so the pointer is good only until that
    // index is dropped.
    DSIExtIndexMetadata* FindIndex(const Support::orvel_wstring& name) override
    {
        for (const std::unique_ptr<MemoryIndex>& index : m_indexes)
        {
            if (Lower(index->m_name.ToUtf8String()) == Lower(name.ToUtf8String()))
            {
                return index.get();
            }
        }
        return nullptr;
    }
    // A position at or past the count throws std::out_of_range.
    DSIExtIndexMetadata* GetIndex(uint32_t position) override { return m_indexes.at(position).get(); }
    uint32_t GetIndexCount() override { return static_cast<uint32_t>(m_indexes.size()); }

    std::vector<std::unique_ptr<MemoryIndex>> m_indexes;

private:
    // Works on its own copy of the text. Bytes outside A to Z, including those of multi-byte UTF-8
    // characters, pass through unchanged.
    static std::string Lower(std::string text)
    {
        for (char& c : text)
        {
            c = static_cast<char>(((c >= 'A') && (c <= 'Z')) ? (c - 'A' + 'a') : c);
        }
        return text;
    }
};

// A writable in-memory table of INTEGER, BIGINT, DOUBLE and (LONG)VARCHAR
// columns, read forward-only. Rows are given and shown as text ("NULL" for
// NULL, REAL values as SQLite shows them). Writes follow the batch protocol
// of a data store that sends its work at the end of a batch: appended rows
// become rows when the batch finishes, updates replace the current row when
// the row is finished, deleted rows are skipped at once and removed when the
// batch finishes. A character value longer than its column is cut to the
// column and reported truncated. Every DML call is traced.
class MemoryTable : public Test::TestTable
{
public:
    // A number is held in its native in-memory form, 4 bytes for INTEGER and 8 for BIGINT or
    // DOUBLE; character data is held as its text. A new cell is NULL.
    struct Cell
    {
        bool m_isNull = true;
        std::string m_bytes;
    };
    using Row = std::vector<Cell>;

    // defaults: one text per column (nullptr: NULL), or empty for all NULL.
    MemoryTable(const Test::TestTableDefinition& definition, const TextRows& rows,
                std::vector<const char*> defaults = {})
        : TestTable(definition), m_definition(definition)
    {
        for (uint16_t i = 0; i < definition.m_columns.size(); ++i)
        {
            SetDataNeeded(i, true);
            // The list of defaults may be shorter than the column list; the remaining columns
            // default to NULL.
            const char* text = (i < defaults.size()) ? defaults[i] : nullptr;
            m_defaults.push_back(CellOf(i, (nullptr == text) ? std::string("NULL") : std::string(text)));
        }
        // Each row needs one text per column. An extra text throws in SqlType, and a missing one
        // throws when that column is read.
        for (const std::vector<std::string>& row : rows)
        {
            Row cells;
            for (uint16_t i = 0; i < row.size(); ++i)
            {
                cells.push_back(CellOf(i, row[i]));
            }
            m_rows.push_back(cells);
            m_deleted.push_back(false);
        }
    }

    // The live rows as text, sorted.
    TextRows SortedRows() const
    {
        TextRows shown;
        for (size_t r = 0; r < m_rows.size(); ++r)
        {
            if (m_deleted[r])
            {
                continue;
            }
            std::vector<std::string> row;
            for (uint16_t i = 0; i < m_rows[r].size(); ++i)
            {
                row.push_back(TextOf(i, m_rows[r][i]));
            }
            shown.push_back(row);
        }
        // The order is that of text, not of numbers: "10" comes before "9". Expected rows must be
        // listed the same way.
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    // Only character data honours offset and maxSize; a number is copied whole. Before the first
    // row m_current is -1, which becomes a huge index after the cast, so at() throws.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override
    {
        const Cell& cell = m_rows.at(static_cast<size_t>(m_current)).at(column);
        // Set for values as well as NULLs, so that a flag left from an earlier row does not
        // survive.
        data->SetNull(cell.m_isNull);
        if (cell.m_isNull)
        {
            return false;
        }
        if (IsCharacter(column))
        {
            return DSI::DSITypeUtilities::OutputBinaryData(
                cell.m_bytes.data(), static_cast<uint32_t>(cell.m_bytes.size()), data, offset, maxSize);
        }
        std::memcpy(data->GetBuffer(), cell.m_bytes.data(), cell.m_bytes.size());
        return false;
    }
    int64_t GetRowCount() override
    {
        // Counts the flags that are false: three rows with one deleted give 2. Appended rows count
        // only after the batch finishes.
        return m_knowsRowCount ? static_cast<int64_t>(std::count(m_deleted.begin(), m_deleted.end(), false))
                               : -1;
    }
    IIndexMetadataList* GetIndexMetadataList() override { return &m_indexList; }

    void AppendRow() override
    {
        m_calls.push_back("append");
        // Every cell starts as NULL, so a column that is never written ends up NULL, not at its
        // default.
        m_pending = Row(m_definition.m_columns.size());
        m_isAppending = true;
    }
    void OnStartRowUpdate() override
    {
        m_calls.push_back("update");
        // Starts from a copy of the current row, so columns that are not written keep their
        // values.
        m_pending = m_rows.at(static_cast<size_t>(m_current));
        m_isAppending = false;
    }
    void DeleteRow() override
    {
        m_calls.push_back("delete");
        // Only the flag changes here. The row stays in place, so positions remain valid for the
        // rest of the scan.
        m_deleted.at(static_cast<size_t>(m_current)) = true;
    }
    // A value may come in pieces: offset 0 replaces the cell and any other offset appends to its
    // end, whatever the number. With a column length of 5, "abc" at 0 and then "defg" at 3 make 7
    // bytes, which are cut to "abcde" and return true.
    bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset, bool isDefault) override
    {
        Cell& cell = m_pending.at(column);
        if (isDefault)
        {
            m_calls.push_back("write " + std::to_string(column) + " default");
            cell = m_defaults.at(column);
            return false;
        }
        m_calls.push_back("write " + std::to_string(column) + " at " + std::to_string(offset));
        cell.m_isNull = data->IsNull();
        if (cell.m_isNull)
        {
            cell.m_bytes.clear();
            return false;
        }
        // Character data brings its own length, while the size of a number follows from the column
        // type.
        const std::string bytes(static_cast<const char*>(data->GetBuffer()),
                                IsCharacter(column) ? data->GetLength() : FixedSize(column));
        if (0 == offset)
        {
            cell.m_bytes = bytes;
        }
        else
        {
            cell.m_bytes.append(bytes);
        }
        // The length is compared with a count of bytes, and 0 means no limit.
        const uint32_t length = m_definition.m_columns[column].m_length;
        if (IsCharacter(column) && (0 != length) && (cell.m_bytes.size() > length))
        {
            cell.m_bytes.resize(length);
            return true;
        }
        return false;
    }
    void OnFinishRowUpdate() override
    {
        m_calls.push_back("finish row");
        if (m_isAppending)
        {
            // Held apart from m_rows so that a scan in the same batch does not meet the rows it is
            // adding.
            m_appended.push_back(m_pending);
        }
        else
        {
            m_rows.at(static_cast<size_t>(m_current)) = m_pending;
        }
    }
    void OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate) override
    {
        m_calls.push_back("start " + std::to_string(dmlKind) + " " + std::to_string(rowEstimate));
    }
    void OnFinishDMLBatch() override
    {
        m_calls.push_back("finish");
        // This also puts the cursor back before the first row.
        Compact();
        for (Row& row : m_appended)
        {
            m_rows.push_back(row);
            m_deleted.push_back(false);
        }
        // Without this the next batch would add the same rows again.
        m_appended.clear();
    }
    void CreateIndex(const Support::orvel_wstring& indexName,
                     Support::AutoVector<DSIExtIndexColumn>& indexColumns,
                     const Support::orvel_wstring& qualifier, bool isUnique) override
    {
        m_calls.push_back("create index " + indexName.ToUtf8String());
        // MemoryIndex empties indexColumns by its swap. A name already in use is not refused.
        m_indexList.m_indexes.emplace_back(new MemoryIndex(indexName, indexColumns, qualifier, isUnique));
    }
    void DropIndex(DSIExtIndexMetadata* index) override
    {
        // The name must be read before the erase, which destroys the index and leaves the caller's
        // pointer dangling.
        m_calls.push_back("drop index " + index->GetName().ToUtf8String());
        auto& indexes = m_indexList.m_indexes;
        indexes.erase(
            std::remove_if(indexes.begin(), indexes.end(),
                           [index](const std::unique_ptr<MemoryIndex>& held) { return held.get() == index; }),
            indexes.end());
    }

    // The DML calls seen, in order ("start kind rows", "append", "update",
    // "write column at offset", "write column default", "finish row",
    // "delete", "finish", "create index name", "drop index name").
    std::vector<std::string> m_calls;
    // Set to false to make GetRowCount answer -1.
    bool m_knowsRowCount = true;
    MemoryIndexList m_indexList;

protected:
    void DoCloseCursor() override { m_current = -1; }
    void DoReset() override { m_current = -1; }
    // Steps at least once, then past deleted rows. With the second of three rows deleted, the
    // cursor goes from 0 to 2, then to 3, which returns false. The bound is tested first so that
    // m_deleted is never read past its end.
    bool MoveToNextRow() override
    {
        do
        {
            ++m_current;
        } while ((m_current < static_cast<int64_t>(m_rows.size())) &&
                 m_deleted[static_cast<size_t>(m_current)]);
        return m_current < static_cast<int64_t>(m_rows.size());
    }

private:
    int16_t SqlType(uint16_t column) const { return m_definition.m_columns.at(column).m_sqlType; }
    bool IsCharacter(uint16_t column) const
    {
        return (SQL_VARCHAR == SqlType(column)) || (SQL_CHAR == SqlType(column)) ||
               (SQL_LONGVARCHAR == SqlType(column));
    }
    // Meaningful only for numeric columns, and must agree with the sizes CellOf stores.
    size_t FixedSize(uint16_t column) const { return (SQL_INTEGER == SqlType(column)) ? 4 : 8; }

    // The inverse of TextOf. The word NULL means NULL in character columns too, and text that does
    // not start with a number throws for a numeric column.
    Cell CellOf(uint16_t column, const std::string& text) const
    {
        Cell cell;
        cell.m_isNull = ("NULL" == text);
        if (cell.m_isNull)
        {
            return cell;
        }
        switch (SqlType(column))
        {
        case SQL_INTEGER:
        {
            const int32_t value = static_cast<int32_t>(std::stol(text));
            cell.m_bytes.assign(reinterpret_cast<const char*>(&value), sizeof(value));
            break;
        }
        case SQL_BIGINT:
        {
            const int64_t value = std::stoll(text);
            cell.m_bytes.assign(reinterpret_cast<const char*>(&value), sizeof(value));
            break;
        }
        case SQL_DOUBLE:
        {
            const double value = std::stod(text);
            cell.m_bytes.assign(reinterpret_cast<const char*>(&value), sizeof(value));
            break;
        }
        default:
            cell.m_bytes = text;
        }
        return cell;
    }

    std::string TextOf(uint16_t column, const Cell& cell) const
    {
        if (cell.m_isNull)
        {
            return "NULL";
        }
        switch (SqlType(column))
        {
        case SQL_INTEGER:
        {
            int32_t value = 0;
            // Copied out because the string's bytes need not be aligned for the number's type.
            std::memcpy(&value, cell.m_bytes.data(), sizeof(value));
            return std::to_string(value);
        }
        case SQL_BIGINT:
        {
            int64_t value = 0;
            std::memcpy(&value, cell.m_bytes.data(), sizeof(value));
            return std::to_string(value);
        }
        case SQL_DOUBLE:
        {
            double value = 0;
            std::memcpy(&value, cell.m_bytes.data(), sizeof(value));
            char text[64];
            std::snprintf(text, sizeof(text), "%.15g", value);
            std::string shown(text);
            // A whole number gets ".0", so 2 shows as "2.0", while 0.5 and 1e+20 stay as they are.
            // The "n" in the search leaves "inf" and "nan" alone.
            return (std::string::npos == shown.find_first_of(".en")) ? shown + ".0" : shown;
        }
        default:
            return cell.m_bytes;
        }
    }

    void Compact()
    {
        std::vector<Row> kept;
        for (size_t r = 0; r < m_rows.size(); ++r)
        {
            if (!m_deleted[r])
            {
                kept.push_back(m_rows[r]);
            }
        }
        m_rows.swap(kept);
        m_deleted.assign(m_rows.size(), false);
        // Removing rows shifts the later ones, for example from position 2 to 1, so the old cursor
        // position no longer holds.
        m_current = -1;
    }

    Test::TestTableDefinition m_definition;
    std::vector<Cell> m_defaults;
    std::vector<Row> m_rows;
    std::vector<bool> m_deleted;
    std::vector<Row> m_appended;
    // Valid between AppendRow or OnStartRowUpdate and OnFinishRowUpdate; m_isAppending decides
    // where it then goes.
    Row m_pending;
    bool m_isAppending = false;
    int64_t m_current = -1;
};

// A list of a table's columns that leaves them the table's.
inline Support::AutoPtr<DSI::IColumns> ColumnsOf(DSIExtResultSet& table)
{
    // The list refers to the table's own column objects, so the table must outlive it.
    Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(false));
    DSI::IColumns* all = table.GetSelectColumns();
    for (uint16_t i = 0; i < all->GetColumnCount(); ++i)
    {
        columns->AddColumn(all->GetColumn(i));
    }
    // Detach gives up the pointer so that only the returned AutoPtr owns the list.
    return Support::AutoPtr<DSI::IColumns>(columns.Detach());
}

} // namespace StatementTest
} // namespace SQLEngine
} // namespace Orvel
