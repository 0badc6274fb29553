/*
 * Looks one message up by streaming an XML file through expat until the wanted key is found.
 * FindMessage opens the file on first use and keeps the stream, then runs a fresh parse for each
 * key. The expat callbacks share one DSIMessageParseState: they first wait for the Package with
 * the wanted component id, then for the Error with the wanted key, then collect its text up to the
 * next end tag. Exceptions in the start and text callbacks are kept in that state and rethrown by
 * Parse.
 */
#include "DSI/DSIMessageFile.h"

#include <expat.h>

#include <cstring>

#include "DSI/DSIDriverSingleton.h"
#include "Support/NumberConverter.h"
#include "Support/OrvelSettingReader.h"
#include "Support/PathUtilities.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace DSI {

using Support::orvel_wstring;

namespace {

// The bytes read and parsed per step, held in a buffer on the stack.
constexpr size_t BLOCK_SIZE = 8192;

// The value of the named attribute, or null; names compare exactly.
const XML_Char* FindXmlAttribute(const char* name, const XML_Char** attributes)
{
    // Expat passes names and values in turn, ended by a null: name at i, value at i + 1, hence the
    // step of 2.
    for (int32_t i = 0; nullptr != attributes[i]; i += 2)
    {
        if (0 == strcmp(name, attributes[i]))
        {
            return attributes[i + 1];
        }
    }
    return nullptr;
}

// Runs for each Package until one has the wanted id. The default component is overwritten each
// time, so after a match it is the one of the matched package.
void MatchPackage(DSIMessageParseState& state, const XML_Char** attributes)
{
    const XML_Char* defaultComponent = FindXmlAttribute("DefaultComponent", attributes);
    state.m_defaultComponent =
        (nullptr == defaultComponent) ? orvel_wstring() : orvel_wstring::FromUtf8(defaultComponent);
    const XML_Char* id = FindXmlAttribute("ID", attributes);
    if ((nullptr != id) && (Support::NumberConverter::ParseInt32(id, true) == state.m_componentId))
    {
        state.m_isPackageMatched = true;
    }
}

void MatchError(DSIMessageParseState& state, const XML_Char** attributes)
{
    const XML_Char* key = FindXmlAttribute("Key", attributes);
    const XML_Char* nativeCode = FindXmlAttribute("NativeErrorCode", attributes);
    // A message without its required native code counts as not there.
    if ((nullptr == key) || (nullptr == nativeCode) || (orvel_wstring::FromUtf8(key) != state.m_key))
    {
        return;
    }
    // Both numbers are parsed before the state is changed, so an exception here leaves the message
    // marked as not found.
    const int32_t nativeErrorCode = Support::NumberConverter::ParseInt32(nativeCode, true);
    const XML_Char* parameters = FindXmlAttribute("Params", attributes);
    const uint16_t parameterCount =
        (nullptr == parameters) ? 0 : Support::NumberConverter::ParseUInt16(parameters, true);

    // From here on OnCharacterData appends to the text, which must therefore start with the
    // complete prefix.
    state.m_isFound = true;
    state.m_text = orvel_wstring(u"");
    if (state.m_isComponentPrefixed)
    {
        const XML_Char* component = FindXmlAttribute("Component", attributes);
        // The message's own Component wins over the package default. One that is present but empty
        // still wins, and then no tag is written.
        const orvel_wstring tag =
            (nullptr != component) ? orvel_wstring::FromUtf8(component) : state.m_defaultComponent;
        if (!tag.IsEmpty())
        {
            state.m_text += orvel_wstring(u"[") + tag + orvel_wstring(u"] ");
        }
    }
    state.m_parameterCount = parameterCount;
    state.m_nativeErrorCode = nativeErrorCode;
    // The code is written as it stands in the file, not from the parsed number. With tag "DSI" and
    // code "10" the text now reads "[DSI] (10) ".
    state.m_text += orvel_wstring(u"(") + orvel_wstring::FromUtf8(nativeCode) + orvel_wstring(u") ");
}

void OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    DSIMessageParseState& state = *static_cast<DSIMessageParseState*>(userData);
    // Expat goes on calling for the rest of the current block after the search is over, so later
    // elements have to be ignored here.
    if (state.m_isDone || state.m_failure)
    {
        return;
    }
    try
    {
        if (!state.m_isPackageMatched)
        {
            if (0 == strcmp(name, "Package"))
            {
                MatchPackage(state, attributes);
            }
            return;
        }
        if (!state.m_isFound && (0 == strcmp(name, "Error")))
        {
            MatchError(state, attributes);
        }
    }
    catch (...)
    {
        // Expat is C code, so the exception is stored here and the following callbacks do nothing.
        state.m_failure = std::current_exception();
    }
}

void OnEndElement(void* userData, const XML_Char*)
{
    DSIMessageParseState& state = *static_cast<DSIMessageParseState*>(userData);
    if (state.m_isFound && !state.m_isDone)
    {
        // The first end tag after the match completes the text; character data after it is no
        // longer added.
        state.m_isDone = true;
    }
}

void OnCharacterData(void* userData, const XML_Char* text, int length)
{
    DSIMessageParseState& state = *static_cast<DSIMessageParseState*>(userData);
    if (!state.m_isFound || state.m_isDone || state.m_failure)
    {
        return;
    }
    try
    {
        // Expat may deliver one text in several calls, so pieces are appended. They are not
        // null-terminated, which is why the length is needed.
        state.m_text += orvel_wstring::FromUtf8(std::string(text, static_cast<size_t>(length)));
    }
    catch (...)
    {
        state.m_failure = std::current_exception();
    }
}

