#pragma once

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

// Values the converters compare against. Built on first use, never changed
// and never destroyed (conversions may still run while the process exits),
// so no static initialisation order is relied on. The wide words of the
// special floating-point values are ConversionUtilities::InfinityWideText
// and its siblings; the shared results are ConversionResult's.
class ConversionConstants
{
public:
    // 0, 1 and 2 at exponent 0.
    static const TDWExactNumericType& ExactNumericZero();
    static const TDWExactNumericType& ExactNumericOne();
    static const TDWExactNumericType& ExactNumericTwo();

private:
    ConversionConstants() = delete;
};

} // namespace Support
} // namespace Orvel
