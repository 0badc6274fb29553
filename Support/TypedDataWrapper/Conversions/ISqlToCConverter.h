#pragma once

namespace Orvel {
namespace Support {

class CDataWrapper;
class ConversionResult;
class SqlData;

// Converts one SQL value per call into an application buffer. Made by the
// converter factory for one (SQL type, C type) pair and owned by the caller.
class ISqlToCConverter
{
public:
    virtual ~ISqlToCConverter() {}

    // The caller owns the result; null for a clean conversion. Never throws for
    // bad data or short buffers.
    virtual ConversionResult* Convert(SqlData& source, CDataWrapper& target) = 0;
};

} // namespace Support
} // namespace Orvel
