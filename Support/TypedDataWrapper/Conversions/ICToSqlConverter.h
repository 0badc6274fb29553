#pragma once

namespace Orvel {
namespace Support {

class CDataWrapper;
class ConversionResult;
class SqlData;

// Converts one application value per call (a bound parameter) into an SQL
// value. Owned by the caller.
class ICToSqlConverter
{
public:
    virtual ~ICToSqlConverter() {}

    // The caller owns the result; null for a clean conversion.
    virtual ConversionResult* ConvertFromC(CDataWrapper& source, SqlData& target) = 0;
};

} // namespace Support
} // namespace Orvel
