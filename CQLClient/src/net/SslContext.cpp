/*
 * Turns PEM text and verification flags into OpenSSL state, from which per-connection SSL objects
 * are made. One SSL_CTX, created in the constructor, collects trusted certificates, the client
 * certificate and its key; newSsl then derives an SSL object and applies the verification flags in
 * force at that moment, so a later flag change leaves existing objects alone. During a handshake
 * the verification callback stores a description of the first refused certificate on the SSL
 * object itself, where refusedCertificate finds it. OpenSSL is reached through the function table
 * of TlsLibrary, so nothing here may be called through it unless it has loaded.
 */
#include "CQLClient/src/net/SslContext.h"

#include <cstring>

#include "CQLClient/src/net/TlsLibrary.h"

namespace Orvel::CQLClient {

namespace {

struct PasswordData {
  const char* password;
  size_t length;
};

// Supplies the key's password from memory; without a callback OpenSSL would prompt on the
// terminal. The buffer is filled by length, without a terminator, and the return value is the
// number of bytes copied.
int passwordCallback(char* buffer, int size, int, void* userData) {
  auto* data = static_cast<PasswordData*>(userData);
  if (!data || !data->password) return 0;
  int length = static_cast<int>(data->length);
  if (length > size) length = size;
  std::memcpy(buffer, data->password, static_cast<size_t>(length));
  return length;
}

// The BIO reads the caller's memory in place rather than a copy, so the PEM text must outlive it.
// The callers here free the BIO before they return.
BIO* memoryBio(const char* data, size_t length) {
  return tls().BIO_new_mem_buf(data, static_cast<int>(length));
}

// OpenSSL runs this when an SSL object is freed, which ties the stored text's lifetime to that
// object.
void freeFailedCertificate(void*, void* text, CRYPTO_EX_DATA*, int, long, void*) {
  delete static_cast<std::string*>(text);
}

// The slot of an SSL object that holds the first certificate its
// verification refused.
int failedCertificateSlot() {
  // Reserved once per process, since every call would allocate another index. A negative value
  // means that the allocation failed, so users check for slot >= 0.
  static const int slot = tls().CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL, 0, nullptr, nullptr, nullptr,
                                                         freeFailedCertificate);
  return slot;
}

// A name longer than the buffer is cut to 511 characters plus the terminator.
std::string nameText(X509_NAME* name) {
  char text[512] = {};
  tls().X509_NAME_oneline(name, text, sizeof text);
  return text;
}

// Verification as OpenSSL does it; the first certificate it refuses is
// kept, so that the failure can say which one was not trusted.
int keepRefusedCertificate(int isVerified, X509_STORE_CTX* context) {
  const TlsLibrary& library = tls();
  // OpenSSL calls this for accepted certificates too. Passing the verdict back unchanged leaves
  // the decision with OpenSSL; this callback only records.
  if (isVerified) return isVerified;
  auto* ssl =
      static_cast<SSL*>(library.X509_STORE_CTX_get_ex_data(context, library.SSL_get_ex_data_X509_STORE_CTX_idx()));
  X509* certificate = library.X509_STORE_CTX_get_current_cert(context);
  const int slot = failedCertificateSlot();
  // An occupied slot means an earlier refusal is already kept, so later ones in the same
  // verification do not replace it.
  if (ssl && certificate && slot >= 0 && !library.SSL_get_ex_data(ssl, slot)) {
    auto* text = new std::string(nameText(library.X509_get_subject_name(certificate)) + ", issued by " +
                                 nameText(library.X509_get_issuer_name(certificate)));
    // Once stored, the text belongs to the SSL object; if storing fails it is still ours to
    // delete.
    if (library.SSL_set_ex_data(ssl, slot, text) != 1) delete text;
  }
  return isVerified;
}

} // namespace

