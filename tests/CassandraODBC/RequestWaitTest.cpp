// The waits of a statement's requests against a node that does not answer
// (the client library's scripted server): they end at the statement's
// time-out or at once on a cancel, and the connection stays usable.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/ClientObjectHolder.h"
#include "CassandraODBC/RequestControl.h"
#include "Support/ErrorException.h"
#include "CQLClient/src/protocol/ByteWriter.h"
#include "tests/CQLClient/src/net/ScriptedServer.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

using CQLClient::ScriptedServer;
using Clock = std::chrono::steady_clock;

// The query text chooses the server's action, so a test scripts the node through the statement it
// runs. Text that matches no branch, such as "fine", falls through to a void result, which counts
// as success.
ScriptedServer::Action Answer(const ScriptedServer::Frame& request)
{
    if ("no answer" == request.query)
    {
        return {{}, false, true};
    }
    if ("lose" == request.query)
    {
        return {{}, true, false};
    }
    if ("slow" == request.query)
    {
        // The 1500 ms outlast the 1 second time-out that the test pairs with "slow", so a wait
        // that stops at the time-out and one that holds out for the reply can be told apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    if (("time out" == request.query) || ("refuse" == request.query))
    {
        std::vector<uint8_t> body;
        CQLClient::ByteWriter writer(body);
        if ("refuse" == request.query)
        {
            writer.writeInt(0x2000);
            writer.writeString("line 1:0 no viable alternative at input 'refuse'");
        }
        else
        {
            // Code 0x1100 carries more after the message than 0x2000 does, in this order: the
            // consistency, two ints and a string. The first int, 0, agrees with the "0 responses"
            // of the text. A field left out or moved would shift what the client reads next.
            writer.writeInt(0x1100);
            writer.writeString("Operation timed out - received only 0 responses.");
            writer.writeShort(CASS_CONSISTENCY_QUORUM);
            writer.writeInt(0);
            writer.writeInt(1);
            writer.writeString("COUNTER");
        }
        return {ScriptedServer::frame(request, 0x00, body), false, false};
    }
    return {ScriptedServer::voidResult(request), false, false};
}

class RequestWaitTest : public ::testing::Test
{
protected:
    RequestWaitTest() : m_server(Answer)
    {
        m_cluster.Reset(cass_cluster_new());
        cass_cluster_set_contact_points(m_cluster.Get(), "127.0.0.1");
        cass_cluster_set_port(m_cluster.Get(), m_server.port());
        cass_cluster_set_connect_timeout(m_cluster.Get(), 5000);
        m_session.Reset(cass_session_new());
        FutureHolder connect(cass_session_connect(m_session.Get(), m_cluster.Get()));
        // This call blocks until the connect has finished, so the session is settled before the
        // test body starts. The code is kept because a fatal ASSERT cannot be used in a
        // constructor; each test of the fixture asserts it first and stops there if the connect
        // failed.
        m_connectCode = cass_future_error_code(connect.Get());
    }

    // The state the request's wait ends with (DIAG_01000 when it succeeds).
    Support::DiagState Run(const char* text, const RequestControl* control, bool isAnswerAwaited = false,
                           bool isWrite = false)
    {
        StatementHolder statement(cass_statement_new(text, 0));
        FutureHolder future(cass_session_execute(m_session.Get(), statement.Get()));
        try
        {
            CassandraClient::WaitFor(future.Get(), u"COExecutionFailed", control, isAnswerAwaited, isWrite);
        }
        catch (const Support::ErrorException& failure)
        {
            // Both fields are written only when the wait fails. After a success they still hold
            // what an earlier failed Run left, so they are meaningful only next to a failure
            // state. -1 stands for an exception without a native code of its own.
            m_key = failure.GetMessageKey().ToUtf8String();
            m_native = failure.HasOwnNativeErrorCode() ? failure.GetNativeErrorCode() : -1;
            return failure.GetDiagState();
        }
        return Support::DIAG_01000;
    }

    // Declared first and so destroyed last: the session and the cluster are released while the
    // server they talk to still exists.
    ScriptedServer m_server;
    ClusterHolder m_cluster;
    SessionHolder m_session;
    CassError m_connectCode = CASS_OK;
    std::string m_key;
    int32_t m_native = -1;
};

} // namespace

