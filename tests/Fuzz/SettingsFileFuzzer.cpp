// Feeds the settings file reader a whole file: the driver's configuration
// file and the DSN files an administrator writes. Each input is read for the
// section "Driver" and for the name of the first section header it holds,
// once keeping the names' case and once upper-casing them.
//
// Properties: a read either succeeds or raises "IniParseError"; names are
// non-empty, trimmed and free of comment characters, and upper case when
// read so; values hold no comment character; both reads find the same
// settings with the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Support/IniFileReader.h"
#include "Support/ProductException.h"
#include "tests/Fuzz/FuzzSupport.h"

using namespace Orvel;
using Support::orvel_wstring;

namespace {

const char* const TARGET = "settings";

bool IsBlank(char16_t c)
{
    return (u' ' == c) || (u'\t' == c) || (u'\r' == c) || (u'\n' == c) || (u'\v' == c) || (u'\f' == c);
}

void CheckNames(const Support::SettingMap& settings, bool upper)
{
    for (const auto& entry : settings)
    {
        const std::u16string name = entry.first.ToStdWString();
        Fuzz::Check(!name.empty() && !IsBlank(name.front()) && !IsBlank(name.back()), TARGET,
                    "a name empty or not trimmed");
        for (char16_t c : name)
        {
            Fuzz::Check((u'#' != c) && (u';' != c) && (u'=' != c), TARGET, "a name holds '#', ';' or '='");
            Fuzz::Check(!upper || (c < u'a') || (c > u'z'), TARGET, "a name not upper-cased");
        }
        for (char16_t c : entry.second.m_text.ToStdWString())
        {
            Fuzz::Check((u'#' != c) && (u';' != c), TARGET, "a value holds a comment character");
        }
    }
}

// False when the file has a line the reader refuses.
bool Read(const std::string& path, const orvel_wstring& section, bool keepCase, Support::SettingMap& settings)
{
    try
    {
        Support::IniFileReader reader(keepCase);
        bool found = false;
        Fuzz::Check(reader.ReadSection(settings, orvel_wstring::FromUtf8(path), section, &found), TARGET,
                    "the file was not read");
        Fuzz::Check(found || settings.empty(), TARGET, "settings of a section that is not there");
        return true;
    }
    catch (const Support::ProductException& e)
    {
        Fuzz::Check(e.GetMessageKey() == orvel_wstring(u"IniParseError"), TARGET, "an unexpected error key");
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::InputFile* s_file = new Fuzz::InputFile("settings.ini");
    s_file->Write(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string firstSection = "Driver";
    const size_t open = text.find('[');
    if (std::string::npos != open)
    {
        const size_t close = text.find_first_of("]\n", open);
        firstSection = text.substr(open + 1, (std::string::npos == close) ? std::string::npos : close - open - 1);
    }
    const orvel_wstring name = orvel_wstring::FromUtf8(firstSection);
    Support::SettingMap kept;
    Support::SettingMap upper;
    const bool keptRead = Read(s_file->GetPath(), name, true, kept);
    const bool upperRead = Read(s_file->GetPath(), name, false, upper);
    Fuzz::Check(keptRead == upperRead, TARGET, "one read raised and the other did not");
    CheckNames(kept, false);
    CheckNames(upper, true);
    Fuzz::Check(kept.size() == upper.size(), TARGET, "the two reads found different names");
    for (const auto& entry : upper)
    {
        const auto found = kept.find(entry.first);
        Fuzz::Check((kept.end() != found) && (found->second.m_text == entry.second.m_text), TARGET,
                    "the two reads found different values");
    }
    return 0;
}
