/*
 * Checks the retry rules as plain functions of a request and a failure, with hand-filled objects
 * and no server or connection. A table runs onFailure over error kinds, time-out details and stall
 * states, and expects one decision per row. A second test changes one request step by step to show
 * which conditions open and close the stall-related permissions.
 */
#include <gtest/gtest.h>

#include "CQLClient/src/core/RetryPolicy.h"

namespace Orvel::CQLClient {
namespace {

using Decision = RetryPolicy::Decision;

TEST(RetryPolicyTest, DecidesByWhatTheFailureSaysOfTheRequest) {
  struct Case {
    const char* name;
    CassError error;
    bool idempotent;
    // Outweighs idempotence: a lost connection on a non-idempotent request gives NextHost when
    // this is true and Fail when it is false.
    bool unsent;
    // Compared with blockFor on read time-outs: 2 of 2 without the data earns a retry on the same
    // host, while 1 of 2 fails unless a stall comes into play.
    int received;
    int blockFor;
    bool dataPresent;
    const char* writeType;
    // Limits the retries on the same host. Once it is set, the read that got no data fails, and
    // the read during a stall moves to the next host instead.
    bool retriedOnCoordinator;
    // True turns an idempotent read time-out with 1 of 2 answers from Fail into SameHost. The
    // non-idempotent write still fails.
    bool isAnyStalled;
    // With no stall found yet, a watched read time-out gives AwaitStall, putting the decision off.
    bool isStallWatched;
    // Ends that waiting: the same read with this set and still no stall found gives Fail, so it is
    // not put off a second time.
    bool stallAwaited;
    Decision expected;
  };
  const Case cases[] = {
      // Refused before it ran, or never written: anything goes on.
      {"overloaded", CASS_ERROR_SERVER_OVERLOADED, false, false, 0, 0, false, "", false, false, false, false,
       Decision::NextHost},
      {"bootstrapping", CASS_ERROR_SERVER_IS_BOOTSTRAPPING, false, false, 0, 0, false, "", false, false, false, false,
       Decision::NextHost},
      {"never written", CASS_ERROR_LIB_CONNECTION_LOST, false, true, 0, 0, false, "", false, false, false, false,
       Decision::NextHost},
      // May have been applied: only what applies alike goes again.
      {"lost write", CASS_ERROR_LIB_CONNECTION_LOST, false, false, 0, 0, false, "", false, false, false, false,
       Decision::Fail},
      {"lost read", CASS_ERROR_LIB_CONNECTION_LOST, true, false, 0, 0, false, "", false, false, false, false,
       Decision::NextHost},
      {"unavailable", CASS_ERROR_SERVER_UNAVAILABLE, true, false, 0, 0, false, "", false, false, false, false,
       Decision::NextHost},
      {"unavailable write", CASS_ERROR_SERVER_UNAVAILABLE, false, false, 0, 0, false, "", false, false, false, false,
       Decision::Fail},
      {"syntax", CASS_ERROR_SERVER_SYNTAX_ERROR, true, false, 0, 0, false, "", false, false, false, false,
       Decision::Fail},
      // Read time-outs under plain overload: once more only when the
      // replicas answered without the data.
      {"read, replicas missing", CASS_ERROR_SERVER_READ_TIMEOUT, true, false, 1, 2, false, "", false, false, false,
       false, Decision::Fail},
      {"read, data came", CASS_ERROR_SERVER_READ_TIMEOUT, true, false, 2, 2, true, "", false, false, false, false,
       Decision::Fail},
      {"read, no data", CASS_ERROR_SERVER_READ_TIMEOUT, true, false, 2, 2, false, "", false, false, false, false,
       Decision::SameHost},
      {"read, no data again", CASS_ERROR_SERVER_READ_TIMEOUT, true, false, 2, 2, false, "", true, false, false, false,
       Decision::Fail},
      // Write time-outs: only a batch log not written, and only idempotent.
      {"write simple", CASS_ERROR_SERVER_WRITE_TIMEOUT, true, false, 1, 2, false, "SIMPLE", false, false, false, false,
       Decision::Fail},
      {"write batch log", CASS_ERROR_SERVER_WRITE_TIMEOUT, true, false, 0, 1, false, "BATCH_LOG", false, false, false,
       false, Decision::SameHost},
      {"counter batch log", CASS_ERROR_SERVER_WRITE_TIMEOUT, false, false, 0, 1, false, "BATCH_LOG", false, false,
       false, false, Decision::Fail},
      // A node stalls: the coordinator most likely waited for it.
      {"read, stall", CASS_ERROR_SERVER_READ_TIMEOUT, true, false, 1, 2, false, "", false, true, true, false,
       Decision::SameHost},
      {"read again, stall", CASS_ERROR_SERVER_READ_TIMEOUT, true, false, 1, 2, false, "", true, true, true, false,
       Decision::NextHost},
      {"write, stall", CASS_ERROR_SERVER_WRITE_TIMEOUT, false, false, 1, 2, false, "SIMPLE", false, true, true, false,
       Decision::Fail},
      {"read, stall unknown", CASS_ERROR_SERVER_READ_TIMEOUT, true, false, 1, 2, false, "", false, false, true, false,
       Decision::AwaitStall},
      {"read, no stall found", CASS_ERROR_SERVER_READ_TIMEOUT, true, false, 1, 2, false, "", false, false, true, true,
       Decision::Fail},
  };
  for (const Case& c : cases) {
    // Both objects are new for each row, so nothing carries over from the row before.
    Request request;
    request.idempotent = c.idempotent;
    request.retriedOnCoordinator = c.retriedOnCoordinator;
    request.stallAwaited = c.stallAwaited;
    Response response;
    response.error = c.error;
    response.unsent = c.unsent;
    response.server.received = c.received;
    response.server.blockFor = c.blockFor;
    response.server.dataPresent = c.dataPresent;
    response.server.writeType = c.writeType;
    EXPECT_EQ(RetryPolicy::onFailure(request, response, c.isAnyStalled, c.isStallWatched), c.expected) << c.name;
  }
}

TEST(RetryPolicyTest, StalledNodesGiveUpOnlyWhatAppliesAlike) {
  // A request starts out as not idempotent, and the checks below build on each other, so their
  // order matters.
  Request request;
  EXPECT_TRUE(RetryPolicy::mayLeaveStalled(request, false));
  EXPECT_FALSE(RetryPolicy::mayLeaveStalled(request, true));
  EXPECT_FALSE(RetryPolicy::mayResendToCoordinator(request, true));
  request.idempotent = true;
  EXPECT_TRUE(RetryPolicy::mayLeaveStalled(request, true));
  // Being idempotent is not enough here: the request must also have been retried on the
  // coordinator, which the next step sets.
  EXPECT_FALSE(RetryPolicy::mayResendToCoordinator(request, true));
  request.retriedOnCoordinator = true;
  EXPECT_TRUE(RetryPolicy::mayResendToCoordinator(request, true));
  EXPECT_FALSE(RetryPolicy::mayResendToCoordinator(request, false));
  // Uses up the allowance: at kResendsToCoordinator the answer turns to false, though the other
  // conditions still hold.
  request.resendsToCoordinator = RetryPolicy::kResendsToCoordinator;
  EXPECT_FALSE(RetryPolicy::mayResendToCoordinator(request, true));
}

} // namespace
} // namespace Orvel::CQLClient
