#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DSI/Client/ColumnsMetadataAdapter.h"
#include "DSI/Client/SchemaResultAdapter.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {

// The OLE DB provider-types rowset over a type-information result: reads
// every wrapped row once, converts seven columns to their OLE DB types,
// chooses the best match of each OLE DB type, keeps the rows sorted by OLE DB
// type with the best match first, and serves the rows the data-type and
// best-match restrictions select.
class TypeInfoSchemaResultAdapter : public SchemaResultAdapter
{
public:
    TypeInfoSchemaResultAdapter(bool dataTypeGiven, uint16_t dataType, bool bestMatchGiven, bool bestMatch);
    ~TypeInfoSchemaResultAdapter() override;

    void CloseCursor() override;
    void SetDataNeeded(uint16_t column, bool needed) override;
    bool IsDataNeeded(uint16_t column) override;
    // Throws BadColumnException "InvalidColumnNum" for a column the rows do
    // not have, and DSIException "MetadataSourceNoCurrentRow" off a row.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    void MarkCell(uint16_t) override {}
    int32_t GetResultType() override { return RESULT_TYPE_RESULT_SET; }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override;
    IColumns* GetSelectColumns() override { return m_columns.Get(); }
    // Rewinds to the first selected row.
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t) override {}
    bool Move(int32_t direction, int64_t offset) override;
    // Loads every row of the result; the wrapped cursor is closed afterwards,
    // also when loading fails.
    void AttachResult(Support::AutoPtr<IResult> result) override;

private:
    struct Cell
    {
        bool m_isNull = true;
        std::string m_bytes;
    };
    typedef std::vector<Cell> Row;
    // (OLE DB type indicator, 0 for the best match of its type, else 1).
    typedef std::pair<uint16_t, uint8_t> RowKey;
    typedef std::multimap<RowKey, Row> Rows;

    void LoadRows();
    void InsertRow(uint16_t oleDbType, int16_t sqlType, bool isCandidate, Row& row, int16_t (&markers)[3]);
    void Demote(uint16_t oleDbType, Row& row);

    Rows m_rows;
    Rows::iterator m_rangeBegin;
    Rows::iterator m_rangeEnd;
    Rows::iterator m_cursor;
    std::vector<bool> m_dataNeeded;
    bool m_started;
    bool m_dataTypeGiven;
    uint16_t m_dataType;
    bool m_bestMatchGiven;
    bool m_bestMatch;
    Support::AutoPtr<ColumnsMetadataAdapter> m_columns;
};

} // namespace DSI
} // namespace Orvel
