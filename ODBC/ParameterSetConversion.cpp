/*
 * Checks that bound parameters can be converted and turns application buffers into SQL values.
 * CheckParameterBindings tests the type pairs of all parameters in the directions they go, and
 * PositionAppRecord moves a record to one element of the bound arrays. ConvertInputParameter then
 * works on a buffer already positioned: it settles NULL, default and length, checks the text,
 * sizes the holder, runs the converter and reports what went wrong. No state is kept between
 * calls; results land in the record, the CDataWrapper and the value source.
 */
#include "ODBC/ParameterSetConversion.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "ODBC/AppDescriptor.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/ParameterValueSource.h"
#include "ODBC/TypeConversionInfoCheck.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/StringUtilities.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/orvel_wstring.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

bool CanConvertSqlToC(int16_t sqlType, int16_t cType)
{
    if (SQL_C_DEFAULT == cType)
    {
        return true;
    }
    // Tested before the lookup below, which would otherwise raise for a code that it does not
    // know.
    if ((sqlType < TypeConversionInfo::MIN_ODBC_CODE) || (TypeConversionInfo::MAX_ODBC_CODE < sqlType))
    {
        return true;
    }
    const TypeConversionInfo& info = TypeConversionInfo::GetInstance();
    SqlConverterFactory& factory = *SqlConverterFactory::GetInstance();
    const TDWType sqlId = info.GetTDWTypeForSqlType(sqlType);
    if (TDW_SQL_NOTYPE == sqlId)
    {
        throw SupportException(SupportError::TDWTypeNotFoundForSqlType,
                               {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                                NumberConverter::ConvertInt32ToWString(sqlType)});
    }
    // Custom C codes go to the factory's hook before the C type table is consulted, so they need
    // no entry there.
    if (SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE <= cType)
    {
        return factory.IsCustomSqlToCConversionSupported(sqlId, cType);
    }
    const TDWType cId = info.GetTDWTypeForCType(cType);
    if (TDW_SQL_NOTYPE == cId)
    {
        throw SupportException(SupportError::TDWTypeNotFoundForCType,
                               {SqlCDataTypeUtilities::GetInstance()->GetCTypeName(cType),
                                NumberConverter::ConvertInt32ToWString(cType)});
    }
    // A code below the custom range can still be mapped to the custom type by the table; it takes
    // the same hook.
    if (TDW_C_CUSTOM == cId)
    {
        return factory.IsCustomSqlToCConversionSupported(sqlId, cType);
    }
    // A creator in any one of the three registries is enough for the pair to count as convertible.
    return (nullptr != factory.GetSqlToCCreator(sqlId, cId)) ||
           (nullptr != factory.GetSqlToSqlCreator(sqlId, cId)) ||
           (nullptr != factory.GetCToSqlCreator(sqlId, cId));
}

void CheckSqlToCConvertible(int16_t sqlType, int16_t cType, int32_t number)
{
    if (!CanConvertSqlToC(sqlType, cType))
    {
        throw ErrorException(DIAG_07006, COMPONENT_ID_ODBC, u"DataConvNotSupported",
                             {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                              SqlCDataTypeUtilities::GetInstance()->GetCTypeName(cType)},
                             0, number);
    }
}

namespace {

[[noreturn]] void RaiseBadLength(int64_t set, int32_t param)
{
    throw ErrorException(DIAG_HY090, COMPONENT_ID_ODBC, u"InvalidStrOrBuffLen", set, param);
}

// Computes base + index * stride in signed 64-bit arithmetic and refuses overflow instead of
// wrapping: base 16, index 3 and stride 8 give 40. The error carries no row or column because
// neither is known here.
int64_t CheckedElementOffset(int64_t base, uint64_t index, int64_t stride)
{
    int64_t product = 0;
    int64_t sum = 0;
    // The range test comes first: an index above the signed maximum would turn negative in the
    // cast that follows it.
    if ((static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) < index) ||
        __builtin_mul_overflow(static_cast<int64_t>(index), stride, &product) ||
        __builtin_add_overflow(base, product, &sum))
    {
        RaiseBadLength(UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
    }
    return sum;
}

bool IsTextOrBinaryCType(int16_t cType)
{
    return (SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_BINARY == cType);
}

} // namespace

