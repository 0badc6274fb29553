#pragma once

#include <cstdint>
#include <vector>

#include "Support/IFile.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

class MemoryManager;
struct MemoryBuffer;

// The swap file of the memory-only strategy: a growable, seekable file kept
// in 16384-byte memory-manager buffers, so that it counts against the same
// limit as the row blocks. Chunks that were never written stay absent;
// reading across one fails. Used by one temporary table at a time.
class MemoryFile : public Support::IFile
{
public:
    static constexpr int64_t CHUNK_SIZE = 16384;

    // Chunks come from the process's memory manager.
    MemoryFile();
    // Chunks come from the given manager, which outlives the file.
    explicit MemoryFile(MemoryManager& manager);
    ~MemoryFile() override;

    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool IsOpen() override { return true; }
    bool Flush() override { return true; }
    const Support::orvel_wstring& GetFileName() override { return m_name; }
    int64_t GetPosition() override { return m_position; }
    // Up to count bytes from the position; 0 at or past the end. Count 0 or
    // a null buffer raises InvalidArgumentException; a missing chunk inside
    // the data raises DSIException "SwapReadError".
    uint32_t Read(void* buffer, uint32_t count) override;
    bool Reopen(int32_t mode) override;
    // Origins 1 to 4; a negative result moves to 0 and returns -1.
    int64_t Seek(int64_t distance, int32_t origin) override;
    // Writes count bytes at the position. A null buffer raises
    // InvalidArgumentException; a refused chunk raises DSIException
    // "DSIMemAllocErr", leaving the bytes copied so far and the position.
    uint32_t Write(const void* buffer, uint32_t count) override;
    // Gives every chunk back and empties the file; 0.
    int32_t Close();

    int64_t GetSize() const noexcept { return m_size; }

private:
    void ReleaseChunks();
    // The chunk of index, made when missing.
    MemoryBuffer* GetChunkForWrite(uint64_t index);

    MemoryManager* m_manager;
    std::vector<MemoryBuffer*> m_chunks;
    Support::orvel_wstring m_name;
    int64_t m_position;
    int64_t m_size;
};

} // namespace DSI
} // namespace Orvel
