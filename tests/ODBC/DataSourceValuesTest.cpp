/*
 * Checks how one section of an ODBC ini becomes a connection settings map, and how the installer
 * library used for this behaves when it cannot be loaded. Each test first writes ini text through
 * the fixture and then reads it back, either flattened to one string or into its own map when it
 * needs prefilled values or the entry count. The library name and the log are set through static
 * calls and outlive a fixture, so a test that changes them must put them back.
 */
#include "ODBC/DataSourceValues.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ODBC/InstallerLibrary.h"
#include "tests/DSI/TestDataStore/TestLogger.h"
#include "tests/ODBC/PrivateOdbcIni.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace ODBC {
namespace {

using Support::orvel_wstring;

class DataSourceValuesTest : public ::testing::Test
{
protected:
    void WriteIni(const std::string& content) { m_ini.WriteIni(content); }

    // Joins the entries as "key=value;" in the map's own order, so one string comparison covers
    // keys, values, spelling and order. A section that is empty or absent gives "".
    std::string ReadAll(const std::u16string& dataSourceName)
    {
        DSI::DSIConnSettingsMap values;
        DataSourceValues::ReadDataSourceValues(orvel_wstring(dataSourceName), values);
        std::string all;
        for (const auto& entry : values)
        {
            all += entry.first.ToUtf8String() + "=" + entry.second.m_text.ToUtf8String() + ";";
        }
        return all;
    }