int64_t CountCharacters(const void* bytes, int64_t count, EncodingType encoding)
{
    const unsigned char* text = static_cast<const unsigned char*>(bytes);
    int64_t characters = 0;
    if (ENC_UTF8 == encoding)
    {
        for (int64_t index = 0; index < count; ++index)
        {
            // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. E2 82 AC masks
            // to C0, 80, 80 and so counts as one character.
            characters += (0x80 == (text[index] & 0xC0)) ? 0 : 1;
        }
        return characters;
    }
    if ((ENC_UTF16_LE == encoding) || (ENC_UTF16_BE == encoding))
    {
        // Stops before a trailing odd byte, which is not a whole code unit.
        for (int64_t index = 0; index + 1 < count; index += 2)
        {
            // The high byte of a low surrogate is DC to DF, so the second half of a pair adds
            // nothing: D83D DE00 has high bytes D8 and DE and counts once.
            const unsigned char high = (ENC_UTF16_LE == encoding) ? text[index + 1] : text[index];
            characters += (0xDC == (high & 0xFC)) ? 0 : 1;
        }
        return characters;
    }
    return count / EncodingRegistry::GetCodeUnitWidth(encoding);
}

void CheckCToSqlConvertible(int16_t cType, int16_t sqlType, int64_t row, int32_t number)
{
    if (!CanConvertCToSql(cType, sqlType))
    {
        throw ErrorException(DIAG_07006, COMPONENT_ID_ODBC, u"DataConvNotSupported",
                             {SqlCDataTypeUtilities::GetInstance()->GetCTypeName(cType),
                              SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType)},
                             row, number);
    }
}

// Walks both descriptors in step and stops at the first parameter that fails, so the error names
// the lowest such number.
void CheckParameterBindings(AppDescriptor& apd, ImplParamDescriptor& ipd, uint16_t count)
{
    for (uint16_t number = 1; number <= count; ++number)
    {
        AppDescRecord* binding = apd.GetRecord(static_cast<int16_t>(number));
        ImplParamDescRecord* description = ipd.GetRecord(static_cast<int16_t>(number));
        if ((nullptr == binding) || (nullptr == description))
        {
            throw ODBCInternalException(u"DescRecNotFound");
        }
        const int16_t type = description->GetParameterType();
        const int16_t cType = binding->GetConciseType();
        const int16_t sqlType = description->GetMetadata().GetSqlType();
        // An input/output parameter sets both flags and is checked both ways, since the two
        // directions are answered by different lookups.
        const bool isInput = (SQL_PARAM_INPUT == type) || (SQL_PARAM_INPUT_OUTPUT == type);
        const bool isOutput = (SQL_PARAM_OUTPUT == type) || (SQL_PARAM_INPUT_OUTPUT == type);
        if (isInput)
        {
            CheckCToSqlConvertible(cType, sqlType, 0, number);
        }
        if (isOutput)
        {
            CheckSqlToCConvertible(sqlType, cType, number);
        }
    }
}

void PositionAppRecord(AppDescRecord& record, uint64_t bindType, int64_t bindOffset, uint64_t index)
{
    CDataWrapper& wrapper = record.GetDataWrapper();
    // Row-wise, the bind type is the size of one row, so length and data move by the same offset:
    // with rows of 24 bytes, a bind offset of 8 and index 2, both get 56.
    if (SQL_BIND_BY_COLUMN != bindType)
    {
        if (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) < bindType)
        {
            RaiseBadLength(UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
        }
        const int64_t offset = CheckedElementOffset(bindOffset, index, static_cast<int64_t>(bindType));
        record.SetCurrentElementOffset(offset);
        wrapper.DataOffset = offset;
        return;
    }
    // Column-wise, the two arrays have their own strides: at index 2 with no bind offset and
    // 20-byte elements, the length offset is 16 and the data offset 40.
    record.SetCurrentElementOffset(CheckedElementOffset(bindOffset, index, sizeof(SQLLEN)));
    const int64_t elementSize = wrapper.Metadata->GetEffectiveOctetLength();
    // A negative element size is taken as 0, which leaves the data at the bind offset for any
    // index.
    wrapper.DataOffset = CheckedElementOffset(bindOffset, index, (elementSize < 0) ? 0 : elementSize);
}

