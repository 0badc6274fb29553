#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/EncodingConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterCopyConverters.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterClasses.h"

namespace Orvel {
namespace Support {

// Character data of any of the six character rows into C CHAR and C WCHAR.
// The class is chosen by the two descriptions' encodings alone: equal
// encodings copy code units of the encoding's width (the row converters'
// Width1, Width2 and Width4 bodies, with the stored target length as the
// capacity); different ones transcode, with the target length argument as
// the capacity.

// The code unit width the copying classes use for an encoding id: 2 for
// UTF-16, 4 for UTF-32, 1 for the rest (UTF-8, single-byte encodings, unset).
int32_t BulkCodeUnitWidth(EncodingType encoding) noexcept;

// The transcoding step. It keeps one encoding converter, made on the first
// value and reused (reset) for every later value and call, so one converter
// must not run on two threads at once.
template <> class SqlToCBulkBodyStep<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>
{
public:
    explicit SqlToCBulkBodyStep(const SqlToCConverterSettings& settings);

    int64_t operator()(const void* value, int64_t length, void* target, int64_t targetLength,
                       IBulkConversionListener& listener);

    const SqlToCConverterSettings& GetSettings() const noexcept { return m_settings; }

private:
    const SqlToCConverterSettings m_settings;
    // UTF-8 into UTF-16LE or UTF-32LE: well-formed text takes the direct copy.
    const bool m_isUtf8ToWide;
    AutoPtr<EncodingConverter> m_converter;
};

// The creator of the twelve cells of the character and wide rows into C CHAR
// and C WCHAR.
AutoPtr<SqlToCBulkConverter> CreateSqlToCBulkTextConverter(DSI::IConnection* connection,
                                                           const SqlTypeMetadata& source,
                                                           const SqlCTypeMetadata& target);

} // namespace Support
} // namespace Orvel
