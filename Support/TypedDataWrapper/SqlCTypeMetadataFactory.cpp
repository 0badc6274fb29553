/*
 * Turns a C type code into filled-in metadata by way of a constant table. A new or retyped object
 * first gets its code and special flag; ResetTypeDefaults then finds the row through FindRow and
 * copies it over. Codes from 0x4000 up bypass the table and go to the virtual hooks. Serving them
 * takes two replacements: a factory that overrides the hooks, and an installed
 * SqlCDataTypeUtilities whose IsCustomCType says yes.
 */
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <sqlext.h>

#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/ServiceInstance.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

namespace {

const char* const SOURCE_UNIT = "TypedDataWrapper/SqlCTypeMetadataFactory";

// Takes the line as an argument because __LINE__ has to expand at the throw; written here, it
// would give the same line for each error.
std::vector<orvel_wstring> MethodParameters(const char* name, int line)
{
    return MakeSourcePositionParameters(name, SOURCE_UNIT, line);
}

// One bit per type-class flag of the metadata, so that a row can combine them: SQL_C_TYPE_TIME has
// 8 | 128 = 136. ResetTypeDefaults unpacks the bits one by one, so a new bit needs a line there
// too.
enum : uint32_t
{
    F_NONE = 0,
    F_APPROXIMATE = 1u << 0,
    F_BINARY = 1u << 1,
    F_CHARACTER = 1u << 2,
    F_DATETIME = 1u << 3,
    F_EXACT = 1u << 4,
    F_INTEGER = 1u << 5,
    F_INTERVAL = 1u << 6,
    F_TIME_OR_TIMESTAMP = 1u << 7,
    F_WIDE = 1u << 8,
};

// The defaults of one ODBC C type code.
struct CTypeRow
{
    int16_t m_cType;
    TDWType m_tdwType;
    int64_t m_fixedOctetLength;
    bool m_isFixedLength;
    int64_t m_length;
    int16_t m_precision;
    int16_t m_scale;
    // Base in which the precision counts digits: 10 for SQL_C_NUMERIC, 2 for SQL_C_FLOAT and
    // SQL_C_DOUBLE (24 and 53 bits), 0 elsewhere.
    int32_t m_radix;
    uint32_t m_flags;
};

// clang-format off
const CTypeRow C_TYPE_ROWS[] = {
    { SQL_C_CHAR, TDW_C_CHAR, 0, false, 1, 1, 0, 0, F_CHARACTER },
    { SQL_C_WCHAR, TDW_C_WCHAR, 0, false, 0, 0, 0, 0, F_WIDE },
    { SQL_C_BINARY, TDW_C_BINARY, 0, false, 1, 1, 0, 0, F_BINARY },
    { SQL_C_BIT, TDW_C_BIT, 1, true, 0, 0, 0, 0, F_NONE },
    { SQL_C_NUMERIC, TDW_C_NUMERIC, 19, true, 38, 38, 0, 10, F_EXACT },
    // The ODBC 2 codes TINYINT, SHORT and LONG are the signed types.
    { SQL_C_TINYINT, TDW_C_STINYINT, 1, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_STINYINT, TDW_C_STINYINT, 1, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_UTINYINT, TDW_C_UTINYINT, 1, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_SHORT, TDW_C_SSHORT, 2, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_SSHORT, TDW_C_SSHORT, 2, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_USHORT, TDW_C_USHORT, 2, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_LONG, TDW_C_SLONG, 4, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_SLONG, TDW_C_SLONG, 4, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_ULONG, TDW_C_ULONG, 4, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_SBIGINT, TDW_C_SBIGINT, 8, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_UBIGINT, TDW_C_UBIGINT, 8, true, 0, 0, 0, 0, F_INTEGER },
    { SQL_C_FLOAT, TDW_C_FLOAT, 4, true, 24, 24, 0, 2, F_APPROXIMATE },
    { SQL_C_DOUBLE, TDW_C_DOUBLE, 8, true, 53, 53, 0, 2, F_APPROXIMATE },
    { SQL_C_DATE, TDW_C_TYPE_DATE, 6, true, 0, 0, 0, 0, F_DATETIME },
    { SQL_C_TYPE_DATE, TDW_C_TYPE_DATE, 6, true, 0, 0, 0, 0, F_DATETIME },
    { SQL_C_TIME, TDW_C_TYPE_TIME, 6, true, 0, 0, 0, 0, F_DATETIME | F_TIME_OR_TIMESTAMP },
    { SQL_C_TYPE_TIME, TDW_C_TYPE_TIME, 6, true, 0, 0, 0, 0, F_DATETIME | F_TIME_OR_TIMESTAMP },
    { SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, 16, true, 0, 6, 6, 0, F_DATETIME | F_TIME_OR_TIMESTAMP },
    { SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, 16, true, 0, 6, 6, 0, F_DATETIME | F_TIME_OR_TIMESTAMP },
    // An SQLGUID is 16 bytes, always.
    { SQL_C_GUID, TDW_C_GUID, 16, true, 16, 16, 0, 0, F_NONE },
    { SQL_C_DEFAULT, TDW_C_DEFAULT, 0, false, 0, 0, 0, 0, F_NONE },
    // SQL_INTERVAL_STRUCT is 28 bytes; leading precision 2.
    { SQL_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE, 28, true, 2, 0, 0, 0, F_INTERVAL },
    { SQL_C_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND, 28, true, 2, 6, 6, 0, F_INTERVAL },
    { SQL_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND, 28, true, 2, 6, 6, 0, F_INTERVAL },
    { SQL_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND, 28, true, 2, 6, 6, 0, F_INTERVAL },
    { SQL_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND, 28, true, 2, 6, 6, 0, F_INTERVAL },
};
// clang-format on

static_assert(sizeof(SQL_INTERVAL_STRUCT) == 28, "C interval buffers are 28 bytes");
static_assert(sizeof(SQLGUID) == 16, "C GUID buffers are 16 bytes");
// One byte each for precision, scale and sign, then 16 for the value: 3 + 16 = 19.
static_assert(sizeof(SQL_NUMERIC_STRUCT) == 19, "C numeric buffers are 19 bytes");
// Six 2-byte date and time parts and a 4-byte fraction: 6 * 2 + 4 = 16.
static_assert(sizeof(SQL_TIMESTAMP_STRUCT) == 16, "C timestamp buffers are 16 bytes");

// Every C type code of the table lies in this range: a code indexes its row
// directly (the lookup runs at every SQLGetData).
constexpr int16_t LOWEST_INDEXED_C_TYPE = -32;
// With -32 below, this gives 127 + 32 + 1 = 160 slots. The codes in the table run from -28 to 113.
// A row outside the bounds would be written past the array, since FindRow does not check the rows
// as it fills the index.
constexpr int16_t HIGHEST_INDEXED_C_TYPE = 127;

const CTypeRow* FindRow(int16_t cType)
{
    typedef std::array<const CTypeRow*, HIGHEST_INDEXED_C_TYPE - LOWEST_INDEXED_C_TYPE + 1> RowIndex;
    // A static local is initialised once even when several threads make the first call together;
    // later calls only read it.
    static const RowIndex s_index = [] {
        RowIndex index{};
        for (const CTypeRow& row : C_TYPE_ROWS)
        {
            const CTypeRow*& slot = index[static_cast<size_t>(row.m_cType - LOWEST_INDEXED_C_TYPE)];
            slot = (nullptr == slot) ? &row : slot;
        }
        return index;
    }();
    // Tested before the subtraction, as a code below -32 would turn into a huge unsigned index. A
    // code inside the range but without a row, such as 0, still gives null, from its empty slot.
    if ((cType < LOWEST_INDEXED_C_TYPE) || (HIGHEST_INDEXED_C_TYPE < cType))
    {
        return nullptr;
    }
    return s_index[static_cast<size_t>(cType - LOWEST_INDEXED_C_TYPE)];
}

} // namespace

