// Every message key the source tree raises must have a text in the shipped
// message files, with as many parameters as it is raised with: a key added
// without its text fails here.

#include <expat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace DSI {
namespace Test {

namespace {

// One message as read from a file: OnStart creates it and sets the declared count, and OnText then
// fills in the text.
struct Message
{
    int32_t m_parameterCount = -1;
    std::string m_text;
};

// (component id, key) -> message, from every shipped file of one locale.
struct MessageCatalogue
{
    std::map<std::pair<int32_t, std::string>, Message> m_messages;
    // Filled from the ID of each Package element, so one file can serve several components. The
    // value is the file's name without .xml.
    std::map<int32_t, std::string> m_fileOfComponent;
    // Native error -> the key that has it: an application tells errors apart by it.
    std::map<std::string, std::string> m_keyOfNativeError;
    // Faults in the files are gathered here instead of failing at once, so that one run reports
    // them together.
    std::vector<std::string> m_problems;
};

// What the expat callbacks share while one file is parsed. Each file gets a fresh state, while the
// catalogue it points to collects from all of them.
struct ParseState
{
    MessageCatalogue* m_catalogue;
    std::string m_file;
    int32_t m_component = -1;
    // Points to m_currentKey while the text of an Error is collected and is null otherwise. It
    // points into this same object, so a copied state would still refer to the original.
    const std::pair<int32_t, std::string>* m_current = nullptr;
    std::pair<int32_t, std::string> m_currentKey;
};

// Expat passes attributes as a flat array of name, value, name, value and a closing null, hence
// the step of two. The result is null when the name is absent. Otherwise it points into expat's
// memory, which lasts only for the callback, so callers copy what they keep.
const char* Attribute(const XML_Char** attributes, const char* name)
{
    for (int i = 0; nullptr != attributes[i]; i += 2)
    {
        if (0 == strcmp(attributes[i], name))
        {
            return attributes[i + 1];
        }
    }
    return nullptr;
}

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    ParseState& state = *static_cast<ParseState*>(data);
    // The Package has to come first: the Error elements inside it take their component from
    // m_component, which is -1 until a Package was seen.
    if (0 == strcmp(name, "Package"))
    {
        state.m_component = atoi(Attribute(attributes, "ID"));
        state.m_catalogue->m_fileOfComponent[state.m_component] = state.m_file;
    }
    else if (0 == strcmp(name, "Error"))
    {
        const char* key = Attribute(attributes, "Key");
        const char* parameters = Attribute(attributes, "Params");
        // All three attributes are checked before any is used, because building a std::string from
        // a null pointer is undefined.
        if ((nullptr == key) || (nullptr == parameters) ||
            (nullptr == Attribute(attributes, "NativeErrorCode")))
        {
            state.m_catalogue->m_problems.push_back(state.m_file +
                                                    ": an Error lacks Key, Params or NativeErrorCode");
            // Leaving before m_current is set for this Error means that its text is not collected.
            return;
        }
        const std::string nativeError = Attribute(attributes, "NativeErrorCode");
        // emplace keeps an entry that is already there, so known.first names the key that had the
        // native error first. The map spans all files, so the same native error in two files is
        // reported too.
        const auto known = state.m_catalogue->m_keyOfNativeError.emplace(nativeError, key);
        if (!known.second)
        {
            state.m_catalogue->m_problems.push_back(state.m_file + ": native error " + nativeError + " of " + key +
                                                    " is already " + known.first->second + "'s");
        }
        state.m_currentKey = std::make_pair(state.m_component, std::string(key));
        // Looked up before the operator[] below, which creates the entry and would make each key
        // look like a duplicate.
        if (0 != state.m_catalogue->m_messages.count(state.m_currentKey))
        {
            state.m_catalogue->m_problems.push_back(state.m_file + ": duplicate key " + key);
        }
        state.m_catalogue->m_messages[state.m_currentKey].m_parameterCount = atoi(parameters);
        state.m_current = &state.m_currentKey;
    }
}

// Any end tag stops the collecting, so the line breaks and indentation between one Error and the
// next are not appended to the earlier message.
void OnEnd(void* data, const XML_Char*)
{
    static_cast<ParseState*>(data)->m_current = nullptr;
}

void OnText(void* data, const XML_Char* text, int length)
{
    ParseState& state = *static_cast<ParseState*>(data);
    if (nullptr != state.m_current)
    {
        // Expat may deliver one run of text in several calls, for instance around a line break or
        // an entity, so the pieces are appended. They are not null-terminated; length alone gives
        // their end.
        state.m_catalogue->m_messages[*state.m_current].m_text.append(text, static_cast<size_t>(length));
    }
}

// Gives an empty string when the file cannot be opened, which ReadCatalogue reports as a missing
// file.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

MessageCatalogue ReadCatalogue()
{
    MessageCatalogue catalogue;
    for (const char* file : {"ODBCMessages", "SQLEngineMessages", "CassandraODBCMessages", "DSMessages"})
    {
        const std::string content = ReadFile(Orvel::Test::SourcePath(std::string("messages/en-US/") + file + ".xml"));
        ParseState state;
        state.m_catalogue = &catalogue;
        state.m_file = file;
        // An expat parser handles one document, so each file gets its own. The state is passed by
        // address and must outlive the XML_Parse call.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &state);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        // The last argument marks the content as the final piece, so a document that breaks off
        // early is an error. Messages read before the error stay in the catalogue.
        if (content.empty() ||
            (XML_STATUS_ERROR == XML_Parse(parser, content.data(), static_cast<int>(content.size()), 1)))
        {
            catalogue.m_problems.push_back(std::string(file) + ".xml is missing or not well-formed");
        }
        XML_ParserFree(parser);
    }
    return catalogue;
}

// A key raised somewhere, with its parameter count when the throw site
// shows it (-1 otherwise).
struct RaisedKey
{
    std::string m_key;
    int32_t m_component;
    int32_t m_parameterCount;
    std::string m_where;
};

// The number of elements of a "{...}" list of parameters that follows the
// key, 0 when the call ends after the key, -1 when it cannot be told.
int32_t CountParameters(const std::string& rest)
{
    // Accepts a comma and then a bare list or a vector, such as , {a, b} or , std::vector<T>{a,
    // b}. The opening brace belongs to the match, so the scan below starts just inside the list.
    static const std::regex listStart("^\\s*,\\s*(?:std::vector<[\\w:]+>\\s*)?\\{");
    static const std::regex callEnd("^\\s*\\)");
    std::smatch match;
    if (!std::regex_search(rest, match, listStart))
    {
        // Without a list, a closing parenthesis means a call without parameters. Anything else,
        // such as a variable, leaves the count unknown.
        return std::regex_search(rest, callEnd) ? 0 : -1;
    }
    // Only commas outside nested brackets separate parameters. In , {a, f(b, c)}) the comma after
    // a counts, the one inside f is at depth 1 and does not, and the closing brace at depth 0
    // gives 1 + 1 = 2.
    int32_t depth = 0;
    int32_t commas = 0;
    // Tells an empty list from a list of one, as neither has a comma: {} gives 0 and {a} gives 1.
    bool hasContent = false;
    for (size_t i = static_cast<size_t>(match.length(0)); i < rest.size(); ++i)
    {
        const char c = rest[i];
        if (('(' == c) || ('{' == c) || ('[' == c))
        {
            ++depth;
        }
        else if ((')' == c) || (']' == c))
        {
            --depth;
        }
        else if ('}' == c)
        {
            if (0 == depth)
            {
                return hasContent ? commas + 1 : 0;
            }
            --depth;
        }
        else if ((',' == c) && (0 == depth))
        {
            ++commas;
        }
        else if (!isspace(static_cast<unsigned char>(c)))
        {
            hasContent = true;
        }
    }
    // The text ended before the list was closed, as when a semicolon inside the list cut the
    // statement.
    return -1;
}

// Keeps a key that is only mentioned in a comment from being taken as raised.
std::string StripComments(const std::string& text)
{
    // The block comment part is lazy, so it ends at the first closing mark and leaves the code
    // between two comments alone. It uses [\s\S] because a dot does not match line breaks.
    static const std::regex comments("//[^\n]*|/\\*[\\s\\S]*?\\*/");
    return std::regex_replace(text, comments, "");
}

// The keys raised in one layer's folder. Keys are recognised where they are
// raised: the support error table and its enumeration, the first text of an
// exception or conversion result, the texts given to a Raise or Throw
// helper, and constants named as keys or errors.
void CollectRaisedKeys(const std::string& layer, int32_t component, std::vector<RaisedKey>& keys)
{
    // Matches table rows such as {12, DIAG_X, "Key"}, whose keys are plain literals without the u
    // prefix.
    static const std::regex table("\\{\\s*\\d+\\s*,\\s*DIAG_\\w+\\s*,\\s*\"(\\w+)\"\\s*\\}");
    // Up to two plain arguments may stand before the key; the two string pieces join to {0,2}. The
    // key may contain spaces, as some keys are whole sentences. The last group notes a closing
    // parenthesis right after the literal, which decides below whether parameters can be counted.
    static const std::regex constructor(
        "(?:Exception|ConversionResult)(?:\\s+\\w+)?\\s*[({]\\s*(?:[\\w:]+\\s*,\\s*){"
        "0,2}(?:orvel_wstring\\s*\\(\\s*)?u\"([^\"]+)\"(\\s*\\))?");
    // Keys named by the support error enumeration, with their parameters.
    static const std::regex supportError(
        "(?:SupportException\\s*\\(\\s*|SupportErrorInfo\\s*\\(\\s*)SupportError::(\\w+)(\\s*\\))?");
    // The set-up tool prints its messages by key.
    static const std::regex printer("\\bPrintMessage\\s*\\(\\s*u\"([^\"]+)\"");
    // The match is case-sensitive and needs a capital letter, so a plain throw statement is not
    // taken for a helper.
    static const std::regex raiser("\\b(?:Raise|Throw)\\w*\\s*\\(");
    // Takes only texts that look like an identifier, so a sentence handed to a helper is not
    // mistaken for a key.
    static const std::regex literal("u\"([A-Za-z]\\w*)\"");
    static const std::regex constant("\\b\\w*(?:[Kk]ey|KEY|[Ee]rror)\\w*\\s*=\\s*u\"([^\"]+)\"");
    static const std::regex componentName("COMPONENT_ID_(ODBC|DSI|SUPPORT|SQLENGINE)\\b");
    static const std::map<std::string, int32_t> components = {
        {"ODBC", 1}, {"DSI", 2}, {"SUPPORT", 3}, {"SQLENGINE", 4}};
    // Their key constants name data-source settings, not messages.
    static const std::set<std::string> settingNameFiles = {"DriverSupport/DSDSNConfiguration.h",
                                                           "CassandraODBC/Setup/CODSNConfiguration.h"};

    const std::filesystem::path root = std::filesystem::path(Orvel::Test::SourceDirectory()) / layer;
    // A missing folder just adds no keys. The list of known keys in EveryRaisedKeyHasItsText fails
    // if one of them is no longer collected.
    if (!std::filesystem::exists(root))
    {
        return;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || ((".cpp" != extension) && (".h" != extension)))
        {
            continue;
        }
        const std::string where = entry.path().lexically_relative(Orvel::Test::SourceDirectory()).string();
        // The data-source set-up raises the set-up's own messages.
        const int32_t fileComponent = (0 == where.rfind("CassandraODBC/Setup/", 0)) ? 110 : component;
        // Held in a variable because the regex iterators point into it and must not outlive it.
        const std::string text = StripComments(ReadFile(entry.path()));
        // Searched in the whole text before it is split, because the u" filter below could drop
        // table rows, which hold plain literals.
        for (std::sregex_iterator it(text.begin(), text.end(), table), end; it != end; ++it)
        {
            keys.push_back({(*it)[1], fileComponent, -1, where});
        }
        std::stringstream statements(text);
        std::string statement;
        // Splitting at semicolons keeps a call that spans several lines in one piece, and limits a
        // component name to the keys of its own statement.
        while (std::getline(statements, statement, ';'))
        {
            if (std::string::npos == statement.find("u\""))
            {
                continue;
            }
            int32_t statementComponent = fileComponent;
            std::smatch named;
            // The first component named in a statement wins over both the folder's component and
            // the DSIException rule, and applies to all keys found in that statement.
            if (std::regex_search(statement, named, componentName))
            {
                // The lookup cannot fail: the pattern accepts exactly the four names in the map.
                statementComponent = components.at(named[1]);
            }
            else if (std::string::npos != statement.find("DSIException("))
            {
                // The data-store interface's exception, raised from any layer.
                statementComponent = components.at("DSI");
            }
            for (std::sregex_iterator it(statement.begin(), statement.end(), constructor), end; it != end;
                 ++it)
            {
                // For Exception(orvel_wstring(u"Key"), {a, b}) the match ends after the inner
                // parenthesis, the suffix is , {a, b}) and the count is 2. When no parenthesis
                // follows the literal, the count is left unknown.
                const int32_t count = (*it)[2].matched ? CountParameters(it->suffix().str()) : -1;
                keys.push_back({(*it)[1], statementComponent, count, where});
            }
            for (std::sregex_iterator it(statement.begin(), statement.end(), printer), end; it != end; ++it)
            {
                // The suffix starts right after the literal: PrintMessage(u"Key", {a}) gives 1 and
                // PrintMessage(u"Key") gives 0.
                keys.push_back({(*it)[1], statementComponent, CountParameters(it->suffix().str()), where});
            }
            for (std::sregex_iterator it(statement.begin(), statement.end(), supportError), end; it != end;
                 ++it)
            {
                keys.push_back({(*it)[1], statementComponent, CountParameters(it->suffix().str()), where});
            }
            // A key can match several patterns and be stored more than once. Entries are checked
            // one by one, so this can only repeat a failure.
            if (std::regex_search(statement, raiser))
            {
                for (std::sregex_iterator it(statement.begin(), statement.end(), literal), end; it != end;
                     ++it)
                {
                    keys.push_back({(*it)[1], statementComponent, -1, where});
                }
            }
            if (0 == settingNameFiles.count(where))
            {
                for (std::sregex_iterator it(statement.begin(), statement.end(), constant), end; it != end;
                     ++it)
                {
                    keys.push_back({(*it)[1], statementComponent, -1, where});
                }
            }
        }
    }
}

} // namespace

