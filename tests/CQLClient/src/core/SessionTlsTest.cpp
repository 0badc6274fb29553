#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "cassandra.h"

namespace Orvel::CQLClient {
namespace {

// A self-signed server certificate naming only the given DNS name.
struct TestCertificate {
  explicit TestCertificate(const std::string& dnsName) {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(dnsName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    std::string san = "DNS:" + dnsName;
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, san.c_str());
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    pem.assign(data, static_cast<size_t>(length));
    BIO_free(bio);
  }
  ~TestCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string pem;
};

// Accepts one TLS connection on 127.0.0.1 and records whether the handshake
// completed; then drops the connection (with a reset if asked: a server
// refusing the client after a TLS 1.3 handshake, its alert overtaken).
class TlsAcceptor {
public:
  explicit TlsAcceptor(const TestCertificate& certificate, bool reset = false) {
    m_context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(m_context, certificate.cert);
    SSL_CTX_use_PrivateKey(m_context, certificate.key);
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listen, 4);
    socklen_t length = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, reset] {
      int fd = accept(m_listen, nullptr, nullptr);
      if (fd < 0) return;
      SSL* ssl = SSL_new(m_context);
      SSL_set_fd(ssl, fd);
      handshakeDone = SSL_accept(ssl) == 1;
      if (reset) {
        linger abort{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      }
      SSL_free(ssl);
      ::close(fd);
    });
  }
  ~TlsAcceptor() {
    shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    ::close(m_listen);
    SSL_CTX_free(m_context);
  }
  int port() const { return m_port; }
  std::atomic<bool> handshakeDone{false};

private:
  SSL_CTX* m_context = nullptr;
  int m_listen = -1;
  int m_port = 0;
  std::thread m_thread;
};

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

TEST(SessionTlsTest, ConnectionResetRightAfterTheHandshakeIsATlsFailure) {
  TestCertificate certificate("localhost");
  TlsAcceptor acceptor(certificate, true);
  std::string message;
  EXPECT_EQ(connectTls(certificate, acceptor.port(), "localhost", &message), CASS_ERROR_SSL_PROTOCOL_ERROR) << message;
  EXPECT_TRUE(acceptor.handshakeDone.load());
}

} // namespace
} // namespace Orvel::CQLClient
