#pragma once

#include <cstdint>
#include <cstring>

#include "Support/AutoPtr.h"
#include "Support/EncodingConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

// Character data into C CHAR and C WCHAR buffers. When the application's
// encoding is the source's, the bytes are copied in whole code units of the
// encoding's width and a terminator unit follows; otherwise the text is
// transcoded. Defined in SqlToCCharacterCopyConverters.cpp.

// The copy for a code-unit width of 1, 2 or 4 bytes: a short buffer gets
// the whole characters that leave room for the terminator (never part of a
// UTF-8 sequence or a surrogate pair), and "StrRightTrunc"; the output length
// is the full length of the value.
int64_t CopyCharacterUnits(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           int32_t width, IConversionListener& listener);

template <int32_t WIDTH> struct CharacterCopyBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        // Text that fits with its terminator, nearly every fetched value, is
        // copied here; the shared routine cuts the rest.
        const int64_t length = source.GetLength();
        if ((nullptr != target) && (length + WIDTH <= settings.BufferLength))
        {
            if (0 < length)
            {
                std::memcpy(target, source.GetBuffer(), static_cast<size_t>(length));
            }
            std::memset(static_cast<char*>(target) + length, 0, WIDTH);
            return length;
        }
        return CopyCharacterUnits(settings, source, target, WIDTH, listener);
    }
};

template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_CHAR, Width1> : CharacterCopyBody<1>
{};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_CHAR, Width2> : CharacterCopyBody<2>
{};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_CHAR, Width4> : CharacterCopyBody<4>
{};

// The transcoding class has a class of its own (below); this only marks it built.
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>
{
    static constexpr bool IsBuilt = true;
};

// Character data whose encoding differs from the application's. It keeps the
// encoding converter of its last value and reuses it (reset) while the pair of
// encodings stays the same, so one object must not convert on two threads at
// once.
template <> class SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding> final : public ISqlToCConverter
{
public:
    using Body = SqlToCBody<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>;

    // Transcodes from the source metadata's encoding into the target's.
    static AutoPtr<ISqlToCConverter> Create(const SqlTypeMetadata& source, const SqlCTypeMetadata& target);

    // Transcodes from settings.SourceEncoding into settings.TargetEncoding,
    // which the creator that chose this class has set.
    static AutoPtr<ISqlToCConverter> CreateWithSettings(const SqlToCConverterSettings& settings);

    ConversionResult* Convert(SqlData& source, CDataWrapper& target) override;

    const SqlToCConverterSettings& GetSettings() const noexcept { return m_settings; }

private:
    explicit SqlToCConverter(const SqlToCConverterSettings& settings);

    const SqlToCConverterSettings m_settings;
    // UTF-8 into UTF-16LE or UTF-32LE: well-formed text takes the direct copy.
    const bool m_isUtf8ToWide;
    // Made on first use; replaced when the encodings change.
    AutoPtr<EncodingConverter> m_converter;
};

} // namespace Support
} // namespace Orvel
