/*
 * Describes the columns of a statement's result without storing records: each field is worked out
 * from the attached columns when it is asked for. SetResultColumns attaches the columns and fixes
 * COUNT, and Reset detaches them. Between the two, GetField and GetRecord look up the column and
 * leave the value to ComputeImplRowField. Record fields cannot be written; only header pointers
 * are open to the application. The columns are guarded by the statement's lock instead of one of
 * the descriptor's own, so they cannot be exchanged during a read, and that lock must be
 * re-entrant because locked methods call each other.
 */
#include "ODBC/ImplRowDescriptor.h"

#include <algorithm>
#include <cstdint>

#include <sqlext.h>

#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "ODBC/DescRecord.h"
#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OrvelWStringHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// HY016 is ODBC's state for an attempt to modify an implementation row descriptor.
// CheckFieldWritable, CopyFrom and SetRecord share it.
[[noreturn]] void RaiseNotModifiable()
{
    throw ErrorException(DIAG_HY016, COMPONENT_ID_ODBC, orvel_wstring(u"CannotModImpRowDesc"));
}

// Raised while no SetResultColumns has followed the last Reset. A statement that has been prepared
// but returns no columns is a different case and does not end here.
[[noreturn]] void RaiseNotPrepared()
{
    throw ErrorException(DIAG_HY007, COMPONENT_ID_ODBC, orvel_wstring(u"StmtNotPrep"));
}

// UPDATABLE, SEARCHABLE and NULLABLE values outside their ranges.
int16_t CheckRange(int32_t value, int32_t highest, int16_t fieldId)
{
    // The value comes from the data store's column, not from the application, hence an internal
    // exception that names the field and the value. A nullability of 3 is above
    // SQL_NULLABLE_UNKNOWN, which is 2, and throws. What passes fits 16 bits, so the cast loses
    // nothing.
    if ((0 > value) || (highest < value))
    {
        throw ODBCInternalException(orvel_wstring(u"DescFieldValueNotSupported"),
                                    {orvel_wstring(DescriptorFieldInfo::GetName(fieldId)),
                                     NumberConverter::ConvertInt32ToWString(value)});
    }
    return static_cast<int16_t>(value);
}

void WriteText(HandleDiagnostics* diagnostics, const orvel_wstring& text, void* value, int32_t bufferLength,
               int32_t* stringLength, bool lengthsInCharacters)
{
    OrvelWStringHelper::CopyToBufferWithLength32(text, lengthsInCharacters, value, bufferLength, stringLength,
                                                 diagnostics);
}

} // namespace

// The statement's lock is kept by reference and must outlive the descriptor. Bookmarks are passed
// as a function, so the setting is read at the time of each request and a later change takes
// effect.
ImplRowDescriptor::ImplRowDescriptor(uintptr_t handle, Connection& connection,
                                     HandleDiagnostics& parentDiagnostics, CriticalSection& statementLock,
                                     std::function<bool()> isBookmarksOn)
    : Descriptor(handle, connection, parentDiagnostics, SQL_DESC_ALLOC_AUTO), m_statementLock(statementLock),
      m_isBookmarksOn(std::move(isBookmarksOn))
{}

ImplRowDescriptor::~ImplRowDescriptor() {}

// The columns stay the caller's: the pointer is never deleted here, so Reset must come before they
// are destroyed. Null is valid and means a prepared statement without a result, with COUNT 0.
void ImplRowDescriptor::SetResultColumns(DSI::IColumns* columns)
{
    CriticalSectionLock lock(m_statementLock);
    m_columns = columns;
    // COUNT is a signed 16-bit field, so the number is capped before the cast: 40000 columns give
    // 32767 instead of wrapping to -25536.
    m_header.m_count = (nullptr == columns)
                           ? 0
                           : static_cast<int16_t>(std::min<uint16_t>(columns->GetColumnCount(), INT16_MAX));
    m_isPopulated = true;
}

// The array status and rows processed pointers are left alone, since they belong to the
// application and not to one result.
void ImplRowDescriptor::Reset()
{
    CriticalSectionLock lock(m_statementLock);
    m_columns = nullptr;
    m_header.m_count = 0;
    m_isPopulated = false;
}

bool ImplRowDescriptor::IsPopulated()
{
    CriticalSectionLock lock(m_statementLock);
    // Kept apart from COUNT and from the pointer, because a statement without a result is
    // populated although it has neither columns nor a count.
    return m_isPopulated;
}