// A write that reached a node and then failed says it may have been
// applied, never that Cassandra refused it nor, by a time-out's state, that
// it is safe to send again; a refusal stays a refusal, a read a read.
TEST_F(RequestWaitTest, AFailedWriteThatMayHaveBeenAppliedSaysSo)
{
    ASSERT_EQ(CASS_OK, m_connectCode);
    struct Case
    {
        const char* m_text;
        bool m_isWrite;
        const char* m_key;
        Support::DiagState m_state;
        int32_t m_native;
    };
    // The same answer reads differently by the kind of statement. Code 0x1100 becomes HY000 with
    // COStatementMayBeApplied for a write, but keeps HYT00 with COStatementRefused for a read.
    // Code 0x2000 stays a refusal even for a write. A lost connection is 08S01 either way and
    // brings no server code, hence -1.
    const Case cases[] = {
        {"time out", true, "COStatementMayBeApplied", Support::DIAG_HY000, 0x1100},
        {"time out", false, "COStatementRefused", Support::DIAG_HYT00, 0x1100},
        {"refuse", true, "COStatementRefused", Support::DIAG_42000, 0x2000},
        {"lose", true, "COStatementMayBeApplied", Support::DIAG_08S01, -1},
        {"lose", false, "COExecutionFailed", Support::DIAG_08S01, -1},
    };
    RequestControl control;
    // Ten seconds is far more than these answers take, so the HYT00 expected for the read comes
    // from the server's 0x1100 and not from the statement's own time-out.
    control.SetTimeout(10);
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::string(each.m_text) + (each.m_isWrite ? ", a write" : ", a read"));
        m_key.clear();
        EXPECT_EQ(each.m_state, Run(each.m_text, &control, false, each.m_isWrite));
        EXPECT_EQ(each.m_key, m_key);
        EXPECT_EQ(each.m_native, m_native);
    }
}

// A write left unanswered at the statement's time-out or cancel may still
// be applied: the failure says so, in the time-out's or the cancel's state.
TEST_F(RequestWaitTest, AWriteLeftAtTheTimeOutOrACancelMayHaveBeenApplied)
{
    ASSERT_EQ(CASS_OK, m_connectCode);
    RequestControl timed;
    timed.SetTimeout(1);
    EXPECT_EQ(Support::DIAG_HYT00, Run("no answer", &timed, false, true));
    EXPECT_EQ("COWriteTimedOut", m_key);
    RequestControl canceled;
    canceled.Cancel();
    EXPECT_EQ(Support::DIAG_HY008, Run("no answer", &canceled, false, true));
    EXPECT_EQ("COWriteCanceled", m_key);
}

// As after a cancel, a write already sent is waited for past the query
// time-out until Cassandra answers: the statement then knows what was
// written, and nothing lands after it returned.
TEST_F(RequestWaitTest, AnAwaitedWriteOutlastsTheTimeOutUntilCassandraAnswers)
{
    ASSERT_EQ(CASS_OK, m_connectCode);
    RequestControl control;
    control.SetTimeout(1);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Support::DIAG_01000, Run("slow", &control, true)) << m_key;
    // The answer is held back for 1500 ms, so at least 1400 ms of waiting shows that the 1 second
    // limit was passed over.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1400));
    // Not awaited, the wait ends at the time-out.
    EXPECT_EQ(Support::DIAG_HYT00, Run("slow", &control));
    EXPECT_EQ("CORequestTimedOut", m_key);
}

// The errors built here share the state HY000 and the component and differ only in their message
// key, so the key alone must decide. COExecutionFailed counts as a known outcome, which is why a
// write that may have reached a node has to be reported under another key.
TEST(WriteOutcomeTest, AWriteMayHaveBeenAppliedWhenItsWaitEndedOpenOrAnAttemptReachedANode)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"COStatementMayBeApplied", true}, {u"CORequestTimedOut", true},   {u"CORequestCanceled", true},
        {u"COWriteTimedOut", true},         {u"COWriteCanceled", true},
        {u"COTooFewReplicas", false},       {u"COStatementRefused", false}, {u"COExecutionFailed", false},
    };
    for (const auto& [key, isUnknown] : cases)
    {
        const Support::ErrorException error(Support::DIAG_HY000, COMPONENT_ID_CASSANDRA, Support::orvel_wstring(key));
        EXPECT_EQ(isUnknown, IsWriteOutcomeUnknown(error)) << Support::orvel_wstring(key).ToUtf8String();
    }
}

