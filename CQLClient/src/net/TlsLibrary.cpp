#include "CQLClient/src/net/TlsLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace Orvel::CQLClient {

namespace {

#define ORVEL_TLS_TEXT(value) #value
#define ORVEL_TLS_NUMBER_TEXT(value) ORVEL_TLS_TEXT(value)

template <typename Function> bool bind(void* library, const char* name, Function& function) {
  void* symbol = dlsym(library, name);
  static_assert(sizeof(function) == sizeof(symbol), "function and data pointers differ in size");
  std::memcpy(&function, &symbol, sizeof(function));
  return symbol != nullptr;
}

std::string loadFailure(const char* fileName) {
  const char* reason = dlerror();
  return reason != nullptr ? std::string(reason) : std::string(fileName);
}

} // namespace

TlsLibrary TlsLibrary::load(const char* fileName) {
  TlsLibrary library;
  // libssl brings libcrypto, whose functions its handle finds as well.
  void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    library.failure = loadFailure(fileName);
    return library;
  }
#define ORVEL_TLS_BIND(name) \
  if (library.failure.empty() && !bind(handle, #name, library.name)) library.failure = loadFailure(fileName);
  ORVEL_TLS_FUNCTIONS(ORVEL_TLS_BIND)
#undef ORVEL_TLS_BIND
  return library;
}

const TlsLibrary& TlsLibrary::get() {
  // Never destroyed, and the library never closed: a session's I/O thread
  // may still be in TLS while the process exits.
  static std::once_flag once;
  static TlsLibrary* library = nullptr;
  std::call_once(once, [] {
    library = new TlsLibrary(load("libssl.so." ORVEL_TLS_NUMBER_TEXT(OPENSSL_VERSION_MAJOR)));
    // OpenSSL's own atexit clean-up would free state that a session's I/O
    // thread may still use while the process exits.
    if (library->failure.empty() && library->OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1) {
      library->failure = "OpenSSL could not be initialised";
    }
  });
  return *library;
}

} // namespace Orvel::CQLClient
