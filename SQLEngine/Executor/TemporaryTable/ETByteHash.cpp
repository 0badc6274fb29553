/*
 * Runs the long-input stage of HashBytes, folding whole 32-byte stripes into one hash.
 */
#include "SQLEngine/Executor/TemporaryTable/ETByteHash.h"

namespace Orvel {
namespace SQLEngine {
namespace ByteHash {

uint64_t HashStripes(uint64_t hash, const unsigned char*& bytes, size_t& length) noexcept
{
    constexpr size_t LANES = 4;
    constexpr size_t STRIPE = LANES * sizeof(uint64_t);
    uint64_t lanes[LANES] = {hash + PRIME_1 + PRIME_2, hash + PRIME_2, hash, hash - PRIME_1};
    // Both references advance, so the caller continues with the rest: of 70 bytes, two stripes are
    // consumed and 6 remain.
    for (; length >= STRIPE; length -= STRIPE, bytes += STRIPE)
    {
        for (size_t i = 0; i < LANES; ++i)
        {
            lanes[i] = MixHash(lanes[i], ReadWord(bytes + i * sizeof(uint64_t)));
        }
    }
    // Different rotations keep the sum from treating the lanes alike.
    return RotateLeft(MixHash(0, lanes[0]), 1) + RotateLeft(MixHash(0, lanes[1]), 7) +
           RotateLeft(MixHash(0, lanes[2]), 12) + RotateLeft(MixHash(0, lanes[3]), 18);
}

} // namespace ByteHash
} // namespace SQLEngine
} // namespace Orvel
