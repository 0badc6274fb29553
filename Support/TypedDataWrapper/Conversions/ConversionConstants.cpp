/*
 * Builds the shared exact numbers and wide words, each at the first call of its function through a
 * local static, which the language initialises once even when threads arrive together.
 */
#include "Support/TypedDataWrapper/Conversions/ConversionConstants.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

namespace {

// From UTF-16 literals: neither the ANSI encoding nor ICU's converters are
// needed to build them.
const orvel_wstring& MakeLasting(const char16_t* text)
{
    // Allocates on every call and nothing deletes the result, so call it only to initialise a
    // static.
    return *new orvel_wstring(text);
}

} // namespace

const TDWExactNumericType& ConversionConstants::ExactNumericZero()
{
    // The static is a pointer, so no destructor runs at exit; a static object would be destroyed
    // while conversions might still use it.
    static const TDWExactNumericType* const s_zero = new TDWExactNumericType(int32_t{0});
    return *s_zero;
}

const TDWExactNumericType& ConversionConstants::ExactNumericOne()
{
    static const TDWExactNumericType* const s_one = new TDWExactNumericType(int32_t{1});
    return *s_one;
}

const TDWExactNumericType& ConversionConstants::ExactNumericTwo()
{
    static const TDWExactNumericType* const s_two = new TDWExactNumericType(int32_t{2});
    return *s_two;
}

const orvel_wstring& ConversionUtilities::InfinityWideText()
{
    static const orvel_wstring& s_text = MakeLasting(u"INFINITY");
    return s_text;
}

const orvel_wstring& ConversionUtilities::NegativeInfinityWideText()
{
    static const orvel_wstring& s_text = MakeLasting(u"-INFINITY");
    return s_text;
}

const orvel_wstring& ConversionUtilities::NaNWideText()
{
    static const orvel_wstring& s_text = MakeLasting(u"NaN");
    return s_text;
}

} // namespace Support
} // namespace Orvel
