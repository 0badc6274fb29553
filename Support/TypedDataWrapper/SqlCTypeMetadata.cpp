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

[[noreturn]] void RaiseInvalidOperation(const char* method, int line)
{
    std::vector<orvel_wstring> parameters;
    parameters.emplace_back(method);
    parameters.emplace_back(SOURCE_UNIT);
    parameters.emplace_back(std::to_string(line));
    throw InvalidOperationException(SupportErrorInfo(SupportError::InvalidOperation), parameters);
}

} // namespace

SqlCTypeMetadata::~SqlCTypeMetadata() = default;

void SqlCTypeMetadata::Validate() const
{
    if ((SQL_C_NUMERIC == m_cType) && (m_precision < 0))
    {
        throw BadPrecisionException(SupportErrorInfo(SupportError::PrecLessThanZero));
    }
}

void SqlCTypeMetadata::SetField(int16_t, AutoPtr<AttributeData>)
{
    RaiseInvalidOperation("SqlCTypeMetadata::SetField", __LINE__);
}

AttributeData* SqlCTypeMetadata::GetField(int16_t)
{
    RaiseInvalidOperation("SqlCTypeMetadata::GetField", __LINE__);
}

} // namespace Support
} // namespace Orvel
