#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"

namespace Orvel {
namespace Support {

class AttributeData;

// Describes the C type of an application buffer: the ODBC C type code the
// application named, the type id that stands for it, the size of a fixed-size
// C value, default length, precision and scale, the encoding of character
// data and the type-class flags. Made only by SqlCTypeMetadataFactory; owned
// by the C-data wrapper of one buffer and used by one thread at a time.
class SqlCTypeMetadata : public TypeMetadata
{
public:
    SqlCTypeMetadata(const SqlCTypeMetadata&) = default;
    SqlCTypeMetadata& operator=(const SqlCTypeMetadata&) = default;
    ~SqlCTypeMetadata() override;

    // SQL_C_NUMERIC with a negative precision raises BadPrecisionException
    // "PrecLessThanZero"; nothing else is checked.
    void Validate() const override;

    // Custom descriptor fields, which plain C metadata does not have: both
    // raise InvalidOperationException "InvalidOperation". SetField takes
    // ownership of the value (deleted when the exception leaves).
    virtual void SetField(int16_t fieldId, AutoPtr<AttributeData> value);
    virtual AttributeData* GetField(int16_t fieldId);

    // The fixed size of a fixed-length C type, else the buffer's length.
    int64_t GetEffectiveOctetLength() const noexcept
    {
        return m_isFixedLength ? m_fixedOctetLength : m_octetLength;
    }

    // The ODBC C type code (SQL_C_CHAR, SQL_C_DEFAULT, a custom code …).
    int16_t m_cType = 0;
    // Size in bytes of a value of a fixed-size C type.
    int64_t m_fixedOctetLength = 0;
    // Default length; for interval types the leading precision.
    int64_t m_length = 0;
    // Default precision; for TIMESTAMP and intervals with seconds the
    // fractional-seconds precision.
    int16_t m_precision = 0;
    int16_t m_scale = 0;
    bool m_isFixedLength = false;
    bool m_isSpecialCType = false;
    // While set, converting from an interval SQL value gives this metadata
    // the source's leading precision as its length. Read and cleared by the
    // ODBC layer.
    bool m_useSourceLength = true;
    // While set, such a conversion gives it the source's precision and scale.
    bool m_useSourcePrecisionScale = true;

protected:
    friend class SqlCTypeMetadataFactory;

    SqlCTypeMetadata() = default;
};

} // namespace Support
} // namespace Orvel
