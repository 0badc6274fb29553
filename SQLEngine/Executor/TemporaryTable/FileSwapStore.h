#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/RowBlockLayout.h"
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"
#include "SQLEngine/Executor/TemporaryTable/SwapStore.h"

namespace Orvel {
namespace SQLEngine {

class RowBlockStore;

// The swap store over a swap file. A block is written with its used bytes
// only, at a place of a whole block's size: as its rows' image
// (RowBlockImage) where that gives the block back exactly, else the offset
// table's entries for its rows, then its rows. The file has no header: the
// owning store's block and row counts, and the image sizes kept here,
// describe it.
class FileSwapStore : public SwapStore
{
public:
    // The store and its layout outlive this object; takes the file.
    FileSwapStore(RowBlockStore& store, const DSI::RowBlockLayout& layout, SwapFile* file);
    ~FileSwapStore() override;

    // Answers the bytes written. DSIException "SwapSeekError" when the seek
    // lands elsewhere, "SwapWriteError" for a short write.
    uint64_t WriteBlock(DSI::RowBlock* block) override;
    // DSIException "SwapSeekError"; "SwapReadError" for a short read of any
    // block but the last, or bytes that do not make whole rows.
    void ReadBlock(uint64_t blockIndex, DSI::RowBlock* block) override;
    void Clear() override;

private:
    void SeekToBlock(uint64_t blockIndex);

    RowBlockStore& m_store;
    const DSI::RowBlockLayout& m_layout;
    std::unique_ptr<SwapFile> m_file;
    // By block index: the size of the image written, 0 for the table form.
    std::vector<uint64_t> m_imageSizes;
    // A block's image on its way to or from the file.
    std::vector<unsigned char> m_image;
};

} // namespace SQLEngine
} // namespace Orvel
