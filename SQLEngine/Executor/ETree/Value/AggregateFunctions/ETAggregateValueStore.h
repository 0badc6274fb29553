#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvel {
namespace DSI {
class MemoryManager;
}
namespace SQLEngine {

// Values of any length that aggregates keep for many groups at once (the
// extreme text of each group), each in a slot of its own that a longer value
// outgrows into a new slot of at least twice the room. The chunks are charged
// to the memory manager as held memory: the groups are held, so the values
// they keep cannot be refused.
class ETAggregateValueStore
{
public:
    // No value; references are never 0.
    static constexpr uint64_t NO_VALUE = 0;

    // The manager (not owned; null: the process's) outlives the store.
    explicit ETAggregateValueStore(DSI::MemoryManager* manager);
    ~ETAggregateValueStore();

    ETAggregateValueStore(const ETAggregateValueStore&) = delete;
    ETAggregateValueStore& operator=(const ETAggregateValueStore&) = delete;

    // Keeps the value in place of the one the reference gives (NO_VALUE: a
    // new one); returns the value's reference.
    uint64_t Put(uint64_t reference, const void* bytes, uint32_t length);
    // The value of a reference Put returned since the last Clear.
    void Get(uint64_t reference, const unsigned char*& bytes, uint32_t& length) const noexcept;
    // Forgets the values and gives the chunks back.
    void Clear() noexcept;
    uint64_t GetHeldBytes() const noexcept { return m_heldBytes; }

private:
    // A slot: its room and its length (uint32_t each), then the bytes.
    unsigned char* SlotAt(uint64_t reference) const noexcept;

    DSI::MemoryManager* m_manager;
    std::vector<std::unique_ptr<unsigned char[]>> m_chunks;
    uint64_t m_chunkSize = 0; // of the last chunk
    uint64_t m_chunkUsed = 0;
    uint64_t m_heldBytes = 0;
};

} // namespace SQLEngine
} // namespace Orvel
