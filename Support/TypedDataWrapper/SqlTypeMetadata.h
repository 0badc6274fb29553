#pragma once

#include <cstdint>

#include "Support/BlockCache.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Describes the SQL type of one column, parameter or expression: its type id,
// ODBC type codes, sizes, precision and scale, type names, literal affixes,
// encoding of character data and type-class flags.
//
// Made only by SqlTypeMetadataFactory, which fills in the defaults of an ODBC
// SQL type; owned by whoever asked for it. The fields are public because the
// ODBC layer, the engine and the converter creators read them directly; the
// precision and length checks live in the setters. Not locked: one owner uses
// it from one thread at a time.
// Every typed value of a statement tree carries one: from the block cache.
class SqlTypeMetadata : public TypeMetadata, public BlockCached
{
public:
    SqlTypeMetadata(const SqlTypeMetadata& other) = default;
    SqlTypeMetadata& operator=(const SqlTypeMetadata& other) = default;
    ~SqlTypeMetadata() override;

    // Exact numerics only: a negative precision raises BadPrecisionException
    // "PrecLessThanZero", else a negative scale BadScaleException "ScaleLessThanZero".
    void Validate() const override;

    // The ODBC column size and display size for the column's length (the
    // length decides for character and binary types). An exact type whose
    // values carry their own scale or digits is displayed as wide as the
    // longest text of such a value, whatever precision describes it.
    virtual uint64_t GetColumnSize(uint32_t length) const;
    virtual uint64_t GetDisplaySize(uint32_t length) const;

    void SetNativeType(int16_t nativeType) noexcept { m_nativeType = nativeType; }
    void SetCustomTypeCode(int16_t customTypeCode) noexcept { m_customTypeCode = customTypeCode; }
    void SetScale(int16_t scale) noexcept { m_scale = scale; }
    void SetLocalTypeName(const orvel_wstring& name) { m_localTypeName = name; }
    void SetTypeName(const orvel_wstring& name) { m_typeName = name; }
    const orvel_wstring& GetTypeName() const noexcept { return m_typeName; }
    int16_t GetSqlType() const noexcept { return m_sqlType; }

    // For an interval type a value above 9 raises BadPrecisionException
    // "MaxPrecisionExceeded" (value, "9"); the metadata is then unchanged.
    void SetLengthOrIntervalPrecision(uint64_t length);

    // Intervals, TIME and TIMESTAMP: 0 to 9, else BadPrecisionException
    // "PrecLessThanZero" or "MaxPrecisionExceeded" (value, "9"). Exact
    // numerics: not below 0, and the octet length becomes precision + 2. The
    // metadata is unchanged when it raises.
    void SetPrecision(int16_t precision);

    // Offers a change of signedness to the installed factory's custom hook;
    // when the hook declines, the integer types switch between their signed
    // and unsigned ids, names and sizes.
    void SetUnsigned(bool isUnsigned);

    // Whether two metadata describe the same type: the same custom type code
    // and SQL type, then by class: character data the same encoding (lengths
    // are not compared), binary data the same length, exact numerics the same
    // precision and scale, intervals the same leading and fractional
    // precision, other types the same length, scale, precision and signedness.
    bool IsEqual(const SqlTypeMetadata& other) const;

    // The length in bytes of character data: the length times the code-unit
    // width of the encoding; the length unchanged for other types.
    uint64_t GetEncodedOctetLength() const;

    int32_t m_columnSize = 0;
    int32_t m_displaySize = 0;
    // The data store's own type code.
    int16_t m_nativeType = 0;
    // The ODBC concise SQL type code.
    int16_t m_sqlType = 0;
    // 0, or a data store's code telling apart custom types of one SQL type.
    int16_t m_customTypeCode = 0;
    // 9 for datetimes, 10 for intervals, else the concise code.
    int16_t m_verboseType = 0;
    // Reported by the ODBC layer as a driver-specific column attribute.
    int16_t m_driverColumnAttribute = 1;
    // The datetime or interval subcode.
    int16_t m_intervalCode = 0;
    // Length of character and binary types, leading precision of intervals,
    // a nominal length otherwise.
    int64_t m_lengthOrIntervalPrecision = 0;
    int16_t m_scale = 0;
    // Precision; for TIME, TIMESTAMP and intervals with seconds the
    // fractional-seconds precision.
    int16_t m_precision = 0;
    orvel_wstring m_createParams;
    orvel_wstring m_literalPrefix;
    orvel_wstring m_literalSuffix;
    orvel_wstring m_localTypeName;
    orvel_wstring m_typeName;
    // Character and binary types: non-zero when values live in a caller's
    // buffer rather than an owned one; 0 for every other type.
    int32_t m_usesAttachedBuffer = 0;
    bool m_isFixedPrecScale = false;
    bool m_isUnsigned = false;
    // True for the three wide character types; carried and copied.
    bool m_hasWideEncoding = false;
    // Approximate or exact numeric, time or timestamp, or interval.
    bool m_hasPrecision = false;
    // Exact numerics whose every value carries its own scale: a value
    // converted into the type keeps its digits and scale, and the precision
    // and scale only describe the type.
    bool m_isScaleOfValue = false;
    // Exact numerics whose values carry their own whole digits beyond the
    // described precision (an integer of any length, such as Cassandra's
    // varint): values are checked against the digits a record holds.
    bool m_isPrecisionOfValue = false;

protected:
    friend class SqlTypeMetadataFactory;

    // Every field at its construction value; the factory fills in a type.
    SqlTypeMetadata() = default;
};

} // namespace Support
} // namespace Orvel