SqlCTypeMetadataFactory::~SqlCTypeMetadataFactory() = default;

void SqlCTypeMetadataFactory::ResetCustomTypeDefaults(SqlCTypeMetadata&)
{
    throw InvalidOperationException(
        SupportErrorInfo(SupportError::InvalidOperation),
        MethodParameters("SqlCTypeMetadataFactory::ResetCustomTypeDefaults", __LINE__));
}

AutoPtr<SqlCTypeMetadata> SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata(int16_t)
{
    throw InvalidOperationException(
        SupportErrorInfo(SupportError::InvalidOperation),
        MethodParameters("SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata", __LINE__));
}

AutoPtr<SqlCTypeMetadata> SqlCTypeMetadataFactory::MakeNewSqlCTypeMetadata(int16_t cType)
{
    const SqlCDataTypeUtilities* utilities = SqlCDataTypeUtilities::GetInstance();
    // Both conditions must hold to reach this hook. With the default utilities 0x4000 fails the
    // second one, so plain metadata is made and ResetTypeDefaults hands it to
    // ResetCustomTypeDefaults, which raises unless overridden.
    if ((cType >= SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE) && utilities->IsCustomCType(cType))
    {
        return CreateNewCustomSqlCTypeMetadata(cType);
    }
    AutoPtr<SqlCTypeMetadata> metadata(new SqlCTypeMetadata());
    // The code is set first because ResetTypeDefaults picks the row by it. The special flag is set
    // here because the table has no column for it.
    metadata->m_cType = cType;
    metadata->m_isSpecialCType = utilities->IsSpecialCType(cType);
    ResetTypeDefaults(*metadata);
    return metadata;
}