// The lower bound of 990 ms catches a wait that gives up early, the upper one of 3 seconds a wait
// that hangs on. The final Run uses the same session although the first request was never
// answered, so abandoning a wait must not cost the connection.
TEST_F(RequestWaitTest, TimeOutEndsTheWaitWithHYT00AndTheConnectionGoesOn)
{
    ASSERT_EQ(CASS_OK, m_connectCode);
    RequestControl control;
    control.SetTimeout(1);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Support::DIAG_HYT00, Run("no answer", &control));
    const Clock::duration waited = Clock::now() - start;
    EXPECT_EQ("CORequestTimedOut", m_key);
    EXPECT_GE(waited, std::chrono::milliseconds(990));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(Support::DIAG_01000, Run("fine", &control));
}

// The cancel comes about 200 ms after the thread starts, so the limit of 700 ms leaves the wait
// some 500 ms to wake up and return.
TEST_F(RequestWaitTest, CancelFromAnotherThreadEndsTheWaitAtOnceWithHY008)
{
    ASSERT_EQ(CASS_OK, m_connectCode);
    RequestControl control;
    std::thread canceler([&control] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        control.Cancel();
    });
    const Clock::time_point start = Clock::now();
    const Support::DiagState state = Run("no answer", &control);
    const Clock::duration waited = Clock::now() - start;
    // The thread uses control by reference and must be finished before control goes away;
    // destroying a std::thread that is still joinable ends the process.
    canceler.join();
    EXPECT_EQ(Support::DIAG_HY008, state);
    EXPECT_EQ("CORequestCanceled", m_key);
    EXPECT_LT(waited, std::chrono::milliseconds(700));
    // A cancel stays raised until it is cleared. Without this call the next wait would end with
    // HY008 at once, as it does when the cancel comes before the wait.
    control.ClearCancel();
    EXPECT_EQ(Support::DIAG_01000, Run("fine", &control));
}

// A cancel raised before the wait (no wait to wake yet) ends the next wait
// just as soon.
TEST_F(RequestWaitTest, CancelRaisedBeforeTheWaitEndsItAtOnce)
{
    ASSERT_EQ(CASS_OK, m_connectCode);
    RequestControl control;
    control.Cancel();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Support::DIAG_HY008, Run("no answer", &control));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

// A read whose connection drops keeps the general key that Run hands to WaitFor, where a write in
// the same position gets COStatementMayBeApplied.
TEST_F(RequestWaitTest, LostConnectionIsACommunicationLinkFailure)
{
    ASSERT_EQ(CASS_OK, m_connectCode);
    RequestControl control;
    control.SetTimeout(10);
    EXPECT_EQ(Support::DIAG_08S01, Run("lose", &control));
    EXPECT_EQ("COExecutionFailed", m_key);
}

// The state here follows from the code alone. A server write time-out is HYT00 at this level; the
// wait for a write is what turns it into HY000.
TEST(ClientLibraryErrorStateTest, StatesOfLibraryCodes)
{
    const std::pair<CassError, Support::DiagState> cases[] = {
        {CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, Support::DIAG_08S01},
        {CASS_ERROR_LIB_CONNECTION_LOST, Support::DIAG_08S01},
        {CASS_ERROR_LIB_WRITE_ERROR, Support::DIAG_08S01},
        {CASS_ERROR_LIB_UNABLE_TO_CONNECT, Support::DIAG_08S01},
        {CASS_ERROR_LIB_REQUEST_TIMED_OUT, Support::DIAG_HYT00},
        {CASS_ERROR_LIB_BAD_PARAMS, Support::DIAG_HY000},
        {CASS_ERROR_SERVER_SYNTAX_ERROR, Support::DIAG_42000},
        {CASS_ERROR_SERVER_UNAUTHORIZED, Support::DIAG_42000},
        {CASS_ERROR_SERVER_ALREADY_EXISTS, Support::DIAG_42S01},
        {CASS_ERROR_SERVER_UNAVAILABLE, Support::DIAG_HY000},
        {CASS_ERROR_SERVER_OVERLOADED, Support::DIAG_HY000},
        {CASS_ERROR_SERVER_IS_BOOTSTRAPPING, Support::DIAG_HY000},
        {CASS_ERROR_SERVER_READ_TIMEOUT, Support::DIAG_HYT00},
        {CASS_ERROR_SERVER_WRITE_TIMEOUT, Support::DIAG_HYT00},
        {CASS_ERROR_SERVER_SERVER_ERROR, Support::DIAG_HY000},
    };
    for (const auto& [code, state] : cases)
    {
        EXPECT_EQ(state, GetClientLibraryErrorState(static_cast<int32_t>(code))) << code;
    }
}