DSI::IColumns* ImplRowDescriptor::GetColumns()
{
    CriticalSectionLock lock(m_statementLock);
    // The lock covers only the reading of the pointer. What the caller does with it afterwards
    // must not run across a Reset.
    return m_columns;
}

DSI::IColumn* ImplRowDescriptor::GetColumnForRecord(int16_t recordNumber)
{
    CriticalSectionLock lock(m_statementLock);
    // Tested against COUNT, not the columns' own number, so a column cut off by the 32767 limit
    // cannot be reached.
    if ((nullptr == m_columns) || (1 > recordNumber) || (m_header.m_count < recordNumber))
    {
        throw NoDataException(orvel_wstring(u"DescRecNotFound"));
    }
    // Records count from 1 and columns from 0: record 1 is column 0.
    return m_columns->GetColumn(static_cast<uint16_t>(recordNumber - 1));
}

bool ImplRowDescriptor::IsReadableField(int16_t fieldId)
{
    // A field listed here must also be answered by WriteSqlTypeField or by a case in
    // ComputeImplRowField, otherwise it still ends as an invalid field. The SQL_COLUMN ids are the
    // older ODBC 2 fields, separate from the SQL_DESC ones: SQL_COLUMN_PRECISION is written with
    // 32 bits, SQL_DESC_PRECISION with 16.
    switch (fieldId)
    {
    case SQL_DESC_CONCISE_TYPE:
    case SQL_COLUMN_LENGTH:
    case SQL_COLUMN_PRECISION:
    case SQL_COLUMN_SCALE:
    case SQL_DESC_DISPLAY_SIZE:
    case SQL_DESC_UNSIGNED:
    case SQL_DESC_FIXED_PREC_SCALE:
    case SQL_DESC_UPDATABLE:
    case SQL_DESC_AUTO_UNIQUE_VALUE:
    case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_SEARCHABLE:
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_CATALOG_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_TYPE:
    case SQL_DESC_LENGTH:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_NULLABLE:
    case SQL_DESC_NAME:
    case SQL_DESC_UNNAMED:
    case SQL_DESC_OCTET_LENGTH:
    case SQL_DESC_DATA_SOURCE_TYPE:
    // This field and the next have no case of their own in ComputeImplRowField, so
    // WriteSqlTypeField has to answer them.
    case DESC_FIELD_ENCODING:
    case DESC_FIELD_DRIVER_ATTRIBUTE:
        return true;
    default:
        return false;
    }
}

bool ImplRowDescriptor::IsHeaderField(int16_t fieldId)
{
    return (SQL_DESC_ALLOC_TYPE == fieldId) || (SQL_DESC_ARRAY_STATUS_PTR == fieldId) ||
           (SQL_DESC_COUNT == fieldId) || (SQL_DESC_ROWS_PROCESSED_PTR == fieldId);
}

void ImplRowDescriptor::CheckFieldWritable(int16_t fieldId)
{
    // The allocation type and COUNT are header fields too but are refused: COUNT follows from the
    // columns alone.
    if ((SQL_DESC_ARRAY_STATUS_PTR != fieldId) && (SQL_DESC_ROWS_PROCESSED_PTR != fieldId))
    {
        RaiseNotModifiable();
    }
}

void ImplRowDescriptor::GetField(HandleDiagnostics* diagnostics, int16_t recordNumber, int16_t fieldId,
                                 void* value, int32_t bufferLength, int32_t* stringLength,
                                 bool lengthsInCharacters)
{
    CriticalSectionLock lock(m_statementLock);
    if (IsHeaderField(fieldId))
    {
        // Of the header fields only COUNT depends on a prepared statement; the pointers can be
        // read at any time. A prepared statement without columns reports no data here, not a count
        // of 0.
        if (SQL_DESC_COUNT == fieldId)
        {
            if (!m_isPopulated)
            {
                RaiseNotPrepared();
            }
            if (0 == m_header.m_count)
            {
                throw NoDataException(orvel_wstring(u"InvalidDescCount"));
            }
        }
        ReadHeaderField(fieldId, value, stringLength);
        return;
    }
    // Comes before the prepared check, so an unknown field is reported as such whatever state the
    // statement is in.
    if (!IsReadableField(fieldId))
    {
        DescriptorFieldInfo::RaiseInvalidField();
    }
    if (!m_isPopulated)
    {
        RaiseNotPrepared();
    }
    // Record 0 is the bookmark column, which is refused either way. With bookmarks on the request
    // is legitimate but not supported, so it gets the general HY000; with them off the number
    // itself is wrong, 07009. An empty function counts as off.
    if (0 == recordNumber)
    {
        const bool isBookmarksOn = m_isBookmarksOn && m_isBookmarksOn();
        throw ErrorException(isBookmarksOn ? DIAG_HY000 : DIAG_07009, COMPONENT_ID_ODBC,
                             orvel_wstring(u"BookmarkColumnNotSupported"));
    }
    DSI::IColumn* column = GetColumnForRecord(recordNumber);
    ComputeImplRowField(diagnostics, *column, fieldId, value, bufferLength, stringLength,
                        lengthsInCharacters);
}

