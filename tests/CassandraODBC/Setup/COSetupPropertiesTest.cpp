/*
 * Checks the list of properties that odbcinst shows for a data source against the keys and
 * defaults of the set-up dialogs. The test first indexes the list by name, which also reveals
 * duplicates, and then compares prompt type, choices and default for a table of keys. Limits are
 * checked as text inside the help strings.
 */
#include "CassandraODBC/Setup/COSetupProperties.h"

#include <odbcinstext.h>

#include <map>

#include <gtest/gtest.h>

#include "CassandraODBC/Setup/COAdvancedDialog.h"
#include "tests/DriverSupport/SetupTestEnvironment.h"

namespace Orvel {
namespace CassandraODBC {
namespace {

TEST(COSetupPropertiesTest, EachKeyOfTheDialogsIsAPropertyOfItsKind)
{
    DriverSupport::Test::SetupTestEnvironment environment;
    std::map<std::string, COSetupProperty> byName;
    for (const COSetupProperty& property : COSetupProperties::GetProperties())
    {
        // emplace gives false when the name is already there, so a property listed twice fails
        // here.
        EXPECT_TRUE(byName.emplace(property.m_name, property).second) << property.m_name;
        EXPECT_FALSE(property.m_help.empty()) << property.m_name;
    }
    // odbcinst adds the name and description itself.
    EXPECT_EQ(0u, byName.count("DSN"));
    // A property of either name would give odbcinst's list a second entry for it.
    EXPECT_EQ(0u, byName.count("DESCRIPTION"));

    struct Case
    {
        const char* m_name;
        int32_t m_promptType;
        std::vector<std::string> m_choices;
        const char* m_default;
    };
    // The choices are compared in order and in full; the consistency levels go from "7" to "10"
    // with nothing between. Keys typed freely have no choices. AuthMech defaults to "0", the same
    // entry that the main dialog selects for an empty value.
    const Case cases[] = {
        {"Host", ODBCINST_PROMPTTYPE_TEXTEDIT, {}, "<your_cassandra_server>"},
        {"Port", ODBCINST_PROMPTTYPE_TEXTEDIT, {}, "9042"},
        {"PWD", ODBCINST_PROMPTTYPE_TEXTEDIT_PASSWORD, {}, ""},
        {"AuthMech", ODBCINST_PROMPTTYPE_LISTBOX, {"0", "1"}, "0"},
        {"TunableConsistency",
         ODBCINST_PROMPTTYPE_COMBOBOX,
         {"0", "1", "2", "3", "4", "5", "6", "7", "10"},
         "1"},
        {"QueryMode", ODBCINST_PROMPTTYPE_COMBOBOX, {"0", "1", "2"}, "2"},
        {"COLoadBalancingPolicy", ODBCINST_PROMPTTYPE_LISTBOX, {"0", "1"}, "0"},
        {"SSLMode", ODBCINST_PROMPTTYPE_LISTBOX, {"0", "1", "2"}, "0"},
        {"EnablePaging", ODBCINST_PROMPTTYPE_LISTBOX, {"0", "1"}, "1"},
        // What a connection without the key takes.
        {"EnableCaseSensitive", ODBCINST_PROMPTTYPE_LISTBOX, {"0", "1"}, "0"},
        {"EnableNullInsert", ODBCINST_PROMPTTYPE_LISTBOX, {"0", "1"}, "1"},
        {"RowsPerPage", ODBCINST_PROMPTTYPE_TEXTEDIT, {}, "10000"},
        {"VTTableNameSeparator", ODBCINST_PROMPTTYPE_TEXTEDIT, {}, "_vt_"},
        {"SSLUserCertsPath", ODBCINST_PROMPTTYPE_FILENAME, {}, ""},
        {"SSLUserKeyPWD", ODBCINST_PROMPTTYPE_TEXTEDIT_PASSWORD, {}, ""},
    };
    for (const Case& c : cases)
    {
        // Must stop the test, because the [] below would add an empty property for a missing name
        // and the checks would then compare against that.
        ASSERT_EQ(1u, byName.count(c.m_name)) << c.m_name;
        const COSetupProperty& property = byName[c.m_name];
        EXPECT_EQ(c.m_promptType, property.m_promptType) << c.m_name;
        EXPECT_EQ(c.m_choices, property.m_choices) << c.m_name;
        EXPECT_EQ(c.m_default, property.m_default) << c.m_name;
    }
    // The expected path is asked of the advanced dialog and not written out, so the two defaults
    // have to agree wherever the certificates lie.
    EXPECT_EQ(COAdvancedDialog::GetDefaultTrustedCertsPath().ToUtf8String(),
              byName["SSLTrustedCertsPath"].m_default);
    // Help texts give the limits.
    EXPECT_NE(std::string::npos, byName["BinaryColumnLength"].m_help.find("255 to 67108864"));
    // Only the range is looked for, so the wording around it may change freely.
    EXPECT_NE(std::string::npos, byName["RowsPerPage"].m_help.find("1 to 1000000"));
}

} // namespace
} // namespace CassandraODBC
} // namespace Orvel
