/*
 * Loads a small INI file into memory and copies the pairs of one section into the caller's map.
 * The name is first turned into a path, the file is read to its end, and the text is then taken
 * line by line: carriage returns, byte order mark, comment and blanks are removed in that order
 * before the line is judged as a header or a pair. Lines outside the wanted section are still
 * checked for syntax.
 */
#include "Support/IniFileReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformFile.h"
#include "Support/ProductException.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace Support {

namespace {

// Editors may start a UTF-8 file with one.
constexpr char UTF8_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
constexpr size_t UTF8_BYTE_ORDER_MARK_SIZE = sizeof(UTF8_BYTE_ORDER_MARK) - 1;

void Trim(std::string& text)
{
    StringUtilities::TrimRight(text);
    StringUtilities::TrimLeft(text);
}

} // namespace

orvel_wstring IniFileReader::ResolvePath(const orvel_wstring& fileName) const
{
    // Without a module a relative name stays as it is, and the system resolves it against the
    // working directory.
    if ((nullptr != m_module) && PathUtilities::IsRelativePath(fileName))
    {
        return PathUtilities::GetModuleDirectory(m_module) + fileName;
    }
    return fileName;
}

bool IniFileReader::ReadSection(SettingMap& result, const orvel_wstring& fileName,
                                const orvel_wstring& section, bool* sectionFound) const
{
    if (nullptr != sectionFound)
    {
        *sectionFound = false;
    }
    if (fileName.IsEmpty())
    {
        return false;
    }
    orvel_wstring path = ResolvePath(fileName);
    // Most of the places searched hold no file: a missing one is answered
    // without the exception, whose first throw in a process costs more than
    // reading the file would.
    struct stat status;
    // This shows only that the path can be reached. Opening can still fail, for example on
    // permissions, so the catch below is needed too.
    if (0 != stat(path.ToUtf8String().c_str(), &status))
    {
        return false;
    }
    AutoPtr<PlatformFile> file;
    try
    {
        file.Reset(new PlatformFile(path, FILE_MODE_READ));
    }
    catch (const ProductException&)
    {
        return false;
    }

    // Read whole, not line by line (a read per byte): the file is small.
    // A byte 0xFF ends the input as the end of the file does.
    std::string content;
    char buffer[4096];
    for (uint32_t count = 0; 0 != (count = file->Read(buffer, sizeof(buffer)));)
    {
        content.append(buffer, count);
    }
    file.Reset();
    content.erase(std::min(content.find('\xFF'), content.size()));

    // The file is UTF-8 whatever the ANSI encoding: keys are ASCII.
    std::string wanted = section.ToUtf8String();
    StringUtilities::ToUpper(wanted);
    bool inSection = false;
    std::string line;
    size_t lineStart = 0;
    // Blank and comment lines are counted as well, so the number in an error matches the file.
    for (int32_t lineNumber = 1; lineStart < content.size(); ++lineNumber)
    {
        size_t lineEnd = content.find('\n', lineStart);
        if (std::string::npos == lineEnd)
        {
            lineEnd = content.size();
        }
        line.assign(content, lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if ((1 == lineNumber) && (0 == line.compare(0, UTF8_BYTE_ORDER_MARK_SIZE, UTF8_BYTE_ORDER_MARK)))
        {
            line.erase(0, UTF8_BYTE_ORDER_MARK_SIZE);
        }
        // Cut before the header and pair tests: "[a] ; note" is then still a header, and a line
        // holding only a comment becomes empty.
        size_t comment = line.find_first_of("#;");
        if (std::string::npos != comment)
        {
            line.erase(comment);
        }
        Trim(line);
        if (line.empty())
        {
            continue;
        }
        if (('[' == line.front()) && (']' == line.back()) && (2 <= line.size()))
        {
            std::string name = line.substr(1, line.size() - 2);
            StringUtilities::ToUpper(name);
            // Set anew at each header, so a section that appears twice contributes the pairs of
            // both parts.
            inSection = (name == wanted);
            if (inSection && (nullptr != sectionFound))
            {
                *sectionFound = true;
            }
            continue;
        }
        // The first character is not blank after trimming, so an equals sign behind it guarantees
        // a name. Only the first one splits: "a=b=c" gives the value "b=c". On a throw, pairs
        // stored from earlier lines stay in result.
        size_t equals = line.find('=');
        if ((std::string::npos == equals) || (0 == equals))
        {
            throw ProductException(
                orvel_wstring(u"IniParseError"),
                std::vector<orvel_wstring>{path, NumberConverter::ConvertInt32ToWString(lineNumber)});
        }
        if (!inSection)
        {
            continue;
        }
        std::string name = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        Trim(name);
        Trim(value);
        // The next quote of the same kind must be the last character: "x" loses its quotes, while
        // "x"y" has one at index 2 of 4 and stays whole.
        if ((2 <= value.size()) && (('"' == value.front()) || ('\'' == value.front())) &&
            (value.find(value.front(), 1) == value.size() - 1))
        {
            value = value.substr(1, value.size() - 2);
        }
        if (!m_keepCase)
        {
            StringUtilities::ToUpper(name);
        }
        Variant setting(orvel_wstring::FromUtf8(value));
        setting.m_variantType = Variant::TYPE_STRING;
        result[orvel_wstring::FromUtf8(name)] = std::move(setting);
    }
    return true;
}

} // namespace Support
} // namespace Orvel
