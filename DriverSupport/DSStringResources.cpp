/*
 * Finds the fixed set-up texts by binary search in a constant table, and turns error exceptions
 * into readable text. ThrowStringResourceError raises an exception that carries a key and the
 * failed id, not a finished sentence. GetExceptionMessage resolves such a key through the running
 * driver's message source, so it depends on the driver, while the table lookup does not.
 */
#include "DriverSupport/DSStringResources.h"

#include <algorithm>
#include <iterator>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageSource.h"
#include "Support/NumberConverter.h"
#include "Support/OrvelSettingReader.h"

namespace Orvel {
namespace DriverSupport {

using Support::orvel_wstring;

namespace {

struct StringEntry
{
    int32_t m_id;
    const char16_t* m_text;
};

// The string table, sorted by id.
constexpr StringEntry STRING_TABLE[] = {
    {116, u"Test..."},
    {118, u"Advanced Options..."},
    {120, u" (64 bit)"},
    {122, u"Data Source Name:"},
    {123, u"Description:"},
    {128, u"Advanced Options"},
    {129, u"Test Results"},
    {1096, u"Import Configuration..."},
    {1097, u"Export Configuration..."},
    {1098, u"Choose Export Target File"},
    {1099, u"Choose Import Target File"},
    {9101, u"DSN Configuration Error"},
    {9102, u"Invalid window handle."},
    {9103, u"Invalid keyword-value pairs."},
    {9104, u"Invalid driver or translator name."},
    {9105, u"Invalid type of request."},
    {9106, u"Request failed."},
    {9107, u"Driver- or translator-specific error."},
    {9108, u"Data Source Name value cannot be empty."},
    {9109, u"Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\"},
    {9110, u"Error writing changes to registry, ensure proper permissions have been granted."},
    {9111, u"Invalid value for the maximum number of log files to use in rotation, valid values are [0, "
           u"4294967295]."},
    {9112, u"Invalid value for the maximum size of each log file in MB, valid values are [0, 4096]."},
    {9113, u"Browse..."},
    {9114, u"OK"},
    {9115, u"Cancel"},
    {9116, u"Max Number Files:"},
    {9117, u"Max File Size (MB):"},
    {9118, u"Log Rotation"},
    {9119, u"Choose log file target directory."},
    {9124, u"Logging Options"},
    {9125, u"Log Level:"},
    {9126, u"Log Path:"},
    // Our own: the question before a file is replaced, and a cancelled set-up.
    {9127, u"The file exists already. Replace it?"},
    {9128, u"The set-up was cancelled: nothing was changed."},
};

constexpr const char16_t* MISSING_STRING_TEXT = u"Error loading the string.";

} // namespace

orvel_wstring LoadStringResource(int32_t stringId)
{
    const StringEntry* end = std::end(STRING_TABLE);
    // The search gives the first entry whose id is not below the wanted one, so the id is compared
    // again afterwards: 121 lands on the entry for 122 and counts as missing. A new entry must go
    // in at its sorted place, or the search can pass it by.
    const StringEntry* found =
        std::lower_bound(std::begin(STRING_TABLE), end, stringId,
                         [](const StringEntry& entry, int32_t id) { return entry.m_id < id; });
    return orvel_wstring(((end != found) && (found->m_id == stringId)) ? found->m_text : MISSING_STRING_TEXT);
}

void ThrowStringResourceError(int32_t stringId)
{
    throw Support::ErrorException(Support::DIAG_HY000, DS_COMPONENT_ID,
                                  orvel_wstring(u"DSStringResourceError"),
                                  {Support::NumberConverter::ConvertInt32ToWString(stringId)});
}

orvel_wstring GetExceptionMessage(Support::ErrorException& exception)
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDriver();
    Support::SharedPtr<Support::IMessageSource> source;
    if (nullptr != driver)
    {
        source = driver->GetMessageSource();
        // Message files can be registered only with a DSIMessageSource; for another kind of source
        // the cast gives null and the source is used as it is. Registration comes before the
        // lookup below, which needs the set-up keys.
        if (DSI::DSIMessageSource* messages = dynamic_cast<DSI::DSIMessageSource*>(source.Get()))
        {
            messages->RegisterMessages(DS_MESSAGES_FILE, DS_COMPONENT_ID);
        }
    }
    // The source is null without a driver, and also when the driver returned none; the bare key is
    // then all there is to show.
    if (source.IsNull())
    {
        return exception.GetMessageKey();
    }
    return exception.GetMessageText(source, Support::OrvelSettingReader::GetDriverLocale());
}

} // namespace DriverSupport
} // namespace Orvel
