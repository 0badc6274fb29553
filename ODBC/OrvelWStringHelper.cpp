/*
 * Writes text through the platform's driver manager converter and reports its length. Both length
 * variants run CopyToBuffer first and then measure the whole text with GetLength, so a refused
 * buffer length throws before the caller's length is stored. The lengthsInCharacters flag is
 * passed inverted to the converter in both places.
 */
#include "ODBC/OrvelWStringHelper.h"

#include <limits>

#include "Support/DriverManagerStringConverter.h"
#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/InvalidArgumentException.h"
#include "Support/Platform.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// The converter belongs to the platform and is fetched anew at each use; nothing is cached here.
// Without a platform this raises instead of returning.
DriverManagerStringConverter& GetConverter()
{
    Platform* platform = Platform::GetInstance();
    if (nullptr == platform)
    {
        // The Driver holds the platform for as long as any handle exists.
        RaiseInvalidArgument("OrvelWStringHelper::GetConverter", "ODBC/OrvelWStringHelper", __LINE__);
    }
    return *platform->GetDriverManagerConverter();
}

} // namespace

void OrvelWStringHelper::CopyToBuffer(const orvel_wstring& text, bool lengthsInCharacters, void* buffer,
                                      int32_t bufferLength, IWarningListener* warningSink, bool* truncated)
{
    if (nullptr == buffer)
    {
        // The flag is set on this path too, so a caller may pass an uninitialised bool.
        if (nullptr != truncated)
        {
            *truncated = false;
        }
        return;
    }
    if (bufferLength < 0)
    {
        throw ErrorException(DIAG_HY090, COMPONENT_ID_SUPPORT, orvel_wstring(u"InvalidArgument"),
                             MakeSourcePositionParameters("OrvelWStringHelper::CopyToBuffer",
                                                          "ODBC/OrvelWStringHelper", __LINE__));
    }

    bool cut = false;
    GetConverter().ToBuffer(text, buffer, bufferLength, !lengthsInCharacters, cut);
    // The sink and the flag are independent: either may be null, and a cut with neither given
    // passes unreported.
    if (cut && (nullptr != warningSink))
    {
        warningSink->PostWarning(DIAG_01004, COMPONENT_ID_ODBC, orvel_wstring(u"StrRightTruncWarn"),
                                 UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
    }
    if (nullptr != truncated)
    {
        *truncated = cut;
    }
}

void OrvelWStringHelper::CopyToBufferWithLength(const orvel_wstring& text, bool lengthsInCharacters,
                                                void* buffer, int16_t bufferLength, int16_t* outLength,
                                                IWarningListener* warningSink, bool* truncated)
{
    CopyToBuffer(text, lengthsInCharacters, buffer, bufferLength, warningSink, truncated);
    if (nullptr != outLength)
    {
        // Measured from the text and not from what was copied, so a null buffer still yields the
        // length needed. A length of 40000 is stored as 32767, where a plain cast would turn it
        // negative.
        const int32_t length = GetLength(text, lengthsInCharacters);
        *outLength = static_cast<int16_t>(std::min<int32_t>(length, std::numeric_limits<int16_t>::max()));
    }
}

// The 32-bit length needs no clamp, and truncation is reported only through the sink.
void OrvelWStringHelper::CopyToBufferWithLength32(const orvel_wstring& text, bool lengthsInCharacters,
                                                  void* buffer, int32_t bufferLength, int32_t* outLength,
                                                  IWarningListener* warningSink)
{
    CopyToBuffer(text, lengthsInCharacters, buffer, bufferLength, warningSink, nullptr);
    if (nullptr != outLength)
    {
        *outLength = GetLength(text, lengthsInCharacters);
    }
}

int32_t OrvelWStringHelper::GetLength(const orvel_wstring& text, bool lengthsInCharacters)
{
    return GetConverter().GetLength(text, !lengthsInCharacters);
}

} // namespace ODBC
} // namespace Orvel
