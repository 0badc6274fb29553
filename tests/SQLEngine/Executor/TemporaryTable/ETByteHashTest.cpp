#include "SQLEngine/Executor/TemporaryTable/ETByteHash.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

uint64_t Hash(const std::string& bytes, uint64_t seed = 0)
{
    return HashBytes(seed, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Keys hashed into so many buckets, by the hash's low bits and by its high
// bits: chi-square within twice the buckets (about 63 for 64 buckets of a
// uniform hash, its deviation 11; a skewed hash lands in the thousands).
void ExpectEvenSpread(const std::vector<std::string>& keys, uint32_t bits, const char* what)
{
    const uint64_t buckets = uint64_t(1) << bits;
    std::vector<uint64_t> low(buckets);
    std::vector<uint64_t> high(buckets);
    for (const std::string& key : keys)
    {
        const uint64_t hash = Hash(key);
        ++low[hash & (buckets - 1)];
        ++high[hash >> (64 - bits)];
    }
    const double share = static_cast<double>(keys.size()) / static_cast<double>(buckets);
    const auto chiSquare = [share](const std::vector<uint64_t>& counts) {
        double sum = 0;
        for (uint64_t count : counts)
        {
            sum += (static_cast<double>(count) - share) * (static_cast<double>(count) - share) / share;
        }
        return sum;
    };
    EXPECT_LT(chiSquare(low), 2.0 * buckets) << what << ", low bits";
    EXPECT_LT(chiSquare(high), 2.0 * buckets) << what << ", high bits";
}

} // namespace

TEST(ETByteHashTest, EqualBytesHashEquallyWhereverTheyLie)
{
    // Every length through the stripes, words and tails, at every alignment.
    std::string pattern;
    for (int i = 0; i < 100; ++i)
    {
        pattern.push_back(static_cast<char>(i * 37 + 11));
    }
    for (size_t length = 0; length <= pattern.size() - 8; ++length)
    {
        const std::string bytes = pattern.substr(0, length);
        for (size_t shift = 1; shift < 8; ++shift)
        {
            std::string moved(shift, 'x');
            moved += bytes;
            const unsigned char* at = reinterpret_cast<const unsigned char*>(moved.data()) + shift;
            ASSERT_EQ(Hash(bytes), HashBytes(0, at, length)) << length << " at " << shift;
        }
        ASSERT_EQ(Hash(bytes, 12345), Hash(std::string(bytes), 12345));
    }
}

TEST(ETByteHashTest, LengthCounts)
{
    // Runs of zero bytes and of one byte value, of every length up to past
    // 256 (a length's low byte alone would not tell 0 from 256).
    for (char fill : {'\0', 'a', '\xFF'})
    {
        std::set<uint64_t> hashes;
        for (size_t length = 0; length <= 300; ++length)
        {
            EXPECT_TRUE(hashes.insert(Hash(std::string(length, fill))).second) << length;
        }
    }
    // A running hash: where one value ends and the next starts counts.
    EXPECT_NE(Hash("bc", Hash("a")), Hash("c", Hash("ab")));
    EXPECT_NE(Hash("", Hash("ab")), Hash("ab", Hash("")));
}

TEST(ETByteHashTest, OrderCounts)
{
    std::string base;
    for (int i = 0; i < 64; ++i)
    {
        base.push_back(static_cast<char>(i * 7 + 33));
    }
    for (size_t length : {2u, 3u, 5u, 8u, 9u, 16u, 31u, 32u, 33u, 64u})
    {
        const std::string bytes = base.substr(0, length);
        std::set<uint64_t> hashes{Hash(bytes)};
        for (size_t i = 0; i + 1 < length; ++i)
        {
            std::string swapped = bytes;
            std::swap(swapped[i], swapped[i + 1]);
            EXPECT_TRUE(hashes.insert(Hash(swapped)).second) << length << " swapping " << i;
        }
        // Whole words and stripes exchanged.
        if (length >= 16)
        {
            const std::string words = bytes.substr(8, 8) + bytes.substr(0, 8) + bytes.substr(16);
            EXPECT_TRUE(hashes.insert(Hash(words)).second) << length;
        }
        if (length >= 64)
        {
            const std::string stripes = bytes.substr(32, 32) + bytes.substr(0, 32);
            EXPECT_TRUE(hashes.insert(Hash(stripes)).second);
        }
    }
}

TEST(ETByteHashTest, SpreadsKeysAcrossSlotsAndPartitions)
{
    // Keys that differ in a few bytes only: numbered texts, the last byte of
    // a word, 64-bit numbers of small values, long texts differing at the end.
    std::vector<std::string> numbered;
    std::vector<std::string> lastByte;
    std::vector<std::string> numbers;
    std::vector<std::string> longTexts;
    for (uint32_t i = 0; i < 65536; ++i)
    {
        numbered.push_back("key" + std::to_string(i));
        std::string word = "keyAxy";
        word.push_back(static_cast<char>(i >> 8));
        word.push_back(static_cast<char>(i & 0xFF));
        lastByte.push_back(word);
        std::string number(8, '\0');
        for (int b = 0; b < 4; ++b)
        {
            number[b] = static_cast<char>((i >> (8 * b)) & 0xFF);
        }
        numbers.push_back(number);
        longTexts.push_back(std::string(40, 'p') + std::to_string(i));
    }
    ExpectEvenSpread(numbered, 6, "numbered texts");
    ExpectEvenSpread(lastByte, 6, "last bytes of a word");
    ExpectEvenSpread(numbers, 6, "small numbers");
    ExpectEvenSpread(longTexts, 6, "long texts");
    // Two keys differing in one bit of their last byte differ in about half
    // the hash's bits.
    uint64_t bits = 0;
    for (uint32_t i = 0; i < 256; ++i)
    {
        std::string key = "abcdefg" + std::string(1, static_cast<char>(i));
        std::string flipped = key;
        flipped.back() = static_cast<char>(i ^ 0x80);
        bits += __builtin_popcountll(Hash(key) ^ Hash(flipped));
    }
    EXPECT_NEAR(static_cast<double>(bits) / 256, 32.0, 4.0);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
