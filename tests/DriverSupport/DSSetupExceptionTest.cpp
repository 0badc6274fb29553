/*
 * Pins the texts and numeric codes that driver setup errors report, the fallback of the string
 * lookup, and the error raised for a string id. Expected values are spelled out as literals, so a
 * change of wording or code in the driver has to be repeated here. The tests pass no state to one
 * another.
 */
#include "DriverSupport/DSSetupException.h"

#include <gtest/gtest.h>

#include "DriverSupport/DSStringResources.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace DriverSupport {
namespace {

TEST(DSSetupExceptionTest, EachKindHasItsMessageAndInstallerCode)
{
    struct Case
    {
        DSSetupErrorKind m_kind;
        int32_t m_code;
        const char16_t* m_message;
    };
    // Five kinds share code 11, so the code alone cannot tell them apart; for those rows only the
    // message shows that the right kind was mapped.
    const Case cases[] = {
        {DS_INVALID_HWND, 3, u"Invalid window handle."},
        {DS_INVALID_KEYWORD_VALUE, 8, u"Invalid keyword-value pairs."},
        {DS_INVALID_NAME, 7, u"Invalid driver or translator name."},
        {DS_INVALID_REQUEST_TYPE, 5, u"Invalid type of request."},
        {DS_REQUEST_FAILED, 11, u"Request failed."},
        {DS_DRIVER_SPECIFIC_ERROR, 11, u"Driver- or translator-specific error."},
        {DS_REGISTRY_WRITE_ERROR, 19,
         u"Error writing changes to registry, ensure proper permissions have been granted."},
        {DS_INVALID_DSN_NAME, 11,
         u"Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\"},
        {DS_INVALID_LOG_FILE_COUNT, 11,
         u"Invalid value for the maximum number of log files to use in rotation, valid values are [0, "
         u"4294967295]."},
        {DS_INVALID_LOG_FILE_SIZE, 11,
         u"Invalid value for the maximum size of each log file in MB, valid values are [0, 4096]."},
    };
    for (const Case& c : cases)
    {
        const DSSetupException exception(c.m_kind);
        EXPECT_EQ(c.m_code, exception.GetInstallerErrorCode()) << c.m_kind;
        // Wrapping the literal in a string compares the characters, not the pointer.
        EXPECT_EQ(std::u16string(c.m_message), exception.GetErrorMessage().ToStdWString()) << c.m_kind;
    }
    // Kind 6 takes string 9110 and kind 7 string 9109.
    EXPECT_EQ(9110, DSSetupException(DS_REGISTRY_WRITE_ERROR).GetStringId());
    EXPECT_EQ(9109, DSSetupException(DS_INVALID_DSN_NAME).GetStringId());
}

TEST(DSSetupExceptionTest, StringTableFallsBackForMissingIds)
{
    EXPECT_EQ(u"DSN Configuration Error", LoadStringResource(9101).ToStdWString());
    EXPECT_EQ(u"Data Source Name value cannot be empty.", LoadStringResource(9108).ToStdWString());
    // Zero, a negative id and positive ids on both sides of 9101 and 9108 must yield the fallback
    // text; an exception would fail the test.
    for (int32_t id : {0, -1, 117, 9120, 99999})
    {
        EXPECT_EQ(u"Error loading the string.", LoadStringResource(id).ToStdWString()) << id;
    }
}

TEST(DSSetupExceptionTest, StringResourceErrorNamesTheId)
{
    try
    {
        ThrowStringResourceError(9124);
        // Reached only if the call returns; without it, a call that throws nothing would pass.
        FAIL() << "no exception";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ(u"DSStringResourceError", exception.GetMessageKey().ToStdWString());
        EXPECT_EQ(DS_COMPONENT_ID, exception.GetComponentId());
        // ASSERT leaves the test here on a wrong count, so index 0 below is never read from an
        // empty list.
        ASSERT_EQ(1u, exception.GetMessageParameters().size());
        // The numeric id arrives as decimal text: 9124 becomes "9124".
        EXPECT_EQ(u"9124", exception.GetMessageParameters()[0].ToStdWString());
    }
}

} // namespace
} // namespace DriverSupport
} // namespace Orvel