SslContext::SslContext() {
  const TlsLibrary& library = TlsLibrary::get();
  // Leaves m_context null, so valid() is false and the PEM setters return
  // CASS_ERROR_LIB_BAD_PARAMS before using a function pointer.
  if (!library.failure.empty()) return;
  m_context = library.SSL_CTX_new(library.TLS_client_method());
  if (m_context) {
    library.SSL_CTX_ctrl(m_context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    // With these modes SSL_write may report success after part of the data, and a retried write
    // may pass the same bytes from a different address, as happens when an output buffer
    // reallocates.
    library.SSL_CTX_ctrl(m_context, SSL_CTRL_MODE, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE,
                         nullptr);
  }
}

SslContext::~SslContext() {
  if (m_context) tls().SSL_CTX_free(m_context);
}

CassError SslContext::addTrustedCerts(const char* pem, size_t length) {
  const TlsLibrary& library = tls();
  if (!m_context || !pem) return CASS_ERROR_LIB_BAD_PARAMS;
  BIO* bio = memoryBio(pem, length);
  if (!bio) return CASS_ERROR_SSL_INVALID_CERT;
  X509_STORE* store = library.SSL_CTX_get_cert_store(m_context);
  int added = 0;
  // Reads certificates until the parser finds no more. Succeeds if at least one was added: with
  // three blocks of which the second does not parse, the loop ends after the first and the result
  // is still CASS_OK.
  while (X509* cert = library.PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (library.X509_STORE_add_cert(store, cert) == 1) ++added;
    // The store holds its own reference, so the one from the reader is dropped whether or not
    // adding worked.
    library.X509_free(cert);
  }
  // Running out of PEM blocks also queues an error. Left there, it could make SSL_get_error
  // misreport a later TLS operation on this thread.
  library.ERR_clear_error();
  library.BIO_free(bio);
  return added > 0 ? CASS_OK : CASS_ERROR_SSL_INVALID_CERT;
}

CassError SslContext::setCertificate(const char* pem, size_t length) {
  const TlsLibrary& library = tls();
  if (!m_context || !pem) return CASS_ERROR_LIB_BAD_PARAMS;
  BIO* bio = memoryBio(pem, length);
  if (!bio) return CASS_ERROR_SSL_INVALID_CERT;
  X509* cert = library.PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  CassError rc = CASS_ERROR_SSL_INVALID_CERT;
  if (cert && library.SSL_CTX_use_certificate(m_context, cert) == 1) {
    rc = CASS_OK;
    // The rest of the file is the chain.
    while (X509* extra = library.PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
      // On success the context takes over the extra certificate, unlike the first one, which it
      // references separately; hence the free only on failure.
      if (library.SSL_CTX_ctrl(m_context, SSL_CTRL_EXTRA_CHAIN_CERT, 0, extra) != 1) library.X509_free(extra);
    }
  }
  if (cert) library.X509_free(cert);
  library.ERR_clear_error();
  library.BIO_free(bio);
  return rc;
}

CassError SslContext::setPrivateKey(const char* pem, size_t length, const char* password, size_t passwordLength) {
  const TlsLibrary& library = tls();
  if (!m_context || !pem) return CASS_ERROR_LIB_BAD_PARAMS;
  BIO* bio = memoryBio(pem, length);
  if (!bio) return CASS_ERROR_SSL_INVALID_PRIVATE_KEY;
  PasswordData data{password, password ? passwordLength : 0};
  EVP_PKEY* key = library.PEM_read_bio_PrivateKey(bio, nullptr, passwordCallback, &data);
  CassError rc = CASS_ERROR_SSL_INVALID_PRIVATE_KEY;
  // OpenSSL refuses a key that does not match a certificate already set on the context, which is
  // reported as an invalid key.
  if (key && library.SSL_CTX_use_PrivateKey(m_context, key) == 1) rc = CASS_OK;
  if (key) library.EVP_PKEY_free(key);
  library.ERR_clear_error();
  library.BIO_free(bio);
  return rc;
}

// Needs a context for which valid() is true. The caller owns the result.
SSL* SslContext::newSsl(const std::string& host) const {
  const TlsLibrary& library = tls();
  SSL* ssl = library.SSL_new(m_context);
  if (!ssl) return nullptr;
  if (m_verifyFlags & (CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY)) {
    library.SSL_set_verify(ssl, SSL_VERIFY_PEER, keepRefusedCertificate);
    if (m_verifyFlags & CASS_SSL_VERIFY_PEER_IDENTITY) {
      X509_VERIFY_PARAM* param = library.SSL_get0_param(ssl);
      // The peer is named by its address: match it against IP SANs, or DNS
      // names when the contact point was a host name.
      if (library.X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
        library.X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        library.SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                         const_cast<char*>(host.c_str()));
      }
      library.ERR_clear_error();
    }
  } else {
    library.SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
  }
  return ssl;
}

// Returns a copy, so the text outlives the SSL object; call it before that object is freed.
std::string SslContext::refusedCertificate(SSL* ssl) {
  const int slot = failedCertificateSlot();
  const auto* text = slot >= 0 ? static_cast<const std::string*>(tls().SSL_get_ex_data(ssl, slot)) : nullptr;
  return text ? *text : std::string();
}

} // namespace Orvel::CQLClient
