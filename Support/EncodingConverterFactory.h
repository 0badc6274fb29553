#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingConverter.h"
#include "Support/EncodingType.h"

namespace Orvel {
namespace Support {

// Makes encoding converters: a copying converter where no conversion is
// needed, otherwise an ICU converter. Stateless: usable from any thread.
class EncodingConverterFactory
{
public:
    EncodingConverterFactory() = default;
    virtual ~EncodingConverterFactory() = default;

    // A new converter from source to target; with nulTerminate every target
    // ends with a zero code unit. Copying converter: equal encodings whose
    // character boundaries show in the bytes (UTF-8, UTF-16, UTF-32 and the
    // one-byte sets), and US-ASCII into a byte-oriented ASCII-compatible set
    // (recorded as US-ASCII to US-ASCII). Every other pair, double-byte and
    // stateful sets included (also into themselves, so that targets are cut
    // on character boundaries), and US-ASCII into EBCDIC, converts through
    // ICU. Throws "ICUCreateUConverterErr" when an ICU converter cannot be
    // opened and "EncodingNotRecog" for an id outside 0 to 116.
    virtual AutoPtr<EncodingConverter> Create(EncodingType source, EncodingType target,
                                              bool nulTerminate) const;
};

} // namespace Support
} // namespace Orvel
