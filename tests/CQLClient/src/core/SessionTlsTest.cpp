#include <gtest/gtest.h>

#include <string>

#include "cassandra.h"
#include "tests/CQLClient/src/core/TlsTestServer.h"

namespace Orvel::CQLClient {
namespace {

using Test::TestCertificate;
using Test::TlsAcceptor;

// Connects to the contact point trusting the certificate, with the identity
// check on; the message goes to *message when given.
CassError connectTls(const TestCertificate& certificate, int port, const char* contact = "localhost",
                     std::string* message = nullptr) {
  CassCluster* cluster = cass_cluster_new();
  cass_cluster_set_contact_points(cluster, contact);
  cass_cluster_set_port(cluster, port);
  cass_cluster_set_connect_timeout(cluster, 3000);
  CassSsl* ssl = cass_ssl_new();
  cass_ssl_add_trusted_cert_n(ssl, certificate.pem.data(), certificate.pem.size());
  cass_ssl_set_verify_flags(ssl, CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY);
  cass_cluster_set_ssl(cluster, ssl);
  cass_ssl_free(ssl);
  CassSession* session = cass_session_new();
  CassFuture* future = cass_session_connect(session, cluster);
  CassError rc = cass_future_error_code(future);
  if (message) {
    const char* text = nullptr;
    size_t length = 0;
    cass_future_error_message(future, &text, &length);
    message->assign(text, length);
  }
  cass_future_free(future);
  cass_session_free(session);
  cass_cluster_free(cluster);
  return rc;
}

TEST(SessionTlsTest, IdentityOfANamedContactPointIsCheckedAgainstItsName) {
  // A certificate for the contact point's name passes the identity check...
  TestCertificate matching("localhost");
  {
    TlsAcceptor acceptor(matching);
    EXPECT_NE(connectTls(matching, acceptor.port()), CASS_ERROR_SSL_IDENTITY_MISMATCH);
    // (the acceptor drops the connection right after the handshake)
  }
  // ...one for another name does not.
  TestCertificate other("other-host.invalid");
  TlsAcceptor acceptor(other);
  EXPECT_EQ(connectTls(other, acceptor.port()), CASS_ERROR_SSL_IDENTITY_MISMATCH);
  EXPECT_FALSE(acceptor.handshakeDone.load());
}

// A trusted certificate out of its validity is told apart from one that is
// not trusted, and the message says which.
TEST(SessionTlsTest, CertificateOutOfItsValidityIsToldApart) {
  const long day = 24 * 3600;
  struct Case {
    long notBefore;
    long notAfter;
    CassError code;
    const char* reason;
  } cases[] = {
      {-2 * day, -day, CASS_ERROR_SSL_PEER_CERT_EXPIRED, "expired"},
      {day, 2 * day, CASS_ERROR_SSL_PEER_CERT_NOT_YET_VALID, "not yet valid"},
  };
  for (const Case& c : cases) {
    TestCertificate certificate("localhost", c.notBefore, c.notAfter);
    TlsAcceptor acceptor(certificate);
    std::string message;
    EXPECT_EQ(connectTls(certificate, acceptor.port(), "localhost", &message), c.code) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  // Valid, but signed by a key not trusted.
  TestCertificate served("localhost");
  TestCertificate trusted("localhost");
  TlsAcceptor acceptor(served);
  EXPECT_EQ(connectTls(trusted, acceptor.port()), CASS_ERROR_SSL_INVALID_PEER_CERT);
}

TEST(SessionTlsTest, ConnectionResetRightAfterTheHandshakeIsATlsFailure) {
  TestCertificate certificate("localhost");
  TlsAcceptor acceptor(certificate, true);
  std::string message;
  EXPECT_EQ(connectTls(certificate, acceptor.port(), "localhost", &message), CASS_ERROR_SSL_PROTOCOL_ERROR) << message;
  EXPECT_TRUE(acceptor.handshakeDone.load());
}

} // namespace
} // namespace Orvel::CQLClient
