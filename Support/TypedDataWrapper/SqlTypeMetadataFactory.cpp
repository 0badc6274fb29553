/*
 * Builds the description of an ODBC SQL type from a table with one row of defaults per type code.
 * A request for new metadata goes first to the custom hook, then to a cached prototype that is
 * copied, and only then to a full set-up from the row, which may also fill the cache. Re-typing
 * existing metadata runs the same set-up on a copy and then puts back those old sizes that the new
 * type keeps. The database encodings are process-wide atomics read during set-up, so they are best
 * set before metadata is made: a later change does not reach existing objects.
 */
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <atomic>
#include <utility>
#include <vector>

#include <sqlext.h>

#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/ServiceInstance.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace Support {

namespace {

// Both encodings stay 0 until their setters are called. They are atomic because metadata may be
// made on one thread while another sets them.
std::atomic<EncodingType> s_databaseCharEncoding{0};
std::atomic<EncodingType> s_databaseWCharEncoding{0};

// Which constant text a row stores.
enum class Text
{
    EMPTY,
    QUOTE,
    HEX_PREFIX,
    LENGTH,
    MAX_LENGTH,
    PRECISION_SCALE,
    PRECISION,
};

// Returns a reference to a shared constant, so setting up a type does not build these strings
// anew. A value without a case of its own gives the empty text.
const orvel_wstring& TextOf(Text text)
{
    switch (text)
    {
    case Text::QUOTE:
        return TypeStrings::Quote();
    case Text::HEX_PREFIX:
        return TypeStrings::HexPrefix();
    case Text::LENGTH:
        return TypeStrings::Length();
    case Text::MAX_LENGTH:
        return TypeStrings::MaxLength();
    case Text::PRECISION_SCALE:
        return TypeStrings::PrecisionScale();
    case Text::PRECISION:
        return TypeStrings::Precision();
    case Text::EMPTY:
    default:
        return TypeStrings::Empty();
    }
}

// Tells where the unsigned flag of a type comes from. SIGNED and UNSIGNED fix it in the row,
// whatever the caller asks for; ARGUMENT lets the caller decide.
enum class Signedness
{
    SIGNED,
    UNSIGNED,
    ARGUMENT, // the integer types: ApplySignedness with the caller's flag
};

// Type-class flags of a row.
enum : uint32_t
{
    // The flags are single bits, so a row can combine them, as WLONGVARCHAR does with F_WIDE |
    // F_LONG. The set-up unfolds them into the separate booleans of the metadata.
    F_NONE = 0,
    F_APPROXIMATE = 1u << 0,
    F_BINARY = 1u << 1,
    F_CHARACTER = 1u << 2,
    F_DATETIME = 1u << 3,
    F_EXACT = 1u << 4,
    F_INTEGER = 1u << 5,
    F_INTERVAL = 1u << 6,
    F_LONG = 1u << 7,
    F_TIME_OR_TIMESTAMP = 1u << 8,
    F_WIDE = 1u << 9,
};

// A size not written by the set-up: new metadata keeps 0, re-typed metadata
// its previous value.
constexpr int32_t KEEP = -1;

// The defaults of one ODBC SQL type code.
struct SqlTypeRow
{
    // The search key of FindRow. Each code must stand in the table once, since the first match
    // wins.
    int16_t m_sqlType;
    TDWType m_tdwType; // the signed id for the integer types
    const char16_t* m_typeName;
    const char16_t* m_localTypeName; // nullptr for the integers (ApplySignedness names them)
    Text m_createParams;
    Text m_prefix;
    Text m_suffix;
    // This and the next two sizes may be KEEP. NUMERIC, for example, keeps its column size because
    // GetColumnSize works it out from the precision.
    int32_t m_octetLength;
    int32_t m_columnSize;
    // For timestamps this agrees with the computed size: precision 6 gives 20 + 6 = 26, the number
    // in the row.
    int32_t m_displaySize;
    // A negative value means that the set-up does not write it. BIGINT uses -1 so that the 19 or
    // 20 from ApplySignedness stands; 0 is an ordinary value and is written.
    int16_t m_precision;
    // For the interval rows this is the leading precision, 2, because both meanings share one
    // metadata field.
    int32_t m_length;
    // The base in which the precision counts: 10 for decimal digits, 2 for bits as in REAL's 24
    // and DOUBLE's 53, and 0 where no radix applies.
    int32_t m_radix;
    Signedness m_signedness;
    bool m_wideEncoding;
    uint32_t m_flags;
};

// clang-format off
const SqlTypeRow SQL_TYPE_ROWS[] = {
    { SQL_CHAR, TDW_SQL_CHAR, u"CHAR", u"CHAR", Text::LENGTH, Text::QUOTE, Text::QUOTE, KEEP, KEEP, KEEP, 1, 1, 0, Signedness::UNSIGNED, false, F_CHARACTER },
    { SQL_VARCHAR, TDW_SQL_VARCHAR, u"VARCHAR", u"VARCHAR", Text::LENGTH, Text::QUOTE, Text::QUOTE, KEEP, KEEP, KEEP, 1, 1, 0, Signedness::UNSIGNED, false, F_CHARACTER },
    { SQL_LONGVARCHAR, TDW_SQL_LONGVARCHAR, u"LONGVARCHAR", u"LONGVARCHAR", Text::LENGTH, Text::QUOTE, Text::QUOTE, KEEP, KEEP, KEEP, 1, 1, 0, Signedness::UNSIGNED, false, F_CHARACTER | F_LONG },
    { SQL_WCHAR, TDW_SQL_WCHAR, u"WCHAR", u"WCHAR", Text::MAX_LENGTH, Text::QUOTE, Text::QUOTE, KEEP, KEEP, KEEP, 0, 0, 0, Signedness::UNSIGNED, true, F_WIDE },
    { SQL_WVARCHAR, TDW_SQL_WVARCHAR, u"WVARCHAR", u"WVARCHAR", Text::LENGTH, Text::QUOTE, Text::QUOTE, KEEP, KEEP, KEEP, 0, 0, 0, Signedness::UNSIGNED, true, F_WIDE },
    { SQL_WLONGVARCHAR, TDW_SQL_WLONGVARCHAR, u"WLONGVARCHAR", u"WLONGVARCHAR", Text::LENGTH, Text::QUOTE, Text::QUOTE, KEEP, KEEP, KEEP, 0, 0, 0, Signedness::UNSIGNED, true, F_WIDE | F_LONG },
    { SQL_BIT, TDW_SQL_BIT, u"BIT", u"BIT", Text::EMPTY, Text::EMPTY, Text::EMPTY, 1, 1, 1, 1, 1, 0, Signedness::UNSIGNED, false, F_NONE },
    { SQL_BINARY, TDW_SQL_BINARY, u"BINARY", u"BINARY", Text::LENGTH, Text::HEX_PREFIX, Text::EMPTY, KEEP, KEEP, KEEP, 1, 1, 0, Signedness::UNSIGNED, false, F_BINARY },
    { SQL_VARBINARY, TDW_SQL_VARBINARY, u"VARBINARY", u"VARBINARY", Text::LENGTH, Text::HEX_PREFIX, Text::EMPTY, KEEP, KEEP, KEEP, 1, 1, 0, Signedness::UNSIGNED, false, F_BINARY },
    { SQL_LONGVARBINARY, TDW_SQL_LONGVARBINARY, u"LONGVARBINARY", u"LONGVARBINARY", Text::LENGTH, Text::HEX_PREFIX, Text::EMPTY, KEEP, KEEP, KEEP, 1, 1, 0, Signedness::UNSIGNED, false, F_BINARY | F_LONG },
    { SQL_NUMERIC, TDW_SQL_NUMERIC, u"NUMERIC", u"NUMERIC", Text::PRECISION_SCALE, Text::EMPTY, Text::EMPTY, 40, KEEP, KEEP, 38, 38, 10, Signedness::SIGNED, false, F_EXACT },
    { SQL_DECIMAL, TDW_SQL_DECIMAL, u"DECIMAL", u"DECIMAL", Text::PRECISION_SCALE, Text::EMPTY, Text::EMPTY, 40, KEEP, KEEP, 38, 38, 10, Signedness::SIGNED, false, F_EXACT },
    // Integers: ApplySignedness sets the id, local name and the signed /
    // unsigned sizes (display size; BIGINT column size and precision).
    { SQL_TINYINT, TDW_SQL_STINYINT, u"TINYINT", nullptr, Text::EMPTY, Text::EMPTY, Text::EMPTY, 1, 3, KEEP, 3, 3, 10, Signedness::ARGUMENT, false, F_INTEGER },
    { SQL_SMALLINT, TDW_SQL_SSMALLINT, u"SMALLINT", nullptr, Text::EMPTY, Text::EMPTY, Text::EMPTY, 2, 5, KEEP, 5, 5, 10, Signedness::ARGUMENT, false, F_INTEGER },
    { SQL_INTEGER, TDW_SQL_SINTEGER, u"INTEGER", nullptr, Text::EMPTY, Text::EMPTY, Text::EMPTY, 4, 10, KEEP, 10, 10, 10, Signedness::ARGUMENT, false, F_INTEGER },
    { SQL_BIGINT, TDW_SQL_SBIGINT, u"BIGINT", nullptr, Text::EMPTY, Text::EMPTY, Text::EMPTY, 8, KEEP, 20, -1, 19, 10, Signedness::ARGUMENT, false, F_INTEGER },
    { SQL_REAL, TDW_SQL_REAL, u"REAL", u"REAL", Text::EMPTY, Text::EMPTY, Text::EMPTY, 4, 7, 14, 24, 14, 2, Signedness::SIGNED, false, F_APPROXIMATE },
    { SQL_FLOAT, TDW_SQL_FLOAT, u"FLOAT", u"FLOAT", Text::EMPTY, Text::EMPTY, Text::EMPTY, 8, 15, 24, 53, 24, 2, Signedness::SIGNED, false, F_APPROXIMATE },
    { SQL_DOUBLE, TDW_SQL_DOUBLE, u"DOUBLE", u"DOUBLE", Text::EMPTY, Text::EMPTY, Text::EMPTY, 8, 15, 24, 53, 24, 2, Signedness::SIGNED, false, F_APPROXIMATE },
    { SQL_DATE, TDW_SQL_TYPE_DATE, u"DATE", u"DATE", Text::EMPTY, Text::QUOTE, Text::QUOTE, 6, 10, 10, 0, 10, 0, Signedness::UNSIGNED, false, F_DATETIME },
    { SQL_TYPE_DATE, TDW_SQL_TYPE_DATE, u"TYPE_DATE", u"TYPE_DATE", Text::EMPTY, Text::QUOTE, Text::QUOTE, 6, 10, 10, 0, 10, 0, Signedness::UNSIGNED, false, F_DATETIME },
    { SQL_TIME, TDW_SQL_TYPE_TIME, u"TIME", u"TIME", Text::EMPTY, Text::QUOTE, Text::QUOTE, 6, 8, 8, 0, 8, 0, Signedness::UNSIGNED, false, F_DATETIME | F_TIME_OR_TIMESTAMP },
    { SQL_TYPE_TIME, TDW_SQL_TYPE_TIME, u"TYPE_TIME", u"TYPE_TIME", Text::EMPTY, Text::QUOTE, Text::QUOTE, 6, 8, 8, 0, 8, 0, Signedness::UNSIGNED, false, F_DATETIME | F_TIME_OR_TIMESTAMP },
    { SQL_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP, u"TIMESTAMP", u"TIMESTAMP", Text::EMPTY, Text::QUOTE, Text::QUOTE, 16, 26, 26, 6, 26, 0, Signedness::UNSIGNED, false, F_DATETIME | F_TIME_OR_TIMESTAMP },
    { SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP, u"TYPE_TIMESTAMP", u"TYPE_TIMESTAMP", Text::EMPTY, Text::QUOTE, Text::QUOTE, 16, 26, 26, 6, 26, 0, Signedness::UNSIGNED, false, F_DATETIME | F_TIME_OR_TIMESTAMP },
    { SQL_GUID, TDW_SQL_GUID, u"GUID", u"GUID", Text::EMPTY, Text::EMPTY, Text::EMPTY, 16, 36, 36, 16, 36, 0, Signedness::UNSIGNED, false, F_NONE },
    { 0, TDW_SQL_NOTYPE, u"", u"", Text::EMPTY, Text::EMPTY, Text::EMPTY, KEEP, KEEP, KEEP, 1, 1, 0, Signedness::UNSIGNED, false, F_NONE },
    // Intervals: leading precision 2, fractional precision 6 with seconds.
    { SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR, u"INTERVAL_YEAR", u"INTERVAL_YEAR", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH, u"INTERVAL_MONTH", u"INTERVAL_MONTH", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY, u"INTERVAL_DAY", u"INTERVAL_DAY", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR, u"INTERVAL_HOUR", u"INTERVAL_HOUR", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE, u"INTERVAL_MINUTE", u"INTERVAL_MINUTE", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND, u"INTERVAL_SECOND", u"INTERVAL_SECOND", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 6, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH, u"INTERVAL_YEAR_TO_MONTH", u"INTERVAL_YEAR_TO_MONTH", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR, u"INTERVAL_DAY_TO_HOUR", u"INTERVAL_DAY_TO_HOUR", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE, u"INTERVAL_DAY_TO_MINUTE", u"INTERVAL_DAY_TO_MINUTE", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND, u"INTERVAL_DAY_TO_SECOND", u"INTERVAL_DAY_TO_SECOND", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 6, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, u"INTERVAL_HOUR_TO_MINUTE", u"INTERVAL_HOUR_TO_MINUTE", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 0, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND, u"INTERVAL_HOUR_TO_SECOND", u"INTERVAL_HOUR_TO_SECOND", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 6, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
    { SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, u"INTERVAL_MINUTE_TO_SECOND", u"INTERVAL_MINUTE_TO_SECOND", Text::PRECISION, Text::EMPTY, Text::EMPTY, 34, KEEP, KEEP, 6, 2, 0, Signedness::UNSIGNED, false, F_INTERVAL },
};
// clang-format on

const SqlTypeRow* FindRow(int16_t sqlType)
{
    // Returns a pointer into the table itself, never to a copy, because callers subtract the
    // table's start from it to get the row's index.
    for (const SqlTypeRow& row : SQL_TYPE_ROWS)
    {
        if (row.m_sqlType == sqlType)
        {
            return &row;
        }
    }
    return nullptr;
}

// The names of every row and of the signed and unsigned integers as strings,
// made once: metadata copies share their texts. Never destroyed: metadata may
// still be made on another thread at process exit.
struct RowNames
{
    orvel_wstring m_typeName;
    orvel_wstring m_localTypeName; // NULL where the row has none
};

// The row must be an element of SQL_TYPE_ROWS: its distance from the start of the table is the
// index into the names. A copied row would give a meaningless index.
const RowNames& NamesOf(const SqlTypeRow& row)
{
    // The language runs this initializer once even when several threads arrive together, and the
    // finished list is only read afterwards.
    static const std::vector<RowNames>* const s_names = [] {
        std::vector<RowNames>* names = new std::vector<RowNames>();
        for (const SqlTypeRow& each : SQL_TYPE_ROWS)
        {
            // The integer rows have no local name, and the null pointer must not reach the
            // string's character constructor. The entry is still added, so that names and rows
            // keep the same positions.
            names->push_back({orvel_wstring(each.m_typeName), (nullptr == each.m_localTypeName)
                                                                  ? orvel_wstring()
                                                                  : orvel_wstring(each.m_localTypeName)});
        }
        return names;
    }();
    return (*s_names)[static_cast<size_t>(&row - SQL_TYPE_ROWS)];
}

// The local type names of the integer types, unsigned then signed.
enum IntegerName
{
    // The enumerators are indexes into the array in NameOf, so a new or moved name must be changed
    // in both places.
    UTINYINT,
    STINYINT,
    USMALLINT,
    SSMALLINT,
    UINTEGER,
    SINTEGER,
    UBIGINT,
    SBIGINT,
};

const orvel_wstring& NameOf(IntegerName name)
{
    static const orvel_wstring* const s_names = new orvel_wstring[8]{
        orvel_wstring(u"UTINYINT"),  orvel_wstring(u"STINYINT"), orvel_wstring(u"USMALLINT"),
        orvel_wstring(u"SSMALLINT"), orvel_wstring(u"UINTEGER"), orvel_wstring(u"SINTEGER"),
        orvel_wstring(u"UBIGINT"),   orvel_wstring(u"SBIGINT")};
    return s_names[name];
}

// Ready-made metadata per row, signedness and attached-buffer flag (0 or 1):
// new metadata of a served type is a copy, sharing the texts. Made on first
// use and never destroyed (metadata may still be made on another thread at
// process exit). A prototype made under other database encodings is passed
// over, never replaced: a copy in use elsewhere may still read it.
constexpr size_t ROW_COUNT = sizeof(SQL_TYPE_ROWS) / sizeof(SQL_TYPE_ROWS[0]);
// The indexes are the row, then 1 for unsigned, then the attached-buffer flag. Static storage
// starts every slot as null, which means that no prototype has been made yet.
std::atomic<const SqlTypeMetadata*> s_prototypes[ROW_COUNT][2][2];

[[noreturn]] void RaiseTypeNotSupported(int16_t sqlType)
{
    std::vector<orvel_wstring> parameters;
    // The message gets the type's name first and then its numeric code.
    parameters.push_back(SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType));
    parameters.push_back(NumberConverter::ConvertInt16ToWString(sqlType));
    throw SupportException(SupportError::SQLTypeNotSupported, parameters);
}

} // namespace

