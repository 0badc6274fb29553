/*
 * Serves a catalog result from a metadata source, row by row and cell by cell. Construction offers
 * the filters to the source, then keeps the filters, the column definitions and the source's
 * custom columns. Move advances the source until a row passes the filters, and RetrieveData then
 * reads a cell of that row by column position, translated into the tag the source understands.
 * Cells that the source leaves NULL in columns ODBC declares never NULL are replaced by defaults.
 * Bulk fetch, cell marking and cursors other than forward-only are refused with exceptions.
 */
#include "DSI/Client/DSIMetadataResult.h"

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/Client/DSIMetadataColumnFactory.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

// A zero-based column position, not a tag: it is compared with the column number given to
// RetrieveData.
constexpr uint16_t ASC_OR_DESC_COLUMN = 9;
constexpr int16_t SMALLINT_CODE = 5;

// ODBC answers for a column whose value is unknown.
constexpr int64_t NULLABLE_UNKNOWN = 2; // SQL_NULLABLE_UNKNOWN
constexpr int64_t INDEX_OTHER = 3;      // SQL_INDEX_OTHER

} // namespace

DSIMetadataResult::DSIMetadataResult(int32_t tableId, AutoPtr<DSIMetadataSource> source,
                                     AutoVector<DSIMetadataColumn>& columnDefinitions,
                                     AutoVector<IMetadataFilter>& filters, ILogger* /*log*/, bool applyFilters)
    : m_rowCount(-1), m_tableId(tableId), m_nullAscOrDesc(false), m_applyFilters(applyFilters)
{
    if (source.IsNull())
    {
        throw DSIException(orvel_wstring(u"MetadataSourceNotFound"));
    }
    m_source = std::move(source);
    if (m_applyFilters)
    {
        // The source sees the filters before they move into the member below. Those still in the
        // vector after this call are the ones PassesFilters checks on each row.
        m_source->TakeFilters(filters);
    }
    m_columnDefinitions = std::move(columnDefinitions);
    m_filters = std::move(filters);
    m_source->GetCustomColumns(m_customColumns);
    // Receives the addresses of the two member vectors, so GetColumn and RetrieveData number the
    // columns alike.
    m_selectColumns.Reset(new DSIMetadataColumns(&m_columnDefinitions, &m_customColumns));
}

DSIMetadataResult::~DSIMetadataResult() = default;

int64_t DSIMetadataResult::BulkFetch(int64_t, std::vector<IBlockColumnConverter*>&)
{
    throw DSIException(orvel_wstring(u"FuncNotSupported"));
}

void DSIMetadataResult::CloseCursor()
{
    m_source->CloseCursor();
}

void DSIMetadataResult::SetDataNeeded(uint16_t column, bool needed)
{
    // The flags grow on demand. Marking column 4 first makes five entries with 0 to 3 unset, and a
    // column beyond the end reads as not needed.
    if (column >= m_dataNeeded.size())
    {
        m_dataNeeded.resize(static_cast<size_t>(column) + 1, 0);
    }
    m_dataNeeded[column] = needed ? 1 : 0;
}

bool DSIMetadataResult::IsDataNeeded(uint16_t column)
{
    return (column < m_dataNeeded.size()) && (0 != m_dataNeeded[column]);
}

bool DSIMetadataResult::RetrieveData(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    // Takes precedence over the source: while the flag is set, this column is NULL whatever the
    // source holds.
    if (m_nullAscOrDesc && (ASC_OR_DESC_COLUMN == column))
    {
        data->SetNull(true);
        return false;
    }
    const size_t definitions = m_columnDefinitions.size();
    if (column < definitions)
    {
        DSIMetadataColumn& definition = *m_columnDefinitions[column];
        // Derived columns have no value in the source, so they are answered before it is asked.
        if (METADATA_COLUMN_FROM_SOURCE != definition.GetColumnKind())
        {
            return RetrieveDerivedColumnData(definition.GetColumnKind(), data, offset, maxSize);
        }
        const bool more = m_source->GetMetadata(static_cast<DSIMetadataColumnTag>(definition.GetColumnTag()),
                                                data, offset, maxSize);
        // Can be decided only after the source has answered. The default then replaces the NULL,
        // and its own result replaces the one the source returned.
        if (data->IsNull() && DSIMetadataColumnFactory::IsNeverNull(m_tableId, definition.GetColumnTag()))
        {
            return RetrieveDefault(definition, data, offset, maxSize);
        }
        return more;
    }
    // Custom columns are numbered after the definitions: with 18 definitions, column 19 is custom
    // column 1.
    if (column - definitions < m_customColumns.size())
    {
        return m_source->GetCustomMetadata(
            static_cast<DSIMetadataColumnTag>(m_customColumns[column - definitions]->GetColumnTag()), data,
            offset, maxSize);
    }
    throw BadColumnException(orvel_wstring(u"InvalidColumnNum"),
                             {NumberConverter::ConvertUInt32ToWString(column)});
}

