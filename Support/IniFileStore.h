#pragma once

#include <string>

#include "Support/IniFileReader.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The store of driver settings that stands in for a per-user and a
// per-machine registry key: the files "$HOME/.<name>" and "/etc/<name>",
// where <name> is the file part of the driver's configuration file name. A
// key is a section of such a file; every value is text.
//
// A file "cannot be opened" as a key when it is missing or unreadable, has a
// syntax error or lacks the section: nothing is read from it and no error is
// raised.
class IniFileStore
{
public:
    static constexpr const char* ROOT_LOCAL_MACHINE = "HKEY_LOCAL_MACHINE";
    static constexpr const char* ROOT_CURRENT_USER = "HKEY_CURRENT_USER";

    explicit IniFileStore(const orvel_wstring& configFileName, bool keepCase = false);
    virtual ~IniFileStore() {}

    // Reads the section: for an empty root name from the per-user file, or
    // when that cannot be opened from the per-machine one; for
    // ROOT_LOCAL_MACHINE from the per-machine file only; for any other root
    // from the per-user file only. A value named "Driver" (any case) is
    // skipped. Names are upper-cased (ASCII) unless keepCase.
    void ReadValues(SettingMap& result, const std::string& rootName, const orvel_wstring& section) const;

    // The per-user file; NULL when $HOME is unset or empty, or there is no
    // configuration file name.
    orvel_wstring GetUserFileName() const;
    // The per-machine file; NULL when there is no configuration file name.
    orvel_wstring GetMachineFileName() const;

    // The directory of per-machine files, "/etc" unless changed. Tests point
    // it at a folder of their own; not synchronised with readers.
    static void SetMachineDirectory(const std::string& directory);
    static std::string GetMachineDirectory();

private:
    bool ReadFile(SettingMap& result, const orvel_wstring& fileName, const orvel_wstring& section) const;

    orvel_wstring m_fileName;
    bool m_keepCase;
};

} // namespace Support
} // namespace Orvel
