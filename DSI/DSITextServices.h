#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingConverter.h"
#include "Support/EncodingType.h"
#include "Support/IcuStringConverter.h"

namespace Orvel {
namespace DSI {

// The platform's text services as the data-store layer reaches them: the
// platform's own while it exists, otherwise (tools and tests that run without
// the driver's start-up) process-wide ones of this layer, so that no caller
// has to care whether start-up has run.
class DSITextServices
{
public:
    // The string converter; never null.
    static Support::IStringConverter& GetStringConverter();

    // A new transcoder from source to target, through the platform's factory
    // when there is one.
    static Support::AutoPtr<Support::EncodingConverter>
    CreateTranscoder(Support::EncodingType source, Support::EncodingType target, bool nulTerminate);
};

} // namespace DSI
} // namespace Orvel
