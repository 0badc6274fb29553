/*
 * Reads and rewrites one section of an ini file that holds a driver's shared values. Reading goes
 * through IniFileReader, while writing edits the raw text line by line, so that comments, order
 * and foreign sections survive, and then renames a new file over the old one. Which file is meant
 * is decided by probing the disk at each call; the object caches no path and no value. WriteValues
 * checks its input first, then reads, edits in memory and replaces, so a failure before the rename
 * leaves the old file as it was.
 */
#include "DriverSupport/DSDriverSettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "Support/ErrorException.h"
#include "Support/IniFileReader.h"
#include "Support/IniFileStore.h"
#include "Support/OrvelSettingReader.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace DriverSupport {

using Support::orvel_wstring;

namespace {

// Mode of a settings file the set-up creates: the driver of every user reads it.
constexpr mode_t NEW_FILE_MODE = 0644;

bool CanOpen(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        return false;
    }
    close(descriptor);
    return true;
}

std::string Trimmed(std::string text)
{
    Support::StringUtilities::TrimRight(text);
    Support::StringUtilities::TrimLeft(text);
    return text;
}

// The size test comes first because the loop indexes both texts with the same i.
bool EqualsIgnoringAsciiCase(const std::string& left, const std::string& right)
{
    if (left.size() != right.size())
    {
        return false;
    }
    for (size_t i = 0; i < left.size(); ++i)
    {
        if (Support::StringUtilities::ToAsciiUpper(left[i]) !=
            Support::StringUtilities::ToAsciiUpper(right[i]))
        {
            return false;
        }
    }
    return true;
}

// The line without its comment and surrounding blanks, as the reader sees it.
std::string Content(const std::string& line)
{
    std::string text = line;
    // Either character starts a comment wherever it stands, also inside a value: "a=b;c" becomes
    // "a=b". This is why WriteValues refuses both in names and values.
    const size_t comment = text.find_first_of("#;");
    if (std::string::npos != comment)
    {
        text.erase(comment);
    }
    return Trimmed(text);
}

// Expects content already trimmed by Content, since it looks at the first and last character. "[
// Main ]" gives the name " Main ", and "[]" gives an empty name; on false, name is left untouched.
bool IsSectionHeader(const std::string& content, std::string& name)
{
    if ((content.size() < 2) || ('[' != content.front()) || (']' != content.back()))
    {
        return false;
    }
    // Blanks inside the brackets belong to the name, as the reader takes it.
    name = content.substr(1, content.size() - 2);
    return true;
}

// The first "=" divides name from value, so "Path = a=b" gives "Path". A line without "=" gives an
// empty name.
std::string ValueName(const std::string& content)
{
    const size_t equals = content.find('=');
    return (std::string::npos == equals) ? std::string() : Trimmed(content.substr(0, equals));
}

std::string ErrorText(const std::string& action, const std::string& path, int error)
{
    return action + " " + path + ": " + Support::PathUtilities::GetSystemErrorText(error).ToUtf8String();
}

// The whole file; false with errorText when it exists but cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content, mode_t& mode, std::string& errorText)
{
    content.clear();
    mode = NEW_FILE_MODE;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        // A missing file counts as an empty one with the default mode, so that the first write can
        // create it.
        if (ENOENT == errno)
        {
            return true;
        }
        errorText = ErrorText("Cannot read", path, errno);
        return false;
    }
    struct stat status;
    if (0 == fstat(descriptor, &status))
    {
        // Only the permission bits are kept, without the file type, so that ReplaceFile can give
        // the new file the mode of the old.
        mode = status.st_mode & 07777;
    }
    char buffer[8192];
    for (;;)
    {
        const ssize_t count = read(descriptor, buffer, sizeof(buffer));
        if (count < 0)
        {
            // A signal interrupted the read before any data arrived; nothing is lost by asking
            // again.
            if (EINTR == errno)
            {
                continue;
            }
            errorText = ErrorText("Cannot read", path, errno);
            close(descriptor);
            return false;
        }
        if (0 == count)
        {
            break;
        }
        content.append(buffer, static_cast<size_t>(count));
    }
    close(descriptor);
    return true;
}

