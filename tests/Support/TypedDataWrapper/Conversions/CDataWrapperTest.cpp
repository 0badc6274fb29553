/*
 * Checks that the target address is Data plus DataOffset in bytes, and that it is null without
 * Data or when HasBuffer is false.
 */
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

#include <gtest/gtest.h>
#include <sqlext.h>

namespace Orvel {
namespace Support {
namespace {

TEST(CDataWrapperTest, TheTargetAddressNeedsABuffer)
{
    char buffer[32];
    CDataWrapper wrapper(SQL_C_CHAR);
    EXPECT_EQ(nullptr, wrapper.GetTargetAddress());
    wrapper.Data = buffer;
    wrapper.DataOffset = 8;
    EXPECT_EQ(buffer + 8, wrapper.GetTargetAddress());
    wrapper.HasBuffer = false;
    EXPECT_EQ(nullptr, wrapper.GetTargetAddress());
}

} // namespace
} // namespace Support
} // namespace Orvel