// The messages folder, with its trailing separator.
std::string GetMessagesDirectory()
{
    IDriver* driver = DSIDriverSingleton::GetDriver();
    const std::string modulePath =
        (nullptr == driver) ? std::string() : driver->GetModulePath().ToUtf8String();
    return Support::OrvelSettingReader::GetErrorMessagesPath(modulePath);
}

} // namespace

// No file is touched here; opening waits for the first FindMessage.
DSIMessageFile::DSIMessageFile(const std::string& name, const std::string& locale)
    : m_name(name), m_stream(nullptr), m_locale(locale), m_isComponentPrefixed(true)
{}

DSIMessageFile::~DSIMessageFile()
{
    if (nullptr != m_stream)
    {
        fclose(m_stream);
    }
}

// Letters before the first separator become lower case and those after it upper case, with "_"
// turned into "-". So "EN_us" gives "en-US", and "zh_hant_tw" gives "zh-HANT-TW".
std::string DSIMessageFile::NormalizeLocale(const std::string& locale)
{
    std::string result;
    bool isRegion = false;
    for (char c : locale)
    {
        if (('-' == c) || ('_' == c))
        {
            isRegion = true;
            result.push_back('-');
            continue;
        }
        result.push_back(isRegion ? Support::StringUtilities::ToAsciiUpper(c)
                                  : Support::StringUtilities::ToAsciiLower(c));
    }
    return result;
}

void DSIMessageFile::Open()
{
    const std::string directory = GetMessagesDirectory();
    const std::string locale = NormalizeLocale(m_locale);
    m_path = directory + locale + Support::PATH_SEPARATOR + m_name + ".xml";
    // The "e" asks for close-on-exec, so child processes do not inherit the stream.
    m_stream = fopen(m_path.c_str(), "rbe");
    m_openedPath = m_path;
    if (nullptr == m_stream)
    {
        // For "ODBCMessages" in "en-US" this second attempt is ODBCMessages_en-US.xml directly in
        // the messages folder. m_path keeps the first candidate, which is the one named when
        // neither opens.
        m_openedPath = directory + m_name + "_" + locale + ".xml";
        m_stream = fopen(m_openedPath.c_str(), "rbe");
    }
}

bool DSIMessageFile::FindMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                                 orvel_wstring& message, int32_t& nativeErrorCode)
{
    if (nullptr == m_stream)
    {
        Open();
    }
    // The stream stays null after a failed open, so the next call tries both paths again.
    if (nullptr == m_stream)
    {
        message = orvel_wstring(u"[DSI] The error message ") + key +
                  orvel_wstring(u" could not be found in the ") + orvel_wstring::FromUtf8(locale) +
                  orvel_wstring(u" locale. Check that ") + orvel_wstring::FromUtf8(m_path) +
                  orvel_wstring(u" exists.");
        nativeErrorCode = -1;
        return false;
    }
    DSIMessageParseState state;
    state.m_key = key;
    state.m_componentId = componentId;
    state.m_isComponentPrefixed = m_isComponentPrefixed;
    Parse(key, state);
    if (state.m_isFound)
    {
        message = state.m_text;
        nativeErrorCode = state.m_nativeErrorCode;
    }
    else
    {
        message = orvel_wstring(u"[DSI]: Error message not found: ") + key;
        nativeErrorCode = -1;
    }
    return true;
}

void DSIMessageFile::Parse(const orvel_wstring& key, DSIMessageParseState& state)
{
    // The stream is shared by all lookups and stands wherever the last one stopped. Rewinding also
    // clears its end-of-file mark.
    rewind(m_stream);
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (nullptr == parser)
    {
        throw std::bad_alloc();
    }
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser, OnCharacterData);
    char block[BLOCK_SIZE];
    for (;;)
    {
        const size_t length = fread(block, 1, sizeof(block), m_stream);
        // A short read marks the end. A file of exactly 8192 bytes gives one full block and then
        // an empty one, which is passed to expat as the final block.
        const bool isFinal = length < sizeof(block);
        if (XML_STATUS_ERROR == XML_Parse(parser, block, static_cast<int>(length), isFinal ? 1 : 0))
        {
            state.m_text = orvel_wstring(u"[DSI] Parsing error occurred at line ") +
                           Support::NumberConverter::ConvertInt64ToWString(
                               static_cast<int64_t>(XML_GetCurrentLineNumber(parser))) +
                           orvel_wstring(u" of file '") + orvel_wstring::FromUtf8(m_openedPath) +
                           orvel_wstring(u"' while looking for message with ID '") + key +
                           orvel_wstring(u"': ") +
                           orvel_wstring::FromUtf8(XML_ErrorString(XML_GetErrorCode(parser)));
            break;
        }
        // Stopping once the message is complete saves reading the rest of the file.
        if (isFinal || state.m_isDone || state.m_failure)
        {
            break;
        }
    }
    // Freed before the rethrow below, which would otherwise leak the parser.
    XML_ParserFree(parser);
    if (state.m_failure)
    {
        std::rethrow_exception(state.m_failure);
    }
}

} // namespace DSI
} // namespace Orvel
