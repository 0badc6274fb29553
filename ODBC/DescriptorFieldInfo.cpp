/*
 * Answers, from one constant table, how a descriptor field's value is read, what it is called in
 * messages and whether it is text, and also writes the fields that come straight from an SQL type
 * description. The lookups share FindField, and each caller decides what a missing entry means:
 * GetDescFieldValueKind throws, GetName falls back to a fixed text and IsStringField answers
 * false. WriteSqlTypeField does not consult the table, so the widths it writes and the kinds in
 * the table have to be kept in step by hand. Nothing here changes after start-up, so the functions
 * need no order of calls.
 */
#include "ODBC/DescriptorFieldInfo.h"

#include <sqlext.h>

#include "ODBC/HandleDiagnostics.h"
#include "ODBC/OrvelWStringHelper.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// One row of the lookup table. A new descriptor field needs a row before GetDescFieldValueKind
// accepts it; without one it is refused with HY091 and GetName reports it as unknown.
struct FieldEntry
{
    int16_t m_fieldId;
    // Can hold NO_KIND cast to the enum, a value of -1 that equals no enumerator.
    // GetDescFieldValueKind filters it out, so its callers only receive real kinds.
    DescFieldValueKind m_kind;
    const char* m_name; // null: not named in log lines
};

// Identifiers 30 and 31 have a name but no value kind: they are refused.
constexpr int8_t NO_KIND = -1;

