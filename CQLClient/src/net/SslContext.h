#pragma once

#include <string>

#include <openssl/ssl.h>

#include "CQLClient/src/core/RefCounted.h"
#include "cassandra.h"

namespace Orvel::CQLClient {

// The TLS settings of a cluster: trusted certificates, client certificate and
// key, verification flags. Shared (reference counted) by the CassSsl handle,
// the cluster and the sessions connected with it.
class SslContext : public RefCounted {
public:
  SslContext();
  ~SslContext() override;

  bool valid() const { return m_context != nullptr; }
  CassError addTrustedCerts(const char* pem, size_t length);
  CassError setCertificate(const char* pem, size_t length);
  CassError setPrivateKey(const char* pem, size_t length, const char* password, size_t passwordLength);
  void setVerifyFlags(int flags) { m_verifyFlags = flags; }
  int verifyFlags() const { return m_verifyFlags; }

  // A new client-side SSL object; host is the peer's address text, checked
  // against the certificate when PEER_IDENTITY is on.
  SSL* newSsl(const std::string& host) const;
  // "subject, issued by issuer" of the first certificate the verification
  // of an SSL object of newSsl refused; empty when none was.
  static std::string refusedCertificate(SSL* ssl);

private:
  SSL_CTX* m_context = nullptr;
  int m_verifyFlags = CASS_SSL_VERIFY_PEER_CERT;
};

// Holder that keeps one reference.
class SslContextPtr {
public:
  SslContextPtr() = default;
  explicit SslContextPtr(SslContext* context) : m_context(context) {
    if (m_context) m_context->retain();
  }
  SslContextPtr(const SslContextPtr& other) : SslContextPtr(other.m_context) {}
  SslContextPtr& operator=(const SslContextPtr& other) {
    SslContextPtr copy(other);
    std::swap(m_context, copy.m_context);
    return *this;
  }
  ~SslContextPtr() {
    if (m_context) m_context->release();
  }
  SslContext* get() const { return m_context; }
  explicit operator bool() const { return m_context != nullptr; }

private:
  SslContext* m_context = nullptr;
};

} // namespace Orvel::CQLClient
