#pragma once

#include <map>

#include "Support/PathUtilities.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Settings read from a source: names without regard to letter case.
typedef std::map<orvel_wstring, Variant, CaseInsensitiveComparator> SettingMap;

// Reads one section of an INI file.
//
// Format: "#" or ";" starts a comment anywhere on a line (also inside values
// and quotes); blanks around lines, names and values are dropped; "[name]"
// starts a section (matched without regard to ASCII case, blanks inside the
// brackets included); every other non-empty line is "name = value", a value
// in matching double quotes or apostrophes losing them. Names and values are
// bytes in the ANSI encoding.
class IniFileReader
{
public:
    // keepCase false upper-cases names (ASCII only) as they are read. A
    // relative file name is taken in the module's directory when a module is
    // given.
    explicit IniFileReader(bool keepCase = false, ModuleHandle module = nullptr)
        : m_keepCase(keepCase), m_module(module)
    {}
    virtual ~IniFileReader() {}

    // Adds the pairs of the section to result (type: narrow string; a repeated
    // name replaces the earlier value). False when the name is empty or the
    // file cannot be opened; true otherwise, also when the section is absent
    // (sectionFound, when given, tells). Throws ProductException
    // "IniParseError" (the file's path, the line number) for a line that is
    // neither a section header nor holds "=" after its first character,
    // wherever it stands in the file.
    bool ReadSection(SettingMap& result, const orvel_wstring& fileName, const orvel_wstring& section,
                     bool* sectionFound = nullptr) const;

    // The path ReadSection opens for a name.
    orvel_wstring ResolvePath(const orvel_wstring& fileName) const;

    bool m_keepCase;
    ModuleHandle m_module;
};

} // namespace Support
} // namespace Orvel
