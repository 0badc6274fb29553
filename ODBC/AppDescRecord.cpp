/*
 * Holds one application descriptor record: the C type and layout of a bound buffer, as read and
 * changed through descriptor fields. Type, length, precision, scale, encoding and data pointer
 * live in a wrapper borrowed from CDataPool for the record's lifetime; the verbose type, interval
 * code and the length and indicator pointers are members of the record itself. Setting a concise
 * type resets the wrapper and then derives the verbose type, so the two stay in step. Setting the
 * data pointer first has the current type settings checked, so those fields should be set before
 * it.
 */
#include "ODBC/AppDescRecord.h"

#include <limits>

#include <sqlext.h>

#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/InvalidTypeException.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/CDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Highest EncodingType id.
constexpr uint32_t MAX_ENCODING_ID = 116;

} // namespace

// A new record starts as SQL_C_DEFAULT. The other methods dereference the wrapper without a null
// check, so they rely on Acquire having supplied one.
AppDescRecord::AppDescRecord() : m_dataWrapper(CDataPool::EnsureInstance()->Acquire(SQL_C_DEFAULT)) {}

AppDescRecord::~AppDescRecord()
{
    // GetInstance, unlike the constructor's EnsureInstance, may answer null. The wrapper is then
    // not handed back, since there is no pool to take it.
    CDataPool* pool = CDataPool::GetInstance();
    if (nullptr != pool)
    {
        pool->Release(m_dataWrapper);
    }
}

// Datetime and interval codes are not in this list; IsAcceptedConciseType adds them for concise
// types. A code outside the list still passes when it is a registered custom C type.
bool AppDescRecord::IsValidVerboseType(int16_t type) const
{
    switch (type)
    {
    case SQL_C_DEFAULT:
    case SQL_C_UTINYINT:
    case SQL_C_UBIGINT:
    case SQL_C_STINYINT:
    case SQL_C_SBIGINT:
    case SQL_C_ULONG:
    case SQL_C_USHORT:
    case SQL_C_SLONG:
    case SQL_C_SSHORT:
    case SQL_C_GUID:
    case SQL_C_WCHAR:
    case SQL_C_BIT:
    case SQL_C_TINYINT:
    case SQL_C_BINARY:
    case SQL_C_CHAR:
    case SQL_C_NUMERIC:
    case SQL_C_LONG:
    case SQL_C_SHORT:
    case SQL_C_FLOAT:
    case SQL_C_DOUBLE:
        return true;
    default:
        return IsCustomType(type);
    }
}

bool AppDescRecord::IsCustomType(int16_t code) const
{
    return SqlCDataTypeUtilities::GetInstance()->IsCustomCType(code);
}

bool AppDescRecord::IsAcceptedConciseType(int16_t conciseType) const
{
    // The SQL type tables can judge C codes here because ODBC gives the concise datetime and
    // interval types the same number on both sides: SQL_C_TYPE_TIMESTAMP and SQL_TYPE_TIMESTAMP
    // are both 93.
    SqlDataTypeUtilities* sqlTypes = SqlDataTypeUtilities::GetInstance();
    return IsValidVerboseType(conciseType) || sqlTypes->IsDatetime(conciseType) ||
           sqlTypes->IsInterval(conciseType);
}

void AppDescRecord::SetConciseType(int16_t conciseType)
{
    // Checked before anything changes, so a refused type leaves the wrapper and the verbose type
    // as they were.
    if (!IsAcceptedConciseType(conciseType))
    {
        throw InvalidCTypeException(orvel_wstring(u"IllegalDescConciseType"));
    }
    m_dataWrapper->Reset(conciseType);
    SetTypeFromConcise(conciseType);
}

// Lists the same fields as the switches in GetField and SetField. A field added to one belongs in
// all three, since those two throw "InvalidDescFieldIdent" for an id they lack.
bool AppDescRecord::IsRecordField(int16_t fieldId)
{
    switch (fieldId)
    {
    case SQL_DESC_CONCISE_TYPE:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_TYPE:
    case SQL_DESC_LENGTH:
    case SQL_DESC_OCTET_LENGTH_PTR:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_INDICATOR_PTR:
    case SQL_DESC_DATA_PTR:
    case SQL_DESC_OCTET_LENGTH:
    case DESC_FIELD_ENCODING:
        return true;
    default:
        return false;
    }
}

