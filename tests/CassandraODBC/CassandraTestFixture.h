#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "CassandraODBC/COConnection.h"
#include "CassandraODBC/DriverIdentity.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIFileLogger.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "Support/ErrorException.h"
#include "Support/OrvelSettingReader.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// Starts the data-store layer with the Cassandra driver behind it, the
// driver-wide settings read from a file of the test's own (logs at trace
// level in the test's folder), and one environment.
class CassandraTestFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = getenv("HOME");
        m_savedHome = (nullptr == home) ? std::string() : std::string(home);
        mkdir((m_dir / "home").c_str(), 0777);
        mkdir((m_dir / "logs").c_str(), 0777);
        setenv("HOME", (m_dir / "home").c_str(), 1);
        ShutDownCompletely();
        DriverIdentity::EnsureInitialized();
        Support::OrvelSettingReader::Destroy();
        Support::OrvelSettingReader::SetConfigFileName(
            Support::orvel_wstring::FromUtf8(m_dir / "driver.ini"));
        WriteSettings(GetDriverSettings());
        DSI::DSIDriverSingleton::SetDriverFactory(&DSIDriverFactory);
        DSI::DSIDriverSingleton::Initialize(false);
        m_environment = DSI::DSIDriverSingleton::GetDriver()->CreateEnvironment();
    }

    void TearDown() override
    {
        m_environment.Reset();
        ShutDownCompletely();
        Support::OrvelSettingReader::Destroy();
        setenv("HOME", m_savedHome.c_str(), 1);
    }

    // The [Driver] lines of the test; a fixture may choose others.
    virtual std::string GetDriverSettings() { return "LogLevel=6\nLogPath=" + m_dir.Path() + "/logs\n"; }

    void WriteSettings(const std::string& lines)
    {
        Support::Test::TestDirectory::WriteFile(m_dir / "driver.ini", "[Driver]\n" + lines);
    }

    static void ShutDownCompletely()
    {
        while (0 != DSI::DSIDriverSingleton::GetStartupCount())
        {
            DSI::DSIDriverSingleton::Shutdown();
        }
    }

    Support::AutoPtr<COConnection> MakeConnection()
    {
        Support::AutoPtr<DSI::IConnection> connection = m_environment->CreateConnection();
        return Support::AutoPtr<COConnection>(static_cast<COConnection*>(connection.Detach()));
    }

    // The content of a file log, lines ending in "\n" alone.
    static std::string ReadLog(Support::ILogger* log)
    {
        DSI::DSIFileLogger* fileLog = dynamic_cast<DSI::DSIFileLogger*>(log);
        std::string content =
            (nullptr == fileLog)
                ? std::string()
                : Support::Test::TestDirectory::ReadFile(fileLog->GetFileName().ToUtf8String());
        content.erase(std::remove(content.begin(), content.end(), '\r'), content.end());
        return content;
    }

    static std::string LogFileName(Support::ILogger* log)
    {
        DSI::DSIFileLogger* fileLog = dynamic_cast<DSI::DSIFileLogger*>(log);
        return (nullptr == fileLog) ? std::string() : fileLog->GetFileName().ToUtf8String();
    }

    // The key of the error the call raises, empty when it raises none.
    template <typename Call>
    static std::string RaisedKey(Call call, Support::ErrorException* raised = nullptr)
    {
        try
        {
            call();
        }
        catch (Support::ErrorException& exception)
        {
            if (nullptr != raised)
            {
                *raised = exception;
            }
            return exception.GetMessageKey().ToUtf8String();
        }
        return std::string();
    }

    Support::Test::TestDirectory m_dir;
    std::string m_savedHome;
    Support::AutoPtr<DSI::IEnvironment> m_environment;
};

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
