/*
 * Sends records through DSIEventTraceLogger and reads them back from a local datagram socket that
 * takes the place of syslog. The fixture points the socket path variable into the test directory
 * and sets the provider id and the level. A test then binds TestSyslogSocket, creates a logger,
 * logs, and splits what arrives with Parse. One test leaves the path unbound to reach the standard
 * error fallback, and another formats a record directly through SyslogEventProvider.
 */
#include "DSI/DSIEventTraceLogger.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "tests/DSI/DSITestSettings.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::orvel_wstring;

namespace {

const char* const PROVIDER_ID = "{D0998E8C-9EE3-4586-988D-3712F3416AF5}";

// A syslog socket of the test's own, which the loggers are pointed at.
class TestSyslogSocket
{
public:
    explicit TestSyslogSocket(const std::string& path) : m_path(path)
    {
        // Datagrams keep record boundaries, so one recv call returns exactly one record.
        m_socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure starts zeroed and its last byte is never written, so the path stays
        // null-terminated.
        strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // Binding creates the socket file and fails if the path is already taken; the tests assert
        // on IsBound or notice the missing record.
        m_isBound = (0 == bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
        // Two seconds: a record that never comes then yields an empty text instead of blocking the
        // test for good.
        timeval timeout{2, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    ~TestSyslogSocket()
    {
        close(m_socket);
        // Closing leaves the socket file behind, and a later socket on the same path could not
        // bind while it exists.
        unlink(m_path.c_str());
    }
    bool IsBound() const { return m_isBound; }
    // The next record, or the empty text when none comes.
    std::string Receive()
    {
        char buffer[65536];
        const ssize_t length = recv(m_socket, buffer, sizeof(buffer), 0);
        return (length <= 0) ? std::string() : std::string(buffer, static_cast<size_t>(length));
    }
    bool HasPending()
    {
        char byte;
        // Peeking leaves the record in the queue for Receive, and MSG_DONTWAIT returns at once
        // instead of using the two-second timeout. An error counts as nothing pending.
        return 0 < recv(m_socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    }

private:
    std::string m_path;
    int m_socket;
    bool m_isBound;
};

// The parts of one record that the tests look at.
struct SyslogRecord
{
    // Stays -1 when the record does not parse, which no real priority equals.
    int m_priority = -1;
    std::string m_appName;
    std::string m_messageId;
    std::string m_structuredData;
    std::string m_message;
};

SyslogRecord Parse(const std::string& record)
{
    // The RFC 5424 layout: priority, version 1, time, host, application, process id, message id,
    // one structured element, then a UTF-8 byte order mark and the message. The message uses
    // [\s\S] because a dot would stop at a line break. The structured element ends at the first
    // closing bracket, so a record with an escaped bracket in a value would not match.
    static const std::regex form(
        "^<(\\d+)>1 \\S+ \\S+ (\\S+) \\d+ (\\S+) (\\[[^\\]]*\\]) \xEF\xBB\xBF([\\s\\S]*)$");
    SyslogRecord parsed;
    std::smatch match;
    // On a mismatch the defaults are returned, so the callers' comparisons fail rather than the
    // parser.
    if (std::regex_match(record, match, form))
    {
        parsed.m_priority = std::stoi(match[1]);
        parsed.m_appName = match[2];
        parsed.m_messageId = match[3];
        parsed.m_structuredData = match[4];
        parsed.m_message = match[5];
    }
    return parsed;
}

} // namespace

class DSIEventTraceLoggerTest : public DSITestSettings
{
protected:
    void SetUp() override
    {
        DSITestSettings::SetUp();
        // The value is copied before setenv, which may invalidate the pointer. The flag tells an
        // unset variable from an empty one, so TearDown can restore either state exactly.
        const char* previous = getenv(SyslogEventProvider::SOCKET_PATH_VARIABLE);
        m_hadVariable = (nullptr != previous);
        m_previous = m_hadVariable ? previous : "";
        setenv(SyslogEventProvider::SOCKET_PATH_VARIABLE, SocketPath().c_str(), 1);
        DSIEventTraceLogger::SetProviderId(PROVIDER_ID);
        // Lets every level through; a test that needs a filter writes the settings again before it
        // creates its logger.
        WriteSettings("LogLevel=Trace\n");
    }
    void TearDown() override
    {
        m_hadVariable ? setenv(SyslogEventProvider::SOCKET_PATH_VARIABLE, m_previous.c_str(), 1)
                      : unsetenv(SyslogEventProvider::SOCKET_PATH_VARIABLE);
        DSITestSettings::TearDown();
    }
    std::string SocketPath() const { return m_dir / "log.socket"; }

    bool m_hadVariable = false;
    std::string m_previous;
};

TEST_F(DSIEventTraceLoggerTest, RecordsCarryLevelEventProviderAndActivity)
{
    // Bound before the logger exists, since a logger that finds no socket falls back to standard
    // error.
    TestSyslogSocket socket(SocketPath());
    ASSERT_TRUE(socket.IsBound());
    DSIEventTraceLogger logger;
    // A syslog priority is facility * 8 + severity. With facility 1, a warning is 8 + 4 = 12, an
    // error 8 + 3 = 11 and a fatal record 8 + 2 = 10. Debug and function entry records both arrive
    // as 8 + 6 = 14 with the same event and level.
    const struct
    {
        std::function<void()> m_log;
        int m_priority;
        const char* m_event;
        const char* m_level;
        const char* m_text;
    } rows[] = {
        {[&]() { logger.LogWarning("Orvel::DSI", "COConnection", "Connect", "warn %d", 3); }, 12, "3", "3",
         "COConnection::Connect warn 3"},
        {[&]() { logger.LogDebug("Orvel::DSI", "C", "F", "debug"); }, 14, "0", "4", "C::F debug"},
        {[&]() { logger.LogFatal("Orvel::DSI", "C", "F", "fatal"); }, 10, "2", "1", "C::F fatal"},
        {[&]() { logger.LogError("Orvel::DSI", "C", "F", "error"); }, 11, "1", "2", "C::F error"},
        {[&]() { logger.LogFunctionEntry("Orvel::DSI", "C", "F"); }, 14, "0", "4", "C::F +++++ enter +++++"},
    };
    for (const auto& row : rows)
    {
        // Logging and receiving alternate, so the record read next belongs to this row.
        row.m_log();
        const SyslogRecord record = Parse(socket.Receive());
        SCOPED_TRACE(row.m_text);
        EXPECT_EQ(row.m_priority, record.m_priority);
        EXPECT_EQ(SyslogEventProvider::CHANNEL_NAME, record.m_appName);
        EXPECT_EQ(row.m_event, record.m_messageId);
        EXPECT_NE(std::string::npos,
                  record.m_structuredData.find(std::string("provider=\"") + PROVIDER_ID + "\""));
        EXPECT_NE(std::string::npos,
                  record.m_structuredData.find(std::string("level=\"") + row.m_level + "\""));
        EXPECT_NE(std::string::npos,
                  record.m_structuredData.find("activity=\"00000000-0000-0000-0000-000000000000\""));
        // Position 0 means that the message begins with the activity id. None has been set yet, so
        // it is all zeros.
        EXPECT_EQ(0u, record.m_message.find("00000000-0000-0000-0000-000000000000:")) << record.m_message;
        EXPECT_NE(std::string::npos, record.m_message.find(std::string(" ") + row.m_text))
            << record.m_message;
    }

    // The same logger uses the new id from its next record on, both in the message and in the
    // structured data.
    logger.SetActivityId(orvel_wstring(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    logger.LogInfo("Orvel::DSI", "C", "F", "with activity");
    const SyslogRecord record = Parse(socket.Receive());
    EXPECT_EQ(0u, record.m_message.find("6F9619FF-8B86-D011-B42D-00C04FC964FF:")) << record.m_message;
    EXPECT_NE(std::string::npos,
              record.m_structuredData.find("activity=\"6F9619FF-8B86-D011-B42D-00C04FC964FF\""));
}

TEST_F(DSIEventTraceLoggerTest, LevelAndNamespaceFilters)
{
    WriteSettings("LogLevel=Warning\nLogNamespace=Orvel::Cassandra\n");
    TestSyslogSocket socket(SocketPath());
    DSIEventTraceLogger logger;
    // Dropped for its level, the next one for its namespace. The third passes both, as the
    // namespace filter is a prefix: Orvel::Cassandra also admits Orvel::CassandraODBC.
    logger.LogInfo("Orvel::CassandraODBC", "C", "F", "info");
    logger.LogWarning("Orvel::DSI", "C", "F", "other namespace");
    logger.LogWarning("Orvel::CassandraODBC", "C", "F", "kept");
    // The first record to arrive is the kept one, so neither earlier record was sent; the next
    // check shows that nothing follows it.
    EXPECT_NE(std::string::npos, Parse(socket.Receive()).m_message.find("kept"));
    EXPECT_FALSE(socket.HasPending());
}

TEST_F(DSIEventTraceLoggerTest, ExceptionsAreResolvedThroughTheDriversMessages)
{
    TestSyslogSocket socket(SocketPath());
    // The driver supplies the message text for the exception's key, and the parameter 31 is put
    // into it.
    DSIDriverSingleton::Initialize(false);
    DSIEventTraceLogger logger;
    DSIException exception(orvel_wstring(u"DSIDriverPropNotFound"), {u"31"});
    logger.LogError("Orvel::DSI", "C", "F", exception);
    EXPECT_NE(std::string::npos,
              Parse(socket.Receive())
                  .m_message.find("[Orvel][DSI] (12002) The driver has no property with the id 31."));
}

TEST_F(DSIEventTraceLoggerTest, ProviderIsRegisteredWhileLoggersExist)
{
    // The count is shared by the whole process, so a logger left alive by another test would fail
    // this one.
    EXPECT_EQ(0, DSIEventTraceLogger::GetInstanceCount());
    {
        TestSyslogSocket socket(SocketPath());
        DSIEventTraceLogger first;
        {
            DSIEventTraceLogger second;
            EXPECT_EQ(2, DSIEventTraceLogger::GetInstanceCount());
        }
        // The registration outlives the second logger.
        first.LogInfo("Orvel::DSI", "C", "F", "still registered");
        EXPECT_NE(std::string::npos, Parse(socket.Receive()).m_message.find("still registered"));
    }
    // The block has also removed its socket file, which lets the next socket bind to the same
    // path.
    EXPECT_EQ(0, DSIEventTraceLogger::GetInstanceCount());
    // A later logger registers again.
    TestSyslogSocket socket(SocketPath());
    DSIEventTraceLogger later;
    later.LogInfo("Orvel::DSI", "C", "F", "again");
    EXPECT_NE(std::string::npos, Parse(socket.Receive()).m_message.find("again"));
}

TEST_F(DSIEventTraceLoggerTest, UnreachableSocketFallsBackToStandardError)
{
    // Capturing starts before the logger is created, so that the registration error is caught
    // along with the record.
    testing::internal::CaptureStderr();
    {
        // Nothing is bound to the socket path in this test. The block destroys the logger before
        // the captured text is read.
        DSIEventTraceLogger logger;
        logger.LogWarning("Orvel::DSI", "C", "F", "to stderr %s", "now");
    }
    const std::string captured = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, captured.find("ERROR: EventRegister(&in_publisherGuid, NULL, NULL, "
                                               "&g_publisherHandle) Failed with Status code = "))
        << captured;
    EXPECT_NE(std::string::npos, captured.find("00000000-0000-0000-0000-000000000000:")) << captured;
    EXPECT_NE(std::string::npos, captured.find(" C::F to stderr now\n")) << captured;
}

TEST_F(DSIEventTraceLoggerTest, StructuredDataValuesAreEscaped)
{
    // FormatRecord returns the record as text, so neither a logger nor a socket is needed.
    SyslogEventProvider provider;
    provider.Register("a\"b]c\\d");
    const EventDescriptor descriptor = {3, 0, 16, 3, 0, 0, 0};
    const std::string record = provider.FormatRecord(descriptor, "x]y", "text");
    // Quotes, closing brackets and backslashes each gain a backslash: a"b]c\d is written as
    // a\"b\]c\\d. Unescaped, a quote would end the value and a bracket the whole element.
    EXPECT_NE(std::string::npos, record.find("provider=\"a\\\"b\\]c\\\\d\"")) << record;
    EXPECT_NE(std::string::npos, record.find("activity=\"x\\]y\"")) << record;
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
