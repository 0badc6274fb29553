#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {
class RowBlock;
}
namespace SQLEngine {

// Where the blocks of one store go when they leave memory: whole blocks at
// fixed places, block k at k x block size.
class SwapStore
{
public:
    virtual ~SwapStore() = default;

    // Writes block k (its swap tag) to its place; answers the bytes written.
    virtual uint64_t WriteBlock(DSI::RowBlock* block) = 0;
    // Fills the block with block k's rows and makes it block k.
    virtual void ReadBlock(uint64_t blockIndex, DSI::RowBlock* block) = 0;
    // Blocks written from now on keep where each of their rows starts.
    virtual void KeepRowStarts() = 0;
    // Fills the block with row r alone, read from its block k (written while
    // row starts were kept); false, the block unchanged, when k was not.
    virtual bool ReadRow(uint64_t blockIndex, uint64_t rowNumber, DSI::RowBlock* block) = 0;
    // Bytes read from the file so far.
    virtual uint64_t GetBytesRead() const = 0;
    virtual void Clear() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
