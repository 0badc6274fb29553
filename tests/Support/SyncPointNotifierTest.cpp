#include "Support/SyncPointNotifier.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Orvel::Support;

// The host's export, as a host program defines it. The test program exports it
// dynamically, so the hook finds it the way it finds a real host's.
extern "C" __attribute__((visibility("default"))) pthread_key_t* Orvel_GetStepKey()
{
    static pthread_key_t key = [] {
        pthread_key_t created;
        pthread_key_create(&created, nullptr);
        return created;
    }();
    return &key;
}

namespace {

// A step record as a host lays it out: the socket, then the prefix text.
class HostRecord
{
public:
    HostRecord(int socket, const std::string& prefix) : m_storage(2 + prefix.size() / sizeof(StepRecord))
    {
        Get()->m_socket = socket;
        memcpy(reinterpret_cast<char*>(Get()) + offsetof(StepRecord, m_prefix), prefix.c_str(),
               prefix.size() + 1);
    }
    StepRecord* Get() { return m_storage.data(); }

private:
    std::vector<StepRecord> m_storage;
};

// A connected pair: the driver's end goes into the record, the test keeps the host's.
class SyncPointNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int ends[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
        m_driverEnd = ends[0];
        m_hostEnd = ends[1];
    }
    void TearDown() override
    {
        // The hook closes the driver's end itself when it turns off.
        if (-1 != m_driverEnd && !m_driverEndTaken)
        {
            close(m_driverEnd);
        }
        if (-1 != m_hostEnd)
        {
            close(m_hostEnd);
        }
    }

    void Ack(unsigned char byte) { ASSERT_EQ(1, send(m_hostEnd, &byte, 1, MSG_NOSIGNAL)); }