SqlTypeMetadataFactory::~SqlTypeMetadataFactory() = default;

// This default knows no custom types. The null result sends MakeNewSqlTypeMetadata on to the
// table; a subclass returns an object to take over a code.
AutoPtr<SqlTypeMetadata> SqlTypeMetadataFactory::CreateNewCustomSqlTypeMetadata(int16_t, bool, int32_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

// This default leaves the metadata untouched and answers false, as it has no custom type to reset.
bool SqlTypeMetadataFactory::ResetCustomTypeDefaults(int16_t, SqlTypeMetadata&)
{
    return false;
}

// False means declined, upon which SqlTypeMetadata::SetUnsigned calls ApplySignedness itself. A
// subclass that returns true must have made the whole change, the flag included.
bool SqlTypeMetadataFactory::SetCustomUnsigned(SqlTypeMetadata&, bool)
{
    return false;
}

// Returns an object of the caller's own in every case, never the shared prototype, so the caller
// may change it freely. An unknown code that the hook does not claim raises an exception.
AutoPtr<SqlTypeMetadata> SqlTypeMetadataFactory::MakeNewSqlTypeMetadata(int16_t sqlType, bool isUnsigned,
                                                                        int32_t usesAttachedBuffer)
{
    AutoPtr<SqlTypeMetadata> metadata =
        CreateNewCustomSqlTypeMetadata(sqlType, isUnsigned, usesAttachedBuffer);
    // A custom object is returned as the hook made it. It is neither stored as a prototype nor
    // passed through the table's set-up.
    if (!metadata.IsNull())
    {
        return metadata;
    }
    const SqlTypeRow* row = FindRow(sqlType);
    // The buffer flag is used as an array index below, so only 0 and 1 may go on. Any other value
    // gets a plain set-up without the cache, and an unknown code gets its exception from that
    // set-up.
    if ((nullptr == row) || ((0 != usesAttachedBuffer) && (1 != usesAttachedBuffer)))
    {
        metadata.Reset(new SqlTypeMetadata());
        SetupSqlTypeMetadata(*metadata, sqlType, isUnsigned, usesAttachedBuffer);
        return metadata;
    }
    std::atomic<const SqlTypeMetadata*>& slot =
        s_prototypes[static_cast<size_t>(row - SQL_TYPE_ROWS)][isUnsigned ? 1 : 0][usesAttachedBuffer];
    // Acquire pairs with the release half of the exchange below: a thread that sees the pointer
    // also sees the fully written object behind it.
    const SqlTypeMetadata* prototype = slot.load(std::memory_order_acquire);
    // This must pick the encoding by the same rule as SetupSqlTypeMetadata. If the two differed,
    // prototypes would fail the comparison below and every request would take the slow path.
    const EncodingType encoding = row->m_wideEncoding ? GetDatabaseWCharEncoding() : GetDatabaseCharEncoding();
    // The prototype's own encoding is compared, not a remembered setting, so the test holds even
    // if the encoding changed while that prototype was being made. After a change, requests for an
    // already filled slot are set up from the row each time, until the old encoding is back.
    if ((nullptr != prototype) && (prototype->m_encoding == encoding))
    {
        metadata.Reset(new SqlTypeMetadata(*prototype));
        return metadata;
    }
    metadata.Reset(new SqlTypeMetadata());
    SetupSqlTypeMetadata(*metadata, sqlType, isUnsigned, usesAttachedBuffer);
    if (nullptr == prototype)
    {
        // The cache gets a second copy because the first goes to the caller, who may change it
        // through setters or public fields. A published prototype must never change, since other
        // threads copy it without a lock.
        const SqlTypeMetadata* made = new SqlTypeMetadata(*metadata);
        // The exchange succeeds only while the slot is still null, so of several threads arriving
        // together one publishes its copy and the others drop theirs. The losers' callers still
        // get a complete object.
        if (!slot.compare_exchange_strong(prototype, made, std::memory_order_acq_rel))
        {
            delete made; // another thread's is in place
        }
    }
    return metadata;
}

// Writes one row's defaults over new or already used metadata. What the row marks as KEEP is left
// as it was, which is how re-typed metadata can retain an earlier size.
void SqlTypeMetadataFactory::SetupSqlTypeMetadata(SqlTypeMetadata& metadata, int16_t sqlType, bool isUnsigned,
                                                  int32_t usesAttachedBuffer)
{
    const SqlTypeRow* row = FindRow(sqlType);
    // The check comes before the first write, so an unknown code leaves the metadata unchanged.
    if (nullptr == row)
    {
        RaiseTypeNotSupported(sqlType);
    }

    // This must be set before ApplySignedness runs, because that method switches on the type code.
    metadata.m_sqlType = sqlType;
    metadata.m_verboseType = SqlDataTypeUtilities::GetVerboseType(sqlType);
    metadata.m_customTypeCode = 0;
    metadata.ClearTypeClassFlags();
    metadata.m_isUnsigned = true;
    metadata.m_intervalCode = SqlDataTypeUtilities::GetIntervalCode(sqlType);

    // For the integers this is the signed id, which ApplySignedness replaces below when the
    // unsigned type is wanted. Writing it after that call would undo the choice.
    metadata.m_tdwType = row->m_tdwType;
    const RowNames& names = NamesOf(*row);
    metadata.m_typeName = names.m_typeName;
    // The integer rows are skipped here because their local name depends on the sign, and
    // ApplySignedness supplies it.
    if (nullptr != row->m_localTypeName)
    {
        metadata.m_localTypeName = names.m_localTypeName;
    }
    metadata.m_createParams = TextOf(row->m_createParams);
    metadata.m_literalPrefix = TextOf(row->m_prefix);
    metadata.m_literalSuffix = TextOf(row->m_suffix);

    // The signedness first: for the integers it also sets the sizes that
    // differ between the signed and the unsigned type.
    if (Signedness::ARGUMENT == row->m_signedness)
    {
        ApplySignedness(metadata, isUnsigned);
    }
    else
    {
        // For these rows the isUnsigned argument has no effect: DECIMAL is signed and VARCHAR
        // unsigned either way.
        metadata.m_isUnsigned = (Signedness::UNSIGNED == row->m_signedness);
    }

    // The sizes follow ApplySignedness, and KEEP protects what it wrote. An unsigned TINYINT keeps
    // its display size of 3, while its octet length 1 and column size 3 come from the row.
    if (KEEP != row->m_octetLength)
    {
        metadata.m_octetLength = row->m_octetLength;
    }
    if (KEEP != row->m_columnSize)
    {
        metadata.m_columnSize = row->m_columnSize;
    }
    if (KEEP != row->m_displaySize)
    {
        metadata.m_displaySize = row->m_displaySize;
    }
    if (0 <= row->m_precision)
    {
        // Written directly: the row's defaults are within every type's range,
        // and the octet length of the exact numerics is the row's.
        metadata.m_precision = row->m_precision;
    }
    metadata.m_scale = 0;
    // This overwrites any length set earlier, as the lines around it do for scale and precision.
    // ResetTypeDefaults therefore saves all three before it calls the set-up.
    metadata.m_lengthOrIntervalPrecision = row->m_length;
    metadata.m_numPrecRadix = row->m_radix;
    metadata.m_isFixedPrecScale = false;
    // Types that are not character data receive the CHAR encoding as well, so the comparison with
    // a cached prototype works alike for every row.
    metadata.m_encoding = row->m_wideEncoding ? GetDatabaseWCharEncoding() : GetDatabaseCharEncoding();
    metadata.m_hasWideEncoding = row->m_wideEncoding;

    const uint32_t flags = row->m_flags;
    metadata.m_isApproximateNumeric = (0 != (flags & F_APPROXIMATE));
    metadata.m_isBinary = (0 != (flags & F_BINARY));
    metadata.m_isCharacter = (0 != (flags & F_CHARACTER));
    metadata.m_isDatetime = (0 != (flags & F_DATETIME));
    metadata.m_isExactNumeric = (0 != (flags & F_EXACT));
    metadata.m_isInteger = (0 != (flags & F_INTEGER));
    metadata.m_isInterval = (0 != (flags & F_INTERVAL));
    metadata.m_isLong = (0 != (flags & F_LONG));
    metadata.m_isTimeOrTimestamp = (0 != (flags & F_TIME_OR_TIMESTAMP));
    metadata.m_isWideCharacter = (0 != (flags & F_WIDE));

    const bool isCharacterOrBinary = (0 != (flags & (F_CHARACTER | F_WIDE | F_BINARY)));
    // Other types store 0 whatever was asked, so their prototypes for flag 0 and flag 1 hold the
    // same content in two slots.
    metadata.m_usesAttachedBuffer = isCharacterOrBinary ? usesAttachedBuffer : 0;

    // Derived from the flags assigned just above, so it must come after them. TIME and TIMESTAMP
    // count as having a precision; DATE does not, because its row lacks F_TIME_OR_TIMESTAMP.
    metadata.m_hasPrecision = metadata.m_isApproximateNumeric || metadata.m_isExactNumeric ||
                              metadata.m_isTimeOrTimestamp || metadata.m_isInterval;
}

// Turns existing metadata into another SQL type. The set-up resets everything to the new type's
// defaults, and the switch then decides which of the old length, precision and scale are put back.
void SqlTypeMetadataFactory::ResetTypeDefaults(int16_t sqlType, SqlTypeMetadata& metadata)
{
    // Work on a copy so that a code that cannot be served leaves the metadata
    // as it was, never half re-typed.
    SqlTypeMetadata work(metadata);
    // These must be read before the set-up, which replaces all three with the row's values.
    const uint64_t length = static_cast<uint64_t>(work.m_lengthOrIntervalPrecision);
    const int16_t scale = work.m_scale;
    const int16_t precision = work.m_precision;

    // Metadata without a type yet has no sign worth keeping, so TINYINT starts unsigned and
    // everything else signed. Otherwise the old flag carries over: metadata of an unsigned type
    // such as VARCHAR, re-typed to INTEGER, becomes the unsigned integer.
    const bool isUnsigned = (TDW_SQL_NOTYPE == work.m_tdwType) ? (SQL_TINYINT == sqlType) : work.m_isUnsigned;
    SetupSqlTypeMetadata(work, sqlType, isUnsigned, work.m_usesAttachedBuffer);

    switch (sqlType)
    {
    case SQL_WLONGVARCHAR:
    case SQL_WVARCHAR:
    case SQL_WCHAR:
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_LONGVARCHAR:
    case SQL_INTEGER:
    case SQL_SMALLINT:
        // Length, precision and scale all survive here: a length of 50 is still 50 after re-typing
        // to WVARCHAR. The old precision also replaces the 19 or 20 that the set-up gave a BIGINT.
        // None of these types is range-checked by the setters, so nothing is raised.
        work.SetLengthOrIntervalPrecision(length);
        work.SetPrecision(precision);
        work.m_scale = scale;
        break;
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        // Only the length is put back. The precision stays the row's, 6 for the timestamps and 0
        // for the others, and the scale stays 0.
        work.SetLengthOrIntervalPrecision(length);
        break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Nothing is put back: the type starts again at precision 38, scale 0 and octet length 40.
        break;
    case 0:
        // Code 0 has a row, so the set-up accepts it and new metadata can be made for it, but
        // existing metadata cannot be re-typed to it. The call does not return, so no break is
        // needed.
        RaiseTypeNotSupported(sqlType);
    default:
        // GUID, the binary types, CHAR, VARCHAR, FLOAT, REAL, DOUBLE and the
        // intervals: the set-up served them.
        work.m_scale = scale;
        break;
    }
    metadata = work;
}

// Sets everything about an integer type that depends on its sign. It serves both the set-up and
// SqlTypeMetadata::SetUnsigned, so the same numbers apply whether the sign is chosen at creation
// or changed later. For a type that is not an integer only the flag changes.
void SqlTypeMetadataFactory::ApplySignedness(SqlTypeMetadata& metadata, bool isUnsigned)
{
    metadata.m_isUnsigned = isUnsigned;
    switch (metadata.m_sqlType)
    {
    case SQL_TINYINT:
        metadata.m_tdwType = isUnsigned ? TDW_SQL_UTINYINT : TDW_SQL_STINYINT;
        // Room for the longest text: 255 takes 3 characters and -128 takes 4. The column size is 3
        // either way, since it does not count the sign.
        metadata.m_displaySize = isUnsigned ? 3 : 4;
        metadata.m_localTypeName = NameOf(isUnsigned ? UTINYINT : STINYINT);
        break;
    case SQL_SMALLINT:
        metadata.m_tdwType = isUnsigned ? TDW_SQL_USMALLINT : TDW_SQL_SSMALLINT;
        // 65535 takes 5 characters and -32768 takes 6.
        metadata.m_displaySize = isUnsigned ? 5 : 6;
        metadata.m_localTypeName = NameOf(isUnsigned ? USMALLINT : SSMALLINT);
        break;
    case SQL_INTEGER:
        metadata.m_tdwType = isUnsigned ? TDW_SQL_UINTEGER : TDW_SQL_SINTEGER;
        // 4294967295 takes 10 characters and -2147483648 takes 11.
        metadata.m_displaySize = isUnsigned ? 10 : 11;
        metadata.m_localTypeName = NameOf(isUnsigned ? UINTEGER : SINTEGER);
        break;
    case SQL_BIGINT:
        metadata.m_tdwType = isUnsigned ? TDW_SQL_UBIGINT : TDW_SQL_SBIGINT;
        // The largest unsigned value, 18446744073709551615, has 20 digits and the largest signed
        // one has 19. The display size is not set here because it is 20 for both: the sign takes
        // the place of the extra digit.
        metadata.m_columnSize = isUnsigned ? 20 : 19;
        metadata.m_precision = isUnsigned ? 20 : 19;
        metadata.m_localTypeName = NameOf(isUnsigned ? UBIGINT : SBIGINT);
        break;
    default:
        break;
    }
}

// Affects metadata set up from now on. Prototypes already made under another encoding are then
// passed over, so calling this before the first metadata is made keeps the cache useful.
void SqlTypeMetadataFactory::SetDatabaseCharEncoding(EncodingType encoding) noexcept
{
    s_databaseCharEncoding.store(encoding, std::memory_order_release);
}

// Used by the rows with m_wideEncoding set, which are WCHAR, WVARCHAR and WLONGVARCHAR; all other
// rows take the CHAR encoding.
void SqlTypeMetadataFactory::SetDatabaseWCharEncoding(EncodingType encoding) noexcept
{
    s_databaseWCharEncoding.store(encoding, std::memory_order_release);
}

EncodingType SqlTypeMetadataFactory::GetDatabaseCharEncoding() noexcept
{
    return s_databaseCharEncoding.load(std::memory_order_acquire);
}

EncodingType SqlTypeMetadataFactory::GetDatabaseWCharEncoding() noexcept
{
    return s_databaseWCharEncoding.load(std::memory_order_acquire);
}

SqlTypeMetadataFactory* SqlTypeMetadataFactory::GetInstance()
{
    return ServiceInstance<SqlTypeMetadataFactory>::Get();
}

// Ownership moves from the caller to the instance holder. The factory is looked up again at each
// SetUnsigned call, so a newly installed one also answers for metadata made before it.
void SqlTypeMetadataFactory::SetInstance(AutoPtr<SqlTypeMetadataFactory> instance)
{
    ServiceInstance<SqlTypeMetadataFactory>::Set(std::move(instance));
}

} // namespace Support
} // namespace Orvel