TEST(MessageKeyCoverageTest, ShippedMessagesAreWellFormed)
{
    const MessageCatalogue catalogue = ReadCatalogue();
    EXPECT_TRUE(catalogue.m_problems.empty()) << testing::PrintToString(catalogue.m_problems);
    for (int32_t component : {1, 2, 3, 4, 101, 110})
    {
        EXPECT_EQ(1u, catalogue.m_fileOfComponent.count(component)) << component;
    }
    // Every parameter a message declares appears in its text, and no other.
    static const std::regex placeholder("%(\\d+)%");
    for (const auto& entry : catalogue.m_messages)
    {
        const Message& message = entry.second;
        // A set, so that a placeholder used twice counts once. With two declared parameters, a
        // text with %1% and %3% gives {1, 3} against {1, 2} and fails.
        std::set<int32_t> used;
        for (std::sregex_iterator it(message.m_text.begin(), message.m_text.end(), placeholder), end;
             it != end; ++it)
        {
            used.insert(std::stoi((*it)[1]));
        }
        std::set<int32_t> declared;
        // A count of 0 leaves the set empty, so such a text must have no placeholder at all.
        for (int32_t i = 1; i <= message.m_parameterCount; ++i)
        {
            declared.insert(i);
        }
        EXPECT_EQ(declared, used) << entry.first.second << ": " << message.m_text;
        EXPECT_FALSE(message.m_text.empty()) << entry.first.second;
        // Applications see these texts: an internal error names the operation,
        // its source position goes to the log only.
        EXPECT_FALSE(std::regex_search(message.m_text, std::regex("line %\\d+%\\)|\\.(cpp|h)\\b")))
            << entry.first.second << ": " << message.m_text;
    }
}

