/*
 * Holds the parts of the bulk conversion that do not depend on a converter's template arguments,
 * plus the row step from exact numeric to narrow text. The row loops in the header call such a
 * step once per non-NULL row and store the length it returns. The remaining helpers note which
 * results a row posts, test whether text can be narrowed, and bring an interval's fraction to
 * another precision.
 */
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include <algorithm>
#include <cstring>

#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionSupport.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterClasses.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

uint64_t SqlToCBulkConverter::ConvertCustom(const BulkDataBlock&, void*, int64_t, int64_t, int64_t*, int64_t,
                                            IBulkConversionListener*)
{
    throw InvalidOperationException(SupportErrorInfo(SupportError::InvalidOperation),
                                    {u"SqlToCBulkConverter::ConvertCustom"});
}

// Being noreturn, it lets the default branch of Convert end without a return value.
void SqlToCBulkConverter::ThrowInvalidLayout()
{
    throw InvalidArgumentException(SupportErrorInfo(SupportError::InvalidArgument),
                                   {u"SqlToCBulkConverter::Convert"});
}

// The flags are set before forwarding, so they hold even if the listener throws, and a later
// result never clears them.
void BulkPostWatch::PostResult(const ConversionResult& result)
{
    m_hasPosted = true;
    m_hasSeenOutOfRange = m_hasSeenOutOfRange || (CONV_NUMERIC_VALUE_OUT_OF_RANGE == result.ConversionResultCode);
    m_hasSeenInvalidText = m_hasSeenInvalidText || (CONV_INVALID_CHAR_VALUE_FOR_CAST == result.ConversionResultCode);
    m_listener.PostResult(result);
}

int64_t SqlToCBulkBodyStep<TDW_SQL_NUMERIC, TDW_C_CHAR, NoVariant>::operator()(const void* value, int64_t,
                                                                              void* target, int64_t targetLength,
                                                                              IBulkConversionListener& listener)
{
    // As the row body: the record is read whole, whatever the row's length.
    int64_t length = targetLength;
    // A block's stride may put a record at any address, and reading it through a misaligned
    // pointer is undefined; such rows are copied to a local record first.
    if (0 == reinterpret_cast<uintptr_t>(value) % alignof(TDWExactNumericType))
    {
        ConversionUtilities::ExactNumericToChar(*static_cast<const TDWExactNumericType*>(value),
                                                static_cast<char*>(target), length, listener);
        return length;
    }
    TDWExactNumericType record;
    std::memcpy(&record, value, sizeof(record));
    ConversionUtilities::ExactNumericToChar(record, static_cast<char*>(target), length, listener);
    return length;
}

bool IsNarrowableText(const void* text, int64_t length, EncodingType encoding)
{
    // A negative length counts as empty; cast directly, -1 would become 18446744073709551615.
    return NarrowCharacterText(text, static_cast<uint64_t>(std::max<int64_t>(length, 0)), encoding).IsNarrow();
}

// Copies an interval record into holder and rescales its fraction there, leaving the source
// untouched. Returns true when a nonzero digit was cut off: 123456 from precision 6 to 3 gives 123
// and true, while 123000 gives 123 and false.
bool RescaleIntervalFraction(const void* record, int64_t length, int64_t recordSize, int16_t fromPrecision,
                             int16_t toPrecision, unsigned char (&holder)[24], bool& isNegative) noexcept
{
    const int64_t size = std::min<int64_t>(recordSize, static_cast<int64_t>(sizeof(holder)));
    // A row shorter than its record is copied as far as it goes; isNegative and the rest of holder
    // keep their old contents.
    if (length < size)
    {
        std::memcpy(holder, record, static_cast<size_t>(std::max<int64_t>(length, 0)));
        return false;
    }
    std::memcpy(holder, record, static_cast<size_t>(size));
    uint32_t fraction = 0;
    // The fraction takes the 4 bytes that start 8 before the record's end, and the sign byte
    // follows it: offsets 16 and 20 in a 24-byte record. recordSize must therefore be at least 8.
    std::memcpy(&fraction, holder + size - 8, sizeof(fraction));
    isNegative = (0 != holder[size - 4]);
    const int32_t from = std::clamp<int32_t>(fromPrecision, 0, 9);
    const int32_t to = std::clamp<int32_t>(toPrecision, 0, 9);
    bool drops = false;
    for (int32_t digits = from; digits > to; --digits)
    {
        drops = drops || (0 != fraction % 10);
        fraction /= 10;
    }
    // Padding with zeros loses nothing: 123 from precision 3 to 6 becomes 123000. With at most 9
    // digits, the result fits 32 bits.
    for (int32_t digits = from; digits < to; ++digits)
    {
        fraction *= 10;
    }
    std::memcpy(holder + size - 8, &fraction, sizeof(fraction));
    return drops;
}

} // namespace Support
} // namespace Orvel