bool SqlCTypeMetadataFactory::RetypeSqlCTypeMetadata(SqlCTypeMetadata& metadata, int16_t cType)
{
    if ((SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE <= cType) ||
        (SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE <= metadata.m_cType))
    {
        return false;
    }
    // Built aside, so that a code the factory does not serve leaves the
    // metadata as it was.
    SqlCTypeMetadata fresh;
    fresh.m_cType = cType;
    fresh.m_isSpecialCType = SqlCDataTypeUtilities::GetInstance()->IsSpecialCType(cType);
    ResetTypeDefaults(fresh);
    // Copies the source flags as well, so m_useSourceLength and m_useSourcePrecisionScale are true
    // again, which a plain ResetTypeDefaults does not do.
    metadata = fresh;
    return true;
}

void SqlCTypeMetadataFactory::ResetTypeDefaults(SqlCTypeMetadata& metadata)
{
    metadata.ClearTypeClassFlags();
    // Decided by the code alone, without asking IsCustomCType. The class flags are already cleared
    // when the hook runs; the encoding and the other defaults are left to it.
    if (metadata.m_cType >= SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE)
    {
        ResetCustomTypeDefaults(metadata);
        return;
    }
    // Only SQL_C_CHAR gets the ANSI encoding; even codes without text get the driver manager's.
    // This comes before the lookup, so a direct call with a code that has no row raises with the
    // flags cleared and the encoding already changed.
    metadata.m_encoding = (SQL_C_CHAR == metadata.m_cType) ? orvel_wstring::GetAnsiEncoding()
                                                           : orvel_wstring::GetDriverManagerEncoding();

    const CTypeRow* row = FindRow(metadata.m_cType);
    if (nullptr == row)
    {
        throw InvalidArgumentException(SupportErrorInfo(SupportError::InvalidArgumentParam),
                                       MethodParameters("io_typeMetadata", __LINE__));
    }
    // The type id may be shared while m_cType keeps the code the application named: SQL_C_LONG and
    // SQL_C_SLONG both get TDW_C_SLONG.
    metadata.m_tdwType = row->m_tdwType;
    metadata.m_fixedOctetLength = row->m_fixedOctetLength;
    metadata.m_isFixedLength = row->m_isFixedLength;
    metadata.m_length = row->m_length;
    metadata.m_precision = row->m_precision;
    metadata.m_scale = row->m_scale;
    metadata.m_numPrecRadix = row->m_radix;

    // SQL_C_WCHAR carries F_WIDE alone, so wide text ends with m_isWideCharacter true and
    // m_isCharacter false.
    const uint32_t flags = row->m_flags;
    metadata.m_isApproximateNumeric = (0 != (flags & F_APPROXIMATE));
    metadata.m_isBinary = (0 != (flags & F_BINARY));
    metadata.m_isCharacter = (0 != (flags & F_CHARACTER));
    metadata.m_isDatetime = (0 != (flags & F_DATETIME));
    metadata.m_isExactNumeric = (0 != (flags & F_EXACT));
    metadata.m_isInteger = (0 != (flags & F_INTEGER));
    metadata.m_isInterval = (0 != (flags & F_INTERVAL));
    metadata.m_isTimeOrTimestamp = (0 != (flags & F_TIME_OR_TIMESTAMP));
    metadata.m_isWideCharacter = (0 != (flags & F_WIDE));
}

SqlCTypeMetadataFactory* SqlCTypeMetadataFactory::GetInstance()
{
    return ServiceInstance<SqlCTypeMetadataFactory>::Get();
}

void SqlCTypeMetadataFactory::SetInstance(AutoPtr<SqlCTypeMetadataFactory> instance)
{
    ServiceInstance<SqlCTypeMetadataFactory>::Set(std::move(instance));
}

} // namespace Support
} // namespace Orvel
