#pragma once

#include <vector>

#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

// Raised by the type metadata for a value out of its range.
class BadTypeMetadataException : public SupportException
{
public:
    explicit BadTypeMetadataException(const SupportErrorInfo& errorInfo) : SupportException(errorInfo) {}

    BadTypeMetadataException(const SupportErrorInfo& errorInfo,
                             const std::vector<orvel_wstring>& messageParameters)
        : SupportException(errorInfo, messageParameters)
    {}
};

// A precision out of range.
class BadPrecisionException : public BadTypeMetadataException
{
public:
    explicit BadPrecisionException(const SupportErrorInfo& errorInfo) : BadTypeMetadataException(errorInfo) {}

    BadPrecisionException(const SupportErrorInfo& errorInfo,
                          const std::vector<orvel_wstring>& messageParameters)
        : BadTypeMetadataException(errorInfo, messageParameters)
    {}
};

// A scale out of range.
class BadScaleException : public BadTypeMetadataException
{
public:
    explicit BadScaleException(const SupportErrorInfo& errorInfo) : BadTypeMetadataException(errorInfo) {}

    BadScaleException(const SupportErrorInfo& errorInfo, const std::vector<orvel_wstring>& messageParameters)
        : BadTypeMetadataException(errorInfo, messageParameters)
    {}
};

} // namespace Support
} // namespace Orvel