// Takes no lock itself: the caller holds the statement's lock for as long as the column is in use.
void ImplRowDescriptor::ComputeImplRowField(HandleDiagnostics* diagnostics, DSI::IColumn& column,
                                            int16_t fieldId, void* value, int32_t bufferLength,
                                            int32_t* stringLength, bool lengthsInCharacters)
{
    const SqlTypeMetadata& metadata = *column.GetMetadata();
    // Fields that the SQL type alone decides are tried first; true means the value has been
    // written. The switch only sees what is left, mostly fields that need the column.
    if (DescriptorFieldInfo::WriteSqlTypeField(diagnostics, metadata, fieldId, value, bufferLength,
                                               stringLength, lengthsInCharacters))
    {
        return;
    }
    const uint64_t columnSize = column.GetColumnSize();
    orvel_wstring text;
    switch (fieldId)
    {
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_OCTET_LENGTH:
    {
        int64_t octetLength = 0;
        // Only character and binary types depend on the column size here. The others have the
        // fixed byte length of their type.
        if (metadata.IsCharacterOrWide() || metadata.m_isBinary)
        {
            // Bytes, as applications size their buffers by it: a size too
            // large saturates rather than wraps.
            octetLength = static_cast<int64_t>(
                std::min<uint64_t>(DSI::DSITypeUtilities::GetTransferOctetLength(metadata, columnSize), INT64_MAX));
        }
        else
        {
            // Passing through uint32_t keeps the widened length from turning negative.
            octetLength = static_cast<uint32_t>(metadata.m_octetLength);
        }
        DescriptorFieldInfo::WriteNumber<int64_t>(value, stringLength, octetLength);
        return;
    }
    case SQL_COLUMN_PRECISION:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        // An interval answers with the precision of its leading field, which shares a metadata
        // member with the length, and not with its column size.
        int32_t precision = static_cast<int32_t>(columnSize);
        if (metadata.m_isInterval)
        {
            precision = static_cast<int32_t>(metadata.m_lengthOrIntervalPrecision);
        }
        DescriptorFieldInfo::WriteNumber<int32_t>(value, stringLength, precision);
        return;
    }
    case SQL_COLUMN_SCALE:
    case SQL_DESC_SCALE:
        // For times, timestamps and intervals the scale is the number of fractional second digits,
        // which the metadata keeps as the precision. A TIMESTAMP(3) therefore reports 3 from
        // m_precision, a DECIMAL(10,2) reports 2 from m_scale.
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength,
                                                  (metadata.m_isTimeOrTimestamp || metadata.m_isInterval)
                                                      ? metadata.m_precision
                                                      : metadata.m_scale);
        return;
    case SQL_DESC_DISPLAY_SIZE:
        DescriptorFieldInfo::WriteNumber<int64_t>(
            value, stringLength,
            static_cast<uint32_t>(metadata.GetDisplaySize(static_cast<uint32_t>(columnSize))));
        return;
    case SQL_DESC_UPDATABLE:
        DescriptorFieldInfo::WriteNumber<int16_t>(
            value, stringLength, CheckRange(column.GetUpdatable(), SQL_ATTR_READWRITE_UNKNOWN, fieldId));
        return;
    case SQL_DESC_AUTO_UNIQUE_VALUE:
        // Written as a full 32-bit 0 or 1, the width ODBC gives this field. A narrower write would
        // leave part of the caller's integer unset.
        DescriptorFieldInfo::WriteNumber<int32_t>(value, stringLength, column.IsAutoUnique() ? 1 : 0);
        return;
    case SQL_DESC_CASE_SENSITIVE:
        DescriptorFieldInfo::WriteNumber<int32_t>(value, stringLength, column.IsCaseSensitive() ? 1 : 0);
        return;
    case SQL_DESC_SEARCHABLE:
        DescriptorFieldInfo::WriteNumber<int16_t>(
            value, stringLength, CheckRange(column.GetSearchable(), SQL_SEARCHABLE, fieldId));
        return;
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
        // The column offers a single table name, so an aliased table gives the same answer for
        // both fields.
        column.GetTableName(text);
        WriteText(diagnostics, text, value, bufferLength, stringLength, lengthsInCharacters);
        return;
    case SQL_DESC_SCHEMA_NAME:
        column.GetSchemaName(text);
        WriteText(diagnostics, text, value, bufferLength, stringLength, lengthsInCharacters);
        return;
    case SQL_DESC_CATALOG_NAME:
        column.GetCatalogName(text);
        WriteText(diagnostics, text, value, bufferLength, stringLength, lengthsInCharacters);
        return;
    case SQL_DESC_LABEL:
        column.GetLabel(text);
        WriteText(diagnostics, text, value, bufferLength, stringLength, lengthsInCharacters);
        return;
    case SQL_DESC_BASE_COLUMN_NAME:
        column.GetBaseColumnName(text);
        WriteText(diagnostics, text, value, bufferLength, stringLength, lengthsInCharacters);
        return;
    case SQL_DESC_LITERAL_PREFIX:
        WriteText(diagnostics, metadata.m_literalPrefix, value, bufferLength, stringLength,
                  lengthsInCharacters);
        return;
    case SQL_DESC_LITERAL_SUFFIX:
        WriteText(diagnostics, metadata.m_literalSuffix, value, bufferLength, stringLength,
                  lengthsInCharacters);
        return;
    case SQL_DESC_TYPE:
        // The verbose type drops the detail that SQL_DESC_DATETIME_INTERVAL_CODE gives back: in
        // ODBC a timestamp, 93, is type 9 with code 3. Both are derived from the same m_sqlType,
        // so they agree.
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength,
                                                  DescRecord::ConciseToVerboseType(metadata.m_sqlType));
        return;
    case SQL_DESC_LENGTH:
        // The whole 64-bit size, whereas the precision fields narrow it to 32 or 16 bits.
        DescriptorFieldInfo::WriteNumber<uint64_t>(value, stringLength, columnSize);
        return;
    case SQL_DESC_PRECISION:
    {
        const bool hasPrecision = metadata.m_isApproximateNumeric || metadata.m_isExactNumeric ||
                                  metadata.m_isTimeOrTimestamp || metadata.m_isInterval;
        // A date's precision is that of its fractional seconds: it has none.
        const bool isDate = (SQL_TYPE_DATE == metadata.m_sqlType) || (SQL_DATE == metadata.m_sqlType);
        // The order of the tests matters. A date is settled first, so that no precision held in
        // its metadata shows through. Exact numerics come next, as their digits are the column
        // size: a DECIMAL(10,2) of size 10 reports 10. Floating types, times and intervals then
        // use m_precision, so a TIMESTAMP(6) reports 6, and the rest, such as character types,
        // fall back to the column size.
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength,
                                                  isDate ? int16_t(0)
                                                  : metadata.m_isExactNumeric
                                                      ? static_cast<int16_t>(columnSize)
                                                  : hasPrecision ? metadata.m_precision
                                                                 : static_cast<int16_t>(columnSize));
        return;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength,
                                                  DescRecord::ConciseToIntervalCode(metadata.m_sqlType));
        return;
    case SQL_DESC_NULLABLE:
        DescriptorFieldInfo::WriteNumber<int16_t>(
            value, stringLength, CheckRange(column.IsNullable(), SQL_NULLABLE_UNKNOWN, fieldId));
        return;
    case SQL_DESC_NAME:
        // An unnamed column yields empty text whatever GetName would return, so this field never
        // contradicts SQL_DESC_UNNAMED, which asks the same question.
        if (column.IsUnnamed())
        {
            text = orvel_wstring(u"");
        }
        else
        {
            column.GetName(text);
        }
        WriteText(diagnostics, text, value, bufferLength, stringLength, lengthsInCharacters);
        return;
    case SQL_DESC_UNNAMED:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength,
                                                  column.IsUnnamed() ? SQL_UNNAMED : SQL_NAMED);
        return;
    case SQL_DESC_DATA_SOURCE_TYPE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, metadata.m_nativeType);
        return;
    default:
        // Reached by a field that passed IsReadableField but that neither WriteSqlTypeField nor a
        // case above answered.
        DescriptorFieldInfo::RaiseInvalidField();
    }
}

