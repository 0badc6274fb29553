#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

bool IsLoaded(const char* fileName)
{
    void* handle = dlopen(fileName, RTLD_LAZY | RTLD_NOLOAD);
    if (nullptr != handle)
    {
        dlclose(handle);
    }
    return nullptr != handle;
}

} // namespace

// A process that links the driver's layers loads OpenSSL only when a
// connection first needs TLS (in a new process, so that no other test has).
TEST(OpenSslLoadTest, LoadedAtTheFirstUseOfTls)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = IsLoaded("libssl.so.3") || IsLoaded("libcrypto.so.3");
            const bool usable = (nullptr == cass_ssl_library_error());
            std::exit((!before && usable && IsLoaded("libssl.so.3")) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
