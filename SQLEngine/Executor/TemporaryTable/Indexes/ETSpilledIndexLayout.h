#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Orvel {
namespace SQLEngine {

// What the source files of ETSpilledIndex share: the sizes of its blocks,
// records, pages and runs, and the bytes of a record (its hash, its row
// number). Nothing outside the index uses it.
namespace ETSpilledIndexLayout {

// Entries are small and probes read one block each: blocks as the indexed
// table's.
constexpr uint64_t BLOCK_SIZE = 32768;
constexpr uint16_t ROW_NUMBER_BYTES = 8;
// A record's row number: 5 bytes, big-endian, short of any table's rows.
constexpr uint16_t RECORD_ROW_NUMBER_BYTES = 5;
constexpr int64_t RECORD_ROW_NUMBER_LIMIT = int64_t(1) << (8 * RECORD_ROW_NUMBER_BYTES);
// What the heap adds to each allocation, as charged for directory keys.
constexpr uint64_t ALLOCATION_OVERHEAD = 16;
// Keys whose records take at most this many bytes are kept as records.
constexpr uint64_t MAX_RECORD_SIZE = 64;
// A record cell's first byte: 0 for NULL, else the value's length + 1.
constexpr uint16_t MAX_RECORD_CELL = 254;
// Merged records are read a page at a time, so that a probe reads one page
// (the directory keeps each page's first record): pages of at least this
// size, larger where their directory would take more than a sixteenth of the
// memory limit, up to the largest. They are written in blocks of pages.
constexpr uint64_t MIN_RECORD_PAGE_SIZE = 512;
constexpr uint64_t MAX_RECORD_PAGE_SIZE = 16384;
constexpr uint64_t DIRECTORY_SHARE = 16;
constexpr uint64_t PAGES_PER_BLOCK = 8;
// Each run is read through a buffer of this size in the merge.
constexpr uint64_t RUN_READ_SIZE = 65536;
constexpr uint64_t MIN_RUN_READ_SIZE = 4096;
// The records' memory grows by at least this much.
constexpr uint64_t MIN_RECORDS_GROWTH = 65536;
// Entries made again by a source are counted by the leading bits of their
// first cell, and sorted in at most so many passes over ranges of them (each
// pass makes every entry again); beyond, runs cost less.
constexpr uint32_t RANGE_BITS = 12;
constexpr uint32_t RANGE_COUNT = uint32_t(1) << RANGE_BITS;
constexpr uint64_t MAX_SOURCE_PASSES = 4;
// A hashed key's first cell: 8 bytes, after the cell's length byte.
constexpr uint16_t HASH_BYTES = 8;
// Records of hashed keys: ranges of at most this many are sorted by
// insertion, larger ones (many keys of one hash) by heap.
constexpr uint64_t MAX_INSERTION_SORT = 16;
// Records of hashed keys in memory fall in ranges of about this many: their
// directory stays in a near cache, and a seek steps through a few records
// from where its hash falls, in ranges of at most so many (binary search in
// larger ones).
constexpr uint64_t RECORDS_PER_RANGE = 8;
constexpr uint64_t MAX_STEPPED_RANGE = 32;
// Ranges of hashes are told by the hash's leading 32 bits.
constexpr uint64_t HASH_RANGE_LIMIT = uint64_t(1) << 32;

// The big-endian number of a hash's 8 bytes.
inline uint64_t ReadHash(const unsigned char* bytes)
{
    // Shifts of each byte, which the compiler reads as one load and a swap.
    return (uint64_t(bytes[0]) << 56) | (uint64_t(bytes[1]) << 48) | (uint64_t(bytes[2]) << 40) |
           (uint64_t(bytes[3]) << 32) | (uint64_t(bytes[4]) << 24) | (uint64_t(bytes[5]) << 16) |
           (uint64_t(bytes[6]) << 8) | uint64_t(bytes[7]);
}

inline uint64_t ReadRecordHash(const unsigned char* record)
{
    return ReadHash(record + 1);
}

inline int32_t CompareHashes(uint64_t left, uint64_t right)
{
    return (left == right) ? 0 : ((left < right) ? -1 : 1);
}

// Copies a record (at most MAX_RECORD_SIZE bytes, apart from the target) in
// two pieces of a fixed size, which may overlap: inline moves, where a copy
// of a runtime size calls the library.
inline void CopyRecord(unsigned char* to, const unsigned char* from, uint64_t size)
{
    const auto copyPieces = [&](auto piece) {
        constexpr uint64_t PIECE = decltype(piece)::value;
        std::memcpy(to, from, PIECE);
        std::memcpy(to + size - PIECE, from + size - PIECE, PIECE);
    };
    if (size >= 32)
    {
        copyPieces(std::integral_constant<uint64_t, 32>());
    }
    else if (size >= 16)
    {
        copyPieces(std::integral_constant<uint64_t, 16>());
    }
    else if (size >= 8)
    {
        copyPieces(std::integral_constant<uint64_t, 8>());
    }
    else
    {
        for (uint64_t i = 0; i < size; ++i)
        {
            to[i] = from[i];
        }
    }
}

inline void SwapRecords(unsigned char* left, unsigned char* right, uint64_t size)
{
    unsigned char spare[MAX_RECORD_SIZE];
    CopyRecord(spare, left, size);
    CopyRecord(left, right, size);
    CopyRecord(right, spare, size);
}

// Row numbers are stored big-endian with the sign bit flipped, so that their
// bytes order as the numbers do.
inline void EncodeRowNumber(int64_t rowNumber, unsigned char* bytes)
{
    uint64_t value = static_cast<uint64_t>(rowNumber) ^ (uint64_t(1) << 63);
    for (int i = ROW_NUMBER_BYTES - 1; i >= 0; --i)
    {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

inline int64_t DecodeRowNumber(const unsigned char* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < ROW_NUMBER_BYTES; ++i)
    {
        value = (value << 8) | bytes[i];
    }
    return static_cast<int64_t>(value ^ (uint64_t(1) << 63));
}

} // namespace ETSpilledIndexLayout
} // namespace SQLEngine
} // namespace Orvel