// One code stands for most refusals of a statement's meaning; the message
// tells them apart (texts of Cassandra 5).
TEST(ClientLibraryErrorStateTest, InvalidQueriesByTheirMessage)
{
    // A single word does not settle the state: "Undefined column name nope in table ks.t" mentions
    // a table but must give 42S22. Quotes, capitals and wording vary too, as in the three keyspace
    // rows, which all give 3F000. A text without a more specific state, like the last one, gives
    // 42000.
    const std::pair<const char*, Support::DiagState> cases[] = {
        {"table no_such_table does not exist", Support::DIAG_42S02},
        {"unconfigured table no_such_table", Support::DIAG_42S02},
        {"Undefined column name nope in table ks.t", Support::DIAG_42S22},
        {"Invalid STRING constant (lots) for \"n\" of type int", Support::DIAG_22018},
        {"Table 'ks.no_such_table' doesn't exist", Support::DIAG_42S02},
        {"Keyspace 'ks' does not exist", Support::DIAG_3F000},
        {"Keyspace 'ks' doesn't exist", Support::DIAG_3F000},
        {"keyspace ks does not exist", Support::DIAG_3F000},
        {"Index 'i' already exists", Support::DIAG_42S11},
        {"Index i2 is a duplicate of existing index i", Support::DIAG_42S11},
        {"Index 'ks.i' doesn't exist'", Support::DIAG_42S12},
        {"Cannot execute this query as it might involve data filtering", Support::DIAG_42000},
    };
    for (const auto& [message, state] : cases)
    {
        EXPECT_EQ(state, GetClientLibraryErrorState(CASS_ERROR_SERVER_INVALID_QUERY, message)) << message;
    }
}

// A read the replicas did not answer within the nodes' own time-out is no
// refusal: it says the nodes did not answer in time (HYT00), with the
// server's code and text.
TEST(ClientLibraryErrorStateTest, ReadTimeOutSaysTheNodesDidNotAnswer)
{
    const std::string text = "Operation timed out - received only 0 responses.";
    try
    {
        // The caller offers COExecutionFailed, but a read time-out must replace it with its own
        // key and carry the server's text as the single parameter.
        ThrowClientLibraryError(u"COExecutionFailed", CASS_ERROR_SERVER_READ_TIMEOUT, text);
        FAIL() << "no failure";
    }
    catch (const Support::ErrorException& failure)
    {
        EXPECT_EQ(Support::DIAG_HYT00, failure.GetDiagState());
        EXPECT_EQ("COReadTimedOut", failure.GetMessageKey().ToUtf8String());
        ASSERT_EQ(1u, failure.GetMessageParameters().size());
        EXPECT_EQ(text, failure.GetMessageParameters()[0].ToUtf8String());
        // A CassError holds its source in the high byte and the code within that source below it.
        // The mask drops the source and leaves the server's own number.
        EXPECT_EQ(CASS_ERROR_SERVER_READ_TIMEOUT & 0xFFFF, failure.GetNativeErrorCode());
    }
}

// Connecting has its own mapping: NO_HOSTS_AVAILABLE and UNABLE_TO_CONNECT give 08001 here but
// 08S01 for a statement, since no link exists yet that could be lost. The TLS failures listed are
// 08001 as well, while bad credentials are set apart as 28000.
TEST(ClientLibraryErrorStateTest, StatesOfConnectFailures)
{
    const std::pair<CassError, Support::DiagState> cases[] = {
        {CASS_ERROR_SERVER_BAD_CREDENTIALS, Support::DIAG_28000},
        {CASS_ERROR_LIB_HOST_RESOLUTION, Support::DIAG_08001},
        {CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, Support::DIAG_08001},
        {CASS_ERROR_LIB_UNABLE_TO_CONNECT, Support::DIAG_08001},
        {CASS_ERROR_SSL_INVALID_PEER_CERT, Support::DIAG_08001},
        {CASS_ERROR_SSL_IDENTITY_MISMATCH, Support::DIAG_08001},
        {CASS_ERROR_SSL_PROTOCOL_ERROR, Support::DIAG_08001},
        {CASS_ERROR_SSL_PEER_CERT_EXPIRED, Support::DIAG_08001},
        {CASS_ERROR_SSL_PEER_CERT_NOT_YET_VALID, Support::DIAG_08001},
        {CASS_ERROR_LIB_BAD_PARAMS, Support::DIAG_HY000},
    };
    for (const auto& [code, state] : cases)
    {
        EXPECT_EQ(state, GetConnectErrorState(static_cast<int32_t>(code))) << code;
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