void ImplRowDescriptor::SetFieldValue(int16_t, int16_t fieldId, void* value, int32_t)
{
    CriticalSectionLock lock(m_statementLock);
    // CheckFieldWritable already turns such fields down with HY016, so a record field that gets
    // this far is an internal error. The record number plays no part for header fields.
    if (!IsHeaderField(fieldId))
    {
        throw ODBCInternalException(orvel_wstring(u"DescFieldNotSupported"));
    }
    WriteHeaderField(fieldId, value);
}

bool ImplRowDescriptor::HasRecord(int16_t recordNumber)
{
    CriticalSectionLock lock(m_statementLock);
    // No record objects exist, so COUNT alone decides. Record 0, the bookmark, does not count as
    // one, and after Reset there are none.
    return (1 <= recordNumber) && (recordNumber <= m_header.m_count);
}

void ImplRowDescriptor::CopyFrom(Descriptor&)
{
    // Raised before the source is looked at, so the header stays as it was too.
    RaiseNotModifiable();
}

void ImplRowDescriptor::GetRecord(HandleDiagnostics* diagnostics, int16_t recordNumber, SQLWCHAR* name,
                                  int16_t bufferLength, int16_t* stringLength, int16_t* type,
                                  int16_t* subType, SQLLEN* length, int16_t* precision, int16_t* scale,
                                  int16_t* nullable)
{
    CriticalSectionLock lock(m_statementLock);
    // Tested before the prepared state, the reverse of GetField, and always 07009: whether
    // bookmarks are on makes no difference here.
    if (0 == recordNumber)
    {
        throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, orvel_wstring(u"BookmarkColumnNotSupported"));
    }
    if (!m_isPopulated)
    {
        RaiseNotPrepared();
    }
    // Looked up once and used for every output under one hold of the lock, so all the values
    // describe the same column.
    DSI::IColumn& column = *GetColumnForRecord(recordNumber);
    if ((nullptr != name) || (nullptr != stringLength))
    {
        int32_t nameLength = 0;
        // Buffer and length are counted in characters here, as the name is wide text. The length
        // is taken in 32 bits first, since the caller's output holds only 16.
        ComputeImplRowField(diagnostics, column, SQL_DESC_NAME, name, bufferLength, &nameLength, true);
        if (nullptr != stringLength)
        {
            // A name too long for 16 bits was cut anyway: report the most.
            *stringLength = static_cast<int16_t>(std::min<int32_t>(nameLength, INT16_MAX));
        }
    }
    // Each output is optional, and null skips it. Numbers have a fixed width, so they need neither
    // a buffer length nor a returned length.
    if (nullptr != type)
    {
        ComputeImplRowField(diagnostics, column, SQL_DESC_TYPE, type, 0, nullptr, false);
    }
    if (nullptr != subType)
    {
        ComputeImplRowField(diagnostics, column, SQL_DESC_DATETIME_INTERVAL_CODE, subType, 0, nullptr, false);
    }
    if (nullptr != length)
    {
        ComputeImplRowField(diagnostics, column, SQL_DESC_OCTET_LENGTH, length, 0, nullptr, false);
    }
    if (nullptr != precision)
    {
        // SQL_DESC_PRECISION and not SQL_COLUMN_PRECISION: the latter writes 32 bits and would
        // overrun the 16-bit output.
        ComputeImplRowField(diagnostics, column, SQL_DESC_PRECISION, precision, 0, nullptr, false);
    }
    if (nullptr != scale)
    {
        ComputeImplRowField(diagnostics, column, SQL_DESC_SCALE, scale, 0, nullptr, false);
    }
    if (nullptr != nullable)
    {
        ComputeImplRowField(diagnostics, column, SQL_DESC_NULLABLE, nullable, 0, nullptr, false);
    }
}

void ImplRowDescriptor::SetRecord(int16_t, int16_t, int16_t, SQLLEN, int16_t, int16_t, void*, SQLLEN*,
                                  SQLLEN*)
{
    // A record is a view of a column, so there is nothing that could take the values.
    RaiseNotModifiable();
}

} // namespace ODBC
} // namespace Orvel
