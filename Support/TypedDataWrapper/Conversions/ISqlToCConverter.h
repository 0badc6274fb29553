#pragma once

#include <cstdint>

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

    // True when the converter's conversions may be made from a value record
    // without a holder (ConvertRecord).
    virtual bool TakesRecords() const { return false; }
    // Convert of a non-NULL value whose holder would keep the record (the
    // bytes of a fixed-length holder of the source type), into the target
    // address (null: no buffer), when it is a conversion without a result:
    // true, with the output length Convert would give. False, with nothing
    // written, for a value (or a converter) that needs Convert.
    virtual bool ConvertRecord(const void* record, void* target, int64_t& length)
    {
        (void)record;
        (void)target;
        (void)length;
        return false;
    }
};

} // namespace Support
} // namespace Orvel
