/*
 * Holds the README to the code: its sections must exist with the words they need, and its tables
 * of keys must match the keys the driver reads. ReadmeLines loads the file, Section cuts out the
 * part under one heading, and from there Joined makes text to search while TableRows makes cells
 * to compare. Nothing is cached, so each test reads the file anew.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "Support/StringUtilities.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace CassandraODBC {
namespace {

using Support::orvel_wstring;

// A file that cannot be opened gives an empty list and no error, so the callers' own checks must
// catch it. The line ends are not kept.
std::vector<std::string> ReadmeLines()
{
    std::ifstream file(Test::SourcePath("README.md"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

// True for exactly this level: "### isql" is no heading of level 2, because a third "#" stands
// where the blank must be. The length is tested first, so line[level] is within the string.
bool IsHeading(const std::string& line, size_t level)
{
    return (line.size() > level) && (line.compare(0, level, std::string(level, '#')) == 0) && (' ' == line[level]);
}

// The lines of the section under the heading, up to the next heading of its
// level or above; empty when there is no such heading.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& heading)
{
    // The position of the first blank is the number of "#" signs: "### pyodbc" gives 3. The
    // heading passed in must therefore contain a blank.
    const size_t level = heading.find(' ');
    std::vector<std::string> section;
    bool isInside = false;
    for (const std::string& line : lines)
    {
        if (isInside)
        {
            // Only headings of this level or above end the section. For "## Clients" the levels 1
            // and 2 are tried, so "### pyodbc" and what follows it stay inside.
            for (size_t above = 1; above <= level; ++above)
            {
                if (IsHeading(line, above))
                {
                    return section;
                }
            }
            section.push_back(line);
        }
        // Set after the line has been handled, so the heading itself is not part of its section.
        // The whole line must match, including any trailing blanks.
        isInside = isInside || (line == heading);
    }
    return section;
}

// The line end after each line keeps a word from being found across two lines.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line + "\n";
    }
    return text;
}

// The cells of the table rows of a section (header and rule excluded).
std::vector<std::vector<std::string>> TableRows(const std::vector<std::string>& section)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : section)
    {
        // Skips text outside the table and the rule under the header. A row with "---" in one of
        // its cells would be skipped too, so the tables must not use it.
        if ((line.size() < 2) || ('|' != line[0]) || (line.find("---") != std::string::npos))
        {
            continue;
        }
        std::vector<std::string> cells;
        // Starts behind the first bar, and each further bar closes a cell: "| a | b |" has bars at
        // 0, 4 and 8 and gives "a" and "b". Text after the last bar is dropped, and a bar within a
        // cell would split it in two.
        size_t start = 1;
        for (size_t bar = line.find('|', start); std::string::npos != bar; bar = line.find('|', start))
        {
            std::string cell = line.substr(start, bar - start);
            Support::StringUtilities::TrimLeft(cell);
            Support::StringUtilities::TrimRight(cell);
            cells.push_back(cell);
            start = bar + 1;
        }
        rows.push_back(cells);
    }
    // The first row left is the header. The test for an empty list is needed because erasing
    // begin() of an empty vector is not allowed.
    if (!rows.empty())
    {
        rows.erase(rows.begin());
    }
    return rows;
}

// The row whose first cell is the key in back quotes, in any case (keys are).
const std::vector<std::string>* FindKeyRow(const std::vector<std::vector<std::string>>& rows,
                                           const std::string& key)
{
    for (const std::vector<std::string>& row : rows)
    {
        // A row without a closing bar has no cells, so that is tested before row[0]. The pointer
        // returned is into the caller's rows and is good only as long as they are.
        if (!row.empty() && orvel_wstring::FromUtf8(row[0]).IsEqual(orvel_wstring::FromUtf8("`" + key + "`"), false))
        {
            return &row;
        }
    }
    return nullptr;
}

// These five logging keys are documented in the table of driver-wide settings; every other key is
// looked up among the connection keys. A new key of this kind must be added here, or its row is
// sought in the wrong table.
bool IsDriverWideKey(const orvel_wstring& key)
{
    using C = CODSNConfiguration;
    for (const char16_t* driverWide :
         {C::LOG_LEVEL_KEY, C::LOG_PATH_KEY, C::LOG_FILE_COUNT_KEY, C::LOG_FILE_SIZE_KEY, C::LOG_NAMESPACE_KEY})
    {
        if (key.IsEqual(orvel_wstring(driverWide), false))
        {
            return true;
        }
    }
    return false;
}

TEST(ReadmeTest, QuickStartComesFirstWithTheSetUpTheMainJobAndAnIsqlAndAPyodbcLine)
{
    const std::vector<std::string> lines = ReadmeLines();
    ASSERT_FALSE(lines.empty());
    size_t first = 0;
    while ((first < lines.size()) && !IsHeading(lines[first], 2))
    {
        ++first;
    }
    // Without any heading of level 2 the loop ends at lines.size(), and the lines[first] below
    // would be out of range.
    ASSERT_LT(first, lines.size());
    EXPECT_EQ("## Quick start", lines[first]);
    // At most 19 lines may stand before the heading.
    EXPECT_LT(first, 20u) << "a newcomer reads this much before the first heading";

    const std::string quickStart = Joined(Section(lines, "## Quick start"));
    // The four blanks in front are part of what is looked for: the commands must stand in an
    // indented code block, not in running text.
    for (const char* line : {"    scripts/setup", "    scripts/run", "    isql ", "pyodbc.connect("})
    {
        EXPECT_NE(std::string::npos, quickStart.find(line)) << line << "\n" << quickStart;
    }
}

TEST(ReadmeTest, EachSubjectHasItsSection)
{
    // A heading and words the section cannot answer its question without.
    const struct
    {
        const char* m_heading;
        // May be empty, as for "## Clients"; the section must then merely exist and have at least
        // one line. The words are matched exactly, including case and back quotes.
        std::vector<const char*> m_words;
    } sections[] = {
        {"## Connection keys", {"| key | default | range | what it does |"}},
        {"## Choosing QueryMode", {"`QueryMode=0`", "`QueryMode=1`", "`QueryMode=2`"}},
        {"## Why a query is slow: what Cassandra answers", {"full scan", "partition key", "clustering"}},
        {"## TLS", {"`SSLMode=1`", "`SSLMode=2`", "SSLTrustedCertsPath", "SSLUserCertsPath", "SSLUserKeyPath",
                    "SSLUserKeyPWD", "UseSslIdentityCheck"}},
        {"## Clients", {}},
        {"### pyodbc", {"fast_executemany"}},
        {"### pandas", {"read_sql", "to_sql", "SQLAlchemy", "executemany", "SQLite"}},
        {"### Perl DBI", {"DBD::ODBC", "StringColumnLength"}},
        // Node's odbc sizes text buffers by the reported length too.
        {"### Node.js", {"BinaryColumnLength", "StringColumnLength", "UseSqlWVarchar"}},
        {"### PHP", {"odbc_", "PDO"}},
        {"### isql", {"-m"}},
        {"## What SQL users meet in Cassandra",
         {"23000", "UTC", "double", "CAST", "EnableCaseSensitive", "keyspace"}},
        {"## Driver-wide settings", {"| key | default | range | what it does |"}},
        {"## Build and test", {"first build", "CMAKE_BUILD_PARALLEL_LEVEL", "ORVEL_JOBS"}},
    };
    const std::vector<std::string> lines = ReadmeLines();
    for (const auto& expected : sections)
    {
        const std::string section = Joined(Section(lines, expected.m_heading));
        // A heading that is missing or spelled otherwise gives an empty section, so it fails here
        // under its own name before the words do.
        EXPECT_FALSE(section.empty()) << expected.m_heading;
        for (const char* word : expected.m_words)
        {
            EXPECT_NE(std::string::npos, section.find(word)) << expected.m_heading << ": " << word;
        }
    }
}

TEST(ReadmeTest, EveryKeyTheDriverReadsIsARowOfItsTable)
{
    const std::vector<std::string> lines = ReadmeLines();
    const std::vector<std::vector<std::string>> connectionRows = TableRows(Section(lines, "## Connection keys"));
    const std::vector<std::vector<std::string>> driverRows = TableRows(Section(lines, "## Driver-wide settings"));
    for (const char16_t* name : CODSNConfiguration::GetKnownKeys())
    {
        const orvel_wstring key(name);
        const bool isDriverWide = IsDriverWideKey(key);
        // Looked up only in the table where the key belongs, so a logging key listed among the
        // connection keys does not count.
        const std::vector<std::string>* row =
            FindKeyRow(isDriverWide ? driverRows : connectionRows, key.ToUtf8String());
        EXPECT_NE(nullptr, row) << key.ToUtf8String() << (isDriverWide ? " (driver-wide)" : " (connection)");
    }
    // Checks the shape of both tables. A wrong number of cells ends the test at once, as the row
    // can no longer be read by column; blank cells are all reported.
    for (const auto* rows : {&connectionRows, &driverRows})
    {
        for (const std::vector<std::string>& row : *rows)
        {
            // Key, default, range, what it does: a default or range may be "none", never blank.
            ASSERT_EQ(4u, row.size()) << (row.empty() ? std::string() : row[0]);
            for (const std::string& cell : row)
            {
                EXPECT_FALSE(cell.empty()) << row[0];
            }
        }
    }
    // No row names a key the connection does not read.
    for (const std::vector<std::string>& row : connectionRows)
    {
        bool isKnown = false;
        for (const char16_t* name : CODSNConfiguration::GetKnownKeys())
        {
            // The row is wrapped in a temporary list that is gone after this statement, so the
            // pointer may only be compared with null and not kept.
            isKnown = isKnown || (nullptr != FindKeyRow({row}, orvel_wstring(name).ToUtf8String()));
        }
        EXPECT_TRUE(isKnown) << row[0];
    }
}

} // namespace
} // namespace CassandraODBC
} // namespace Orvel
