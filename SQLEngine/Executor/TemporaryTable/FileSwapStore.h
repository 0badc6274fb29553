#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/RowBlockLayout.h"
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"
#include "SQLEngine/Executor/TemporaryTable/SwapStore.h"

namespace Orvel {
namespace DSI {
class MemoryManager;
}
namespace SQLEngine {

class RowBlockStore;

// The swap store over a swap file. A block is written with its used bytes
// only, at a place of a whole block's size: as its rows' image
// (RowBlockImage) where that gives the block back exactly, else the offset
// table's entries for its rows, then its rows. The file has no header: the
// owning store's block and row counts, and the image sizes kept here,
// describe it. Where row starts are kept, the start in its image of every
// ROW_START_STEP-th row stays in memory, so that one row is read with the
// rows before it in its stretch, in one read, without its block. A row is
// read alone where its block's rows all have one length (kept in place of
// starts), or where rows average ROW_ALONE_BYTES or more: each row's start
// past its stretch's start then stays too (2 bytes). The starts kept are
// charged to the memory manager as held.
class FileSwapStore : public SwapStore
{
public:
    static constexpr uint64_t ROW_START_STEP = 16;
    static constexpr uint64_t ROW_ALONE_BYTES = 64;

    // The store and its layout outlive this object; takes the file.
    FileSwapStore(RowBlockStore& store, const DSI::RowBlockLayout& layout, SwapFile* file);
    ~FileSwapStore() override;

    // Answers the bytes written. DSIException "SwapSeekError" when the seek
    // lands elsewhere, "SwapWriteError" for a short write.
    uint64_t WriteBlock(DSI::RowBlock* block) override;
    // DSIException "SwapSeekError"; "SwapReadError" for a short read of any
    // block but the last, or bytes that do not make whole rows.
    void ReadBlock(uint64_t blockIndex, DSI::RowBlock* block) override;
    void KeepRowStarts() override { m_isRowStartsKept = true; }
    // DSIException "SwapReadError" for starts or bytes that do not make the row.
    bool ReadRow(uint64_t blockIndex, uint64_t rowNumber, DSI::RowBlock* block) override;
    uint64_t GetBytesRead() const override { return m_bytesRead; }
    void Clear() override;

private:
    // Where block k lies; DSIException "SwapSeekError" past the file's reach.
    uint64_t GetPlace(uint64_t blockIndex) const;
    void SeekToBlock(uint64_t blockIndex);
    // Reads size bytes at the position; DSIException "SwapReadError" for fewer.
    void ReadAt(uint64_t position, unsigned char* bytes, uint64_t size);
    // Forgets the starts kept of block k; then, when isKept, keeps those of
    // its image of imageSize bytes from m_allStarts.
    void KeepStarts(uint64_t blockIndex, uint64_t imageSize, bool isKept);
    // Gives back the charge of every start kept.
    void ReleaseStarts() noexcept;

    RowBlockStore& m_store;
    const DSI::RowBlockLayout& m_layout;
    std::unique_ptr<SwapFile> m_file;
    DSI::MemoryManager& m_memoryManager;
    // By block index: the size of the image written, 0 for the table form.
    std::vector<uint64_t> m_imageSizes;
    // A block's image on its way to or from the file.
    std::vector<unsigned char> m_image;
    bool m_isRowStartsKept = false;
    struct RowStarts
    {
        // Every row's length where all have one (no other starts then).
        uint32_t m_rowLength = 0;
        // The start of every ROW_START_STEP-th row in the image.
        std::vector<uint32_t> m_stretches;
        // Every row's start past its stretch's start; none where rows are
        // short or a stretch too long.
        std::vector<uint16_t> m_rows;
    };
    // By block index: the starts kept of its image's rows (none for the
    // table form).
    std::vector<RowStarts> m_rowStarts;
    std::vector<uint32_t> m_allStarts;
    // Bytes of starts charged to the memory manager.
    uint64_t m_startsHeld = 0;
    uint64_t m_bytesRead = 0;
};

} // namespace SQLEngine
} // namespace Orvel