// Sorted by identifier. The kinds say how SQLSetDescField reads its value.
const FieldEntry DescFieldNameTable[] = {
    {SQL_COLUMN_LENGTH, DescFieldValueKind::SQLLEN, "SQL_COLUMN_LENGTH"},
    {SQL_COLUMN_PRECISION, DescFieldValueKind::INT32, "SQL_COLUMN_PRECISION"},
    {SQL_COLUMN_SCALE, DescFieldValueKind::INT16, "SQL_COLUMN_SCALE"},
    {SQL_DESC_CONCISE_TYPE, DescFieldValueKind::INT16, "SQL_DESC_CONCISE_TYPE"},
    {SQL_DESC_DISPLAY_SIZE, DescFieldValueKind::SQLLEN, "SQL_DESC_DISPLAY_SIZE"},
    {SQL_DESC_UNSIGNED, DescFieldValueKind::INT16, "SQL_DESC_UNSIGNED"},
    {SQL_DESC_FIXED_PREC_SCALE, DescFieldValueKind::INT16, "SQL_DESC_FIXED_PREC_SCALE"},
    {SQL_DESC_UPDATABLE, DescFieldValueKind::INT16, "SQL_DESC_UPDATABLE"},
    {SQL_DESC_AUTO_UNIQUE_VALUE, DescFieldValueKind::INT32, "SQL_DESC_AUTO_UNIQUE_VALUE"},
    {SQL_DESC_CASE_SENSITIVE, DescFieldValueKind::INT32, "SQL_DESC_CASE_SENSITIVE"},
    {SQL_DESC_SEARCHABLE, DescFieldValueKind::INT16, "SQL_DESC_SEARCHABLE"},
    {SQL_DESC_TYPE_NAME, DescFieldValueKind::STRING, "SQL_DESC_TYPE_NAME"},
    {SQL_DESC_TABLE_NAME, DescFieldValueKind::STRING, "SQL_DESC_TABLE_NAME"},
    {SQL_DESC_SCHEMA_NAME, DescFieldValueKind::STRING, "SQL_DESC_SCHEMA_NAME"},
    {SQL_DESC_CATALOG_NAME, DescFieldValueKind::STRING, "SQL_DESC_CATALOG_NAME"},
    {SQL_DESC_LABEL, DescFieldValueKind::STRING, "SQL_DESC_LABEL"},
    {SQL_DESC_ARRAY_SIZE, DescFieldValueKind::SQLULEN, "SQL_DESC_ARRAY_SIZE"},
    {SQL_DESC_ARRAY_STATUS_PTR, DescFieldValueKind::POINTER, "SQL_DESC_ARRAY_STATUS_PTR"},
    {SQL_DESC_BASE_COLUMN_NAME, DescFieldValueKind::STRING, "SQL_DESC_BASE_COLUMN_NAME"},
    {SQL_DESC_BASE_TABLE_NAME, DescFieldValueKind::STRING, "SQL_DESC_BASE_TABLE_NAME"},
    {SQL_DESC_BIND_OFFSET_PTR, DescFieldValueKind::POINTER, "SQL_DESC_BIND_OFFSET_PTR"},
    {SQL_DESC_BIND_TYPE, DescFieldValueKind::SQLULEN, "SQL_DESC_BIND_TYPE"},
    {SQL_DESC_DATETIME_INTERVAL_PRECISION, DescFieldValueKind::INT32, "SQL_DESC_DATETIME_INTERVAL_PRECISION"},
    {SQL_DESC_LITERAL_PREFIX, DescFieldValueKind::STRING, "SQL_DESC_LITERAL_PREFIX"},
    {SQL_DESC_LITERAL_SUFFIX, DescFieldValueKind::STRING, "SQL_DESC_LITERAL_SUFFIX"},
    {SQL_DESC_LOCAL_TYPE_NAME, DescFieldValueKind::STRING, "SQL_DESC_LOCAL_TYPE_NAME"},
    {SQL_DESC_MAXIMUM_SCALE, static_cast<DescFieldValueKind>(NO_KIND), "SQL_DESC_MAXIMUM_SCALE"},
    {SQL_DESC_MINIMUM_SCALE, static_cast<DescFieldValueKind>(NO_KIND), "SQL_DESC_MINIMUM_SCALE"},
    {SQL_DESC_NUM_PREC_RADIX, DescFieldValueKind::INT32, "SQL_DESC_NUM_PREC_RADIX"},
    {SQL_DESC_PARAMETER_TYPE, DescFieldValueKind::INT16, "SQL_DESC_PARAMETER_TYPE"},
    {SQL_DESC_ROWS_PROCESSED_PTR, DescFieldValueKind::POINTER, "SQL_DESC_ROWS_PROCESSED_PTR"},
    {SQL_DESC_ROWVER, DescFieldValueKind::INT16, "SQL_DESC_ROWVER"},
    {SQL_DESC_COUNT, DescFieldValueKind::INT16, "SQL_DESC_COUNT"},
    {SQL_DESC_TYPE, DescFieldValueKind::INT16, "SQL_DESC_TYPE"},
    {SQL_DESC_LENGTH, DescFieldValueKind::SQLULEN, "SQL_DESC_LENGTH"},
    {SQL_DESC_OCTET_LENGTH_PTR, DescFieldValueKind::POINTER, "SQL_DESC_OCTET_LENGTH_PTR"},
    {SQL_DESC_PRECISION, DescFieldValueKind::INT16, "SQL_DESC_PRECISION"},
    {SQL_DESC_SCALE, DescFieldValueKind::INT16, "SQL_DESC_SCALE"},
    {SQL_DESC_DATETIME_INTERVAL_CODE, DescFieldValueKind::INT16, "SQL_DESC_DATETIME_INTERVAL_CODE"},
    {SQL_DESC_NULLABLE, DescFieldValueKind::INT16, "SQL_DESC_NULLABLE"},
    {SQL_DESC_INDICATOR_PTR, DescFieldValueKind::POINTER, "SQL_DESC_INDICATOR_PTR"},
    {SQL_DESC_DATA_PTR, DescFieldValueKind::POINTER, "SQL_DESC_DATA_PTR"},
    {SQL_DESC_NAME, DescFieldValueKind::STRING, "SQL_DESC_NAME"},
    {SQL_DESC_UNNAMED, DescFieldValueKind::INT16, "SQL_DESC_UNNAMED"},
    {SQL_DESC_OCTET_LENGTH, DescFieldValueKind::SQLLEN, "SQL_DESC_OCTET_LENGTH"},
    {SQL_DESC_ALLOC_TYPE, DescFieldValueKind::INT16, "SQL_DESC_ALLOC_TYPE"},
    {SQL_DESC_DATA_SOURCE_TYPE, DescFieldValueKind::INT16, "SQL_DESC_DATA_SOURCE_TYPE"},
    {DESC_FIELD_ENCODING, DescFieldValueKind::INT32, nullptr},
    {DESC_FIELD_DRIVER_ATTRIBUTE, DescFieldValueKind::INT16, nullptr},
};