// Each field here is a number or a pointer of fixed size, so the buffer length is not used.
// Several fields share storage, and the type class decides which member answers.
void AppDescRecord::GetField(HandleDiagnostics*, int16_t fieldId, void* value, int32_t, int32_t* stringLength,
                             bool)
{
    const SqlCTypeMetadata& metadata = *m_dataWrapper->Metadata;
    const bool isNumeric = metadata.m_isApproximateNumeric || metadata.m_isExactNumeric;
    const bool isTimeOrInterval = metadata.m_isDatetime || metadata.m_isInterval;
    switch (fieldId)
    {
    case SQL_DESC_CONCISE_TYPE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, metadata.m_cType);
        return;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        DescriptorFieldInfo::WriteNumber<int32_t>(
            value, stringLength, isNumeric ? metadata.m_precision : static_cast<int32_t>(metadata.m_length));
        return;
    case SQL_DESC_NUM_PREC_RADIX:
        DescriptorFieldInfo::WriteNumber<int32_t>(value, stringLength, metadata.m_numPrecRadix);
        return;
    case SQL_DESC_TYPE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, m_type);
        return;
    // A numeric type answers its precision, other types their length: precision 10 reads as 10, a
    // character buffer with m_length 20 as 20.
    case SQL_DESC_LENGTH:
        DescriptorFieldInfo::WriteNumber<uint64_t>(
            value, stringLength,
            static_cast<uint64_t>(isNumeric ? static_cast<int64_t>(metadata.m_precision)
                                            : metadata.m_length));
        return;
    case SQL_DESC_OCTET_LENGTH_PTR:
        DescriptorFieldInfo::WriteNumber<SQLLEN*>(value, stringLength, m_octetLengthPtr);
        return;
    case SQL_DESC_PRECISION:
        DescriptorFieldInfo::WriteNumber<int16_t>(
            value, stringLength,
            (isNumeric || isTimeOrInterval) ? metadata.m_precision : static_cast<int16_t>(metadata.m_length));
        return;
    // Datetime and interval types keep their fractional seconds digits in m_precision, so SCALE
    // and PRECISION read the same value for them.
    case SQL_DESC_SCALE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength,
                                                  isTimeOrInterval ? metadata.m_precision : metadata.m_scale);
        return;
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        DescriptorFieldInfo::WriteNumber<int16_t>(value, stringLength, m_intervalCode);
        return;
    case SQL_DESC_INDICATOR_PTR:
        DescriptorFieldInfo::WriteNumber<SQLLEN*>(value, stringLength, m_indicatorPtr);
        return;
    case SQL_DESC_DATA_PTR:
        DescriptorFieldInfo::WriteNumber<void*>(value, stringLength, m_dataWrapper->Data);
        return;
    case SQL_DESC_OCTET_LENGTH:
        DescriptorFieldInfo::WriteNumber<int64_t>(value, stringLength, metadata.m_octetLength);
        return;
    case DESC_FIELD_ENCODING:
        DescriptorFieldInfo::WriteNumber<int32_t>(value, stringLength,
                                                  static_cast<int32_t>(metadata.m_encoding));
        return;
    default:
        throw ODBCInternalException(orvel_wstring(u"InvalidDescFieldIdent"));
    }
}

