/*
 * Serves message texts from a map keyed by locale, component and message key, and records how it
 * was asked, so a test can check both the text and the route by which it was fetched. The shorter
 * LoadMessage overloads forward to the two that also give a native error code, and those count the
 * call and look the message up through Find. The counters and the last parameter list are public
 * for tests to read or reset. There is no lock, so calls from several threads must not overlap.
 */
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Support/IMessageSource.h"

namespace Orvel {
namespace Support {
namespace Test {

// A message source over an in-memory table, for tests. "%1", "%2", ... in a
// text are replaced by the parameters. A missing message gives native error
// -1 and either NULL or, when notFoundText is set, that text.
class TestMessageSource : public IMessageSource
{
public:
    // Adding the same locale, component and key again replaces the earlier text and code.
    void Add(const std::string& locale, int32_t componentId, const std::string& key,
             const std::u16string& text, int32_t nativeErrorCode)
    {
        m_messages[std::make_tuple(locale, componentId, key)] = Message{text, nativeErrorCode};
    }

    void SetNotFoundText(const std::u16string& text) { m_notFoundText = orvel_wstring(text); }

    // Looks only under "en-US" and drops the text; the result is the native error code, or -1 for
    // a miss. The call counts as one without parameters.
    int32_t LoadMessage(const orvel_wstring& key, int32_t componentId) override
    {
        orvel_wstring message;
        int32_t nativeErrorCode = -1;
        LoadMessage("en-US", key, componentId, message, nativeErrorCode);
        return nativeErrorCode;
    }

    void LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                     const std::vector<orvel_wstring>& parameters, orvel_wstring& message,
                     int32_t& nativeErrorCode) override
    {
        // Counted before the lookup, so a miss counts too. The saved list is that of the latest
        // call only.
        ++m_callsWithParameters;
        m_lastParameters = parameters;
        Find(locale, key, componentId, message, nativeErrorCode);
        // A not-found text is returned with its markers untouched. Since -1 is the sign of a miss,
        // a message added with that code is treated the same way.
        if (-1 == nativeErrorCode)
        {
            return;
        }
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            // The marker is one character after the percent sign: i = 0 gives %1 and i = 8 gives
            // %9, the last digit. Parameters go in one after another, so a "%2" inside the first
            // parameter's text is replaced in the next round.
            message.ReplaceAll(orvel_wstring(u"%" + std::u16string(1, static_cast<char16_t>(u'1' + i))),
                               parameters[i]);
        }
    }

    void LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                     const std::vector<orvel_wstring>& parameters, orvel_wstring& message) override
    {
        // The code is needed only for the forwarded call, which does the counting, so the request
        // is counted once.
        int32_t nativeErrorCode = 0;
        LoadMessage(locale, key, componentId, parameters, message, nativeErrorCode);
    }

    void LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                     orvel_wstring& message, int32_t& nativeErrorCode) override
    {
        ++m_callsWithoutParameters;
        Find(locale, key, componentId, message, nativeErrorCode);
    }

    void LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                     orvel_wstring& message) override
    {
        int32_t nativeErrorCode = 0;
        LoadMessage(locale, key, componentId, message, nativeErrorCode);
    }

    int m_callsWithParameters = 0;
    int m_callsWithoutParameters = 0;
    std::vector<orvel_wstring> m_lastParameters;

private:
    struct Message
    {
        std::u16string m_text;
        int32_t m_nativeErrorCode;
    };

    // Sets both outputs on a hit and on a miss, so callers need not prepare them. The key is
    // compared as UTF-8, the form in which Add receives it.
    void Find(const std::string& locale, const orvel_wstring& key, int32_t componentId,
              orvel_wstring& message, int32_t& nativeErrorCode) const
    {
        const auto found = m_messages.find(std::make_tuple(locale, componentId, key.ToUtf8String()));
        if (m_messages.end() == found)
        {
            message = m_notFoundText;
            nativeErrorCode = -1;
            return;
        }
        message = orvel_wstring(found->second.m_text);
        nativeErrorCode = found->second.m_nativeErrorCode;
    }

    std::map<std::tuple<std::string, int32_t, std::string>, Message> m_messages;
    orvel_wstring m_notFoundText;
};

} // namespace Test
} // namespace Support
} // namespace Orvel
