#pragma once

#include <map>
#include <string>

#include "Support/PathUtilities.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {

typedef std::map<Support::orvel_wstring, Support::orvel_wstring, Support::CaseInsensitiveComparator>
    DSDriverValueMap;

// The driver's own key of driver-wide values (logging settings and the
// defaults of new data sources). On this platform it is the settings
// section that the settings reader reads: the driver's configuration file in
// the library's directory when that file can be opened, else the per-user
// settings file when it holds the section, else the per-machine one.
// Values are read from that file; they are written to the configuration
// file when it opens, else to the per-user file for a user's change and to
// the per-machine file for a machine-wide one.
class DSDriverSettingsStore
{
public:
    // The settings reader's configuration file name, module and section
    // (the set-up runs after the data-store start-up has configured it).
    DSDriverSettingsStore();
    DSDriverSettingsStore(const Support::orvel_wstring& configFileName, Support::ModuleHandle module,
                          const Support::orvel_wstring& section);

    // Every value of the section but one named Driver, names as stored. A file
    // that cannot be read, or a section it lacks, gives no values.
    void ReadValues(DSDriverValueMap& values) const;

    // Stores one value in the file GetWrittenFilePath names, replacing one
    // of the same name (any case) or adding it to the section (added when
    // missing, with the values the driver read so far, so that only this one
    // changes). The file is replaced whole (a temporary file renamed over it).
    // False with the reason in errorText when it cannot be written, or when
    // the name or value holds what a settings line cannot carry (a line
    // break, "#", ";" or, in the name, "=").
    bool WriteValue(const Support::orvel_wstring& name, const Support::orvel_wstring& value, bool isMachineWide,
                    std::string& errorText) const;
    // The same for several values in one replacement of the file: all are
    // written or none (each checked before the file is touched).
    bool WriteValues(const DSDriverValueMap& values, bool isMachineWide, std::string& errorText) const;

    // The file that ReadValues reads; empty when the driver has no
    // configuration file name.
    std::string GetFilePath() const;

    // The file that WriteValue writes, for one user or machine-wide; empty
    // when there is none.
    std::string GetWrittenFilePath(bool isMachineWide) const;

private:
    // The configuration file in the library's directory when it opens, else empty.
    std::string GetDriverFile() const;
    // The section's values in one file, but Driver; false when the file
    // lacks the section.
    bool ReadFileValues(const std::string& path, DSDriverValueMap& values) const;

    Support::orvel_wstring m_configFileName;
    Support::ModuleHandle m_module;
    Support::orvel_wstring m_section;
};

} // namespace DriverSupport
} // namespace Orvel