    ODBC::Test::PrivateOdbcIni m_ini;
};

TEST_F(DataSourceValuesTest, ReadsEverySectionKey)
{
    WriteIni("[Src]\nDriver = Cassandra\nHost = example.org\nPWD = pässwörd\nport=9042\n\n"
             "[Empty]\n\n[Other]\nHost = other\n");
    struct ReadCase
    {
        std::u16string m_dataSource;
        std::string m_expected;
    };
    // Expected strings follow the map's order, not the ini's: PWD is written before port, but
    // ignoring case "po" sorts before "pw". Keys keep the ini's spelling, and blanks around the
    // equals sign are dropped.
    const ReadCase cases[] = {
        {u"Src", "Driver=Cassandra;Host=example.org;port=9042;PWD=pässwörd;"},
        {u"src", "Driver=Cassandra;Host=example.org;port=9042;PWD=pässwörd;"},
        {u"Empty", ""},
        {u"Missing", ""},
        {u"Other", "Host=other;"},
    };
    for (const ReadCase& c : cases)
    {
        EXPECT_EQ(c.m_expected, ReadAll(c.m_dataSource)) << orvel_wstring(c.m_dataSource).ToUtf8String();
    }
}

TEST_F(DataSourceValuesTest, ValuesReplaceEqualKeysAndKeepOthers)
{
    WriteIni("[Replace]\nHOST = ini\n");
    DSI::DSIConnSettingsMap values;
    values[orvel_wstring(u"host")] = Support::Variant(orvel_wstring(u"before"));
    values[orvel_wstring(u"UID")] = Support::Variant(orvel_wstring(u"bob"));
    DataSourceValues::ReadDataSourceValues(orvel_wstring(u"Replace"), values);
    // The size has to be checked before the lookups below, because operator[] would insert a
    // missing key. It stays 2, not 3, since "host" and "HOST" are one key.
    EXPECT_EQ(2u, values.size());
    EXPECT_EQ(orvel_wstring(u"ini"), values[orvel_wstring(u"HOST")].m_text);
    EXPECT_EQ(orvel_wstring(u"bob"), values[orvel_wstring(u"uid")].m_text);
}

// Key lists beyond the first buffer are read with larger ones; beyond the
// last, only whole keys are kept.
TEST_F(DataSourceValuesTest, LongKeyListsGrowTheBuffer)
{
    struct GrowCase
    {
        int m_keys;
        size_t m_expected; // "Key00000" and its NUL take 9 characters
    };
    // 600 keys need 5400 characters and all arrive. 2000 keys would need 18000, so 16383 / 9 =
    // 1820 whole keys remain and the last 3 characters hold no complete key.
    for (const GrowCase& c : {GrowCase{600, 600}, GrowCase{2000, 16383 / 9}})
    {
        std::string ini = "[Big]\n";
        for (int i = 0; i < c.m_keys; ++i)
        {
            char line[32];
            // Zero padding gives every key the same length and makes map order equal numeric
            // order, so the first and last entries are v0 and, in the cut case, v1819.
            snprintf(line, sizeof(line), "Key%05d = v%d\n", i, i);
            ini += line;
        }
        WriteIni(ini);
        DSI::DSIConnSettingsMap values;
        DataSourceValues::ReadDataSourceValues(orvel_wstring(u"Big"), values);
        // Must stop the test on a mismatch, as begin() and rbegin() may not be dereferenced on an
        // empty map.
        ASSERT_EQ(c.m_expected, values.size());
        EXPECT_EQ(orvel_wstring(u"v0"), values.begin()->second.m_text);
        EXPECT_EQ(orvel_wstring::FromUtf8("v" + std::to_string(c.m_expected - 1)),
                  values.rbegin()->second.m_text);
    }
}

// Without the installer nothing is read; a later call binds it again.
TEST_F(DataSourceValuesTest, MissingInstallerAddsNothingAndIsRetried)
{
    WriteIni("[Retry]\nHost = h\n");
    DSI::Test::TestLogger log;
    InstallerLibrary::SetLog(&log);
    struct MissingCase
    {
        const char* m_library;
        const char* m_logged;
        size_t m_times; // every call tries again
    };
    const MissingCase cases[] = {
        {"libodbcinst-missing.so.9",
         "ODBC Installer Error: The ODBC installer library (libodbcinst-missing.so.9) "
         "is not installed on this system.",
         3},
        {"libc.so.6",
         "attempted to call the function SQLGetConfigMode which is not supported in the loaded ODBC "
         "installer library (",
         1},
    };
    // Three calls run per library: the read, GetConfigMode and ValidDSN. The missing library is
    // therefore logged 3 times, while the message naming SQLGetConfigMode is expected once.
    for (const MissingCase& c : cases)
    {
        InstallerLibrary::SetLibraryNameForTesting(c.m_library);
        EXPECT_EQ("", ReadAll(u"Retry")) << c.m_library;
        uint16_t mode = 7;
        EXPECT_EQ(0, InstallerLibrary::GetConfigMode(&mode));
        EXPECT_EQ(0, InstallerLibrary::ValidDSN(reinterpret_cast<const SQLWCHAR*>(u"Src")));
        EXPECT_EQ(c.m_times, log.Count(c.m_logged)) << c.m_library;
    }
    InstallerLibrary::SetLibraryNameForTesting(nullptr);
    EXPECT_EQ("Host=h;", ReadAll(u"Retry"));
    // The log is a local object, so it must be detached before the test returns. The checks above
    // are EXPECT, not ASSERT, so a failed one still reaches this line.
    InstallerLibrary::SetLog(nullptr);
}

// The wide calls reach the narrow installer with UTF-8 and come back whole.
TEST_F(DataSourceValuesTest, WideCallsRoundTripNonAsciiText)
{
    WriteIni("");
    const std::u16string section = u"Dåta";
    const std::u16string key = u"Ключ";
    const std::u16string value = u"値 \U0001F600";
    const std::u16string file = u"odbc.ini";
    // Points into the caller's string without copying, so that string must stay alive during the
    // call.
    auto wide = [](const std::u16string& text) { return reinterpret_cast<const SQLWCHAR*>(text.c_str()); };
    ASSERT_NE(0,
              InstallerLibrary::WritePrivateProfileString(wide(section), wide(key), wide(value), wide(file)));
    EXPECT_EQ("Ключ=値 \U0001F600;", ReadAll(section));

    // A short buffer is cut before the surrogate pair, and reported full.
    SQLWCHAR buffer[4];
    const std::u16string empty;
    // The value has 4 UTF-16 units, two of them the surrogate pair. A buffer of 4 leaves room for
    // 3 plus the NUL, which would split the pair, so 2 units are stored while the result is still
    // 4 - 1 = 3. With a null buffer the result is 0.
    EXPECT_EQ(3, InstallerLibrary::GetPrivateProfileString(wide(section), wide(key), wide(empty), buffer, 4,
                                                           wide(file)));
    EXPECT_EQ(u"値 ", std::u16string(reinterpret_cast<const char16_t*>(buffer)));
    EXPECT_EQ(0, InstallerLibrary::GetPrivateProfileString(wide(section), wide(key), wide(empty), nullptr, 4,
                                                           wide(file)));
}

} // namespace
} // namespace ODBC
} // namespace Orvel