bool DSIMetadataResult::RetrieveDefault(const DSIMetadataColumn& column, SqlData* data, int64_t offset,
                                        int64_t maxSize)
{
    // The type of the holder decides before the tag does, so a text column gets an empty string
    // and the switch below deals with numbers only.
    if (data->GetMetadata()->IsCharacterOrWide())
    {
        return DSITypeUtilities::OutputWStringData(orvel_wstring(u""), data, offset, maxSize);
    }
    // Stays the answer for tags that have no case of their own.
    int64_t value = 0;
    switch (column.GetColumnTag())
    {
    case TAG_NULLABLE:
        value = NULLABLE_UNKNOWN;
        break;
    case TAG_INDEX_TYPE:
        value = INDEX_OTHER;
        break;
    case TAG_SQL_DATA_TYPE:
    {
        // The non-concise form of the row's DATA_TYPE, as ODBC defines it.
        AutoPtr<SqlTypeMetadata> metadata =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SMALLINT_CODE, false, 0);
        AutoPtr<SqlData> dataType = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
        dataType->SetNull(true);
        // Reads a second cell of the current row into a temporary holder, because this default
        // depends on the row and is not a constant.
        m_source->GetMetadata(TAG_DATA_TYPE, dataType.Get(), 0, -1);
        value = SqlDataTypeUtilities::GetVerboseType(
            static_cast<int16_t>(DSIMetadataCellValue::ReadInteger(dataType.Get())));
        dataType.Reset();
        break;
    }
    default:
        break;
    }
    return DSIMetadataCellValue::WriteInteger(value, data);
}

bool DSIMetadataResult::RetrieveDerivedColumnData(int32_t columnKind, SqlData* data, int64_t, int64_t)
{
    // Always NULL is the only derived kind answered here; another kind is an error and does not
    // pass as NULL.
    if (METADATA_COLUMN_ALWAYS_NULL != columnKind)
    {
        throw DSIException(orvel_wstring(u"InvalidDerivedColumnID"));
    }
    data->SetNull(true);
    return false;
}

void DSIMetadataResult::MarkCell(uint16_t)
{
    throw DSIException(orvel_wstring(u"CellmarkingNotSupported"));
}

void DSIMetadataResult::SetCursorType(int32_t cursorType)
{
    if (CURSOR_TYPE_FORWARD_ONLY != cursorType)
    {
        throw DSIException(orvel_wstring(u"CursorTypeNotSupported"),
                           {NumberConverter::ConvertInt32ToWString(cursorType)});
    }
}

bool DSIMetadataResult::PassesFilters()
{
    for (IMetadataFilter* filter : m_filters)
    {
        // Each filter lends its own holder, which must be filled before Matches looks at it. The
        // first mismatch rejects the row without reading the values for later filters, and an
        // empty filter list accepts every row.
        SqlData* data = filter->GetFilterData();
        m_source->GetMetadata(static_cast<DSIMetadataColumnTag>(filter->GetColumnTag()), data, 0, -1);
        if (!filter->Matches())
        {
            return false;
        }
    }
    return true;
}

bool DSIMetadataResult::Move(int32_t direction, int64_t offset)
{
    // A rejected row is skipped by repeating the same move, so the caller sees only rows that
    // pass. False means that the source could not move further.
    while (m_source->Move(direction, offset))
    {
        if (!m_applyFilters || PassesFilters())
        {
            return true;
        }
    }
    return false;
}

} // namespace DSI
} // namespace Orvel
