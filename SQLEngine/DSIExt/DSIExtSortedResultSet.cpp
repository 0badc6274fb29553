#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"

#include <algorithm>
#include <cstring>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// SQL_NULL_COLLATION values that put NULL before every value.
constexpr uint32_t NULL_COLLATION_LOW = 1;
constexpr uint32_t NULL_COLLATION_START = 2;

} // namespace

// One value of the wrapped result, with its sort key.
struct DSIExtSortedResultSet::Cell
{
    AutoPtr<SqlData> m_value;
    orvel_wstring m_text;  // character types
    int64_t m_integer = 0; // integer and bit types
};

struct DSIExtSortedResultSet::Row
{
    std::vector<Cell> m_cells;
};

namespace {

enum class SortKeyKind
{
    Text,
    Integer,
    Bytes,
};

SortKeyKind GetSortKeyKind(const SqlTypeMetadata* metadata)
{
    if (metadata->IsCharacterOrWide())
    {
        return SortKeyKind::Text;
    }
    if (metadata->m_isInteger || (TDW_SQL_BIT == metadata->GetTDWType()))
    {
        return SortKeyKind::Integer;
    }
    return SortKeyKind::Bytes;
}

template <typename T> int32_t Sign(const T& left, const T& right)
{
    return (left < right) ? -1 : ((right < left) ? 1 : 0);
}

} // namespace

DSIExtSortedResultSet::DSIExtSortedResultSet(AutoPtr<IResult> result,
                                             const std::vector<DSIExtSortSpecification>& sortSpecification,
                                             uint32_t nullCollation)
    : m_result(std::move(result)), m_sortSpecification(sortSpecification), m_position(-1),
      m_nullCollation(nullCollation)
{
    if (m_result.IsNull())
    {
        throw SEInvalidArgumentException("DSIExtSortedResultSet", "DSIExtSortedResultSet", __LINE__);
    }
    ReadRows();
}

DSIExtSortedResultSet::~DSIExtSortedResultSet() = default;

void DSIExtSortedResultSet::ReadRows()
{
    IColumns* columns = m_result->GetSelectColumns();
    const uint16_t columnCount = (nullptr == columns) ? 0 : columns->GetColumnCount();
    std::vector<SortKeyKind> kinds;
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        m_result->SetDataNeeded(column, true);
        kinds.push_back(GetSortKeyKind(columns->GetColumn(column)->GetMetadata()));
    }
    for (const DSIExtSortSpecification& key : m_sortSpecification)
    {
        if (key.m_column >= columnCount)
        {
            throw SEInvalidArgumentException("DSIExtSortedResultSet", "DSIExtSortedResultSet", __LINE__);
        }
    }
    while (m_result->Move(DIRECTION_NEXT, 0))
    {
        AutoPtr<Row> row(new Row);
        row->m_cells.resize(columnCount);
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            SqlTypeMetadata* metadata = columns->GetColumn(column)->GetMetadata();
            Cell& cell = row->m_cells[column];
            cell.m_value = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata);
            cell.m_value->SetNull(false);
            m_result->RetrieveData(column, cell.m_value.Get(), 0, -1);
            if (cell.m_value->IsNull())
            {
                continue;
            }
            if (SortKeyKind::Text == kinds[column])
            {
                cell.m_text =
                    orvel_wstring(cell.m_value->GetBuffer(), static_cast<int32_t>(cell.m_value->GetLength()),
                                  metadata->m_encoding);
            }
            else if (SortKeyKind::Integer == kinds[column])
            {
                cell.m_integer = DSIMetadataCellValue::ReadInteger(cell.m_value.Get());
            }
        }
        m_rows.push_back(row.Detach());
    }
    m_result->CloseCursor();

    const bool nullFirst =
        (NULL_COLLATION_LOW == m_nullCollation) || (NULL_COLLATION_START == m_nullCollation);
    auto compare = [&](const Row* left, const Row* right) {
        for (const DSIExtSortSpecification& key : m_sortSpecification)
        {
            const Cell& leftCell = left->m_cells[key.m_column];
            const Cell& rightCell = right->m_cells[key.m_column];
            const bool leftNull = leftCell.m_value->IsNull();
            const bool rightNull = rightCell.m_value->IsNull();
            int32_t order = 0;
            if (leftNull || rightNull)
            {
                // NULL keeps its place whatever the direction.
                if (leftNull != rightNull)
                {
                    return leftNull == nullFirst;
                }
                continue;
            }
            switch (kinds[key.m_column])
            {
            case SortKeyKind::Text:
                order = Sign(leftCell.m_text, rightCell.m_text);
                break;
            case SortKeyKind::Integer:
                order = Sign(leftCell.m_integer, rightCell.m_integer);
                break;
            case SortKeyKind::Bytes:
            {
                const uint32_t leftLength = leftCell.m_value->GetLength();
                const uint32_t rightLength = rightCell.m_value->GetLength();
                const int result = memcmp(leftCell.m_value->GetBuffer(), rightCell.m_value->GetBuffer(),
                                          std::min(leftLength, rightLength));
                order = (0 != result) ? ((result < 0) ? -1 : 1) : Sign(leftLength, rightLength);
                break;
            }
            }
            if (0 != order)
            {
                return key.m_isAscending ? (order < 0) : (order > 0);
            }
        }
        return false;
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), compare);
}

