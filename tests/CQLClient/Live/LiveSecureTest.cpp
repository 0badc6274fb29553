/*
 * Checks password login and TLS against real nodes whose endpoints, certificate directory and
 * passwords come from environment variables. Cases that reach a node go through connect(), which
 * opens a new session, runs one query and returns an Outcome for the test to compare; for TLS
 * cases it also takes over a context, in most cases built by ssl() from PEM files. The last test
 * contacts no node and feeds good and bad PEM data straight into a context.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/CQLClient/Live/LiveFixture.h"

namespace Orvel::CQLClient {
namespace {

// A file that cannot be opened comes back as an empty string, just like an empty file. Binary mode
// keeps the PEM bytes as they are on disk.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An unset variable gives an empty string, because building a std::string from a null pointer is
// undefined. Callers cannot tell unset from empty.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Holds the connect error if connecting failed, otherwise the result of the query.
struct Outcome {
  CassError code;
  std::string message;
};

// Connects a fresh session to one of the secured test nodes and runs one query.
class LiveSecureTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_certs = env("ORVEL_TEST_CERTS");
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests can build paths
    // from m_certs without checking it again.
    ASSERT_FALSE(m_certs.empty()) << "ORVEL_TEST_CERTS is not set";
  }

  // The caller owns the returned context until it passes it to connect(), which frees it. The
  // checks inside use EXPECT, so a bad file fails the test but a context is still returned.
  CassSsl* ssl(int verifyFlags, bool clientCert) {
    CassSsl* ssl = cass_ssl_new();
    std::string ca = readFile(m_certs + "/ca.pem");
    EXPECT_EQ(cass_ssl_add_trusted_cert_n(ssl, ca.data(), ca.size()), CASS_OK);
    cass_ssl_set_verify_flags(ssl, verifyFlags);
    if (clientCert) {
      std::string cert = readFile(m_certs + "/client.pem");
      std::string key = readFile(m_certs + "/client-encrypted.key");
      std::string password = env("ORVEL_TEST_CLIENT_KEY_PASSWORD");
      EXPECT_EQ(cass_ssl_set_cert_n(ssl, cert.data(), cert.size()), CASS_OK);
      EXPECT_EQ(cass_ssl_set_private_key_n(ssl, key.data(), key.size(), password.data(), password.size()), CASS_OK);
    }
    return ssl;
  }

  // Takes ownership of ssl, so a context serves a single call; null means a connection without
  // TLS. With credentials false none are set at all, which is a different case from an empty
  // password.
  Outcome connect(const char* variable, bool credentials, const std::string& password, CassSsl* ssl,
                  const std::string& cql = "SELECT release_version FROM system.local") {
    std::string endpoint = env(variable);
    EXPECT_FALSE(endpoint.empty()) << variable << " is not set";
    int port = 9042;
    // The last colon separates host and port: in "node:9142" it is at index 4, so port becomes
    // 9142 and endpoint is cut to "node". The number has to be read before resize() removes it.
    // Without a colon, 9042 stays.
    size_t colon = endpoint.rfind(':');
    if (colon != std::string::npos) {
      port = std::atoi(endpoint.c_str() + colon + 1);
      endpoint.resize(colon);
    }
    CassCluster* cluster = cass_cluster_new();
    cass_cluster_set_contact_points(cluster, endpoint.c_str());
    cass_cluster_set_port(cluster, port);
    cass_cluster_set_connect_timeout(cluster, 10000);
    if (credentials) cass_cluster_set_credentials(cluster, env("ORVEL_TEST_CASSANDRA_USER").c_str(), password.c_str());
    if (ssl) {
      cass_cluster_set_ssl(cluster, ssl);
      cass_ssl_free(ssl); // the cluster keeps its own reference
    }
    CassSession* session = cass_session_new();
    FuturePtr future(cass_session_connect(session, cluster));
    cass_cluster_free(cluster); // the session must not need the cluster after connect
    // Reading the error code waits for the connect to finish, which is why there is no explicit
    // wait. The message is kept as a string of its own, so it outlives the future.
    Outcome outcome{cass_future_error_code(future.get()), futureMessage(future.get())};
    if (outcome.code == CASS_OK) {
      CassStatement* statement = cass_statement_new(cql.c_str(), 0);
      // This future ends with the block, before the session it came from is freed.
      FuturePtr query(cass_session_execute(session, statement));
      outcome = {cass_future_error_code(query.get()), futureMessage(query.get())};
      cass_statement_free(statement);
    }
    cass_session_free(session);
    return outcome;
  }

  std::string m_certs;
};

TEST_F(LiveSecureTest, PasswordAuthentication) {
  std::string password = env("ORVEL_TEST_CASSANDRA_PASSWORD");
  Outcome ok = connect("ORVEL_TEST_CASSANDRA_SECURE", true, password, nullptr);
  EXPECT_EQ(ok.code, CASS_OK) << ok.message;

  Outcome wrong = connect("ORVEL_TEST_CASSANDRA_SECURE", true, password + "x", nullptr);
  EXPECT_EQ(wrong.code, CASS_ERROR_SERVER_BAD_CREDENTIALS) << wrong.message;
  // Wrong and missing credentials share one error code, so the server's text is what tells the two
  // cases apart.
  EXPECT_NE(wrong.message.find("Provided username"), std::string::npos) << wrong.message;

  Outcome missing = connect("ORVEL_TEST_CASSANDRA_SECURE", false, "", nullptr);
  EXPECT_EQ(missing.code, CASS_ERROR_SERVER_BAD_CREDENTIALS) << missing.message;
  EXPECT_NE(missing.message.find("requires authentication"), std::string::npos) << missing.message;
}

TEST_F(LiveSecureTest, TlsWithVerificationAndClientCertificates) {
  std::string password = env("ORVEL_TEST_CASSANDRA_PASSWORD");
  const int verifyAll = CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY;
  Outcome oneWay = connect("ORVEL_TEST_CASSANDRA_SECURE", true, password, ssl(verifyAll, false));
  EXPECT_EQ(oneWay.code, CASS_OK) << oneWay.message;
  Outcome twoWay = connect("ORVEL_TEST_CASSANDRA_SECURE", true, password, ssl(verifyAll, true));
  EXPECT_EQ(twoWay.code, CASS_OK) << twoWay.message;
  Outcome unverified = connect("ORVEL_TEST_CASSANDRA_SECURE", true, password, ssl(CASS_SSL_VERIFY_NONE, false));
  EXPECT_EQ(unverified.code, CASS_OK) << unverified.message;

  // Trusting only an unrelated certificate: verification fails with an SSL code,
  // unless verification is off.
  std::string other = readFile(m_certs + "/wrong-host.pem");
  for (int flags : {CASS_SSL_VERIFY_PEER_CERT, CASS_SSL_VERIFY_NONE}) {
    // connect() frees the context it is given, so each pass needs a new one.
    CassSsl* untrusted = cass_ssl_new();
    cass_ssl_add_trusted_cert_n(untrusted, other.data(), other.size());
    cass_ssl_set_verify_flags(untrusted, flags);
    Outcome outcome = connect("ORVEL_TEST_CASSANDRA_SECURE", true, password, untrusted);
    if (flags == CASS_SSL_VERIFY_NONE) {
      EXPECT_EQ(outcome.code, CASS_OK) << outcome.message;
    } else {
      EXPECT_EQ(outcome.code, CASS_ERROR_SSL_INVALID_PEER_CERT) << outcome.message;
    }
  }
}

TEST_F(LiveSecureTest, TlsCarriesRequestsLargerThanOneRecord) {
  // A TLS record holds at most 16 KiB: a larger frame must go out whole.
  std::string password = env("ORVEL_TEST_CASSANDRA_PASSWORD");
  // Trailing spaces do not change the query but bring it to 40 + 100000 = 100040 bytes. Six full
  // records carry 98304 bytes, so this takes at least seven.
  std::string cql = "SELECT release_version FROM system.local" + std::string(100000, ' ');
  Outcome large = connect("ORVEL_TEST_CASSANDRA_SECURE", true, password, ssl(CASS_SSL_VERIFY_PEER_CERT, false), cql);
  EXPECT_EQ(large.code, CASS_OK) << large.message;
}

TEST_F(LiveSecureTest, MutualTlsNodeChecksCertificatesAndIdentity) {
  // That node presents a certificate for another host name: only the identity check fails.
  Outcome certOnly = connect("ORVEL_TEST_CASSANDRA_MTLS", false, "", ssl(CASS_SSL_VERIFY_PEER_CERT, true));
  EXPECT_EQ(certOnly.code, CASS_OK) << certOnly.message;
  Outcome identity = connect("ORVEL_TEST_CASSANDRA_MTLS", false, "",
                             ssl(CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY, true));
  EXPECT_EQ(identity.code, CASS_ERROR_SSL_IDENTITY_MISMATCH) << identity.message;
  // Without a client certificate the node refuses the TLS session: with TLS 1.3
  // after the handshake, by an alert that a reset may overtake. Either way the
  // caller sees the TLS failure.
  for (int attempt = 0; attempt < 40; ++attempt) {
    // Repeating gives both orders of alert and reset a chance to occur. EXPECT lets the loop run
    // on, and the attempt number shows which rounds failed.
    Outcome noClientCert = connect("ORVEL_TEST_CASSANDRA_MTLS", false, "", ssl(CASS_SSL_VERIFY_PEER_CERT, false));
    EXPECT_EQ(noClientCert.code, CASS_ERROR_SSL_PROTOCOL_ERROR) << attempt << ": " << noClientCert.message;
  }
}

TEST_F(LiveSecureTest, RejectsBadCertificatesAndKeyPasswords) {
  // This context never goes through connect(), so the test frees it itself.
  CassSsl* ssl = cass_ssl_new();
  EXPECT_EQ(cass_ssl_add_trusted_cert_n(ssl, "not a certificate", 17), CASS_ERROR_SSL_INVALID_CERT);
  EXPECT_EQ(cass_ssl_set_cert_n(ssl, "junk", 4), CASS_ERROR_SSL_INVALID_CERT);
  std::string key = readFile(m_certs + "/client-encrypted.key");
  EXPECT_EQ(cass_ssl_set_private_key_n(ssl, key.data(), key.size(), "wrong", 5), CASS_ERROR_SSL_INVALID_PRIVATE_KEY);
  EXPECT_EQ(cass_ssl_set_private_key_n(ssl, key.data(), key.size(), nullptr, 0), CASS_ERROR_SSL_INVALID_PRIVATE_KEY);
  std::string plainKey = readFile(m_certs + "/client.key");
  std::string cert = readFile(m_certs + "/client.pem");
  // Four calls on this context have failed by now. It must still accept a valid certificate and
  // key, so a rejected input may not leave it unusable.
  EXPECT_EQ(cass_ssl_set_cert_n(ssl, cert.data(), cert.size()), CASS_OK);
  EXPECT_EQ(cass_ssl_set_private_key_n(ssl, plainKey.data(), plainKey.size(), nullptr, 0), CASS_OK);
  cass_ssl_free(ssl);
}

} // namespace
} // namespace Orvel::CQLClient
