#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// The state of one key search through a message file.
struct DSIMessageParseState
{
    bool m_isPackageMatched = false;
    bool m_isFound = false;
    bool m_isDone = false;
    Support::orvel_wstring m_key;
    Support::orvel_wstring m_defaultComponent;
    Support::orvel_wstring m_text;
    int32_t m_componentId = 0;
    int32_t m_nativeErrorCode = 0;
    uint16_t m_parameterCount = 0;
    bool m_isComponentPrefixed = true;
    // A failure inside a parser callback, rethrown once the parser is freed:
    // nothing may unwind through the parser.
    std::exception_ptr m_failure;
};

// One XML message file of one locale: found as <dir><locale>/<name>.xml,
// else <dir><name>_<locale>.xml, where <dir> is the messages folder (the
// ERRORMESSAGESPATH setting, relative to the library's folder, or that
// folder itself). A message reads "[tag] (native code) text".
//
// Used only under the message manager's lock.
class DSIMessageFile
{
public:
    DSIMessageFile(const std::string& name, const std::string& locale);
    ~DSIMessageFile();

    DSIMessageFile(const DSIMessageFile&) = delete;
    DSIMessageFile& operator=(const DSIMessageFile&) = delete;

    // Always writes message and nativeErrorCode (-1 with a "[DSI]" text when
    // the key is not there). False only when the file cannot be opened.
    bool FindMessage(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                     Support::orvel_wstring& message, int32_t& nativeErrorCode);

    const std::string& GetName() const noexcept { return m_name; }
    bool IsOpen() const noexcept { return nullptr != m_stream; }

    // "en-US" from "en_us", "EN-us" and the like: file names are case-sensitive.
    static std::string NormalizeLocale(const std::string& locale);

private:
    void Open();
    void Parse(const Support::orvel_wstring& key, DSIMessageParseState& state);

    std::string m_path;
    std::string m_openedPath;
    std::string m_name;
    FILE* m_stream;
    std::string m_locale;
    bool m_isComponentPrefixed;
};

} // namespace DSI
} // namespace Orvel
