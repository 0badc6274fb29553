/*
 * Serves a canned result of a given number of rows whose cells are not stored but written on
 * demand by the caller's function. The constructor turns the column definitions into metadata,
 * MoveToNextRow counts through the rows, and RetrieveData checks the position before it hands the
 * read on.
 */
#include "tests/DSI/TestDataStore/TestResultSet.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace DSI {
namespace Test {

TestResultSet::TestResultSet(const std::vector<TestColumnDefinition>& columns, int64_t rowCount, CellWriter writer,
                             bool copiesCellsOnly)
    : m_columns(true), m_rowCount(rowCount), m_row(-1), m_writer(std::move(writer)),
      m_copiesCellsOnly(copiesCellsOnly)
{
    for (const TestColumnDefinition& column : columns)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> metadata =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(column.m_sqlType, false, 0);
        // A length of 0 leaves the type with the length it was made with.
        if (0 != column.m_length)
        {
            metadata->SetLengthOrIntervalPrecision(column.m_length);
        }
        Support::AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
        columnMetadata->m_name = column.m_name;
        columnMetadata->m_label = column.m_name;
        columnMetadata->m_unnamed = false;
        columnMetadata->m_columnLength = column.m_length;
        columnMetadata->m_nullable = column.m_isNullable ? 1 : 0;
        m_columns.AddColumn(new DSIColumn(std::move(metadata), std::move(columnMetadata)));
    }
}

bool TestResultSet::MoveToNextRow()
{
    // Stops at m_rowCount: with two rows m_row goes -1, 0, 1, 2 and then stays at 2, so calls past
    // the end keep answering false.
    if (m_row < m_rowCount)
    {
        ++m_row;
    }
    return m_row < m_rowCount;
}

bool TestResultSet::RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize)
{
    // The writer thus only sees rows and columns that exist. Reading before the first row or after
    // the last raises the same error as a bad column.
    if ((m_row < 0) || (m_row >= m_rowCount) || (column >= m_columns.GetColumnCount()))
    {
        throw DSIException(Support::orvel_wstring(u"InvalidColumnNum"));
    }
    return m_writer(m_row, column, data, offset, maxSize);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
