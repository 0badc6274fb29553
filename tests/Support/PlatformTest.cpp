/*
 * Checks the life of the process-wide Platform object and the services it hands out.
 * InitializePlatform and UninitializePlatform keep a count: the first call creates the instance
 * and installs its string converter in orvel_wstring, and the last release removes both. Count,
 * instance, converter and trace switch are static, so a test that initializes must release as
 * often, or the tests after it start from the wrong state.
 */
#include "Support/Platform.h"

#include <gtest/gtest.h>

#include "Support/DriverManagerStringConverter.h"
#include "Support/IcuStringConverter.h"

using namespace Orvel::Support;

TEST(PlatformTest, InitializeCountKeepsOneInstanceUntilTheLastUninitialize)
{
    // The test needs a clean start: an instance left over from elsewhere would shift the counts
    // below.
    ASSERT_EQ(nullptr, Platform::GetInstance());
    ASSERT_EQ(nullptr, orvel_wstring::GetPlatformConverter());

    Platform* first = Platform::InitializePlatform();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first->GetStringConverter(), orvel_wstring::GetPlatformConverter());
    Platform* second = Platform::InitializePlatform();
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, Platform::GetInitializeCount());

    // The count drops from 2 to 1, so instance and installed converter must both stay.
    Platform::UninitializePlatform();
    EXPECT_EQ(first, Platform::GetInstance());
    EXPECT_EQ(first->GetStringConverter(), orvel_wstring::GetPlatformConverter());

    Platform::UninitializePlatform();
    EXPECT_EQ(nullptr, Platform::GetInstance());
    EXPECT_EQ(nullptr, orvel_wstring::GetPlatformConverter());
    EXPECT_EQ(0, Platform::GetInitializeCount());
}

TEST(PlatformTest, UnmatchedUninitializeNeverDrivesTheCountBelowZero)
{
    // Nothing is initialized here. If the count went to -1, the following initialization would
    // bring it to 0 and not to 1.
    Platform::UninitializePlatform();
    EXPECT_EQ(0, Platform::GetInitializeCount());
    // The next initialisation creates an instance and one release deletes it.
    ASSERT_NE(nullptr, Platform::InitializePlatform());
    Platform::UninitializePlatform();
    EXPECT_EQ(nullptr, Platform::GetInstance());
}

TEST(PlatformTest, TextConvertsThroughThePlatformAndAfterItIsGone)
{
    Platform* platform = Platform::InitializePlatform();
    const std::string utf8 = "caf\xC3\xA9";
    orvel_wstring text = orvel_wstring::FromUtf8(utf8);
    EXPECT_EQ(u"caf\u00E9", text.ToStdWString());
    EXPECT_EQ(utf8, text.ToUtf8String());
    // A conversion borrowed a converter from the platform's pool.
    EXPECT_LE(1u, platform->GetStringConverter()->GetIdleConverterCount(ENC_UTF8));
    Platform::UninitializePlatform();

    // The platform's converter is gone by now, so both directions have to work without it.
    EXPECT_EQ(utf8, orvel_wstring::FromUtf8(utf8).ToUtf8String());
}

TEST(PlatformTest, ServicesAndTheDriverManagerConverterIsMadeOnce)
{
    Platform* platform = Platform::InitializePlatform();
    EXPECT_NE(nullptr, platform->GetTranscoderFactory());
    EXPECT_FALSE(platform->GetDefaultLocale().IsEmpty());
    DriverManagerStringConverter* converter = platform->GetDriverManagerConverter();
    ASSERT_NE(nullptr, converter);
    // The second call returns the same pointer, so the converter is not built again on each
    // request.
    EXPECT_EQ(converter, platform->GetDriverManagerConverter());
    EXPECT_EQ(orvel_wstring::GetDriverManagerEncoding(), converter->GetEncoding());

    orvel_wstring executable = platform->GetExecutablePath();
    EXPECT_FALSE(executable.IsEmpty());
    EXPECT_EQ(u'/', executable.CodeUnitAt(0));
    Platform::UninitializePlatform();
}

TEST(PlatformTest, CreationClearsTheTraceSwitch)
{
    // Set before creation to show that creation resets it; tracing therefore has to be switched on
    // after InitializePlatform, as done below.
    Platform::s_traceToStdErr = true;
    Platform::InitializePlatform();
    EXPECT_FALSE(Platform::s_traceToStdErr);
    Platform::s_traceToStdErr = true;
    testing::internal::CaptureStderr();
    Platform::UninitializePlatform();
    std::string trace = testing::internal::GetCapturedStderr();
    // The switch outlives the instance and would make later tests write to stderr.
    Platform::s_traceToStdErr = false;
    // The count in the text is the one before the decrement: 1 for the last release.
    EXPECT_EQ("Entering Orvel::Platform::UninitializePlatform() with s_initCount ==1.\n", trace);
}

TEST(PlatformTest, ClassWideEncodingSettersTraceOnlyWithTheSwitchOn)
{
    // The current encodings are read and passed back in, so the setters run without changing
    // anything for other tests.
    const EncodingType ansi = orvel_wstring::GetAnsiEncoding();
    const EncodingType driverManager = orvel_wstring::GetDriverManagerEncoding();

    testing::internal::CaptureStderr();
    orvel_wstring::InitializeAnsiEncoding(ansi);
    orvel_wstring::SetDriverManagerEncoding(driverManager);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    // No platform instance is created in this test; the static switch works on its own.
    Platform::s_traceToStdErr.store(true);
    testing::internal::CaptureStderr();
    orvel_wstring::InitializeAnsiEncoding(ansi);
    orvel_wstring::SetDriverManagerEncoding(driverManager);
    Platform::s_traceToStdErr.store(false);
    // One line for each setter, in the order of the calls.
    EXPECT_EQ("orvel_wstring::InitializeAnsiEncoding()\norvel_wstring::SetDriverManagerEncoding()\n",
              testing::internal::GetCapturedStderr());
}
