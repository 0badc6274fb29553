/*
 * Lists the data types: first a fixed set of standard ODBC types, then the codes in
 * m_userDataTypes. Move fills the single shared row m_row, through BuildStandardRow for a standard
 * type or InitializeUserDataType for a user type, and GetMetadata reads its cells from that row.
 * Between building and reporting, PrepareType may have a standard type skipped, reported once or
 * reported repeatedly. GetMetadata also applies rules by type, so a value stored in the row can
 * still be written as NULL.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtTypeInfoMetadataSource.h"

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IResult.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// ODBC SQL type codes of the standard list.
enum : int16_t
{
    TYPE_CHAR = 1,
    TYPE_NUMERIC = 2,
    TYPE_DECIMAL = 3,
    TYPE_INTEGER = 4,
    TYPE_SMALLINT = 5,
    TYPE_FLOAT = 6,
    TYPE_REAL = 7,
    TYPE_DOUBLE = 8,
    TYPE_DATE = 9,
    // Dates and times have two sets of codes, 9 to 11 for ODBC 2 applications and 91 to 93 for
    // ODBC 3. The constructor lists one set, while the code that builds and reads rows accepts
    // both.
    TYPE_TIME = 10,
    TYPE_TIMESTAMP = 11,
    TYPE_VARCHAR = 12,
    TYPE_DATE3 = 91,
    TYPE_TIME3 = 92,
    TYPE_TIMESTAMP3 = 93,
    TYPE_LONGVARCHAR = -1,
    TYPE_BINARY = -2,
    TYPE_VARBINARY = -3,
    TYPE_LONGVARBINARY = -4,
    TYPE_BIGINT = -5,
    TYPE_TINYINT = -6,
    TYPE_BIT = -7,
    TYPE_WCHAR = -8,
    TYPE_WVARCHAR = -9,
    TYPE_WLONGVARCHAR = -10,
    TYPE_GUID = -11,
    // The interval codes are contiguous, so BuildStandardRow recognises them by these two bounds.
    TYPE_INTERVAL_FIRST = 101,
    TYPE_INTERVAL_LAST = 113,
};

// The per-type values of a character or binary type.
void SetTextType(DSIExtTypeInfoRow& row, int32_t columnSize, const char16_t* createParams, bool isBinary)
{
    row.m_columnSize = columnSize;
    row.m_createParams = orvel_wstring(createParams);
    if (isBinary)
    {
        // Binary literals get a prefix alone; the suffix keeps the value that Reset gave it.
        row.m_literalPrefix = orvel_wstring(u"0x");
    }
    else
    {
        row.m_literalPrefix = orvel_wstring(u"'");
        row.m_literalSuffix = orvel_wstring(u"'");
    }
}

} // namespace

// The result is the ODBC SEARCHABLE code: 2 for every comparison except LIKE, 3 for LIKE as well.
// Whatever the tests do not catch, such as character types, gets 3.
int16_t DSIExtTypeInfoMetadataSource::GetSearchable(int16_t sqlType)
{
    const SqlDataTypeUtilities& types = *SqlDataTypeUtilities::GetInstance();
    // Numbers, BIT, GUID, intervals and binary values: every comparison but
    // LIKE.
    const bool isNumber = types.IsExactNumeric(sqlType) || types.IsInteger(sqlType) ||
                          types.IsApproximateNumeric(sqlType);
    return (isNumber || types.IsInterval(sqlType) || types.IsBinary(sqlType) || (TYPE_BIT == sqlType) ||
            (TYPE_GUID == sqlType))
               ? 2
               : 3;
}

bool DSIExtTypeInfoMetadataSource::IsCaseSensitive(int16_t sqlType)
{
    return SqlDataTypeUtilities::GetInstance()->IsCharacterOrWide(sqlType);
}

// The order of this list is the order in which Move reports the standard types. The bare numbers
// are the interval codes, each of 101 to 113 once. The odbc3 flag changes just the three date and
// time entries: 91, 92 and 93 when it is set, otherwise 9, 10 and 11.
DSIExtTypeInfoMetadataSource::DSIExtTypeInfoMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                           bool odbc3)
    : DSIMetadataSource(restrictions),
      m_standardTypes({TYPE_CHAR,
                       TYPE_BIGINT,
                       TYPE_BINARY,
                       TYPE_BIT,
                       TYPE_DECIMAL,
                       TYPE_DOUBLE,
                       TYPE_FLOAT,
                       TYPE_GUID,
                       TYPE_INTEGER,
                       103,
                       108,
                       109,
                       110,
                       104,
                       111,
                       112,
                       105,
                       113,
                       102,
                       106,
                       101,
                       107,
                       TYPE_LONGVARCHAR,
                       TYPE_LONGVARBINARY,
                       TYPE_NUMERIC,
                       TYPE_REAL,
                       TYPE_SMALLINT,
                       TYPE_TINYINT,
                       odbc3 ? int16_t(TYPE_DATE3) : int16_t(TYPE_DATE),
                       odbc3 ? int16_t(TYPE_TIME3) : int16_t(TYPE_TIME),
                       odbc3 ? int16_t(TYPE_TIMESTAMP3) : int16_t(TYPE_TIMESTAMP),
                       TYPE_VARBINARY,
                       TYPE_VARCHAR,
                       TYPE_WCHAR,
                       TYPE_WLONGVARCHAR,
                       TYPE_WVARCHAR})
{}

void DSIExtTypeInfoMetadataSource::BuildStandardRow(int16_t sqlType, DSIExtTypeInfoRow& row)
{
    const bool isInterval = (sqlType >= TYPE_INTERVAL_FIRST) && (sqlType <= TYPE_INTERVAL_LAST);
    // This first switch only checks the code, before the row is touched, so an unknown type throws
    // and leaves the row as it was. Intervals arrive at the default branch: 101 passes, 100
    // throws. A type added to the standard list also has to be accepted here.
    switch (sqlType)
    {
    case TYPE_CHAR:
    case TYPE_WCHAR:
    case TYPE_VARCHAR:
    case TYPE_WVARCHAR:
    case TYPE_LONGVARCHAR:
    case TYPE_WLONGVARCHAR:
    case TYPE_BINARY:
    case TYPE_VARBINARY:
    case TYPE_LONGVARBINARY:
    case TYPE_NUMERIC:
    case TYPE_DECIMAL:
    case TYPE_INTEGER:
    case TYPE_SMALLINT:
    case TYPE_FLOAT:
    case TYPE_REAL:
    case TYPE_DOUBLE:
    case TYPE_BIT:
    case TYPE_TINYINT:
    case TYPE_BIGINT:
    case TYPE_GUID:
    case TYPE_DATE:
    case TYPE_TIME:
    case TYPE_TIMESTAMP:
    case TYPE_DATE3:
    case TYPE_TIME3:
    case TYPE_TIMESTAMP3:
        break;
    default:
        if (!isInterval)
        {
            throw SEInvalidArgumentException("BuildStandardRow", "DSIExtTypeInfoMetadataSource", __LINE__);
        }
        break;
    }

    // The same row object is reused for one type after another. Without the reset, the quotes of a
    // character type would still be there on a following integer type.
    row.Reset();
    row.m_dataType = sqlType;
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    row.m_fixedPrecScale = metadata->m_isFixedPrecScale;
    row.m_unsignedAttribute = metadata->m_isUnsigned;
    row.m_typeName = metadata->m_typeName;
    row.m_localTypeName = metadata->m_localTypeName;
    row.m_userDataType = metadata->m_customTypeCode;
    row.m_numPrecRadix = metadata->m_numPrecRadix;
    row.m_bestMatch = true;
    row.m_searchable = GetSearchable(sqlType);
    row.m_caseSensitive = IsCaseSensitive(sqlType);
    // Approximate numbers take their size from the precision, other types from GetColumnSize.
    // Negative values become 0 before the cast to unsigned, where -1 would turn into a huge
    // number.
    const uint64_t columnSize =
        metadata->m_isApproximateNumeric
            ? static_cast<uint64_t>(metadata->m_precision < 0 ? 0 : metadata->m_precision)
            : metadata->GetColumnSize(static_cast<uint32_t>(
                  (metadata->m_lengthOrIntervalPrecision < 0) ? 0 : metadata->m_lengthOrIntervalPrecision));
    // The size is worked out in 64 bits but stored in 32, so anything above 2147483647 is cut to
    // that value instead of turning negative.
    row.m_columnSize = static_cast<int32_t>((columnSize > INT32_MAX) ? INT32_MAX : columnSize);
    // Intervals are complete at this point and keep the computed column size; the second switch
    // has nothing for them.
    if (isInterval)
    {
        row.m_intervalPrecision = static_cast<int16_t>(metadata->m_lengthOrIntervalPrecision);
        return;
    }

    // This switch runs after the general values are set because it overrides some of them.
    // VARCHAR, for example, ends with a column size of 510 whatever was computed above.
    switch (sqlType)
    {
    case TYPE_CHAR:
    case TYPE_WCHAR:
        SetTextType(row, 255, u"LENGTH", false);
        break;
    case TYPE_VARCHAR:
    case TYPE_WVARCHAR:
        SetTextType(row, 510, u"max length", false);
        break;
    case TYPE_LONGVARCHAR:
    case TYPE_WLONGVARCHAR:
        SetTextType(row, 65500, u"LENGTH", false);
        break;
    case TYPE_BINARY:
        SetTextType(row, 512, u"LENGTH", true);
        break;
    case TYPE_VARBINARY:
        SetTextType(row, 32767, u"max length", true);
        break;
    case TYPE_LONGVARBINARY:
        SetTextType(row, 2147483647, u"LENGTH", true);
        break;
    case TYPE_NUMERIC:
    case TYPE_DECIMAL:
        row.m_createParams = orvel_wstring(u"precision,scale");
        row.m_minimumScale = 0;
        // The largest scale is the precision found in the type's metadata, so scales run from 0 up
        // to all digits being fractional.
        row.m_maximumScale = metadata->m_precision;
        break;
    case TYPE_DATE:
    case TYPE_TIME:
    case TYPE_DATE3:
    case TYPE_TIME3:
        row.m_literalPrefix = orvel_wstring(u"'");
        row.m_literalSuffix = orvel_wstring(u"'");
        break;
    case TYPE_TIMESTAMP:
    case TYPE_TIMESTAMP3:
        // Timestamps replace the computed column size, whereas the date and time types above keep
        // theirs.
        row.m_columnSize = 29;
        row.m_literalPrefix = orvel_wstring(u"'");
        row.m_literalSuffix = orvel_wstring(u"'");
        break;
    default:
        // The integer, approximate, bit and GUID types.
        break;
    }
}

void DSIExtTypeInfoMetadataSource::CloseCursor()
{
    // Marking the walk as started matters: otherwise the next Move would set both positions back
    // to 0 and list everything again. With both positions at their ends, Move returns false.
    m_isStarted = true;
    m_isRepeat = false;
    m_standardPosition = m_standardTypes.size();
    m_userPosition = m_userDataTypes.size();
}

bool DSIExtTypeInfoMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_standardPosition = 0;
        m_userPosition = 0;
    }
    while (m_standardPosition < m_standardTypes.size())
    {
        // On a repeat the row is not rebuilt, so PrepareType receives it as the previous call left
        // it and can turn it into the next variant of the same type.
        if (!m_isRepeat)
        {
            BuildStandardRow(m_standardTypes[m_standardPosition], m_row);
        }
        const int32_t answer = PrepareType(m_row);
        if (TYPE_INFO_SKIP == answer)
        {
            // The repeat flag is cleared whenever the position advances, so that the next type is
            // built afresh rather than reported with the old row.
            m_isRepeat = false;
            ++m_standardPosition;
            continue;
        }
        if (TYPE_INFO_REPORT == answer)
        {
            m_isRepeat = false;
            ++m_standardPosition;
        }
        else
        {
            // Any answer other than skip or report returns the row but keeps the position. If a
            // type is answered first with a repeat and then with TYPE_INFO_REPORT, it yields two
            // rows before the walk moves on.
            m_isRepeat = true;
        }
        return true;
    }
    if (m_userPosition >= m_userDataTypes.size())
    {
        return false;
    }
    // The row is not reset here and may still hold the previous type's values, so
    // InitializeUserDataType has to set each field that matters. The position advances only
    // afterwards, so an exception leaves it on the same type.
    InitializeUserDataType(m_userDataTypes[m_userPosition], m_row);
    ++m_userPosition;
    return true;
}

// This implementation fills no row and raises an error, so a source that puts codes into
// m_userDataTypes needs its own version. With an empty list it is not called.
void DSIExtTypeInfoMetadataSource::InitializeUserDataType(uint16_t, DSIExtTypeInfoRow&)
{
    RaiseInvalidOperation("InitializeUserDataType", "DSIExtTypeInfoMetadataSource", __LINE__);
}

bool DSIExtTypeInfoMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                               int64_t maxSize)
{
    const SqlDataTypeUtilities* types = SqlDataTypeUtilities::GetInstance();
    const int16_t type = m_row.m_dataType;
    // Several numeric attributes below are written as NULL when the type is not a number, whatever
    // the row holds.
    const bool isNumber =
        types->IsApproximateNumeric(type) || types->IsExactNumeric(type) || types->IsInteger(type);
    switch (columnTag)
    {
    case TAG_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(type, data);
    case TAG_TYPE_NAME:
        return DSITypeUtilities::OutputWStringData(m_row.m_typeName, data, offset, maxSize);
    case TAG_COLUMN_SIZE:
        return DSIMetadataCellValue::WriteInteger(m_row.m_columnSize, data);
    case TAG_NUM_PREC_RADIX:
        // A radix of 0 marks a type without one and is written as NULL.
        return (0 == m_row.m_numPrecRadix) ? DSIMetadataCellValue::WriteNull(data)
                                           : DSIMetadataCellValue::WriteInteger(m_row.m_numPrecRadix, data);
    case TAG_NULLABLE:
        return DSIMetadataCellValue::WriteInteger(m_row.m_nullable, data);
    case TAG_SQL_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(SqlDataTypeUtilities::GetVerboseType(type), data);
    case TAG_SQL_DATETIME_SUB:
    {
        const int16_t code = SqlDataTypeUtilities::GetIntervalCode(type);
        // Code 0 means that the type has no datetime or interval subcode.
        return (0 == code) ? DSIMetadataCellValue::WriteNull(data) : DSIMetadataCellValue::WriteInteger(code, data);
    }
    case TAG_LITERAL_PREFIX:
        return DSITypeUtilities::OutputWStringData(m_row.m_literalPrefix, data, offset, maxSize);
    case TAG_LITERAL_SUFFIX:
        return DSITypeUtilities::OutputWStringData(m_row.m_literalSuffix, data, offset, maxSize);
    case TAG_CREATE_PARAMS:
        return DSITypeUtilities::OutputWStringData(m_row.m_createParams, data, offset, maxSize);
    case TAG_LOCAL_TYPE_NAME:
        return DSITypeUtilities::OutputWStringData(m_row.m_localTypeName, data, offset, maxSize);
    case TAG_CASE_SENSITIVE:
        // The row's flag counts for character types only; for other types the cell is 0 even if
        // PrepareType has set the flag.
        return DSIMetadataCellValue::WriteInteger(
            (types->IsCharacterOrWide(type) && m_row.m_caseSensitive) ? 1 : 0, data);
    case TAG_SEARCHABLE:
        return DSIMetadataCellValue::WriteInteger(m_row.m_searchable, data);
    case TAG_UNSIGNED_ATTRIBUTE:
        return isNumber ? DSIMetadataCellValue::WriteInteger(m_row.m_unsignedAttribute ? 1 : 0, data)
                        : DSIMetadataCellValue::WriteNull(data);
    case TAG_FIXED_PREC_SCALE:
        return DSIMetadataCellValue::WriteInteger(m_row.m_fixedPrecScale ? 1 : 0, data);
    case TAG_AUTO_UNIQUE_VALUE:
        // The value -1 stands for not known and becomes NULL; 0 and 1 are written as they are for
        // numbers.
        return (isNumber && (-1 != m_row.m_autoUniqueValue))
                   ? DSIMetadataCellValue::WriteInteger(m_row.m_autoUniqueValue, data)
                   : DSIMetadataCellValue::WriteNull(data);
    case TAG_MINIMUM_SCALE:
    case TAG_MAXIMUM_SCALE:
    {
        // Dates are absent from this list although times and timestamps are in it under both sets
        // of codes. A type outside the list gets NULL for both scales.
        const bool hasScale = types->IsExactNumeric(type) || types->IsInteger(type) || (TYPE_BIT == type) ||
                              (TYPE_TIME == type) || (TYPE_TIMESTAMP == type) || (TYPE_TIME3 == type) ||
                              (TYPE_TIMESTAMP3 == type);
        if (!hasScale)
        {
            return DSIMetadataCellValue::WriteNull(data);
        }
        return DSIMetadataCellValue::WriteInteger(
            (TAG_MINIMUM_SCALE == columnTag) ? m_row.m_minimumScale : m_row.m_maximumScale, data);
    }
    case TAG_INTERVAL_PRECISION:
        // Only BuildStandardRow's interval branch sets this precision for a standard type, so
        // other types report NULL rather than a leftover default.
        return types->IsInterval(type) ? DSIMetadataCellValue::WriteInteger(m_row.m_intervalPrecision, data)
                                       : DSIMetadataCellValue::WriteNull(data);
    case TAG_USER_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(m_row.m_userDataType, data);
    case TAG_BEST_MATCH:
        return DSIMetadataCellValue::WriteInteger(m_row.m_bestMatch ? 1 : 0, data);
    case TAG_IS_LONG:
    case TAG_IS_FIXEDLENGTH:
    case TAG_TABLE_GUID:
    case TAG_TYPELIB:
    case TAG_VERSION:
        return DSIMetadataCellValue::WriteNull(data);
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
