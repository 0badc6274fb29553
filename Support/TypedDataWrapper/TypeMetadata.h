#pragma once

#include <cstdint>

#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {

// What SQL type metadata and C type metadata share: the type id, radix,
// octet length, encoding of character data and the ten type-class flags.
//
// The fields are public: the converter creators, the ODBC layer and the
// engine read them directly, and only the metadata factories set the flags.
class TypeMetadata
{
public:
    virtual ~TypeMetadata() = default;

    // Checks precision and scale; throws BadTypeMetadataException subclasses.
    virtual void Validate() const = 0;

    TDWType GetTDWType() const noexcept { return m_tdwType; }

    bool IsCharacterOrWide() const noexcept { return m_isCharacter || m_isWideCharacter; }

    // The type id; set by the factory.
    TDWType m_tdwType = TDW_SQL_NOTYPE;
    // 10 for exact numerics and integers, 2 for approximate numerics, else 0;
    // set by the factory.
    int32_t m_numPrecRadix = 0;
    // Transfer octet length of the type (for C metadata: the application
    // buffer's length, set by the ODBC layer before each use).
    int64_t m_octetLength = 0;
    // Encoding of character data; ENC_UNSET for none.
    EncodingType m_encoding = ENC_UNSET;

    bool m_isApproximateNumeric = false; // REAL, FLOAT, DOUBLE
    bool m_isBinary = false;             // BINARY, VARBINARY, LONGVARBINARY
    bool m_isCharacter = false;          // CHAR, VARCHAR, LONGVARCHAR
    bool m_isDatetime = false;           // DATE, TIME, TIMESTAMP
    bool m_isExactNumeric = false;       // NUMERIC, DECIMAL
    bool m_isInteger = false;            // TINYINT, SMALLINT, INTEGER, BIGINT
    bool m_isInterval = false;           // the thirteen interval types
    bool m_isLong = false;               // LONGVARCHAR, WLONGVARCHAR, LONGVARBINARY
    bool m_isTimeOrTimestamp = false;    // TIME, TIMESTAMP (fractional-seconds precision)
    bool m_isWideCharacter = false;      // WCHAR, WVARCHAR, WLONGVARCHAR

    // Clears the ten type-class flags.
    void ClearTypeClassFlags() noexcept;

protected:
    TypeMetadata() = default;
    TypeMetadata(const TypeMetadata&) = default;
    TypeMetadata& operator=(const TypeMetadata&) = default;
};

// The two encodings a conversion of character data moves between, taken from
// the source and target metadata.
struct EncodingPair
{
    EncodingPair(const TypeMetadata& source, const TypeMetadata& target) noexcept
        : m_sourceEncoding(source.m_encoding), m_targetEncoding(target.m_encoding)
    {}

    EncodingType m_sourceEncoding;
    EncodingType m_targetEncoding;
};

} // namespace Support
} // namespace Orvel
