/*
 * Exercises the INI reader by writing small files into a test directory, reading one named section
 * into a SettingMap and checking which settings arrive, under which names and with which text.
 * Outcomes come back in three ways: a false return when no file can be opened, the optional found
 * flag when the file lacks the section, and a ProductException for a line that cannot be parsed.
 * The last test covers only how a file name is resolved to a path before any reading.
 */
#include "Support/IniFileReader.h"

#include <string>

#include <gtest/gtest.h>

#include "Support/ProductException.h"
#include "tests/Support/TestDirectory.h"

using namespace Orvel::Support;
using Orvel::Support::Test::TestDirectory;

namespace {

orvel_wstring W(const std::string& utf8)
{
    return orvel_wstring::FromUtf8(utf8);
}

// Looks a setting up and returns its text as UTF-8. The "<absent>" marker keeps a missing name
// apart from a present but empty value, which gives "".
std::string Value(const SettingMap& map, const char16_t* name)
{
    SettingMap::const_iterator found = map.find(orvel_wstring(name));
    return (map.end() == found) ? std::string("<absent>") : found->second.m_text.ToUtf8String();
}

} // namespace

TEST(IniFileReaderTest, LinesOfTheWantedSection)
{
    TestDirectory dir;
    // One file holds all the line rules. The section name matches in any case, but "[ Driver ]"
    // with inner blanks is a different section. Both ";" and "#" end a value, so "a#b" gives "a".
    // Quotes are removed only as a matching outer pair: "C:\x" loses them, while "ab' and a lone
    // quote stay as written.
    TestDirectory::WriteFile(dir / "a.ini", "top=before any section\n"
                                            "[Other]\r\n"
                                            "LogLevel=wrong\n"
                                            "[driver]\n"
                                            "  logLevel = 'trace' ; comment\n"
                                            "Path = \"C:\\x\" \n"
                                            "Hash = a#b\n"
                                            "Empty =\n"
                                            "Mixed = \"ab'\n"
                                            "Inner = \"a\"b\"\n"
                                            "Single = \"\n"
                                            "Twice = 1\n"
                                            "TWICE = 2\n"
                                            "   # only a comment\n"
                                            "[ Driver ]\n"
                                            "Blanked = not in Driver\n");
    SettingMap result;
    bool found = false;
    IniFileReader reader;
    ASSERT_TRUE(reader.ReadSection(result, W(dir / "a.ini"), orvel_wstring(u"Driver"), &found));
    EXPECT_TRUE(found);
    EXPECT_EQ("trace", Value(result, u"LOGLEVEL"));
    EXPECT_EQ("trace", Value(result, u"LogLevel"));
    EXPECT_EQ("C:\\x", Value(result, u"PATH"));
    EXPECT_EQ("a", Value(result, u"HASH"));
    EXPECT_EQ("", Value(result, u"EMPTY"));
    EXPECT_EQ("\"ab'", Value(result, u"MIXED"));
    EXPECT_EQ("\"a\"b\"", Value(result, u"INNER"));
    EXPECT_EQ("\"", Value(result, u"SINGLE"));
    // A repeated name, also in another case, replaces the earlier value instead of adding an
    // entry.
    EXPECT_EQ("2", Value(result, u"TWICE"));
    EXPECT_EQ("<absent>", Value(result, u"TOP"));
    EXPECT_EQ("<absent>", Value(result, u"BLANKED"));
    // Eight entries: LogLevel, Path, Hash, Empty, Mixed, Inner, Single and one for both spellings
    // of Twice.
    EXPECT_EQ(8u, result.size());
    // Names are stored upper-cased, values as narrow text.
    EXPECT_EQ(u"LOGLEVEL", result.find(orvel_wstring(u"loglevel"))->first.ToStdWString());
    EXPECT_EQ(Variant::TYPE_STRING, result.find(orvel_wstring(u"loglevel"))->second.m_variantType);

    SettingMap kept;
    IniFileReader keepCase(true);
    ASSERT_TRUE(keepCase.ReadSection(kept, W(dir / "a.ini"), orvel_wstring(u"DRIVER")));
    // With the flag set the name keeps the spelling of the file, yet the lookup with "LOGLEVEL"
    // still finds it, because the map itself ignores case.
    EXPECT_EQ(u"logLevel", kept.find(orvel_wstring(u"LOGLEVEL"))->first.ToStdWString());
}

