/*
 * Picks, from the type descriptions, the converter class for character targets. Each Choose
 * function returns a pointer to some class's Create, and its Create counterpart calls that pointer
 * at once with the same two descriptions. Character sources are settled by comparing encodings:
 * equal ones get the byte copy, different ones the transcoder. Other C types are settled by a
 * switch on the source type, then by whether the target encoding is byte oriented. Nothing is kept
 * here between calls.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterCreators.h"

#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

namespace {

// ODBC's code of the default C type.
constexpr int16_t C_DEFAULT_CODE = 99;

// The narrow or wide text class of one C source type.
template <TDWType NARROW_SOURCE, TDWType NARROW_TARGET, TDWType WIDE_SOURCE, TDWType WIDE_TARGET>
CToSqlConverterCreator PickSqlToSql(bool byteOriented)
{
    // Create is overloaded for the SQL and the C road, and a conditional expression gives its
    // operands no type to choose by, so each address is cast to the C creator type first.
    return byteOriented ? CToSqlConverterCreator(&SqlToSqlConverter<NARROW_SOURCE, NARROW_TARGET>::Create)
                        : CToSqlConverterCreator(&SqlToSqlConverter<WIDE_SOURCE, WIDE_TARGET>::Create);
}

template <TDWType SOURCE> CToSqlConverterCreator PickCToSql(bool byteOriented)
{
    // No cast is needed here: CToSqlConverter has a single Create, so both addresses already have
    // the same type.
    return byteOriented ? &CToSqlConverter<SOURCE, TDW_SQL_CHAR>::Create : &CToSqlConverter<SOURCE, TDW_SQL_WCHAR>::Create;
}

// The class that writes the text of one SQL type.
template <TDWType SQL_SOURCE> CToSqlConverterCreator PickText(bool byteOriented)
{
    return PickSqlToSql<SQL_SOURCE, TDW_SQL_CHAR, SQL_SOURCE, TDW_SQL_WCHAR>(byteOriented);
}

} // namespace

SqlToSqlConverterCreator ChooseSqlCharToSqlCharCreator(const SqlTypeMetadata& source, const SqlTypeMetadata& target)
{
    if (source.m_encoding == target.m_encoding)
    {
        // The function's return type selects the Create overload that makes an ISqlToSqlConverter.
        // The binary class can serve text here because equal encodings leave nothing to translate.
        return &SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_BINARY>::Create;
    }
    return &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create;
}

AutoPtr<ISqlToSqlConverter> CreateSqlCharToSqlCharConverter(const SqlTypeMetadata& source,
                                                            const SqlTypeMetadata& target)
{
    return ChooseSqlCharToSqlCharCreator(source, target)(source, target);
}

CToSqlConverterCreator ChooseCCharToSqlCharCreator(const SqlCTypeMetadata& source, const SqlTypeMetadata& target)
{
    // The default C type follows the column: code 99 with a wide target counts as wide, with a
    // narrow target as ANSI text. The transcoder's own Create chooses its application encoding by
    // the same rule, so the two must change together, or the choice made here would rest on a
    // different encoding than the one the transcoder reads.
    const bool wide = source.m_isWideCharacter || (C_DEFAULT_CODE == source.m_cType && target.m_isWideCharacter);
    const EncodingType sourceEncoding =
        wide ? orvel_wstring::GetDriverManagerEncoding() : orvel_wstring::GetAnsiEncoding();
    if (sourceEncoding == target.m_encoding)
    {
        return &SqlToSqlConverter<TDW_SQL_BINARY, TDW_SQL_BINARY>::Create;
    }
    return &SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create;
}

AutoPtr<ICToSqlConverter> CreateCCharToSqlCharConverter(const SqlCTypeMetadata& source,
                                                        const SqlTypeMetadata& target)
{
    return ChooseCCharToSqlCharCreator(source, target)(source, target);
}

CToSqlConverterCreator ChooseCToSqlCharCreator(const SqlCTypeMetadata& source, const SqlTypeMetadata& target)
{
    // Only the target's encoding decides the width, not its type id. For example, TDW_C_SLONG
    // gives SqlToSqlConverter<TDW_SQL_SINTEGER, TDW_SQL_CHAR> for a byte-oriented encoding and the
    // TDW_SQL_WCHAR class for the others.
    const bool byteOriented = EncodingRegistry::IsByteOrientedEncoding(target.m_encoding);
    switch (source.m_tdwType)
    {
    case TDW_C_BIT:
        return PickText<TDW_SQL_BIT>(byteOriented);
    case TDW_C_NUMERIC:
        // NUMERIC and the intervals below have classes made for their C source; the other types
        // borrow the class of the matching SQL type through its ConvertFromC.
        return PickCToSql<TDW_C_NUMERIC>(byteOriented);
    case TDW_C_STINYINT:
        return PickText<TDW_SQL_STINYINT>(byteOriented);
    // The plain C TINYINT is read as unsigned on this road; SHORT and LONG as signed.
    case TDW_C_UTINYINT:
    case TDW_C_TINYINT:
        return PickText<TDW_SQL_UTINYINT>(byteOriented);
    case TDW_C_SBIGINT:
        return PickText<TDW_SQL_SBIGINT>(byteOriented);
    case TDW_C_UBIGINT:
        return PickText<TDW_SQL_UBIGINT>(byteOriented);
    case TDW_C_SSHORT:
    case TDW_C_SHORT:
        return PickText<TDW_SQL_SSMALLINT>(byteOriented);
    case TDW_C_USHORT:
        return PickText<TDW_SQL_USMALLINT>(byteOriented);
    case TDW_C_SLONG:
    case TDW_C_LONG:
        return PickText<TDW_SQL_SINTEGER>(byteOriented);
    case TDW_C_ULONG:
        return PickText<TDW_SQL_UINTEGER>(byteOriented);
    case TDW_C_FLOAT:
        return PickText<TDW_SQL_REAL>(byteOriented);
    case TDW_C_DOUBLE:
        // TDW_SQL_FLOAT names the eight-byte class, which SQL DOUBLE shares; the four-byte C float
        // goes to REAL above.
        return PickText<TDW_SQL_FLOAT>(byteOriented);
    case TDW_C_TYPE_DATE:
        return PickText<TDW_SQL_TYPE_DATE>(byteOriented);
    case TDW_C_TYPE_TIME:
        return PickText<TDW_SQL_TYPE_TIME>(byteOriented);
    case TDW_C_TYPE_TIMESTAMP:
        return PickText<TDW_SQL_TYPE_TIMESTAMP>(byteOriented);
    // The interval structure keeps year in day's place and month in hour's.
    case TDW_C_INTERVAL_DAY:
    case TDW_C_INTERVAL_YEAR:
        return PickCToSql<TDW_C_INTERVAL_DAY>(byteOriented);
    case TDW_C_INTERVAL_HOUR:
    case TDW_C_INTERVAL_MONTH:
        return PickCToSql<TDW_C_INTERVAL_HOUR>(byteOriented);
    case TDW_C_INTERVAL_MINUTE:
        return PickCToSql<TDW_C_INTERVAL_MINUTE>(byteOriented);
    case TDW_C_INTERVAL_SECOND:
        return PickCToSql<TDW_C_INTERVAL_SECOND>(byteOriented);
    case TDW_C_INTERVAL_DAY_TO_HOUR:
        return PickCToSql<TDW_C_INTERVAL_DAY_TO_HOUR>(byteOriented);
    case TDW_C_INTERVAL_DAY_TO_MINUTE:
        return PickCToSql<TDW_C_INTERVAL_DAY_TO_MINUTE>(byteOriented);
    case TDW_C_INTERVAL_DAY_TO_SECOND:
        return PickCToSql<TDW_C_INTERVAL_DAY_TO_SECOND>(byteOriented);
    case TDW_C_INTERVAL_HOUR_TO_MINUTE:
        return PickCToSql<TDW_C_INTERVAL_HOUR_TO_MINUTE>(byteOriented);
    case TDW_C_INTERVAL_HOUR_TO_SECOND:
        return PickCToSql<TDW_C_INTERVAL_HOUR_TO_SECOND>(byteOriented);
    case TDW_C_INTERVAL_MINUTE_TO_SECOND:
        return PickCToSql<TDW_C_INTERVAL_MINUTE_TO_SECOND>(byteOriented);
    case TDW_C_INTERVAL_YEAR_TO_MONTH:
        return PickCToSql<TDW_C_INTERVAL_YEAR_TO_MONTH>(byteOriented);
    case TDW_C_GUID:
        return PickText<TDW_SQL_GUID>(byteOriented);
    default:
        // C CHAR, WCHAR, BINARY, the default type and ids outside the C types
        // never reach this creator.
        return nullptr;
    }
}

AutoPtr<ICToSqlConverter> CreateCToSqlCharConverter(const SqlCTypeMetadata& source, const SqlTypeMetadata& target)
{
    const CToSqlConverterCreator creator = ChooseCToSqlCharCreator(source, target);
    // The null test must come before the call, since a source type without a text class has no
    // creator to call; the caller then gets an empty pointer.
    return nullptr == creator ? AutoPtr<ICToSqlConverter>() : creator(source, target);
}

} // namespace Support
} // namespace Orvel