void AppDescRecord::SetField(int16_t fieldId, void* value, int32_t)
{
    SqlCTypeMetadata& metadata = *m_dataWrapper->Metadata;
    // For an interval, m_length is the leading field's precision and m_precision the seconds
    // precision, so they must be set apart. For other verbose types several setters below keep the
    // two equal.
    const bool isInterval = (SQL_INTERVAL == m_type);
    switch (fieldId)
    {
    case SQL_DESC_CONCISE_TYPE:
        SetConciseType(DescriptorFieldInfo::ReadNumber<int16_t>(value));
        return;
    // Setting 5 on an interval changes m_length alone, and PRECISION still reads the old seconds
    // digits; on another type both members become 5.
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    {
        const int32_t precision = DescriptorFieldInfo::ReadNonNegative<int32_t>(fieldId, value);
        metadata.m_length = precision;
        metadata.m_useSourceLength = false;
        if (!isInterval)
        {
            metadata.m_precision = static_cast<int16_t>(precision);
        }
        return;
    }
    case SQL_DESC_NUM_PREC_RADIX:
    {
        const int32_t radix = DescriptorFieldInfo::ReadNumber<int32_t>(value);
        // ODBC's radix values: 2 for approximate numerics, 10 for exact ones, 0 for types that are
        // not numeric.
        if ((0 != radix) && (2 != radix) && (10 != radix))
        {
            throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidNumPrecRadix"));
        }
        metadata.m_numPrecRadix = radix;
        return;
    }
    case SQL_DESC_TYPE:
        SetVerboseType(DescriptorFieldInfo::ReadNumber<int16_t>(value));
        return;
    case SQL_DESC_LENGTH:
    {
        const uint64_t length = DescriptorFieldInfo::ReadNumber<uint64_t>(value);
        // m_length is signed, so a value such as 2^63 would turn negative in the cast below; it is
        // rejected first.
        if (length > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        {
            DescriptorFieldInfo::RaiseValueOutOfRange(fieldId, length);
        }
        metadata.m_length = static_cast<int64_t>(length);
        if (!isInterval)
        {
            metadata.m_precision = static_cast<int16_t>(length);
        }
        return;
    }
    // For the pointer fields, value is itself the pointer to store, not the address of one; null
    // therefore clears the field.
    case SQL_DESC_OCTET_LENGTH_PTR:
        m_octetLengthPtr = static_cast<SQLLEN*>(value);
        return;
    case SQL_DESC_PRECISION:
    {
        const int16_t precision = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        metadata.m_precision = precision;
        metadata.m_useSourcePrecisionScale = false;
        // An interval mirrors its seconds precision into m_scale and leaves the leading precision
        // in m_length alone: setting 6 gives m_precision 6 and m_scale 6.
        if (isInterval)
        {
            metadata.m_scale = precision;
        }
        else
        {
            metadata.m_length = precision;
        }
        return;
    }
    case SQL_DESC_SCALE:
    {
        const int16_t scale = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        metadata.m_scale = scale;
        // The counterpart of the PRECISION case: an interval's scale is also its seconds
        // precision, so both members move together.
        if (isInterval)
        {
            metadata.m_precision = scale;
        }
        return;
    }
    case SQL_DESC_DATETIME_INTERVAL_CODE:
        m_intervalCode = DescriptorFieldInfo::ReadNumber<int16_t>(value);
        return;
    case SQL_DESC_INDICATOR_PTR:
        m_indicatorPtr = static_cast<SQLLEN*>(value);
        return;
    case SQL_DESC_DATA_PTR:
        // Runs before the pointer is stored, so if the check throws, the earlier binding stays in
        // place.
        ValidateConsistency(metadata.m_cType, metadata);
        m_dataWrapper->Data = value;
        return;
    case SQL_DESC_OCTET_LENGTH:
    {
        // It is the capacity of the application's buffer.
        metadata.m_octetLength = DescriptorFieldInfo::ReadNonNegative<int64_t>(fieldId, value);
        return;
    }
    case DESC_FIELD_ENCODING:
    {
        const uint32_t encoding = DescriptorFieldInfo::ReadNumber<uint32_t>(value);
        // The id is read as unsigned, so this one bound also refuses a negative value: -1 becomes
        // 4294967295. Without it the cast could yield an encoding outside the known ids.
        if (encoding > MAX_ENCODING_ID)
        {
            throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidEncodingType"));
        }
        metadata.m_encoding = static_cast<EncodingType>(encoding);
        return;
    }
    default:
        throw ODBCInternalException(orvel_wstring(u"InvalidDescFieldIdent"));
    }
}

} // namespace ODBC
} // namespace Orvel
