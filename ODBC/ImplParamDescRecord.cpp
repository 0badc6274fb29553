/*
 * Holds one parameter's record of an implementation descriptor and translates between ODBC
 * descriptor fields and the stored type description. The sizes and type traits live in a shared
 * metadata object, while the verbose type, interval code, name, nullability and direction are
 * members of the record. SetField writes either place and marks the record changed, GetField reads
 * them back, and TakeChangedFlag reports and clears the mark. Setting a new concise type resets
 * the metadata to that type's defaults, so a caller sets the type first and the sizes after it.
 * GetDescription then takes a comparable snapshot of the fields that describe the parameter.
 */
#include "ODBC/ImplParamDescRecord.h"

#include <cstdint>

#include <sqlext.h>

#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/InvalidTypeException.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OrvelWStringHelper.h"
#include "Support/DriverManagerStringConverter.h"
#include "Support/ErrorException.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

// A new record is a nullable, unnamed input parameter of unknown type. The metadata is made here
// because the getters and setters dereference it without a null test.
ImplParamDescRecord::ImplParamDescRecord(int16_t recordNumber)
    : m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_UNKNOWN_TYPE, false, 0)),
      m_parameterType(SQL_PARAM_INPUT), m_nullable(SQL_NULLABLE), m_name(u""), m_unnamed(SQL_UNNAMED),
      m_recordNumber(recordNumber)
{}

ImplParamDescRecord::~ImplParamDescRecord() {}

// Datetime and interval types are absent from this list on purpose of the split:
// IsAcceptedConciseType asks the type utilities about them, so a false here does not yet mean that
// a concise type is refused.
bool ImplParamDescRecord::IsValidVerboseType(int16_t type) const
{
    switch (type)
    {
    case SQL_GUID:
    case SQL_WLONGVARCHAR:
    case SQL_WVARCHAR:
    case SQL_WCHAR:
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_LONGVARBINARY:
    case SQL_VARBINARY:
    case SQL_BINARY:
    case SQL_LONGVARCHAR:
    case SQL_CHAR:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_VARCHAR:
        return true;
    default:
        return false;
    }
}

bool ImplParamDescRecord::IsCustomType(int16_t code) const
{
    return SqlDataTypeUtilities::GetInstance()->IsCustomSqlType(code);
}

// One passing test is enough. A new standard type has to be added to IsValidVerboseType unless the
// utilities already know it as datetime, interval or custom.
bool ImplParamDescRecord::IsAcceptedConciseType(int16_t conciseType) const
{
    SqlDataTypeUtilities* sqlTypes = SqlDataTypeUtilities::GetInstance();
    return IsValidVerboseType(conciseType) || sqlTypes->IsDatetime(conciseType) ||
           sqlTypes->IsInterval(conciseType) || IsCustomType(conciseType);
}

void ImplParamDescRecord::SetConciseType(int16_t conciseType)
{
    // The check comes before any change to the type or the metadata, so a refused type leaves both
    // as they were.
    if (!IsAcceptedConciseType(conciseType))
    {
        throw InvalidSQLTypeException(orvel_wstring(u"IllegalDescConciseType"));
    }
    // The same type again keeps the sizes set since. The description must
    // hold that type too: a TYPE or subcode written first does not make it so.
    if ((ConciseToVerboseType(conciseType) == m_type) &&
        (ConciseToIntervalCode(conciseType) == m_intervalCode) && (m_metadata->m_sqlType == conciseType))
    {
        // For example, writing SQL_VARCHAR again to a SQL_VARCHAR record of length 50 ends here
        // and the length stays 50; going on would put the type's default back.
        return;
    }
    SqlTypeMetadataFactory* factory = SqlTypeMetadataFactory::GetInstance();
    // The custom defaults are tried first; the standard ones apply only when that call reports
    // false.
    if (!factory->ResetCustomTypeDefaults(conciseType, *m_metadata))
    {
        factory->ResetTypeDefaults(conciseType, *m_metadata);
    }
    SetTypeFromConcise(conciseType);
}

