#include <gtest/gtest.h>

#include "Support/Platform.h"
#include "Support/orvel_wstring.h"

namespace {

// The ODBC layer writes its texts through the platform's driver-manager
// converter in UTF-16: the Driver sets both up in the driver, this the tests.
class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The encoding unixODBC uses; set before the platform makes its converter.
        Orvel::Support::orvel_wstring::SetDriverManagerEncoding(Orvel::Support::ENC_UTF16_LE);
        Orvel::Support::Platform::InitializePlatform();
    }
    void TearDown() override { Orvel::Support::Platform::UninitializePlatform(); }
};

const ::testing::Environment* const s_platform = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

} // namespace
