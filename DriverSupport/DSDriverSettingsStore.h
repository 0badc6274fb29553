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
// Values are read from and written to that one file, so what the set-up
// saves is what the driver reads.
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

    // Stores one value, replacing one of the same name (any case) or adding
    // it to the section (added when missing). The file is replaced whole
    // (a temporary file renamed over it). False with the reason in errorText
    // when it cannot be written, or when the name or value holds what a
    // settings line cannot carry (a line break, "#", ";" or, in the name, "=").
    bool WriteValue(const Support::orvel_wstring& name, const Support::orvel_wstring& value,
                    std::string& errorText) const;

    // The file that ReadValues reads and WriteValue writes; empty when the
    // driver has no configuration file name.
    std::string GetFilePath() const;

private:
    Support::orvel_wstring m_configFileName;
    Support::ModuleHandle m_module;
    Support::orvel_wstring m_section;
};

} // namespace DriverSupport
} // namespace Orvel