// Differs from the writable set: the type names, radix, fixed precision flag and the two driver
// fields can only be read, while SQL_DESC_DATA_PTR can only be written. A field listed here needs
// an answer from WriteSqlTypeField or a case in GetField, or reading it throws.
bool ImplParamDescRecord::IsReadableField(int16_t fieldId)
{
    switch (fieldId)
    {
    case SQL_DESC_CONCISE_TYPE:
    case SQL_DESC_UNSIGNED:
    case SQL_DESC_FIXED_PREC_SCALE:
    case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_PARAMETER_TYPE:
    case SQL_DESC_TYPE:
    case SQL_DESC_LENGTH:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_NULLABLE:
    case SQL_DESC_NAME:
    case SQL_DESC_UNNAMED:
    case SQL_DESC_OCTET_LENGTH:
    case DESC_FIELD_ENCODING:
    case DESC_FIELD_DRIVER_ATTRIBUTE:
        return true;
    default:
        return false;
    }
}

// Each field accepted here has a case in SetField; one added to this list alone would end in that
// method's internal exception.
bool ImplParamDescRecord::IsWritableField(int16_t fieldId)
{
    switch (fieldId)
    {
    case SQL_DESC_CONCISE_TYPE:
    case SQL_DESC_UNSIGNED:
    case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_PARAMETER_TYPE:
    case SQL_DESC_TYPE:
    case SQL_DESC_LENGTH:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_NULLABLE:
    case SQL_DESC_DATA_PTR:
    case SQL_DESC_NAME:
    case SQL_DESC_UNNAMED:
    case SQL_DESC_OCTET_LENGTH:
        return true;
    default:
        return false;
    }
}

void ImplParamDescRecord::GetField(HandleDiagnostics* diagnostics, int16_t fieldId, void* value,
                                   int32_t bufferLength, int32_t* stringLength, bool lengthsInCharacters)
{
    const SqlTypeMetadata& metadata = *m_metadata;
    // Fields answered straight from the metadata are handled first; the switch below sees only
    // what this call declines.
    if (DescriptorFieldInfo::WriteSqlTypeField(diagnostics, metadata, fieldId, value, bufferLength,
                                               stringLength, lengthsInCharacters))
    {
        return;
    }
    // The verbose type is the same for a whole family, so these two comparisons cover all datetime
    // and interval types.
    const bool isTimeOrInterval = (SQL_DATETIME == m_type) || (SQL_INTERVAL == m_type);
    switch (fieldId)
    {
    case SQL_DESC_CASE_SENSITIVE:
        DescriptorFieldInfo::WriteNumber<int32_t>(value, stringLength, m_caseSensitive);
        return;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        // Exact numerics answer with their precision, the others with the stored length or
        // interval leading precision.
        DescriptorFieldInfo::WriteNumber<int32_t>(
            value, stringLength,
            metadata.m_isExactNumeric ? metadata.m_precision
                                      : static_cast<int32_t>(metadata.m_lengthOrIntervalPrecision));
        return;
    case SQL_DESC_PARAMETER_TYPE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, m_parameterType);
        return;
    case SQL_DESC_TYPE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, m_type);
        return;
    case SQL_DESC_LENGTH:
    {
        // Answers with the column size the metadata works out for its type, which need not be the
        // number stored as the length.
        const uint64_t columnSize =
            metadata.GetColumnSize(static_cast<uint32_t>(metadata.m_lengthOrIntervalPrecision));
        DescriptorFieldInfo::WriteNumber<uint64_t>(value, stringLength, static_cast<uint32_t>(columnSize));
        return;
    }
    case SQL_DESC_PRECISION:
    {
        // Types with no precision of their own answer with their length: a SQL_VARCHAR of length
        // 200 gives 200.
        const bool hasPrecision = metadata.m_isApproximateNumeric || metadata.m_isExactNumeric ||
                                  metadata.m_isDatetime || metadata.m_isInterval;
        DescriptorFieldInfo::WriteNumber<int16_t>(
            value, stringLength,
            hasPrecision ? metadata.m_precision : static_cast<int16_t>(metadata.m_lengthOrIntervalPrecision));
        return;
    }
    case SQL_DESC_SCALE:
        // For datetime and interval types the fractional digits are kept as the precision, so that
        // is what the scale reads as.
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength,
                                                  isTimeOrInterval ? metadata.m_precision : metadata.m_scale);
        return;
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, m_intervalCode);
        return;
    case SQL_DESC_NULLABLE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, m_nullable);
        return;
    case SQL_DESC_NAME:
        // The one case of this switch limited by the caller's buffer, hence the only one to pass
        // on the buffer length, the unit of lengths and the diagnostics.
        OrvelWStringHelper::CopyToBufferWithLength32(m_name, lengthsInCharacters, value, bufferLength,
                                                     stringLength, diagnostics);
        return;
    case SQL_DESC_UNNAMED:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, m_unnamed);
        return;
    case SQL_DESC_OCTET_LENGTH:
        DescriptorFieldInfo::WriteNumber<int64_t>(value, stringLength, metadata.m_octetLength);
        return;
    default:
        throw ODBCInternalException(orvel_wstring(u"InvalidDescFieldIdent"));
    }
}

