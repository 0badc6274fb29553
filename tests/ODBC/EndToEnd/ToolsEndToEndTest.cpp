// The Driver Manager's own tools, and pyodbc, driving the test driver.

#include <cstdio>
#include <string>

#include "tests/ODBC/EndToEnd/EndToEndFixture.h"
#include "tests/TestPaths/TestCommand.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using Orvel::Test::RunCommand;

struct ToolCase
{
    // The command name goes unquoted into a shell line and also becomes the test's name suffix, so
    // it may hold only letters, digits and underscores.
    const char* m_tool;
};

class ToolsEndToEndTest : public ::testing::TestWithParam<ToolCase>
{};

TEST_P(ToolsEndToEndTest, ConnectsRunsAQueryAndPrintsItsRows)
{
    // The query arrives on standard input, and -b keeps prompts out of the output. The delimiter
    // is quoted so that the shell does not take it for a pipe.
    const std::string output = RunCommand(std::string("echo 'SELECT * FROM canned' | ") + GetParam().m_tool +
                                          " -b -d'|' " + GOOD_DSN);
    EXPECT_NE(std::string::npos, output.find("1|1.5|first|short note|2024-01-02 03:04:05")) << output;
    // Row 2 has five columns like row 1, and the last four print as nothing, which leaves four
    // delimiters in a row.
    EXPECT_NE(std::string::npos, output.find("2||||")) << output;
    EXPECT_NE(std::string::npos, output.find("3|-2.25|dritter ")) << output;
    EXPECT_NE(std::string::npos, output.find("|2025-12-31 23:59:59.5")) << output;
}

TEST_P(ToolsEndToEndTest, PrintsTheDriversDiagnostics)
{
    // isql prints the SQLSTATE (mapped to ODBC 2.x), iusql only the message.
    const std::string failedConnect = RunCommand(std::string(GetParam().m_tool) + " -v " + BAD_DSN + " < /dev/null");
    // The search starts at the message's prefix, after any SQLSTATE, so one check serves both
    // tools.
    EXPECT_NE(std::string::npos, failedConnect.find("[Orvel][ODBC] (11117) Unable to establish a connection"))
        << failedConnect;

    const std::string failedQuery =
        RunCommand(std::string("echo 'SELECT 1' | ") + GetParam().m_tool + " -v -b " + GOOD_DSN);
    // Here the connection succeeds and the refusal comes from the data store, hence the DSI prefix
    // instead of the ODBC one.
    EXPECT_NE(std::string::npos, failedQuery.find("[Orvel][DSI] (12010) The data store does not support this function"))
        << failedQuery;
}

INSTANTIATE_TEST_SUITE_P(IsqlAndIusql, ToolsEndToEndTest, ::testing::Values(ToolCase{"isql"}, ToolCase{"iusql"}),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.m_tool); });

TEST(PyodbcEndToEndTest, RunsAQueryWithParameters)
{
    // The script gets the DSN as its one argument.
    const std::string output = RunCommand(std::string("/usr/bin/python3 ") + Orvel::Test::SourcePath("tests/ODBC/EndToEnd/pyodbc_query.py") + " " + GOOD_DSN);
    EXPECT_NE(std::string::npos, output.find("inserted 1")) << output;
    EXPECT_NE(std::string::npos, output.find("echo 7|sieben")) << output;
    EXPECT_NE(std::string::npos, output.find("1|1.5|first")) << output;
    EXPECT_NE(std::string::npos, output.find("2|NULL|NULL")) << output;
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
