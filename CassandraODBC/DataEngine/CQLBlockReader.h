#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "cassandra.h"

namespace Orvel {
namespace DSI {
class IBlockColumnConverter;
class IColumns;
} // namespace DSI

namespace CassandraODBC {

class CQLQueryContext;

// Reads the rows of a pass-through result a block at a time for the ODBC
// cursor's block converters: each block covers rows of one page, and every
// column's values are read as the row path reads them (the same value
// records and text) into arrays the converters walk. Text and blobs are
// handed over where the client library holds them.
class CQLBlockReader
{
public:
    // The context must outlive the reader.
    explicit CQLBlockReader(CQLQueryContext& context) : m_context(context) {}

    CQLBlockReader(const CQLBlockReader&) = delete;
    CQLBlockReader& operator=(const CQLBlockReader&) = delete;

    // Takes the SQL types of the result's columns.
    void SetColumns(DSI::IColumns& columns);
    // The position in the CQL result of each column, where the columns are
    // not the result's own in order (a table's projection); empty: a column
    // is read at its own number.
    void SetPositions(std::vector<size_t> positions) { m_positions = std::move(positions); }
    // True when every column of the set can be read into blocks: character
    // columns must hold UTF-8 (or ASCII), as the client library's text is.
    bool CanRead(const std::set<uint16_t>& columns) const;
    // Moves to the next row, then on along the page, for at most rowCount
    // rows, and hands every converter its column's block. Leaves the
    // context's row iterator on the last row read; returns the rows read (0
    // at the end of the result). A value that cannot be read makes its row an
    // error row of that column.
    int64_t Fetch(int64_t rowCount, bool isPaging, std::vector<DSI::IBlockColumnConverter*>& converters);

private:
    struct Column
    {
        int16_t m_sqlType = 0;
        size_t m_recordSize = 0;    // fixed-length types
        bool m_isBytes = false;     // character and binary types
        bool m_isUtf8 = false;      // character data read as the client's UTF-8
    };

    // Converts the column's values of the block's rows, given as bytes and
    // sizes (-1 for null).
    void ConvertColumn(DSI::IBlockColumnConverter& converter, const cass_byte_t* const* values,
                       const int32_t* sizes, size_t rows);
    // A value of a record column that failed as a number no record holds
    // goes to the converter whole, in a holder that keeps it; false, nothing
    // converted, for any other failure.
    bool ConvertLongNumber(DSI::IBlockColumnConverter& converter, const Column& column, int32_t cqlType,
                           const cass_byte_t* bytes, int32_t size);
    // Takes the block's text from start on as row's value.
    void KeptAt(size_t row, size_t start);
    // Hands the converter rows [first, end) of the block just read.
    void ConvertRows(DSI::IBlockColumnConverter& converter, const Column& column, size_t first, size_t end);

    size_t Position(uint16_t column) const { return m_positions.empty() ? column : m_positions[column]; }

    CQLQueryContext& m_context;
    std::vector<Column> m_columns;
    std::vector<size_t> m_positions;
    // The block's values, column by column: their bytes and sizes (-1 for
    // null); and one column's client values where the bytes alone do not
    // tell the text.
    std::vector<size_t> m_columnIndexes;
    std::vector<const cass_byte_t*> m_values;
    std::vector<int32_t> m_sizes;
    std::vector<const CassValue*> m_cells;
    // One column's records.
    std::vector<unsigned char> m_records;
    std::vector<int64_t> m_lengths;
    std::vector<Support::BulkValuePair> m_pairs;
    std::string m_text;  // copies of the text made for values
    std::string m_scratch;
    std::vector<size_t> m_copiedRows; // rows whose pair points into m_text (offset in m_value)
    CassandraValueConverter::RecordFailures m_failedRows;
    // ConvertLongNumber's holder, made for the SQL type of the last such value.
    Support::AutoPtr<Support::SqlTypeMetadata> m_longNumberType;
    Support::AutoPtr<Support::SqlData> m_longNumberHolder;
};

} // namespace CassandraODBC
} // namespace Orvel
