#include "Support/EncodingConverterFactory.h"

#include "Support/CopyEncodingConverter.h"
#include "Support/EncodingRegistry.h"
#include "Support/IcuEncodingConverter.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

AutoPtr<EncodingConverter> EncodingConverterFactory::Create(EncodingType source, EncodingType target,
                                                            bool nulTerminate) const
{
    if (!EncodingRegistry::IsValid(source) || !EncodingRegistry::IsValid(target))
    {
        throw ProductException(orvel_wstring(u"EncodingNotRecog"));
    }
    if ((source == target) && CopyEncodingConverter::CanCopy(source))
    {
        return AutoPtr<EncodingConverter>(new CopyEncodingConverter(source, source, nulTerminate));
    }
    // US-ASCII is a plain copy only into sets that keep ASCII as it is; an
    // EBCDIC set does not, and UTF-16/UTF-32 widen it.
    if ((ENC_US_ASCII == source) && EncodingRegistry::IsByteOrientedEncoding(target))
    {
        return AutoPtr<EncodingConverter>(
            new CopyEncodingConverter(ENC_US_ASCII, ENC_US_ASCII, nulTerminate));
    }
    return AutoPtr<EncodingConverter>(new IcuEncodingConverter(source, target, nulTerminate));
}

} // namespace Support
} // namespace Orvel