// write may take fewer bytes than offered, so the loop goes on behind what was taken: of 10000
// bytes with 4096 written, the next call offers the remaining 5904.
bool WriteAll(int descriptor, const std::string& content)
{
    size_t written = 0;
    while (written < content.size())
    {
        const ssize_t count = write(descriptor, content.data() + written, content.size() - written);
        if (count < 0)
        {
            if (EINTR == errno)
            {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

// Replaces the file with content: a temporary file beside it, renamed over it.
bool ReplaceFile(const std::string& path, const std::string& content, mode_t mode, std::string& errorText)
{
    // The temporary file goes into the target's own folder because rename works only within one
    // file system. "/etc/x.ini" gives "/etc/.x.ini.XXXXXX", and a bare "x.ini" gives
    // "./.x.ini.XXXXXX".
    const size_t slash = path.find_last_of(Support::PATH_SEPARATOR);
    const std::string directory = (std::string::npos == slash) ? std::string(".") : path.substr(0, slash);
    const std::string fileName = (std::string::npos == slash) ? path : path.substr(slash + 1);
    std::string temporary = directory + Support::PATH_SEPARATOR + "." + fileName + ".XXXXXX";
    // mkostemp overwrites the X characters in place, so it needs a writable, NUL-terminated
    // buffer.
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0)
    {
        errorText = ErrorText("Cannot write", path, errno);
        return false;
    }
    // From here on the name is the one really created, as rename and unlink need it.
    temporary.assign(pattern.data());
    // mkostemp creates the file for its owner only; fchmod sets the wanted mode regardless of the
    // umask. fsync comes before the rename, so that after a crash the final name does not stand
    // for data that never reached the disk.
    bool written =
        (0 == fchmod(descriptor, mode)) && WriteAll(descriptor, content) && (0 == fsync(descriptor));
    // Saved before close and rename, which may overwrite errno.
    const int writeError = errno;
    // close stands first in the condition, so the descriptor is released even when writing failed.
    written = (0 == close(descriptor)) && written;
    if (!written || (0 != rename(temporary.c_str(), path.c_str())))
    {
        // When written is true the rename is what failed, and errno still holds its reason.
        errorText = ErrorText("Cannot write", path, written ? errno : writeError);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The text with the value set in the section, every other line kept.
std::string WithValue(const std::string& text, const std::string& section, const std::string& name,
                      const std::string& value)
{
    // Splits at line feeds only; a carriage return stays at the end of its line and goes back out
    // with it.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (std::string::npos == end)
        {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    const std::string newLine = name + "=" + value;
    bool inSection = false;
    bool inFirstSection = false;
    bool sectionSeen = false;
    bool replaced = false;
    // Example: setting z=3 in section A of "[A]", "x=1", "", "[B]" moves this to 1 at the header
    // and to 2 at x=1; the blank line leaves it, so z=3 lands directly below x=1 and the blank
    // line still separates the sections.
    size_t insertAt = 0; // after the first such section's last content line
    std::vector<std::string> result;
    for (const std::string& line : lines)
    {
        const std::string content = Content(line);
        std::string header;
        if (IsSectionHeader(content, header))
        {
            // A section may occur several times. Values are replaced in each occurrence, but a new
            // line is added only to the first.
            inSection = EqualsIgnoringAsciiCase(header, section);
            inFirstSection = inSection && !sectionSeen;
            sectionSeen = sectionSeen || inSection;
            result.push_back(line);
            if (inFirstSection)
            {
                insertAt = result.size();
            }
            continue;
        }
        // A line without "=" yields an empty name here and so matches nothing, as WriteValues
        // refuses empty names.
        if (inSection && !content.empty() && EqualsIgnoringAsciiCase(ValueName(content), name))
        {
            // Replaced once; a later repetition, which would win when read, goes.
            if (!replaced)
            {
                // The whole line is exchanged, including the old spelling of the name and a
                // comment behind the value.
                result.push_back(newLine);
                replaced = true;
            }
            continue;
        }
        result.push_back(line);
        if (inFirstSection && !content.empty())
        {
            insertAt = result.size();
        }
    }
    if (!replaced)
    {
        if (sectionSeen)
        {
            // Lines are dropped only once a replacement has happened, so in this branch result has
            // only grown and insertAt still points at the right place.
            result.insert(result.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
        }
        else
        {
            // A blank line sets the new section off from the text before it; an empty file, or one
            // ending in a blank line, gets none.
            if (!result.empty() && !result.back().empty())
            {
                result.push_back(std::string());
            }
            result.push_back("[" + section + "]");
            result.push_back(newLine);
        }
    }
    // Each line gets a line feed, so a file whose last line had none gains one.
    std::string output;
    for (const std::string& line : result)
    {
        output += line;
        output += '\n';
    }
    return output;
}

// refused is a NUL-terminated list and so cannot name NUL itself; WriteValues tests for that
// character separately.
bool CanCarry(const std::string& text, const char* refused)
{
    return std::string::npos == text.find_first_of(refused);
}

} // namespace

DSDriverSettingsStore::DSDriverSettingsStore() : m_module(nullptr)
{
    // Without a reader instance the module stays null and both texts keep their
    // default-constructed state.
    if (Support::OrvelSettingReader* reader = Support::OrvelSettingReader::GetInstance())
    {
        m_configFileName = reader->GetConfigFileName();
        m_module = reader->GetModuleHandle();
        m_section = reader->GetBranch();
    }
}

DSDriverSettingsStore::DSDriverSettingsStore(const orvel_wstring& configFileName,
                                             Support::ModuleHandle module, const orvel_wstring& section)
    : m_configFileName(configFileName), m_module(module), m_section(section)
{}

std::string DSDriverSettingsStore::GetDriverFile() const
{
    const std::string driverFile =
        Support::IniFileReader(true, m_module).ResolvePath(m_configFileName).ToUtf8String();
    return CanOpen(driverFile) ? driverFile : std::string();
}

// The result tells whether the section exists, not whether it gave values: an empty section
// returns true and adds nothing. Entries already in values are overwritten by equal names.
bool DSDriverSettingsStore::ReadFileValues(const std::string& path, DSDriverValueMap& values) const
{
    Support::SettingMap read;
    bool sectionFound = false;
    try
    {
        Support::IniFileReader(true).ReadSection(read, orvel_wstring::FromUtf8(path), m_section, &sectionFound);
    }
    catch (const Support::ErrorException&)
    {
        return false; // unreadable as settings: no values, as for a missing key
    }
    for (const auto& entry : read)
    {
        if (!entry.first.IsEqual(orvel_wstring(u"Driver"), false))
        {
            values[entry.first] = entry.second.m_text;
        }
    }
    return sectionFound;
}

std::string DSDriverSettingsStore::GetFilePath() const
{
    // The user's file when it is the configuration file or holds the section.
    const std::string userFile = GetWrittenFilePath(false);
    DSDriverValueMap values;
    // The driver's own file is taken even when it lacks the section; a per-user file must hold it.
    // The map serves only this test and is thrown away.
    if (!userFile.empty() && ((userFile == GetDriverFile()) || ReadFileValues(userFile, values)))
    {
        return userFile;
    }
    return GetWrittenFilePath(true);
}

std::string DSDriverSettingsStore::GetWrittenFilePath(bool isMachineWide) const
{
    if (m_configFileName.IsEmpty())
    {
        return std::string();
    }
    const std::string driverFile = GetDriverFile();
    if (!driverFile.empty())
    {
        // A configuration file that opens wins for both kinds of change, so isMachineWide has no
        // effect then.
        return driverFile;
    }
    const Support::IniFileStore store(m_configFileName, true);
    return (isMachineWide ? store.GetMachineFileName() : store.GetUserFileName()).ToUtf8String();
}

void DSDriverSettingsStore::ReadValues(DSDriverValueMap& values) const
{
    const std::string path = GetFilePath();
    if (!path.empty())
    {
        ReadFileValues(path, values);
    }
}

bool DSDriverSettingsStore::WriteValue(const orvel_wstring& name, const orvel_wstring& value, bool isMachineWide,
                                       std::string& errorText) const
{
    return WriteValues({{name, value}}, isMachineWide, errorText);
}

bool DSDriverSettingsStore::WriteValues(const DSDriverValueMap& values, bool isMachineWide,
                                        std::string& errorText) const
{
    for (const auto& entry : values)
    {
        const std::string narrowName = entry.first.ToUtf8String();
        const std::string narrowValue = entry.second.ToUtf8String();
        // Brackets are refused in names because a line could turn into a section header: name "[x"
        // with value "y]" would be written as "[x=y]". A value may hold "=", since the first one
        // on the line divides.
        if (narrowName.empty() || !CanCarry(narrowName, "\r\n#;=[]") || !CanCarry(narrowValue, "\r\n#;") ||
            (std::string::npos != narrowName.find('\0')) || (std::string::npos != narrowValue.find('\0')))
        {
            errorText = "The value of " + narrowName +
                        " cannot be stored in a settings file: names and values must not hold line breaks, "
                        "\"#\" or \";\"";
            return false;
        }
    }
    const std::string path = GetWrittenFilePath(isMachineWide);
    if (path.empty())
    {
        errorText = "The driver has no settings file";
        return false;
    }
    std::string content;
    mode_t mode = NEW_FILE_MODE;
    // A missing file passes as empty content and is created by ReplaceFile at the end.
    if (!ReadWholeFile(path, content, mode, errorText))
    {
        return false;
    }
    const std::string section = m_section.ToUtf8String();
    DSDriverValueMap kept;
    // Typical case: a first change for one user while the values still stand in the machine-wide
    // file. The per-user file has no section yet, so the machine-wide values are copied into it.
    if ((path != GetFilePath()) && !ReadFileValues(path, kept))
    {
        // The section the driver reads instead goes along: once this file
        // holds the section, the driver reads no other.
        ReadValues(kept);
        for (const auto& entry : kept)
        {
            content = WithValue(content, section, entry.first.ToUtf8String(), entry.second.ToUtf8String());
        }
    }
    // The caller's values come after the copied ones, so they win where a name occurs in both.
    for (const auto& entry : values)
    {
        content = WithValue(content, section, entry.first.ToUtf8String(), entry.second.ToUtf8String());
    }
    return ReplaceFile(path, content, mode, errorText);
}

} // namespace DriverSupport
} // namespace Orvel