int64_t ReadApplicationLength(const SQLLEN* at)
{
    SQLLEN value = 0;
    // Copied bytewise because dereferencing a misaligned SQLLEN pointer is undefined behaviour.
    std::memcpy(&value, at, sizeof(value));
    return value;
}

int64_t CheckLengthOrIndicator(const void* data, const SQLLEN* lengthPtr, int64_t set, uint16_t param)
{
    // Without a length pointer the value is taken to be NUL-terminated.
    const int64_t length = (nullptr == lengthPtr) ? SQL_NTS : ReadApplicationLength(lengthPtr);
    if ((SQL_NTS == length) || (0 < length))
    {
        if (nullptr == data)
        {
            RaiseBadLength(set, param);
        }
        return length;
    }
    if (0 == length)
    {
        return 0;
    }
    // SQL_NULL_DATA and SQL_DEFAULT_PARAM end here too, so a caller has to settle NULL and default
    // before it asks for a length.
    RaiseBadLength(set, param);
}

// The scan has no upper bound: the data must be non-null and really contain a terminator.
int64_t NulTerminatedLength(const void* data, int16_t cType)
{
    if ((SQL_C_CHAR == cType) || (SQL_C_BINARY == cType))
    {
        return static_cast<int64_t>(std::strlen(static_cast<const char*>(data)));
    }
    if (SQL_C_WCHAR != cType)
    {
        throw ODBCInternalException(u"DataConvError");
    }
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(orvel_wstring::GetDriverManagerEncoding());
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    int64_t length = 0;
    for (;;)
    {
        bool isZero = true;
        for (int32_t index = 0; index < width; ++index)
        {
            // A unit is zero only if all its bytes are. In little-endian UTF-16, 41 00 42 00 00 00
            // gives 4; a test of single bytes would stop inside the first letter.
            isZero = isZero && (0 == bytes[length + index]);
        }
        if (isZero)
        {
            return length;
        }
        length += width;
    }
}

void CheckWideTextLength(int64_t length, int64_t set, uint16_t param)
{
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(orvel_wstring::GetDriverManagerEncoding());
    // With 2-byte code units a length of 5 leaves a remainder of 1 and is refused, while 6 passes.
    if (0 != length % width)
    {
        throw ErrorException(DIAG_HY090, COMPONENT_ID_ODBC, orvel_wstring(u"ParameterTextPartialCodeUnit"),
                             {NumberConverter::ConvertInt64ToWString(length),
                              NumberConverter::ConvertInt32ToWString(width)},
                             set, param);
    }
}

void CheckParameterText(const void* data, int64_t length, int16_t cType, bool isWideTarget, int64_t set,
                        uint16_t param)
{
    // SQL_C_DEFAULT takes its width from the SQL type. Other C types, SQL_C_BINARY among them, are
    // neither wide nor narrow and pass through without a check.
    const bool isWide = (SQL_C_WCHAR == cType) || ((SQL_C_DEFAULT == cType) && isWideTarget);
    const bool isNarrow = (SQL_C_CHAR == cType) || ((SQL_C_DEFAULT == cType) && !isWideTarget);
    if (isWide)
    {
        // Has to come before the surrogate search, which halves the length and would silently drop
        // a trailing odd byte.
        CheckWideTextLength(length, set, param);
    }
    size_t offset = std::string::npos;
    const char16_t* key = nullptr;
    // Narrow text is examined only when the ANSI encoding is UTF-8, and wide text only when its
    // code units are 2 bytes. In other cases offset stays npos and key, still null, is not used.
    if (isNarrow && (ENC_UTF8 == orvel_wstring::GetAnsiEncoding()))
    {
        offset = StringUtilities::FindInvalidUtf8(static_cast<const char*>(data), static_cast<size_t>(length));
        key = u"ParameterTextInvalidUtf8";
    }
    else if (isWide && (2 == EncodingRegistry::GetCodeUnitWidth(orvel_wstring::GetDriverManagerEncoding())))
    {
        offset = StringUtilities::FindUnpairedSurrogate(static_cast<const char16_t*>(data),
                                                        static_cast<size_t>(length) / 2);
        key = u"ParameterTextUnpairedSurrogate";
    }
    if (std::string::npos != offset)
    {
        throw ErrorException(DIAG_22018, COMPONENT_ID_ODBC, orvel_wstring(key),
                             {NumberConverter::ConvertUInt64ToWString(offset)}, set, param);
    }
}

