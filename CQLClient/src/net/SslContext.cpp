#include "CQLClient/src/net/SslContext.h"

#include <cstring>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace Orvel::CQLClient {

namespace {

struct PasswordData {
  const char* password;
  size_t length;
};

int passwordCallback(char* buffer, int size, int, void* userData) {
  auto* data = static_cast<PasswordData*>(userData);
  if (!data || !data->password) return 0;
  int length = static_cast<int>(data->length);
  if (length > size) length = size;
  std::memcpy(buffer, data->password, static_cast<size_t>(length));
  return length;
}

BIO* memoryBio(const char* data, size_t length) {
  return BIO_new_mem_buf(data, static_cast<int>(length));
}

void freeFailedCertificate(void*, void* text, CRYPTO_EX_DATA*, int, long, void*) {
  delete static_cast<std::string*>(text);
}

// The slot of an SSL object that holds the first certificate its
// verification refused.
int failedCertificateSlot() {
  static const int slot = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, freeFailedCertificate);
  return slot;
}

std::string nameText(X509_NAME* name) {
  char text[512] = {};
  X509_NAME_oneline(name, text, sizeof text);
  return text;
}

// Verification as OpenSSL does it; the first certificate it refuses is
// kept, so that the failure can say which one was not trusted.
int keepRefusedCertificate(int isVerified, X509_STORE_CTX* context) {
  if (isVerified) return isVerified;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(context, SSL_get_ex_data_X509_STORE_CTX_idx()));
  X509* certificate = X509_STORE_CTX_get_current_cert(context);
  const int slot = failedCertificateSlot();
  if (ssl && certificate && slot >= 0 && !SSL_get_ex_data(ssl, slot)) {
    auto* text = new std::string(nameText(X509_get_subject_name(certificate)) + ", issued by " +
                                 nameText(X509_get_issuer_name(certificate)));
    if (SSL_set_ex_data(ssl, slot, text) != 1) delete text;
  }
  return isVerified;
}

} // namespace

SslContext::SslContext() {
  // OpenSSL's own atexit clean-up would free state that a session's I/O
  // thread may still use while the process exits.
  OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr);
  m_context = SSL_CTX_new(TLS_client_method());
  if (m_context) {
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    SSL_CTX_set_mode(m_context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
  }
}

SslContext::~SslContext() {
  if (m_context) SSL_CTX_free(m_context);
}

CassError SslContext::addTrustedCerts(const char* pem, size_t length) {
  if (!m_context || !pem) return CASS_ERROR_LIB_BAD_PARAMS;
  BIO* bio = memoryBio(pem, length);
  if (!bio) return CASS_ERROR_SSL_INVALID_CERT;
  X509_STORE* store = SSL_CTX_get_cert_store(m_context);
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  ERR_clear_error();
  BIO_free(bio);
  return added > 0 ? CASS_OK : CASS_ERROR_SSL_INVALID_CERT;
}

CassError SslContext::setCertificate(const char* pem, size_t length) {
  if (!m_context || !pem) return CASS_ERROR_LIB_BAD_PARAMS;
  BIO* bio = memoryBio(pem, length);
  if (!bio) return CASS_ERROR_SSL_INVALID_CERT;
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  CassError rc = CASS_ERROR_SSL_INVALID_CERT;
  if (cert && SSL_CTX_use_certificate(m_context, cert) == 1) {
    rc = CASS_OK;
    // The rest of the file is the chain.
    while (X509* extra = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
      if (SSL_CTX_add_extra_chain_cert(m_context, extra) != 1) X509_free(extra);
    }
  }
  if (cert) X509_free(cert);
  ERR_clear_error();
  BIO_free(bio);
  return rc;
}

CassError SslContext::setPrivateKey(const char* pem, size_t length, const char* password, size_t passwordLength) {
  if (!m_context || !pem) return CASS_ERROR_LIB_BAD_PARAMS;
  BIO* bio = memoryBio(pem, length);
  if (!bio) return CASS_ERROR_SSL_INVALID_PRIVATE_KEY;
  PasswordData data{password, password ? passwordLength : 0};
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, passwordCallback, &data);
  CassError rc = CASS_ERROR_SSL_INVALID_PRIVATE_KEY;
  if (key && SSL_CTX_use_PrivateKey(m_context, key) == 1) rc = CASS_OK;
  if (key) EVP_PKEY_free(key);
  ERR_clear_error();
  BIO_free(bio);
  return rc;
}

SSL* SslContext::newSsl(const std::string& host) const {
  SSL* ssl = SSL_new(m_context);
  if (!ssl) return nullptr;
  if (m_verifyFlags & (CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY)) {
    SSL_set_verify(ssl, SSL_VERIFY_PEER, keepRefusedCertificate);
    if (m_verifyFlags & CASS_SSL_VERIFY_PEER_IDENTITY) {
      X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
      // The peer is named by its address: match it against IP SANs, or DNS
      // names when the contact point was a host name.
      if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        SSL_set_tlsext_host_name(ssl, host.c_str());
      }
      ERR_clear_error();
    }
  } else {
    SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
  }
  return ssl;
}

std::string SslContext::refusedCertificate(SSL* ssl) {
  const int slot = failedCertificateSlot();
  const auto* text = slot >= 0 ? static_cast<const std::string*>(SSL_get_ex_data(ssl, slot)) : nullptr;
  return text ? *text : std::string();
}

} // namespace Orvel::CQLClient