// Compares the rows one by one from the front, so the result does not depend on their order, and
// the first row would win if an identifier appeared twice. The pointer returned leads into the
// constant table and stays valid; null means the identifier has no row.
const FieldEntry* FindField(int16_t fieldId)
{
    for (const FieldEntry& entry : DescFieldNameTable)
    {
        if (entry.m_fieldId == fieldId)
        {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

DescFieldValueKind DescriptorFieldInfo::GetDescFieldValueKind(int16_t fieldId)
{
    const FieldEntry* entry = FindField(fieldId);
    // The null test has to come first because the second test reads the entry.
    // SQL_DESC_MAXIMUM_SCALE, for example, is found but carries NO_KIND, so it is refused just
    // like an identifier without a row.
    if ((nullptr == entry) || (static_cast<DescFieldValueKind>(NO_KIND) == entry->m_kind))
    {
        RaiseInvalidField();
    }
    // The entry cannot be null here, since RaiseInvalidField always throws.
    return entry->m_kind;
}

void DescriptorFieldInfo::RaiseInvalidField()
{
    throw ErrorException(DIAG_HY091, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidDescFieldIdent"));
}

const char* DescriptorFieldInfo::GetName(int16_t fieldId)
{
    const FieldEntry* entry = FindField(fieldId);
    // The fallback covers both a missing row and a row without a name, such as
    // DESC_FIELD_ENCODING. The result is therefore never null, which RaiseValueOutOfRange relies
    // on when it builds a string from it.
    return ((nullptr == entry) || (nullptr == entry->m_name)) ? "Unknown FieldIdentifier" : entry->m_name;
}

// An unknown identifier answers false instead of throwing, so false does not prove that the field
// exists or is numeric.
bool DescriptorFieldInfo::IsStringField(int16_t fieldId)
{
    const FieldEntry* entry = FindField(fieldId);
    return (nullptr != entry) && (DescFieldValueKind::STRING == entry->m_kind);
}

// Number cases name their type explicitly, which fixes the bytes written whatever the type of the
// metadata member: SQL_DESC_UNSIGNED stores 2 bytes and reports length 2, SQL_DESC_NUM_PREC_RADIX
// stores 4 and reports 4. They ignore bufferLength, so a non-null value must have room for the
// full width.
bool DescriptorFieldInfo::WriteSqlTypeField(HandleDiagnostics* diagnostics, const SqlTypeMetadata& metadata,
                                            int16_t fieldId, void* value, int32_t bufferLength,
                                            int32_t* stringLength, bool lengthsInCharacters)
{
    switch (fieldId)
    {
    case SQL_DESC_CONCISE_TYPE:
        WriteNumber<int16_t>(value, stringLength, metadata.m_sqlType);
        return true;
    case SQL_DESC_UNSIGNED:
        WriteNumber<int16_t>(value, stringLength, metadata.m_isUnsigned ? SQL_TRUE : SQL_FALSE);
        return true;
    case SQL_DESC_FIXED_PREC_SCALE:
        WriteNumber<int16_t>(value, stringLength, metadata.m_isFixedPrecScale ? SQL_TRUE : SQL_FALSE);
        return true;
    case SQL_DESC_TYPE_NAME:
        // Only the text fields use bufferLength, lengthsInCharacters and the diagnostics, because
        // only text can be cut to fit the buffer.
        OrvelWStringHelper::CopyToBufferWithLength32(metadata.m_typeName, lengthsInCharacters, value,
                                                     bufferLength, stringLength, diagnostics);
        return true;
    case SQL_DESC_LOCAL_TYPE_NAME:
        OrvelWStringHelper::CopyToBufferWithLength32(metadata.m_localTypeName, lengthsInCharacters, value,
                                                     bufferLength, stringLength, diagnostics);
        return true;
    case SQL_DESC_NUM_PREC_RADIX:
        WriteNumber<int32_t>(value, stringLength, metadata.m_numPrecRadix);
        return true;
    case DESC_FIELD_ENCODING:
        WriteNumber<int32_t>(value, stringLength, static_cast<int32_t>(metadata.m_encoding));
        return true;
    case DESC_FIELD_DRIVER_ATTRIBUTE:
        WriteNumber<int16_t>(value, stringLength, metadata.m_driverColumnAttribute);
        return true;
    default:
        // Neither the value nor the length has been touched at this point, so the caller can go on
        // to handle the field itself.
        return false;
    }
}

void DescriptorFieldInfo::RaiseValueOutOfRange(int16_t fieldId, int64_t value)
{
    throw ErrorException(DIAG_HY024, COMPONENT_ID_ODBC, orvel_wstring(u"DescFieldValueOutOfRange"),
                         {orvel_wstring(GetName(fieldId)), NumberConverter::ConvertInt64ToWString(value)});
}

// Separate from the signed overload so that values above the int64_t maximum are reported as they
// are: 18446744073709551615 would read as -1 if it were converted to signed first.
void DescriptorFieldInfo::RaiseValueOutOfRange(int16_t fieldId, uint64_t value)
{
    throw ErrorException(DIAG_HY024, COMPONENT_ID_ODBC, orvel_wstring(u"DescFieldValueOutOfRange"),
                         {orvel_wstring(GetName(fieldId)), NumberConverter::ConvertUInt64ToWString(value)});
}

} // namespace ODBC
} // namespace Orvel