void ImplParamDescRecord::SetField(int16_t fieldId, void* value, int32_t bufferLength)
{
    // Set before the value is looked at, so a write that is ignored or throws also counts as a
    // change.
    m_isChanged = true;
    SqlTypeMetadata& metadata = *m_metadata;
    const bool isTimeOrInterval = (SQL_DATETIME == m_type) || (SQL_INTERVAL == m_type);
    switch (fieldId)
    {
    case SQL_DESC_CONCISE_TYPE:
        SetConciseType(DescriptorFieldInfo::ReadNumber<int16_t>(value));
        return;
    case SQL_DESC_UNSIGNED:
        // Only the exact value SQL_TRUE makes the type unsigned; any other number makes it signed.
        metadata.SetUnsigned(SQL_TRUE == DescriptorFieldInfo::ReadNumber<int16_t>(value));
        return;
    case SQL_DESC_CASE_SENSITIVE:
        m_caseSensitive = DescriptorFieldInfo::ReadNumber<int32_t>(value);
        return;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        const int32_t precision = DescriptorFieldInfo::ReadNonNegative<int32_t>(fieldId, value);
        metadata.SetLengthOrIntervalPrecision(static_cast<uint64_t>(precision));
        // For a SQL_DECIMAL, writing 12 sets both numbers to 12. Datetime and interval types keep
        // their precision, which counts fractional digits, and approximate numerics keep theirs.
        if (!isTimeOrInterval && !metadata.m_isApproximateNumeric)
        {
            metadata.SetPrecision(static_cast<int16_t>(precision));
        }
        return;
    }
    case SQL_DESC_PARAMETER_TYPE:
        m_parameterType = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        return;
    case SQL_DESC_TYPE:
        SetVerboseType(DescriptorFieldInfo::ReadNumber<int16_t>(value));
        return;
    case SQL_DESC_LENGTH:
    {
        const uint64_t length = DescriptorFieldInfo::ReadNumber<uint64_t>(value);
        // The value is read as unsigned, so a caller's -1 arrives as 18446744073709551615 and is
        // refused by this upper bound.
        if (length > static_cast<uint64_t>(INT64_MAX))
        {
            DescriptorFieldInfo::RaiseValueOutOfRange(fieldId, length);
        }
        // An interval's length is its column size. Storing it as the other types do would
        // overwrite the leading precision, which shares that metadata field.
        if (SQL_INTERVAL == m_type)
        {
            metadata.m_columnSize = static_cast<int32_t>(length);
        }
        else
        {
            metadata.SetLengthOrIntervalPrecision(length);
        }
        if (!isTimeOrInterval && !metadata.m_isApproximateNumeric)
        {
            metadata.SetPrecision(static_cast<int16_t>(length));
        }
        return;
    }
    case SQL_DESC_PRECISION:
    {
        // The precision of an approximate numeric cannot be changed here: the write is dropped
        // without an error and the value is not even read.
        if (metadata.m_isApproximateNumeric)
        {
            return;
        }
        const int16_t precision = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        // The description refuses a negative precision of the types it
        // checks, with its own key; the others would take it as a length.
        const bool isChecked =
            metadata.m_isInterval || metadata.m_isTimeOrTimestamp || metadata.m_isExactNumeric;
        // For a SQL_VARCHAR, -1 stops here; cast to unsigned below it would become an enormous
        // length.
        if ((0 > precision) && !isChecked)
        {
            DescriptorFieldInfo::RaiseValueOutOfRange(fieldId, static_cast<int64_t>(precision));
        }
        // Goes before the scale and length are touched, so a negative precision refused by the
        // metadata leaves those two unchanged.
        metadata.SetPrecision(precision);
        // Precision and scale are one number for datetime and interval types: writing 3 to a
        // timestamp sets both to 3. For the rest the length follows instead, so a SQL_DECIMAL
        // given 12 also has length 12.
        if (isTimeOrInterval)
        {
            metadata.m_scale = precision;
        }
        else
        {
            metadata.SetLengthOrIntervalPrecision(static_cast<uint64_t>(precision));
        }
        return;
    }
    case SQL_DESC_SCALE:
    {
        const int16_t scale = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        metadata.m_scale = scale;
        // The counterpart of the precision case: GetField answers the scale of these types from
        // the precision, so a scale of 6 must be stored there too to be read back.
        if (isTimeOrInterval)
        {
            metadata.SetPrecision(scale);
        }
        return;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        // Only the subcode changes, not the metadata. That is why SetConciseType also compares the
        // metadata's type before it decides that nothing is new.
        m_intervalCode = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        return;
    case SQL_DESC_NULLABLE:
        m_nullable = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        return;
    case SQL_DESC_DATA_PTR:
        // The pointer is not stored. Writing this field asks for a check of the type against the
        // sizes set so far, so it belongs after them.
        ValidateConsistency(metadata.m_sqlType, metadata);
        return;
    case SQL_DESC_NAME:
    {
        // SQL_NTS is the one negative length accepted with a text pointer. With a null pointer the
        // length is not checked, as there is no text to measure.
        if ((nullptr != value) && (0 > bufferLength) && (SQL_NTS != bufferLength))
        {
            throw ErrorException(DIAG_HY090, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidStringLength"));
        }
        orvel_wstring name;
        Platform::GetInstance()->GetDriverManagerConverter()->ToWString(value, bufferLength, true, name);
        // A null result is stored as empty text, so a later read of the name copies an empty
        // string.
        m_name = name.IsNull() ? orvel_wstring(u"") : name;
        return;
    }
    case SQL_DESC_UNNAMED:
        m_unnamed = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        return;
    case SQL_DESC_OCTET_LENGTH:
    {
        metadata.m_octetLength = DescriptorFieldInfo::ReadNonNegative<int64_t>(fieldId, value);
        return;
    }
    default:
        throw ODBCInternalException(orvel_wstring(u"InvalidDescFieldIdent"));
    }
}

// Reading clears the mark: after several writes the first call returns true and the next returns
// false until SetField runs again.
bool ImplParamDescRecord::TakeChangedFlag()
{
    const bool wasChanged = m_isChanged;
    m_isChanged = false;
    return wasChanged;
}

// Name, case sensitivity, signedness and octet length are not compared, so records that differ
// only in those count as equal.
bool ImplParamDescRecord::Description::operator==(const Description& other) const
{
    return (m_sqlType == other.m_sqlType) && (m_length == other.m_length) &&
           (m_precision == other.m_precision) && (m_scale == other.m_scale) &&
           (m_parameterType == other.m_parameterType) && (m_nullable == other.m_nullable);
}

ImplParamDescRecord::Description ImplParamDescRecord::GetDescription() const
{
    const SqlTypeMetadata& metadata = *m_metadata;
    // Character and binary types are described by length alone, but SetField can still leave a
    // precision or scale in their metadata. Zeroing both keeps such leftovers out of the
    // comparison: a SQL_VARCHAR of length 50 with a scale of 2 written gives 50, 0, 0, the same as
    // one whose scale was never set.
    const bool isSizedByLength = SqlDataTypeUtilities::GetInstance()->IsCharacterOrBinary(metadata.m_sqlType);
    return {metadata.m_sqlType,
            metadata.m_lengthOrIntervalPrecision,
            isSizedByLength ? int16_t(0) : metadata.m_precision,
            isSizedByLength ? int16_t(0) : metadata.m_scale,
            m_parameterType,
            m_nullable};
}

} // namespace ODBC
} // namespace Orvel