TEST(IniFileReaderTest, MissingFileOrSection)
{
    TestDirectory dir;
    SettingMap result;
    IniFileReader reader;
    EXPECT_FALSE(reader.ReadSection(result, W(dir / "missing.ini"), orvel_wstring(u"Driver")));
    // An empty and a null file name are reported like a missing file, by a false return and not by
    // an exception.
    EXPECT_FALSE(reader.ReadSection(result, orvel_wstring(u""), orvel_wstring(u"Driver")));
    EXPECT_FALSE(reader.ReadSection(result, orvel_wstring(), orvel_wstring(u"Driver")));

    TestDirectory::WriteFile(dir / "b.ini", "[Other]\nx=1\n");
    // Starts as true so that the check below proves the reader clears the flag itself.
    bool found = true;
    EXPECT_TRUE(reader.ReadSection(result, W(dir / "b.ini"), orvel_wstring(u"Driver"), &found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(result.empty());
}

TEST(IniFileReaderTest, LinesEndAtLineFeedsTheFileEndOrAByteFF)
{
    // Padding lines put a setting across the reads of a long file.
    std::string padding;
    for (int i = 0; i < 300; ++i)
    {
        // Each line is 39 bytes long, so 300 of them add 11,700 bytes on each side of the setting
        // in the last case.
        padding += "; padding line of a long settings file\n";
    }
    const std::string longValue(5000, 'x');
    struct Case
    {
        std::string m_text;
        std::string m_last;
    } cases[] = {
        {"[Driver]\nA=1\r\nLast=2", "2"},
        {"[Driver]\nA=1\nLast=2\xFFNot=read\nMore=3\n", "2"},
        {"[Driver]\r\n" + padding + "A=1\nLast=" + longValue + "\n" + padding, longValue},
    };
    for (const Case& c : cases)
    {
        TestDirectory dir;
        TestDirectory::WriteFile(dir / "e.ini", c.m_text);
        SettingMap result;
        ASSERT_TRUE(IniFileReader().ReadSection(result, W(dir / "e.ini"), orvel_wstring(u"Driver")));
        EXPECT_EQ("1", Value(result, u"A"));
        EXPECT_EQ(c.m_last, Value(result, u"LAST"));
        // In the second case only A and Last may arrive: the byte FF ends the whole file, not just
        // its line, so More is not read either.
        EXPECT_EQ(2u, result.size());
    }
    // Line numbers count every line before.
    TestDirectory dir;
    TestDirectory::WriteFile(dir / "n.ini", "[Driver]\n" + padding + "bad\n");
    try
    {
        SettingMap result;
        IniFileReader().ReadSection(result, W(dir / "n.ini"), orvel_wstring(u"Driver"));
        FAIL();
    }
    catch (const ProductException& e)
    {
        ASSERT_EQ(2u, e.GetMessageParameters().size());
        EXPECT_EQ("302", e.GetMessageParameters()[1].ToUtf8String());
    }
}

TEST(IniFileReaderTest, LineWithoutAssignmentFailsWhereverItStands)
{
    // Pairs of file text and the line number expected in the error. An empty name before "=", a
    // header without its closing bracket and plain words all fail, even ahead of the wanted
    // section or in another one, so the reader parses the file to its end.
    const std::pair<const char*, int> cases[] = {
        {"[Driver]\na=1\n=5\n", 3},
        {"abc\n[Driver]\na=1\n", 1},
        {"[Driver]\na=1\n[Other]\n\n  abc  \n", 5},
        {"[Driver\n", 1},
    };
    for (const auto& c : cases)
    {
        TestDirectory dir;
        TestDirectory::WriteFile(dir / "c.ini", c.first);
        SettingMap result;
        try
        {
            IniFileReader().ReadSection(result, W(dir / "c.ini"), orvel_wstring(u"Driver"));
            FAIL() << c.first;
        }
        catch (const ProductException& e)
        {
            EXPECT_EQ(u"IniParseError", e.GetMessageKey().ToStdWString());
            ASSERT_EQ(2u, e.GetMessageParameters().size());
            EXPECT_EQ(dir / "c.ini", e.GetMessageParameters()[0].ToUtf8String());
            EXPECT_EQ(std::to_string(c.second), e.GetMessageParameters()[1].ToUtf8String());
        }
    }
}

TEST(IniFileReaderTest, RelativeNameIsTakenInTheModuleDirectory)
{
    // The address of a function serves as the module handle, and the reader must then choose the
    // directory that GetModuleDirectory gives for a null handle.
    IniFileReader reader(false, reinterpret_cast<ModuleHandle>(&PathUtilities::GetModuleDirectory));
    const orvel_wstring& directory = PathUtilities::GetModuleDirectory(nullptr);
    EXPECT_EQ(directory + orvel_wstring(u"x.ini"), reader.ResolvePath(orvel_wstring(u"x.ini")));
    EXPECT_EQ(u"/etc/x.ini", reader.ResolvePath(orvel_wstring(u"/etc/x.ini")).ToStdWString());
    // Without a module handle a relative name stays as it is, and an absolute one is left alone in
    // either case.
    EXPECT_EQ(u"x.ini", IniFileReader().ResolvePath(orvel_wstring(u"x.ini")).ToStdWString());
}
