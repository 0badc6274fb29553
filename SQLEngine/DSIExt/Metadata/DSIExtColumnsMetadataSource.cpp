/*
 * Produces one row per column of each listed table whose names pass the base class's restrictions
 * and filters. Move walks two levels in a single loop: it steps through the open table's columns
 * and, when they run out, takes the next table name from MoveToNextEntry and opens it through the
 * data engine. GetMetadata then answers one cell at a time from the names held by the base class,
 * the column index or the current column's type metadata, so it depends on a preceding Move that
 * returned true. The static helpers hold no state, which lets the procedure columns source compute
 * its lengths and nullability by the same rules.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtColumnsMetadataSource.h"

#include <algorithm>
#include <limits>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

// The uncapped length comes from DSITypeUtilities, and the clamp then fits it into the signed
// 32-bit cell that reports it.
int64_t DSIExtColumnsMetadataSource::GetOctetLength(const SqlTypeMetadata* metadata, uint64_t size)
{
    return DSIMetadataCellValue::ClampToInt32(DSITypeUtilities::GetTransferOctetLength(*metadata, size));
}

int64_t DSIExtColumnsMetadataSource::GetBufferLength(const SqlTypeMetadata* metadata, uint64_t size)
{
    // The branch order picks the unit: character and binary types scale with the column's size,
    // exact numerics take the length of their text, and the remaining types have a length fixed by
    // the type.
    if (metadata->IsCharacterOrWide() || metadata->m_isBinary)
    {
        return GetOctetLength(metadata, size);
    }
    if (metadata->m_isExactNumeric)
    {
        // Its text, the default C type's, as a result's octet length gives it.
        return DSIMetadataCellValue::ClampToInt32(metadata->GetDisplaySize(static_cast<uint32_t>(size)));
    }
    // The maximum with 0 has to come before the cast. An octet length of -1 would otherwise turn
    // into 18446744073709551615 as an unsigned value and be reported as a huge buffer instead of
    // 0.
    return DSIMetadataCellValue::ClampToInt32(static_cast<uint64_t>(std::max<int64_t>(0, metadata->m_octetLength)));
}

int32_t DSIExtColumnsMetadataSource::GetNullableCode(int32_t nullable)
{
    // Folds unexpected values into the unknown code, so that callers handle three cases: 0 stays
    // 0, 1 stays 1, and -1 or 7 becomes 2.
    return ((0 == nullable) || (1 == nullable)) ? nullable : 2;
}

bool DSIExtColumnsMetadataSource::WriteIsNullable(int32_t nullableCode, SqlData* data, int64_t offset,
                                                  int64_t maxSize)
{
    // Code 2 gives an empty string, not a NULL cell.
    const char16_t* text = (1 == nullableCode) ? u"YES" : ((0 == nullableCode) ? u"NO" : u"");
    return DSITypeUtilities::OutputWStringData(orvel_wstring(text), data, offset, maxSize);
}

// The base takes over the metadata helper and lists by table name. The data engine is kept as a
// plain pointer that this class does not delete, so it must outlive the source.
DSIExtColumnsMetadataSource::DSIExtColumnsMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                         AutoPtr<DSIExtMetadataHelper> metadataHelper,
                                                         DSIExtSqlDataEngine* dataEngine)
    : DSIExtPartiallyFilteredMetadataSource(restrictions, std::move(metadataHelper), TAG_TABLE_NAME),
      m_dataEngine(dataEngine)
{
    if (nullptr == m_dataEngine)
    {
        throw SEInvalidArgumentException("DSIExtColumnsMetadataSource", "DSIExtColumnsMetadataSource",
                                         __LINE__);
    }
}

DSIExtColumnsMetadataSource::~DSIExtColumnsMetadataSource() = default;

void DSIExtColumnsMetadataSource::CloseCursor()
{
    // The column list is a plain pointer obtained from the table, so it is dropped before the
    // table's reference is released. With it null, GetCurrentColumn raises an error instead of
    // reading a closed table.
    m_columns = nullptr;
    m_table = nullptr;
    m_columnIndex = -1;
}

// Finds the next row by looping until a table yields a column or the names run out. For two tables
// with 2 and 0 columns, the first two calls return indexes 0 and 1. The third exhausts the first
// table, opens the second, finds index 0 not below 0, and returns false once no name is left.
bool DSIExtColumnsMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    for (;;)
    {
        // Null before the first table and after a table that was skipped; both cases fall through
        // to taking the next name.
        if (nullptr != m_columns)
        {
            ++m_columnIndex;
            if (m_columnIndex < static_cast<int32_t>(m_columns->GetColumnCount()))
            {
                return true;
            }
        }
        // The finished table is released before the next one is opened, so the source holds at
        // most one open table.
        m_columns = nullptr;
        m_table = nullptr;
        if (!MoveToNextEntry())
        {
            return false;
        }
        try
        {
            m_table = m_dataEngine->OpenTable(GetCatalogName(), GetSchemaName(), GetEntryName(),
                                              TABLE_OPEN_READ_ONLY);
        }
        catch (const ErrorException& error)
        {
            // A table that is not there (or not supported) is left out; any
            // other failure, a cancel or a lost connection, is the caller's.
            if (!m_dataEngine->IsTableNotFoundError(error))
            {
                throw;
            }
            // The column list is still null here, so the next pass goes straight to the next name.
            continue;
        }
        // A null table without an error is skipped in the same way as one that was not found.
        if (m_table.IsNull())
        {
            continue;
        }
        // Starts one before the first column, because the top of the loop increments the index
        // before testing it. A null or empty column list is also dealt with there, by moving on to
        // the next table.
        m_columnIndex = -1;
        m_columns = m_table->GetSelectColumns();
    }
}

IColumn* DSIExtColumnsMetadataSource::GetCurrentColumn()
{
    // Guards the cells that need a column: before the first successful Move and after the last row
    // there is no column list, and the error is raised before the null pointer could be used.
    if ((nullptr == m_columns) || (m_columnIndex < 0))
    {
        RaiseInvalidColumnNumber(m_columnIndex);
    }
    return m_columns->GetColumn(static_cast<uint16_t>(m_columnIndex));
}

bool DSIExtColumnsMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                              int64_t maxSize)
{
    bool isMore = false;
    // The catalog, schema and table name come from the current entry and need no column, so they
    // are answered first.
    if (GetEntryMetadata(columnTag, data, offset, maxSize, isMore))
    {
        return isMore;
    }
    // These tags are settled without the column object: the group below is NULL for every column,
    // and the ordinal needs just the index.
    switch (columnTag)
    {
    case TAG_REMARKS:
    case TAG_COLUMN_DEF:
    case TAG_COLUMN_HASDEFAULT:
    case TAG_COLUMN_FLAGS:
    case TAG_NUMERIC_PRECISION:
    case TAG_NUMERIC_SCALE:
    case TAG_DATETIME_PRECISION:
    case TAG_CHARACTER_SET_CATALOG:
    case TAG_CHARACTER_SET_SCHEMA:
    case TAG_CHARACTER_SET_NAME:
    case TAG_COLLATION_CATALOG:
    case TAG_COLLATION_SCHEMA:
    case TAG_COLLATION_NAME:
    case TAG_DOMAIN_CATALOG:
    case TAG_DOMAIN_SCHEMA:
    case TAG_DOMAIN_NAME:
    case TAG_TABLE_GUID:
    case TAG_TYPE_GUID:
    case TAG_PROPID:
    case TAG_CHARACTER_MAXIMUM_LENGTH:
        return DSIMetadataCellValue::WriteNull(data);
    case TAG_ORDINAL_POSITION:
        if ((nullptr == m_columns) || (m_columnIndex < 0))
        {
            RaiseInvalidColumnNumber(columnTag);
        }
        // The index counts from 0 and ordinals from 1, so the first column, index 0, is written as
        // 1. The count is the place in the table's own column list and starts again with each
        // table.
        return DSIMetadataCellValue::WriteInteger(static_cast<int64_t>(m_columnIndex) + 1, data);
    default:
        break;
    }

    // Raises an error when there is no current row, so the cases below can use the column without
    // further checks.
    IColumn* column = GetCurrentColumn();
    const SqlTypeMetadata* metadata = column->GetMetadata();
    const SqlDataTypeUtilities* types = SqlDataTypeUtilities::GetInstance();
    switch (columnTag)
    {
    case TAG_COLUMN_NAME:
    {
        orvel_wstring name;
        column->GetName(name);
        return DSITypeUtilities::OutputWStringData(name, data, offset, maxSize);
    }
    case TAG_DATA_TYPE:
    case TAG_TYPE_NAME:
    case TAG_COLUMN_SIZE:
    case TAG_BUFFER_LENGTH:
    case TAG_DECIMAL_DIGITS:
        return WriteTypeCell(columnTag, column, data, offset, maxSize);
    case TAG_NUM_PREC_RADIX:
        // The radix has a meaning for numbers alone; other types answer NULL, not 0.
        if (metadata->m_isApproximateNumeric || metadata->m_isInteger || metadata->m_isExactNumeric)
        {
            return DSIMetadataCellValue::WriteInteger(metadata->m_numPrecRadix, data);
        }
        return DSIMetadataCellValue::WriteNull(data);
    case TAG_NULLABLE:
        return DSIMetadataCellValue::WriteInteger(GetNullableCode(column->IsNullable()), data);
    case TAG_SQL_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(metadata->m_verboseType, data);
    case TAG_SQL_DATETIME_SUB:
        // An interval code of 0 stands for a type without a subcode and is written as NULL.
        if (0 == metadata->m_intervalCode)
        {
            return DSIMetadataCellValue::WriteNull(data);
        }
        return DSIMetadataCellValue::WriteInteger(metadata->m_intervalCode, data);
    case TAG_CHAR_OCTET_LENGTH:
        // Wide data follows its encoding, as the buffer length does: a UTF-32
        // character takes four bytes, not two.
        if (metadata->IsCharacterOrWide() || metadata->m_isBinary)
        {
            return DSIMetadataCellValue::WriteInteger(GetOctetLength(metadata, column->GetColumnSize()),
                                                      data);
        }
        return DSIMetadataCellValue::WriteNull(data);
    case TAG_IS_NULLABLE:
        return WriteIsNullable(GetNullableCode(column->IsNullable()), data, offset, maxSize);
    case TAG_UNSIGNED_ATTRIBUTE:
        if (types->IsNumeric(metadata->m_sqlType))
        {
            return DSIMetadataCellValue::WriteInteger(metadata->m_isUnsigned ? 1 : 0, data);
        }
        return DSIMetadataCellValue::WriteNull(data);
    case TAG_USER_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(metadata->m_customTypeCode, data);
    // No return follows the switch, so this relies on the raise leaving the function by an
    // exception.
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
}

// Works from the column passed in and touches no cursor state, so it can be called for a column of
// another source. A tag outside the five handled here raises an error.
bool DSIExtColumnsMetadataSource::WriteTypeCell(DSIMetadataColumnTag columnTag, IColumn* column, SqlData* data,
                                               int64_t offset, int64_t maxSize)
{
    const SqlTypeMetadata* metadata = column->GetMetadata();
    switch (columnTag)
    {
    case TAG_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(metadata->m_sqlType, data);
    case TAG_TYPE_NAME:
        return DSITypeUtilities::OutputWStringData(metadata->m_typeName, data, offset, maxSize);
    case TAG_COLUMN_SIZE:
        // Approximate numbers with a radix of 2 report their precision, which is counted in that
        // radix. With another radix they fall through to the clamped column size.
        if (metadata->m_isApproximateNumeric && (2 == metadata->m_numPrecRadix))
        {
            return DSIMetadataCellValue::WriteInteger(metadata->m_precision, data);
        }
        return DSIMetadataCellValue::WriteInteger(DSIMetadataCellValue::ClampToInt32(column->GetColumnSize()), data);
    case TAG_BUFFER_LENGTH:
        return DSIMetadataCellValue::WriteInteger(GetBufferLength(metadata, column->GetColumnSize()), data);
    case TAG_DECIMAL_DIGITS:
        // Which field supplies the digits depends on the type: times and intervals use the
        // precision, exact numerics the scale.
        if (metadata->m_isTimeOrTimestamp || metadata->m_isInterval)
        {
            return DSIMetadataCellValue::WriteInteger(metadata->m_precision, data);
        }
        if (metadata->m_isExactNumeric)
        {
            return DSIMetadataCellValue::WriteInteger(metadata->m_scale, data);
        }
        // Integers have a definite answer, zero digits, whereas types with no notion of digits get
        // NULL below.
        if (metadata->m_isInteger)
        {
            return DSIMetadataCellValue::WriteInteger(0, data);
        }
        return DSIMetadataCellValue::WriteNull(data);
    default:
        break;
    }
    RaiseInvalidColumnNumber(columnTag);
}

} // namespace SQLEngine
} // namespace Orvel
