#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
namespace Test {

// One column of a canned result: name, ODBC SQL type, length and whether it
// holds NULLs.
struct TestColumnDefinition
{
    Support::orvel_wstring m_name;
    int16_t m_sqlType;
    uint32_t m_length;
    bool m_isNullable;
};

// A forward-only result of rowCount rows whose cells come from a function of
// (row from 0, column from 0): it writes the cell into the holder from offset,
// at most maxSize bytes, and answers whether more of it remains. Unless told
// otherwise it says its reads only copy cells.
class TestResultSet : public DSISimpleResultSet
{
public:
    typedef std::function<bool(int64_t row, uint16_t column, Support::SqlData* data, int64_t offset,
                               int64_t maxSize)>
        CellWriter;

    TestResultSet(const std::vector<TestColumnDefinition>& columns, int64_t rowCount, CellWriter writer,
                  bool copiesCellsOnly = true);

    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    bool CopiesCellsOnly() const noexcept override { return m_copiesCellsOnly; }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override { return m_rowCount; }
    IColumns* GetSelectColumns() override { return &m_columns; }

protected:
    void DoCloseCursor() override { m_row = -1; }
    bool MoveToNextRow() override;

private:
    DSIResultSetColumns m_columns;
    int64_t m_rowCount;
    int64_t m_row;
    CellWriter m_writer;
    bool m_copiesCellsOnly;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