namespace {

// The text of a bound number of C type T.
template <typename T> orvel_wstring BoundNumberText(const void* address)
{
    // Copied out of the buffer because the application's address need not be aligned for T.
    T value;
    std::memcpy(&value, address, sizeof(value));
    // The floating types are tested first because std::is_signed is true for them as well; they
    // would otherwise be cut to integers by the signed branch.
    if constexpr (std::is_same<T, float>::value)
    {
        return NumberConverter::ConvertFloatToWString(value);
    }
    else if constexpr (std::is_same<T, double>::value)
    {
        return NumberConverter::ConvertDoubleToWString(value);
    }
    else if constexpr (std::is_signed<T>::value)
    {
        return NumberConverter::ConvertInt64ToWString(value);
    }
    else
    {
        return NumberConverter::ConvertUInt64ToWString(value);
    }
}

// The text of a bound integer, BIT or floating value; false for the other
// C types.
bool BoundNumberText(const CDataWrapper& cdata, orvel_wstring& text)
{
    // Maps a C type code to the reader of its storage type. The codes without an explicit sign,
    // such as SQL_C_SHORT, are read as signed, and BIT is read as an unsigned byte.
    static const struct
    {
        int16_t m_cType;
        orvel_wstring (*m_text)(const void*);
    } s_numbers[] = {
        {SQL_C_STINYINT, BoundNumberText<int8_t>},   {SQL_C_TINYINT, BoundNumberText<int8_t>},
        {SQL_C_UTINYINT, BoundNumberText<uint8_t>},  {SQL_C_BIT, BoundNumberText<uint8_t>},
        {SQL_C_SSHORT, BoundNumberText<int16_t>},    {SQL_C_SHORT, BoundNumberText<int16_t>},
        {SQL_C_USHORT, BoundNumberText<uint16_t>},   {SQL_C_SLONG, BoundNumberText<int32_t>},
        {SQL_C_LONG, BoundNumberText<int32_t>},      {SQL_C_ULONG, BoundNumberText<uint32_t>},
        {SQL_C_SBIGINT, BoundNumberText<int64_t>},   {SQL_C_UBIGINT, BoundNumberText<uint64_t>},
        {SQL_C_FLOAT, BoundNumberText<float>},       {SQL_C_DOUBLE, BoundNumberText<double>},
    };
    for (const auto& number : s_numbers)
    {
        if (number.m_cType == cdata.Metadata->m_cType)
        {
            text = number.m_text(cdata.GetTargetAddress());
            return true;
        }
    }
    return false;
}

// A value that its type cannot take (22018) or hold (22003) is named with
// the column it was given for, or its parameter: a bulk load's bad line is
// found by its text.
void RethrowNamingValue(const ErrorException& error, const CDataWrapper& cdata, ParameterValueSource& object,
                        int64_t set, uint16_t param)
{
    // Throws a more telling error with the same state, or returns if it has nothing to add. A
    // caller must therefore throw the original error itself after the call.
    const DiagState state = error.GetDiagState();
    const int16_t cType = cdata.Metadata->m_cType;
    const bool isWide = (SQL_C_WCHAR == cType);
    if (((DIAG_22018 != state) && (DIAG_22003 != state)) || cdata.IsNull ||
        (nullptr == cdata.GetTargetAddress()))
    {
        return;
    }
    orvel_wstring value;
    if ((SQL_C_CHAR == cType) || isWide)
    {
        // Enough of the value to recognise it.
        constexpr int64_t SHOWN_CODE_UNITS = 64;
        // Relies on BufferLength being the resolved byte length of this value, which
        // ConvertInputParameter stores before it converts.
        const int64_t units = cdata.BufferLength / (isWide ? 2 : 1);
        // Limiting to 64 before the cast keeps a long value from overflowing int32_t. A 150-byte
        // SQL_C_CHAR value is shown as its first 64 bytes and "...".
        const int32_t shown = static_cast<int32_t>(std::min(units, SHOWN_CODE_UNITS));
        value = isWide ? orvel_wstring(static_cast<const char16_t*>(cdata.GetTargetAddress()), shown)
                       : orvel_wstring(static_cast<const char*>(cdata.GetTargetAddress()), shown);
        if (units > SHOWN_CODE_UNITS)
        {
            value += orvel_wstring(u"...");
        }
    }
    else if (!BoundNumberText(cdata, value))
    {
        // Types without a simple text form, such as dates, keep the original error.
        return;
    }
    const orvel_wstring& column = object.GetRecord().GetColumnName();
    // The column name is preferred; without one the text reads, for example, "parameter 3".
    const orvel_wstring target =
        column.IsEmpty() ? orvel_wstring(u"parameter ") + NumberConverter::ConvertUInt64ToWString(param)
                         : orvel_wstring(u"column ") + column;
    throw ErrorException(
        state, COMPONENT_ID_ODBC,
        orvel_wstring((DIAG_22018 == state) ? u"ParameterValueNotOfType" : u"ParameterValueOutOfRange"),
        {value, target, object.GetData().GetMetadata()->GetTypeName()}, set, param);
}

// Whether an integer value of an unsigned SQL type lies beyond the signed
// range of its width. The data source's integers are signed: a parameter is
// of an unsigned type only because its C type is (SQLBindParameter records
// that), and the type it was declared as holds the signed range alone.
bool IsBeyondSignedRange(const SqlData& value)
{
    const SqlTypeMetadata& type = *value.GetMetadata();
    // NULL is ruled out first because the buffer then holds no value to compare.
    if (!type.m_isUnsigned || value.IsNull())
    {
        return false;
    }
    // The argument's type selects the width, its value being overwritten at once. The signed
    // maximum is cast back to the unsigned type so that both sides compare unsigned: for uint8_t,
    // 127 is within the range and 200 beyond it.
    const auto beyond = [&value](auto holder) {
        std::memcpy(&holder, value.GetBuffer(), sizeof(holder));
        using Signed = std::make_signed_t<decltype(holder)>;
        return holder > static_cast<decltype(holder)>(std::numeric_limits<Signed>::max());
    };
    switch (type.GetTDWType())
    {
    case TDW_SQL_UTINYINT:
        return beyond(uint8_t{0});
    case TDW_SQL_USMALLINT:
        return beyond(uint16_t{0});
    case TDW_SQL_UINTEGER:
        return beyond(uint32_t{0});
    case TDW_SQL_UBIGINT:
        return beyond(uint64_t{0});
    default:
        return false;
    }
}

} // namespace