int64_t DSIExtSortedResultSet::BulkFetch(int64_t, std::vector<IBlockColumnConverter*>&)
{
    RaiseFuncNotSupported();
}

void DSIExtSortedResultSet::CloseCursor()
{
    m_position = static_cast<int64_t>(m_rows.size());
}

void DSIExtSortedResultSet::SetDataNeeded(uint16_t column, bool needed)
{
    m_dataNeeded.Set(column, needed);
}

bool DSIExtSortedResultSet::IsDataNeeded(uint16_t column)
{
    return m_dataNeeded.Get(column);
}

bool DSIExtSortedResultSet::RetrieveData(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    if ((m_position < 0) || (m_position >= static_cast<int64_t>(m_rows.size())) ||
        (column >= m_rows[static_cast<size_t>(m_position)]->m_cells.size()))
    {
        RaiseInvalidColumnNumber(column);
    }
    const SqlData* value = m_rows[static_cast<size_t>(m_position)]->m_cells[column].m_value.Get();
    if (value->IsNull())
    {
        data->SetNull(true);
        return false;
    }
    const SqlTypeMetadata* metadata = value->GetMetadata();
    if (metadata->IsCharacterOrWide())
    {
        return DSITypeUtilities::OutputWCharData(value->GetBuffer(), value->GetLength(), metadata->m_encoding,
                                                 data, offset, maxSize);
    }
    if (metadata->m_isBinary)
    {
        data->SetNull(false);
        return DSITypeUtilities::OutputBinaryData(value->GetBuffer(), value->GetLength(), data, offset,
                                                  maxSize);
    }
    // A fixed-length record of the column's type.
    data->SetNull(false);
    memcpy(data->GetBuffer(), value->GetBuffer(), std::min(value->GetLength(), data->GetLength()));
    return false;
}

int64_t DSIExtSortedResultSet::GetRowCount()
{
    return static_cast<int64_t>(m_rows.size());
}

IColumns* DSIExtSortedResultSet::GetSelectColumns()
{
    return m_result->GetSelectColumns();
}

void DSIExtSortedResultSet::SetCursorType(int32_t cursorType)
{
    if (CURSOR_TYPE_FORWARD_ONLY != cursorType)
    {
        RaiseCursorTypeNotSupported(cursorType);
    }
}

bool DSIExtSortedResultSet::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    const int64_t count = static_cast<int64_t>(m_rows.size());
    if (m_position < count)
    {
        ++m_position;
    }
    return m_position < count;
}

} // namespace SQLEngine
} // namespace Orvel
