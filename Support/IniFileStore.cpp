/*
 * Locates the per-user and per-machine files of a configuration name and reads one section from
 * them. The root name picks the file, a path builder gives its name, and ReadFile passes the
 * reader's pairs on to the caller's map. The two files are never merged: the machine file is a
 * fallback only for an empty root name. The machine directory is shared by the whole process.
 */
#include "Support/IniFileStore.h"

#include <cstdlib>

#include "Support/ErrorException.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace Support {

namespace {

std::string& MachineDirectory()
{
    // Created on first use and never deleted, so it stays valid while other static objects are
    // destroyed.
    static std::string* s_directory = new std::string("/etc");
    return *s_directory;
}

} // namespace

IniFileStore::IniFileStore(const orvel_wstring& configFileName, bool keepCase) : m_keepCase(keepCase)
{
    orvel_wstring directory;
    PathUtilities::SplitPath(configFileName, directory, m_fileName);
}

void IniFileStore::SetMachineDirectory(const std::string& directory)
{
    MachineDirectory() = directory;
}

std::string IniFileStore::GetMachineDirectory()
{
    return MachineDirectory();
}

orvel_wstring IniFileStore::GetUserFileName() const
{
    // An unset HOME and an empty one both name no directory.
    const char* home = getenv("HOME");
    // The test for an empty string also keeps back() below valid. With HOME as /home/u, the name
    // driver.ini gives /home/u/.driver.ini.
    if (m_fileName.IsEmpty() || (nullptr == home) || ('\0' == home[0]))
    {
        return orvel_wstring();
    }
    std::string directory(home);
    if (PATH_SEPARATOR != directory.back())
    {
        directory += PATH_SEPARATOR;
    }
    return orvel_wstring::FromUtf8(directory + ".") + m_fileName;
}

orvel_wstring IniFileStore::GetMachineFileName() const
{
    if (m_fileName.IsEmpty())
    {
        return orvel_wstring();
    }
    std::string directory = MachineDirectory();
    // Emptiness is tested first because back() needs a character. An empty directory becomes the
    // root.
    if (directory.empty() || (PATH_SEPARATOR != directory.back()))
    {
        directory += PATH_SEPARATOR;
    }
    return orvel_wstring::FromUtf8(directory) + m_fileName;
}

bool IniFileStore::ReadFile(SettingMap& result, const orvel_wstring& fileName,
                            const orvel_wstring& section) const
{
    if (fileName.IsEmpty())
    {
        return false;
    }
    IniFileReader reader(m_keepCase);
    // A separate map, so a file that fails partway leaves result untouched.
    SettingMap values;
    bool sectionFound = false;
    try
    {
        if (!reader.ReadSection(values, fileName, section, &sectionFound) || !sectionFound)
        {
            return false;
        }
    }
    catch (const ErrorException&)
    {
        return false;
    }
    for (auto& entry : values)
    {
        // With keepCase the name may be in any case, so an upper-cased copy is compared and the
        // entry keeps its spelling.
        std::string name = entry.first.ToUtf8String();
        StringUtilities::ToUpper(name);
        if ("DRIVER" != name)
        {
            result[entry.first] = std::move(entry.second);
        }
    }
    return true;
}

void IniFileStore::ReadValues(SettingMap& result, const std::string& rootName,
                              const orvel_wstring& section) const
{
    if (ROOT_LOCAL_MACHINE == rootName)
    {
        ReadFile(result, GetMachineFileName(), section);
    }
    else if (rootName.empty())
    {
        // A section that is present but empty still counts as read, so the machine file is not
        // tried.
        if (!ReadFile(result, GetUserFileName(), section))
        {
            ReadFile(result, GetMachineFileName(), section);
        }
    }
    else
    {
        ReadFile(result, GetUserFileName(), section);
    }
}

} // namespace Support
} // namespace Orvel
