/*
 * Both methods prefer the platform's own service and fall back to one created here when the
 * platform offers none.
 */
#include "DSI/DSITextServices.h"

#include "Support/EncodingConverterFactory.h"
#include "Support/Platform.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

// The platform is asked again on each call, so the fallback, once handed out, doesn't stop later
// calls from getting the platform's converter.
IStringConverter& DSITextServices::GetStringConverter()
{
    IStringConverter* converter = orvel_wstring::GetPlatformConverter();
    if (nullptr != converter)
    {
        return *converter;
    }
    // Never destroyed: threads may still convert while the process exits.
    static IcuStringConverter* const s_fallback = new IcuStringConverter();
    return *s_fallback;
}

AutoPtr<EncodingConverter> DSITextServices::CreateTranscoder(EncodingType source, EncodingType target,
                                                             bool nulTerminate)
{
    const Platform* platform = Platform::GetInstance();
    // The instance is tested first because the second test dereferences it.
    if ((nullptr != platform) && (nullptr != platform->GetTranscoderFactory()))
    {
        return platform->GetTranscoderFactory()->Create(source, target, nulTerminate);
    }
    // This factory lasts only for this statement; the caller owns the transcoder.
    return EncodingConverterFactory().Create(source, target, nulTerminate);
}

} // namespace DSI
} // namespace Orvel
