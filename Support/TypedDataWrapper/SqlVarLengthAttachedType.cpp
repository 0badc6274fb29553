#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"

#include <string>
#include <vector>

#include "Support/InvalidOperationException.h"

namespace Orvel {
namespace Support {

namespace {

const char* const SOURCE_UNIT = "TypedDataWrapper/SqlVarLengthAttachedType";

} // namespace

SqlVarLengthAttachedType::~SqlVarLengthAttachedType() = default;

void SqlVarLengthAttachedType::SetLength(uint32_t)
{
    std::vector<orvel_wstring> parameters;
    parameters.emplace_back(u"SetLength");
    parameters.emplace_back(SOURCE_UNIT);
    parameters.emplace_back(std::to_string(__LINE__));
    throw InvalidOperationException(SupportErrorInfo(SupportError::InvalidOperation), parameters);
}

void SqlVarLengthAttachedType::AttachBuffer(void* buffer, uint32_t length)
{
    m_buffer = buffer;
    m_length = length;
}

} // namespace Support
} // namespace Orvel