TEST(MessageKeyCoverageTest, EveryRaisedKeyHasItsText)
{
    const MessageCatalogue catalogue = ReadCatalogue();
    std::vector<RaisedKey> keys;
    // Pairs each folder with the component its keys belong to, unless the file's path or the
    // statement names another one.
    const std::pair<const char*, int32_t> layers[] = {
        {"Support", 3},         {"DSI", 2},    {"ODBC", 1}, {"SQLEngine", 4}, {"CassandraODBC", 101},
        {"DriverSupport", 110}, {"tools", 110}};
    for (const auto& layer : layers)
    {
        CollectRaisedKeys(layer.first, layer.second, keys);
    }
    // The collection itself must keep working: these are raised for sure.
    std::set<std::string> names;
    for (const RaisedKey& key : keys)
    {
        names.insert(key.m_key);
    }
    for (const char* known :
         {"StrRightTrunc", "InvalidOperation", "CannotOpenFile", "ICUConvErrNotRecog", "StrToNumConvFailed",
          "NullIndPtrNotSupplied", "DSIDriverPropNotFound", "DSIReqSettingNotFound",
          "ANSIEncoding setting is not a legal encoding.", "DSSetupLineMissing", "DSToolUnknownOption"})
    {
        EXPECT_EQ(1u, names.count(known)) << known;
    }

    for (const RaisedKey& key : keys)
    {
        // The component is part of the lookup, so a text that exists only under another component
        // does not count.
        auto found = catalogue.m_messages.find(std::make_pair(key.m_component, key.m_key));
        if (catalogue.m_messages.end() == found)
        {
            ADD_FAILURE() << "\"" << key.m_key << "\" (component " << key.m_component << ", raised in "
                          << key.m_where << ") has no message text";
            continue;
        }
        // With an unknown count of -1, only the existence of the text is checked.
        if (0 <= key.m_parameterCount)
        {
            EXPECT_EQ(key.m_parameterCount, found->second.m_parameterCount)
                << "\"" << key.m_key << "\" is raised in " << key.m_where << " with " << key.m_parameterCount
                << " parameters";
        }
    }
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
