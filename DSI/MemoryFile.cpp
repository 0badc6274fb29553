/*
 * Stores a byte stream in fixed-size chunks borrowed from a memory manager, with one position
 * shared by reading, writing and seeking. Write and Read split their range at chunk boundaries,
 * and only Write obtains chunks, on first touch of an index. Seek may place the position beyond
 * the end without changing the size; a later Write there extends the file and can leave gaps in
 * the chunk list.
 */
#include "DSI/MemoryFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "DSI/DSIErrors.h"
#include "DSI/DSIException.h"
#include "DSI/MemoryManager.h"
#include "Support/InvalidArgumentException.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

} // namespace

MemoryFile::MemoryFile() : MemoryFile(*MemoryManager::GetInstance()) {}

MemoryFile::MemoryFile(MemoryManager& manager)
    : m_manager(&manager), m_name(u"MemoryFile"), m_position(0), m_size(0)
{}

MemoryFile::~MemoryFile()
{
    ReleaseChunks();
}

void MemoryFile::ReleaseChunks()
{
    for (MemoryBuffer* chunk : m_chunks)
    {
        m_manager->ReleaseBuffer(chunk);
    }
    // Emptying the list keeps the destructor from releasing the same chunks again after Close.
    m_chunks.clear();
}

// The object stays usable: the next Write starts at position 0 and obtains new chunks.
int32_t MemoryFile::Close()
{
    ReleaseChunks();
    m_position = 0;
    m_size = 0;
    return 0;
}

// The mode is ignored, and contents and position stay as they were.
bool MemoryFile::Reopen(int32_t)
{
    return true;
}

MemoryBuffer* MemoryFile::GetChunkForWrite(uint64_t index)
{
    if ((index < m_chunks.size()) && (nullptr != m_chunks[index]))
    {
        return m_chunks[index];
    }
    // The buffer is obtained before the list grows, so a refusal leaves the list unchanged.
    MemoryBuffer* chunk = m_manager->AllocateBuffer(CHUNK_SIZE);
    if (nullptr == chunk)
    {
        RaiseTemporaryMemoryExhausted();
    }
    try
    {
        if (index >= m_chunks.size())
        {
            // Skipped indexes become null: with one chunk present, asking for index 3 leaves 1 and
            // 2 absent.
            m_chunks.resize(static_cast<size_t>(index) + 1, nullptr);
        }
    }
    catch (const std::exception&)
    {
        // A position so far out that the chunk list cannot reach it.
        m_manager->ReleaseBuffer(chunk);
        RaiseTemporaryMemoryExhausted();
    }
    m_chunks[index] = chunk;
    return chunk;
}

uint32_t MemoryFile::Write(const void* buffer, uint32_t count)
{
    if (nullptr == buffer)
    {
        RaiseInvalidArgument(__func__, "DSI/MemoryFile.cpp", __LINE__);
    }
    if (0 == count)
    {
        return 0;
    }
    // Seek never leaves a negative position, so this comparison cannot itself overflow.
    if (m_position > std::numeric_limits<int64_t>::max() - static_cast<int64_t>(count))
    {
        RaiseTemporaryMemoryExhausted(); // the end would not fit a position
    }
    const unsigned char* from = static_cast<const unsigned char*>(buffer);
    uint64_t position = static_cast<uint64_t>(m_position);
    uint32_t left = count;
    while (left > 0)
    {
        MemoryBuffer* chunk = GetChunkForWrite(position / CHUNK_SIZE);
        const uint64_t inChunk = position % CHUNK_SIZE;
        // Each step stops at the chunk's end: 10 bytes at position 16380 put 4 into chunk 0 and 6
        // at the start of chunk 1.
        const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(left, CHUNK_SIZE - inChunk));
        std::memcpy(chunk->m_bytes.data() + inChunk, from, step);
        from += step;
        position += step;
        left -= step;
    }
    m_position += count;
    // Overwriting earlier bytes never shrinks the file.
    m_size = std::max(m_size, m_position);
    return count;
}

uint32_t MemoryFile::Read(void* buffer, uint32_t count)
{
    if (nullptr == buffer)
    {
        RaiseInvalidArgument(__func__, "DSI/MemoryFile.cpp", __LINE__);
    }
    if (0 == count)
    {
        RaiseInvalidArgument(__func__, "DSI/MemoryFile.cpp", __LINE__);
    }
    if (m_position >= m_size)
    {
        return 0;
    }
    // Clipped to the data left: at position 90 of 100, a request for 20 reads 10.
    const uint32_t total = static_cast<uint32_t>(std::min<int64_t>(count, m_size - m_position));
    unsigned char* to = static_cast<unsigned char*>(buffer);
    uint64_t position = static_cast<uint64_t>(m_position);
    uint32_t left = total;
    while (left > 0)
    {
        const uint64_t index = position / CHUNK_SIZE;
        if ((index >= m_chunks.size()) || (nullptr == m_chunks[index]))
        {
            throw DSIException(orvel_wstring(u"SwapReadError"));
        }
        const uint64_t inChunk = position % CHUNK_SIZE;
        const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(left, CHUNK_SIZE - inChunk));
        std::memcpy(to, m_chunks[index]->m_bytes.data() + inChunk, step);
        to += step;
        position += step;
        left -= step;
    }
    // The position moves only after the whole copy, so a missing chunk leaves it unchanged, though
    // the caller's buffer may be partly filled.
    m_position += total;
    return total;
}

int64_t MemoryFile::Seek(int64_t distance, int32_t origin)
{
    int64_t target = 0;
    bool overflow = false;
    switch (origin)
    {
    case SEEK_ORIGIN_FORWARD:
        overflow = __builtin_add_overflow(m_position, distance, &target);
        break;
    case SEEK_ORIGIN_BACKWARD:
        overflow = __builtin_sub_overflow(m_position, distance, &target);
        break;
    case SEEK_ORIGIN_START:
        target = distance;
        break;
    case SEEK_ORIGIN_END:
        // The distance counts back from the end: 10 in a file of 100 gives 90, and a negative
        // distance lands past the end.
        overflow = __builtin_sub_overflow(m_size, distance, &target);
        break;
    default:
        RaiseInvalidArgument(__func__, "DSI/MemoryFile.cpp", __LINE__);
    }
    if (overflow || (target < 0))
    {
        m_position = 0;
        return -1;
    }
    m_position = target;
    return target;
}

} // namespace DSI
} // namespace Orvel
