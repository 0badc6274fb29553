#pragma once

#include <cstdint>

#include "DSI/RowBlockLayout.h"

namespace Orvel {
namespace DSI {
class RowBlock;
}
namespace SQLEngine {

// A walk over the resident blocks of one store, in block-index order.
class IResidentBlockIterator
{
public:
    virtual ~IResidentBlockIterator() = default;

    virtual bool HasMore() = 0;
    // The current block, then advances; InvalidOperationException past the end.
    virtual DSI::RowBlock* Next() = 0;
};

// Keeps track of which blocks of one row-block store are resident, which of
// them are in use (pinned), and picks the block to swap out. It never
// allocates or frees blocks.
class ISwapAssistant
{
public:
    virtual ~ISwapAssistant() = default;

    // Enters the block, pinned; SEInvalidOperationException when its index is
    // already resident.
    virtual void AddBlock(DSI::RowBlock* block) = 0;
    // Whether another block of the layout may be made resident.
    virtual bool CanAddBlock(const DSI::RowBlockLayout& layout) = 0;
    virtual ISwapAssistant* Clone() = 0;
    virtual uint64_t GetResidentBlockCount() = 0;
    virtual IResidentBlockIterator* GetResidentBlockIterator() = 0;
    // The resident block of the index, now pinned; null when not resident.
    virtual DSI::RowBlock* GetBlock(uint64_t blockIndex) = 0;
    // As GetBlock, leaving the block's pin as it is.
    virtual const DSI::RowBlock* PeekBlock(uint64_t blockIndex) const = 0;
    // Starts loading the resident block of the index (the object, not its
    // data) and answers its data area, pin untouched; null when not resident.
    virtual const unsigned char* PrefetchBlock(uint64_t blockIndex) const = 0;
    virtual void UnpinAppendBlock(DSI::RowBlock* block) = 0;
    virtual void UnpinReadBlock(DSI::RowBlock* block) = 0;
    // Removes and answers a victim to make room for block index k (the most
    // recently unpinned, else the unpinned one of lowest index); null when
    // every resident block is pinned. SEInvalidOperationException when k is
    // resident.
    virtual DSI::RowBlock* ReleaseBlock(uint64_t blockIndex) = 0;
    virtual void ReleaseAllBlocks() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
