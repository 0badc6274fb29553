#pragma once

namespace Orvel {
namespace Support {

class ConversionResult;
class SqlData;

// Converts one SQL value per call into another SQL value (casts, literals,
// seek keys). Owned by the caller.
class ISqlToSqlConverter
{
public:
    virtual ~ISqlToSqlConverter() {}

    // The caller owns the result; null for a clean conversion.
    virtual ConversionResult* Convert(SqlData& source, SqlData& target) = 0;
};

} // namespace Support
} // namespace Orvel
