#pragma once

#include <cstdint>
#include <cstring>

#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCIntegerConverters.h"

namespace Orvel {
namespace Support {

// SQL BIT values into C buffers. C BIT and the C intervals are served by the
// integer family's classes; the source byte is used as it is (the text
// classes read any non-zero byte as "1").

// Posts "NumericValOutOfRange" (info 2) when the target's length is below
// the size a class writes; checked with or without a target.
bool HasRoomForBit(int64_t bufferLength, int64_t size, IConversionListener& listener);

// The byte's value as a C number of type NUMBER (the byte zero-extended, or
// 0.0 / 1.0); C BINARY and the one-byte C integers take the byte itself.
template <typename NUMBER> struct BitToCNumberBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        if (HasRoomForBit(settings.BufferLength, sizeof(NUMBER), listener) && (nullptr != target))
        {
            const NUMBER value = static_cast<NUMBER>(ReadSourceRecord<uint8_t>(source));
            std::memcpy(target, &value, sizeof(value));
        }
        return sizeof(NUMBER);
    }
};

// clang-format off
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_BINARY> : BitToCNumberBody<uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_SSHORT> : BitToCNumberBody<uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_SLONG> : BitToCNumberBody<uint32_t> {};
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_SBIGINT> : BitToCNumberBody<uint64_t> {};
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_FLOAT> : BitToCNumberBody<float> {};
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_DOUBLE> : BitToCNumberBody<double> {};
// clang-format on

// Precision 1, scale 0, sign 1 and the bit as the value, whatever precision
// and scale the buffer carries.
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_NUMERIC>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// "0" or "1" and a NUL; the output length is 1 also when they do not fit.
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_CHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// "0" or "1" as one code unit of the driver manager's encoding and a zero unit.
template <> struct SqlToCBody<TDW_SQL_BIT, TDW_C_WCHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
