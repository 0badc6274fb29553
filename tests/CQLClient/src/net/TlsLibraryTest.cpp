#include "CQLClient/src/net/TlsLibrary.h"

#include <gtest/gtest.h>

#include "cassandra.h"

namespace Orvel::CQLClient {
namespace {

TEST(TlsLibraryTest, ProcessCopyBindsEveryFunction) {
  const TlsLibrary& library = TlsLibrary::get();
  EXPECT_EQ(library.failure, "");
#define ORVEL_TLS_EXPECT_BOUND(name) EXPECT_NE(library.name, nullptr) << #name;
  ORVEL_TLS_FUNCTIONS(ORVEL_TLS_EXPECT_BOUND)
#undef ORVEL_TLS_EXPECT_BOUND
  EXPECT_EQ(cass_ssl_library_error(), nullptr);
  CassSsl* ssl = cass_ssl_new();
  EXPECT_NE(ssl, nullptr);
  cass_ssl_free(ssl);
}

TEST(TlsLibraryTest, FailureNamesTheLibraryOrTheMissingFunction) {
  struct Case {
    const char* fileName;
    const char* named; // what the failure must name
  };
  const Case cases[] = {
      {"libssl-absent.so.3", "libssl-absent.so.3"},
      // A library that loads but is not OpenSSL's: the first function is missing.
      {"libc.so.6", "OPENSSL_init_ssl"},
  };
  for (const Case& c : cases) {
    const TlsLibrary library = TlsLibrary::load(c.fileName);
    EXPECT_NE(library.failure.find(c.named), std::string::npos) << c.fileName << ": " << library.failure;
  }
}

} // namespace
} // namespace Orvel::CQLClient
