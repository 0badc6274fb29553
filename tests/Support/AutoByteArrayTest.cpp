/*
 * Checks that a byte array keeps its buffer when resized to the same length, and that move
 * assignment hands over the buffer itself. Comparing raw pointers taken beforehand shows whether
 * the storage was replaced.
 */
#include "Support/AutoByteArray.h"

#include <gtest/gtest.h>

using Orvel::Support::AutoByteArray;

TEST(AutoByteArrayTest, ResizeToSameLengthKeepsBufferAndContents)
{
    AutoByteArray bytes(4);
    bytes.Get()[0] = 0x5A;
    uint8_t* buffer = bytes.Get();
    bytes.Resize(4);
    EXPECT_EQ(buffer, bytes.Get());
    EXPECT_EQ(0x5A, bytes.Get()[0]);

    bytes.Resize(8);
    EXPECT_EQ(8u, bytes.GetLength());
    EXPECT_NE(nullptr, bytes.Get());
}

TEST(AutoByteArrayTest, ResizeOfEmptyArrayAllocates)
{
    AutoByteArray bytes;
    EXPECT_EQ(0u, bytes.GetLength());
    EXPECT_EQ(nullptr, bytes.Get());
    // Length 0 still allocates here, so a null Get() marks an array that has no buffer, not one of
    // zero length.
    bytes.Resize(0);
    EXPECT_NE(nullptr, bytes.Get());
    bytes.Resize(3);
    EXPECT_EQ(3u, bytes.GetLength());
}

TEST(AutoByteArrayTest, TransferTakesBufferAndEmptiesSource)
{
    AutoByteArray source(16);
    uint8_t* buffer = source.Get();
    AutoByteArray target(2);
    target = std::move(source);
    EXPECT_EQ(buffer, target.Get());
    EXPECT_EQ(16u, target.GetLength());
    EXPECT_EQ(nullptr, source.Get());
    EXPECT_EQ(0u, source.GetLength());

    // The reference makes this a move onto itself, which must not free or empty the array.
    AutoByteArray& alias = target;
    target = std::move(alias);
    EXPECT_EQ(buffer, target.Get());
    EXPECT_EQ(16u, target.GetLength());
}
