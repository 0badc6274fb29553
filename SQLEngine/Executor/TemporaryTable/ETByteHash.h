#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Orvel {
namespace SQLEngine {

// The hash of key bytes that the executor's tables, groups and partitions
// share. Equal bytes give equal hashes; their length and order count. Every
// bit of a result is usable: the low ones pick slots, the high ones ranges
// and partitions. Values live as long as a statement (in memory and in its
// swap files) and are never kept beyond it: they may change between builds.
//
// Eight bytes a step, each mixed in by a multiply and a rotation (as
// xxHash's rounds); 64 bytes or more go through four independent lanes
// first, 32 bytes a step, so that the multiplies overlap, and each lane takes
// a round of its own before they are summed (a sum of the lanes themselves
// lets differences in two of them cancel). The last 1 to 7 bytes are read as
// one word, the length having been mixed in first; a final avalanche spreads
// every byte over every bit.
namespace ByteHash {

constexpr uint64_t PRIME_1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t PRIME_2 = 0xC2B2AE3D27D4EB4Full;
// Shorter values take words alone: the lanes' last rounds would cost more
// than the overlap gains.
constexpr size_t STRIPED_LENGTH = 64;

inline uint64_t RotateLeft(uint64_t value, int bits) noexcept
{
    return (value << bits) | (value >> (64 - bits));
}

inline uint64_t ReadWord(const unsigned char* bytes) noexcept
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

uint64_t HashStripes(uint64_t hash, const unsigned char*& bytes, size_t& length) noexcept;

} // namespace ByteHash

// Mixes one value (a marker, a length) into a running hash; a hash whose
// bits were spread stays spread.
inline uint64_t MixHash(uint64_t hash, uint64_t value) noexcept
{
    return ByteHash::RotateLeft(hash + value * ByteHash::PRIME_2, 31) * ByteHash::PRIME_1;
}

// The hash of the bytes, continuing a running hash (0 to start one).
inline uint64_t HashBytes(uint64_t hash, const unsigned char* bytes, size_t length) noexcept
{
    hash += static_cast<uint64_t>(length) * ByteHash::PRIME_1;
    if (length >= ByteHash::STRIPED_LENGTH)
    {
        hash = ByteHash::HashStripes(hash, bytes, length);
    }
    for (; length >= sizeof(uint64_t); length -= sizeof(uint64_t), bytes += sizeof(uint64_t))
    {
        hash = MixHash(hash, ByteHash::ReadWord(bytes));
    }
    // With the length known, these reads tell every tail apart.
    if (length >= 4)
    {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, bytes, sizeof(low));
        std::memcpy(&high, bytes + length - 4, sizeof(high));
        hash = MixHash(hash, (static_cast<uint64_t>(high) << 32) | low);
    }
    else if (0 != length)
    {
        hash = MixHash(hash, (static_cast<uint64_t>(bytes[0]) << 16) |
                                 (static_cast<uint64_t>(bytes[length / 2]) << 8) | bytes[length - 1]);
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

} // namespace SQLEngine
} // namespace Orvel
