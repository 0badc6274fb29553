#pragma once

#include <string>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace Orvel::CQLClient {

// Every OpenSSL function the client calls. The macros of OpenSSL's headers
// that stand for calls (SSL_CTX_set_mode and the like) are written out as
// the calls they expand to.
#define ORVEL_TLS_FUNCTIONS(F) \
  F(OPENSSL_init_ssl) F(TLS_client_method) F(SSL_CTX_new) F(SSL_CTX_free) F(SSL_CTX_ctrl) \
  F(SSL_CTX_get_cert_store) F(SSL_CTX_use_certificate) F(SSL_CTX_use_PrivateKey) F(SSL_new) \
  F(SSL_free) F(SSL_ctrl) F(SSL_set_verify) F(SSL_get0_param) F(SSL_get_ex_data) F(SSL_set_ex_data) \
  F(SSL_get_ex_data_X509_STORE_CTX_idx) F(SSL_set_bio) F(SSL_set_connect_state) F(SSL_do_handshake) \
  F(SSL_get_error) F(SSL_get_verify_result) F(SSL_read) F(SSL_write) F(CRYPTO_get_ex_new_index) \
  F(ERR_get_error) F(ERR_clear_error) F(ERR_reason_error_string) F(BIO_new) F(BIO_new_mem_buf) \
  F(BIO_s_mem) F(BIO_free) F(BIO_read) F(BIO_write) F(BIO_ctrl_pending) F(PEM_read_bio_X509) \
  F(PEM_read_bio_PrivateKey) F(EVP_PKEY_free) F(X509_free) F(X509_get_subject_name) \
  F(X509_get_issuer_name) F(X509_NAME_oneline) F(X509_STORE_add_cert) F(X509_STORE_CTX_get_ex_data) \
  F(X509_STORE_CTX_get_current_cert) F(X509_VERIFY_PARAM_set1_host) \
  F(X509_VERIFY_PARAM_set1_ip_asc) F(X509_verify_cert_error_string)

// OpenSSL's libraries, loaded at the first use of TLS rather than with the
// client: most connections never use TLS, and loading and relocating them
// costs every process that loads the client.
struct TlsLibrary {
#define ORVEL_TLS_MEMBER(name) decltype(&::name) name = nullptr;
  ORVEL_TLS_FUNCTIONS(ORVEL_TLS_MEMBER)
#undef ORVEL_TLS_MEMBER
  // Empty once every function is bound; otherwise why they could not be,
  // naming the library.
  std::string failure;

  // The process's copy, loaded and initialised at the first call (never
  // unloaded); its failure tells whether TLS can be used.
  static const TlsLibrary& get();
  // A copy bound from the library of that file name (which loads its own
  // dependencies), without initialising it.
  static TlsLibrary load(const char* fileName);
};

// The process's copy, which must have loaded (an SslContext exists).
inline const TlsLibrary& tls() { return TlsLibrary::get(); }

} // namespace Orvel::CQLClient