// The steps depend on their order: NULL and default are settled before the data is touched, the
// length is resolved before the text check and the holder's size, and the holder is sized before
// the converter writes into it.
void ConvertInputParameter(const SQLLEN* lengthPtr, const SQLLEN* indicatorPtr, CDataWrapper& cdata,
                           int64_t set, uint16_t param, ParameterValueSource& object,
                           HandleDiagnostics& diagnostics, ICToSqlConverter& converter)
{
    SqlData& value = object.GetData();
    const SqlTypeMetadata& sqlType = *value.GetMetadata();
    const void* data = cdata.GetTargetAddress();
    // A missing pointer reads as 0, so the tests below that must tell it from a real 0 look at the
    // pointer too.
    const int64_t indicator = (nullptr == indicatorPtr) ? 0 : ReadApplicationLength(indicatorPtr);
    const int64_t octetLength = (nullptr == lengthPtr) ? 0 : ReadApplicationLength(lengthPtr);
    // A null data pointer means NULL only if an indicator is bound and does not ask for the
    // default. Without an indicator, it goes on to the length error below unless the length asks
    // for the default.
    const bool isNull = ((nullptr != indicatorPtr) && (SQL_NULL_DATA == indicator)) ||
                        ((nullptr == data) && (nullptr != indicatorPtr) && (SQL_DEFAULT_PARAM != indicator));
    cdata.IsNull = isNull;
    if (!isNull)
    {
        if ((nullptr != lengthPtr) && (SQL_DEFAULT_PARAM == octetLength))
        {
            // Returns before the data pointer is checked, so a default parameter may have no
            // buffer. The value holder is neither sized nor converted.
            object.SetDefault(true);
            return;
        }
        if (nullptr == data)
        {
            RaiseBadLength(set, param);
        }
        const int16_t cType = cdata.Metadata->m_cType;
        const bool sqlIsText = sqlType.IsCharacterOrWide() || sqlType.m_isBinary;
        int64_t length = 0;
        // The application's length counts only for text and binary data. A fixed-size C type such
        // as SQL_C_SLONG uses its own size, whatever the length buffer says.
        if (IsTextOrBinaryCType(cType) || ((SQL_C_DEFAULT == cType) && sqlIsText))
        {
            length = CheckLengthOrIndicator(data, lengthPtr, set, param);
        }
        else if (SQL_C_DEFAULT == cType)
        {
            length = value.GetLength();
        }
        else
        {
            length = cdata.Metadata->GetEffectiveOctetLength();
        }
        if (SQL_NTS == length)
        {
            // NulTerminatedLength refuses SQL_C_DEFAULT, so the SQL type picks the unit: wide
            // characters are scanned as SQL_C_WCHAR, narrow and binary as SQL_C_CHAR.
            const int16_t measured =
                (SQL_C_DEFAULT == cType) ? (sqlType.m_isWideCharacter ? SQL_C_WCHAR : SQL_C_CHAR) : cType;
            length = NulTerminatedLength(data, measured);
        }
        cdata.BufferLength = length;
        if (sqlType.IsCharacterOrWide())
        {
            CheckParameterText(data, length, cType, sqlType.m_isWideCharacter, set, param);
        }
    }
    // The holder's room: the parameter's length, or the value's own for
    // text and binary parameters of no declared length.
    int64_t target = sqlType.m_lengthOrIntervalPrecision;
    // For NULL no length was resolved above, so BufferLength is not consulted and the room is 0.
    if ((0 == target) && (sqlType.IsCharacterOrWide() || sqlType.m_isBinary))
    {
        target = isNull ? 0 : cdata.BufferLength;
    }
    // Turns characters into bytes: a declared length of 10 in UTF-16 needs 20. The cap at a
    // quarter of the range keeps the product from overflowing for units of up to 4 bytes.
    if (sqlType.m_isWideCharacter && (0 < target))
    {
        target = std::min<int64_t>(target, std::numeric_limits<int64_t>::max() / 4) *
                 EncodingRegistry::GetCodeUnitWidth(sqlType.m_encoding);
    }
    // SetLength takes 32 bits; a larger target would be cut by the cast and leave a holder too
    // small for the value.
    if ((target < 0) || (static_cast<int64_t>(std::numeric_limits<uint32_t>::max()) < target))
    {
        throw ErrorException(DIAG_22001, COMPONENT_ID_ODBC, u"StrRightTruncErr", set, param);
    }
    value.SetLength(static_cast<uint32_t>(target));
    // Text converters keep the value's length in the tag and may leave a
    // terminator inside the holder's length: the value is the tag's bytes.
    value.SetTag(-1);
    // NULL goes through the converter as well, which sees it in cdata.IsNull.
    AutoPtr<ConversionResult> result(converter.ConvertFromC(cdata, value));
    const bool isTextTarget = sqlType.IsCharacterOrWide() || sqlType.m_isBinary;
    // A tag still at -1 means that no length was reported, and the holder keeps its size.
    // Otherwise it can only shrink: room for 20 bytes and a tag of 3 leave a value of 3.
    if (isTextTarget && !value.IsNull() && (0 <= value.GetTag()) && (value.GetTag() < value.GetLength()))
    {
        value.SetLength(static_cast<uint32_t>(value.GetTag()));
    }
    // A null result means that the converter had nothing to report.
    if (!result.IsNull())
    {
        try
        {
            result->RaiseAsDiagnostic(&diagnostics, static_cast<int16_t>(param), set);
        }
        catch (const ErrorException& error)
        {
            // Returns for errors it cannot improve; the plain throw then passes on the original
            // exception.
            RethrowNamingValue(error, cdata, object, set, param);
            throw;
        }
    }
    // Runs after the conversion because the converter judges by the unsigned type: 3000000000 fits
    // a TDW_SQL_UINTEGER holder but exceeds the signed maximum of 2147483647.
    if (IsBeyondSignedRange(value))
    {
        // Built first because RethrowNamingValue reads its state, and thrown as it is if the value
        // cannot be shown as text.
        const ErrorException beyond(DIAG_22003, COMPONENT_ID_SUPPORT, orvel_wstring(u"NumericValOutOfRange"),
                                    set, param);
        RethrowNamingValue(beyond, cdata, object, set, param);
        throw beyond;
    }
}

} // namespace ODBC
} // namespace Orvel