    // Everything the driver has sent so far.
    std::string ReadSent()
    {
        std::string bytes;
        char buffer[4096];
        for (;;)
        {
            const ssize_t count = recv(m_hostEnd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (count <= 0)
            {
                break;
            }
            bytes.append(buffer, static_cast<size_t>(count));
        }
        return bytes;
    }

    // True when the driver's end has been closed (the host reads end of file).
    bool DriverEndClosed()
    {
        char byte;
        return 0 == recv(m_hostEnd, &byte, 1, MSG_DONTWAIT);
    }

    int m_driverEnd = -1;
    int m_hostEnd = -1;
    bool m_driverEndTaken = false;
};

TEST_F(SyncPointNotifierTest, NothingHappensWithoutARecordOrASocket)
{
    SyncPointNotifier::NotifyEvent(nullptr, "GetConnectionLock_SQLExecute");

    HostRecord off(-1, "T1:");
    SyncPointNotifier::NotifyEvent(off.Get(), "GetConnectionLock_SQLExecute");
    EXPECT_EQ(-1, off.Get()->m_socket);
    EXPECT_EQ("", ReadSent());
}

TEST_F(SyncPointNotifierTest, SendsPrefixThenNameThenOneZeroByteAndContinuesOnZeroAck)
{
    struct Case
    {
        std::string prefix;
        const char* eventName;
    };
    const Case cases[] = {
        {"", "GetConnectionLock_SQLExecute"},
        {"T1:", "FreeConnectionLock_SQLFreeStmt"},
        {"conn-7/", "SetCancelable_SQLExecDirect"},
    };
    for (const Case& testCase : cases)
    {
        HostRecord prefixed(m_driverEnd, testCase.prefix);
        Ack(0); // answered ahead: the driver reads it after its send
        SyncPointNotifier::NotifyEvent(prefixed.Get(), testCase.eventName);
        EXPECT_EQ(m_driverEnd, prefixed.Get()->m_socket) << testCase.eventName;
        EXPECT_EQ(testCase.prefix + testCase.eventName + std::string(1, '\0'), ReadSent());
    }
}

TEST_F(SyncPointNotifierTest, AnyAckOtherThanZeroTurnsTheHookOffForGood)
{
    HostRecord record(m_driverEnd, "T1:");
    m_driverEndTaken = true;
    Ack(1);
    SyncPointNotifier::NotifyEvent(record.Get(), "GetConnectionLock_SQLPrepare");
    EXPECT_EQ(-1, record.Get()->m_socket);
    EXPECT_EQ(std::string("T1:GetConnectionLock_SQLPrepare") + '\0', ReadSent());
    EXPECT_TRUE(DriverEndClosed());

    // Silent from now on.
    SyncPointNotifier::NotifyEvent(record.Get(), "FreeConnectionLock_SQLPrepare");
    EXPECT_EQ(-1, record.Get()->m_socket);
}

TEST_F(SyncPointNotifierTest, HostThatStopsAnsweringTurnsTheHookOff)
{
    // Host shut its sending side: the driver reads end of file instead of an ack.
    HostRecord record(m_driverEnd, "");
    m_driverEndTaken = true;
    ASSERT_EQ(0, shutdown(m_hostEnd, SHUT_WR));
    SyncPointNotifier::NotifyEvent(record.Get(), "GetConnectionLock_SQLAllocHandle");
    EXPECT_EQ(-1, record.Get()->m_socket);
    EXPECT_EQ(std::string("GetConnectionLock_SQLAllocHandle") + '\0', ReadSent());
}

TEST_F(SyncPointNotifierTest, HostThatClosedItsSocketCostsNoSignal)
{
    // Sending to a closed peer fails with EPIPE; without MSG_NOSIGNAL the
    // process would die of SIGPIPE here.
    HostRecord record(m_driverEnd, "");
    m_driverEndTaken = true;
    close(m_hostEnd);
    m_hostEnd = -1;
    SyncPointNotifier::NotifyEvent(record.Get(), "GetConnectionLock_SQLFreeHandle");
    EXPECT_EQ(-1, record.Get()->m_socket);
}

TEST_F(SyncPointNotifierTest, MessageThatFillsTheBufferIsSentAndALongerOneIsNeverSentCut)
{
    const std::string eventName = "GetConnectionLock_SQLExecute";
    const size_t fittingPrefix = SyncPointNotifier::MESSAGE_CAPACITY - eventName.size() - 1;

    HostRecord fits(m_driverEnd, std::string(fittingPrefix, 'p'));
    Ack(0);
    SyncPointNotifier::NotifyEvent(fits.Get(), eventName.c_str());
    EXPECT_EQ(m_driverEnd, fits.Get()->m_socket);
    EXPECT_EQ(SyncPointNotifier::MESSAGE_CAPACITY, ReadSent().size());

    HostRecord tooLong(m_driverEnd, std::string(fittingPrefix + 1, 'p'));
    m_driverEndTaken = true;
    SyncPointNotifier::NotifyEvent(tooLong.Get(), eventName.c_str());
    EXPECT_EQ(-1, tooLong.Get()->m_socket);
    EXPECT_EQ("", ReadSent());
    EXPECT_TRUE(DriverEndClosed());
}

TEST_F(SyncPointNotifierTest, HostExportPacesTheCallingThreadConcurrent)
{
    pthread_key_t* stepKey = SyncPointNotifier::LookUpStepKey();
    ASSERT_NE(nullptr, stepKey);
    EXPECT_EQ(Orvel_GetStepKey(), stepKey);

    // The host answers each event only after it has read it, so the calling
    // thread's events arrive one at a time, in order.
    std::vector<std::string> seen;
    std::thread host([this, &seen] {
        for (int event = 0; event < 2; ++event)
        {
            std::string message;
            char byte;
            while ((1 == recv(m_hostEnd, &byte, 1, 0)) && ('\0' != byte))
            {
                message += byte;
            }
            seen.push_back(message);
            const unsigned char ack = 0;
            send(m_hostEnd, &ack, 1, MSG_NOSIGNAL);
        }
    });

    HostRecord record(m_driverEnd, "worker:");
    std::thread driver([stepKey, &record] {
        ASSERT_EQ(0, pthread_setspecific(*stepKey, record.Get()));
        for (const char* eventName : {"GetConnectionLock_SQLExecDirect", "FreeConnectionLock_SQLExecDirect"})
        {
            SyncPointNotifier::NotifyEvent(static_cast<StepRecord*>(pthread_getspecific(*stepKey)),
                                           eventName);
        }
    });
    driver.join();
    host.join();

    EXPECT_EQ(m_driverEnd, record.Get()->m_socket);
    EXPECT_EQ((std::vector<std::string>{"worker:GetConnectionLock_SQLExecDirect",
                                        "worker:FreeConnectionLock_SQLExecDirect"}),
              seen);
    // A thread for which the host set nothing has no record.
    EXPECT_EQ(nullptr, pthread_getspecific(*stepKey));
}

TEST_F(SyncPointNotifierTest, SignalWhileWaitingForTheAckKeepsTheHookOnConcurrent)
{
    // A handler without SA_RESTART: the blocked receive returns EINTR and must be repeated.
    struct sigaction interrupting = {};
    interrupting.sa_handler = [](int) {};
    sigemptyset(&interrupting.sa_mask);
    struct sigaction previous = {};
    ASSERT_EQ(0, sigaction(SIGUSR1, &interrupting, &previous));

    HostRecord record(m_driverEnd, "");
    std::thread driver(
        [&record] { SyncPointNotifier::NotifyEvent(record.Get(), "SetCancelable_SQLExecute"); });

    std::string message;
    char byte;
    while ((1 == recv(m_hostEnd, &byte, 1, 0)) && ('\0' != byte))
    {
        message += byte;
    }
    // The driver now waits for the ack; interrupt it a few times first.
    for (int signal = 0; signal < 3; ++signal)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pthread_kill(driver.native_handle(), SIGUSR1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Ack(0);
    driver.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ("SetCancelable_SQLExecute", message);
    EXPECT_EQ(m_driverEnd, record.Get()->m_socket);
}

} // namespace
