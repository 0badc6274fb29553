/*
 * Implements the base behaviour of C type metadata: one check on precision, and field accessors
 * that refuse every call unless a derived class overrides them.
 */
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <string>
#include <vector>

#include <sqlext.h>

#include "Support/BadTypeMetadataException.h"
#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace Support {

namespace {

const char* const SOURCE_UNIT = "TypedDataWrapper/SqlCTypeMetadata";

} // namespace

SqlCTypeMetadata::~SqlCTypeMetadata() = default;

void SqlCTypeMetadata::Validate() const
{
    // A precision of 0 passes, and so does a negative one on any code but SQL_C_NUMERIC, such as
    // SQL_C_DOUBLE.
    if ((SQL_C_NUMERIC == m_cType) && (m_precision < 0))
    {
        throw BadPrecisionException(SupportErrorInfo(SupportError::PrecLessThanZero));
    }
}

void SqlCTypeMetadata::SetField(int16_t, AutoPtr<AttributeData>)
{
    RaiseInvalidOperation("SqlCTypeMetadata::SetField", SOURCE_UNIT, __LINE__);
}

AttributeData* SqlCTypeMetadata::GetField(int16_t)
{
    RaiseInvalidOperation("SqlCTypeMetadata::GetField", SOURCE_UNIT, __LINE__);
}

} // namespace Support
} // namespace Orvel
