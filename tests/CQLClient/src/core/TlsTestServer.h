#pragma once

// A TLS server on 127.0.0.1 with certificates made on the spot, for tests of
// the client's handshake.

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

namespace Orvel::CQLClient::Test {

// A self-signed server certificate naming only the given DNS name, valid
// from notBefore to notAfter seconds from now.
struct TestCertificate {
  explicit TestCertificate(const std::string& dnsName, long notBefore = -3600, long notAfter = 3600) {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(cert), notAfter);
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

} // namespace Orvel::CQLClient::Test
