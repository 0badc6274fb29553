#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "DSI/RowBlockLayout.h"

namespace Orvel {
namespace DSI {

class IDriverPropertySource;
class RowBlock;

// A zero-filled buffer handed out by the memory manager.
struct MemoryBuffer
{
    std::vector<unsigned char> m_bytes;
    uint64_t m_size;
};

// Memory-manager strategies.
constexpr uint16_t MEMORY_STRATEGY_MEMORY_ONLY = 1; // swap storage in memory, no swapping
constexpr uint16_t MEMORY_STRATEGY_DEFAULT = 2;     // swap files; tables keep their preferred blocks
constexpr uint16_t MEMORY_STRATEGY_UNCAPPED = 3;    // swap files; only limit and threshold decide

// The process-wide accountant of temporary-table memory: every row block and
// swap buffer is allocated and released through it. It refuses allocations
// beyond the limit, single allocations once the threshold is reached, and
// keeps reservations of room for blocks per owner. The limit is shared by
// every statement of the process: a table refused memory swaps, and only the
// few blocks a table cannot work without are granted past the limit. Every
// operation runs under one process-wide lock.
class MemoryManager
{
public:
    // Charges on top of the payload.
    static constexpr uint64_t BUFFER_OVERHEAD = 32;
    static constexpr uint64_t BLOCK_OVERHEAD = 48;
    static constexpr uint64_t DEFAULT_LIMIT = 1073741824; // 1 GiB
    static constexpr uint16_t DEFAULT_THRESHOLD_PERCENT = 80;
    // A table's blocks are at most this fraction of the limit, so that the
    // tables of a query share it.
    static constexpr uint64_t BLOCKS_PER_LIMIT = 32;
    static constexpr uint64_t MIN_BLOCK_SIZE = 16384;

    // Driver properties read when the instance is made.
    static constexpr int32_t PROPERTY_STRATEGY = 18;
    static constexpr int32_t PROPERTY_MEMORY_LIMIT = 19;
    static constexpr int32_t PROPERTY_THRESHOLD_PERCENT = 23;

    // Threshold: limit x percent / 100 below 100 percent, else the limit.
    MemoryManager(uint64_t limit, uint16_t thresholdPercent, uint16_t strategy = MEMORY_STRATEGY_DEFAULT);
    virtual ~MemoryManager();

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // The instance, made on first use from the driver's properties (the
    // defaults when no property source is registered or a property is absent).
    static MemoryManager* GetInstance();
    // The source the first GetInstance reads; null for none. Registered by
    // the data-store start-up once the driver exists.
    static void SetPropertySource(IDriverPropertySource* source) noexcept;
    // A new manager configured from the source (null: the defaults).
    static MemoryManager* CreateFromProperties(IDriverPropertySource* source);

    // A buffer of n zero bytes, or null when refused. n = 0 raises
    // InvalidArgumentException.
    virtual MemoryBuffer* AllocateBuffer(uint64_t size);
    // A block with the layout's data area and firstField as its swap tag, or
    // null. A block the caller cannot go on without (isNeeded) is refused
    // only when it does not fit beside held memory.
    virtual RowBlock* AllocateBlock(uint64_t firstField, const RowBlockLayout& layout, bool isNeeded = false);
    // The same block charged even past the limit and the threshold: for the
    // least a table cannot go on without. Null only when the process has no
    // memory for it.
    virtual RowBlock* AllocateBlockPastLimit(uint64_t firstField, const RowBlockLayout& layout);
    // Appends count blocks, dropping the owner's reservation when they cover
    // it; false when the limit stops it (the blocks made so far stay in the
    // vector and stay charged). count = 0 raises InvalidArgumentException.
    virtual bool AllocateBlocks(uint64_t count, const RowBlockLayout& layout, std::vector<RowBlock*>& blocks,
                                const void* owner);
    // Null does nothing. Always true.
    virtual bool ReleaseBuffer(MemoryBuffer* buffer);
    virtual bool ReleaseBlock(RowBlock* block);
    virtual void ReleaseReservation(const void* owner);
    // Charges memory a structure holds outside blocks and buffers and cannot
    // give up (an index of rows it must keep): never refused. Blocks beyond a
    // table's quota and buffers are then allowed against what is left; the
    // quota blocks a table needs to work at all (reserved or allocated
    // together) are not refused for it.
    virtual void ChargeHeld(uint64_t size);
    virtual void ReleaseHeld(uint64_t size);
    // Charges room for as many of count blocks as the limit, held memory
    // aside, allows to the owner; returns how many (0 when none fits).
    virtual uint64_t ReserveBlocks(const void* owner, uint64_t count, const RowBlockLayout& layout);
    // Charges up to size bytes of what is left below the limit to the owner,
    // until ReleaseReservation: room kept for a structure that will need it
    // from others that would fill it first. Returns the bytes charged.
    virtual uint64_t ReserveRoom(const void* owner, uint64_t size);
    // Whether a charge of n bytes would be accepted. n = 0 raises.
    virtual bool CanAllocate(uint64_t size);
    // Whether held memory may grow by n bytes: as CanAllocate, and while room
    // is kept (ReserveRoom) not past the threshold, so that the room, once
    // given back, is found below it by blocks. n = 0 raises.
    virtual bool CanHold(uint64_t size);
    virtual uint16_t GetStrategy();
    // The number of blocks a table may keep in memory: 0 under strategies 1
    // and 3, the preferred count otherwise.
    virtual uint64_t FilterByStrategy(uint64_t preferredBlockCount);
    virtual bool IsSwapAllowed();

    uint64_t GetLimit() const noexcept { return m_limit; }
    uint64_t GetThreshold() const noexcept { return m_threshold; }
    // The largest block size a table asks for: the limit over BLOCKS_PER_LIMIT,
    // at least MIN_BLOCK_SIZE.
    uint64_t GetBlockSizeCap() const noexcept
    {
        return (m_limit / BLOCKS_PER_LIMIT > MIN_BLOCK_SIZE) ? m_limit / BLOCKS_PER_LIMIT : MIN_BLOCK_SIZE;
    }
    // Bytes charged now, reservations included.
    uint64_t GetUsed();
    // Of those, the bytes charged as held (ChargeHeld).
    uint64_t GetHeld();
    // Whether an owner keeps room (ReserveRoom).
    bool IsRoomKept();
    // The most bytes charged at once since construction or the last reset.
    uint64_t GetPeakUsed();
    void ResetPeakUsed();

private:
    // Where a block may be charged: below the limit and the threshold, there
    // with held memory not counted, or anywhere.
    enum class BlockRoom
    {
        WITHIN_LIMIT,
        BESIDE_HELD,
        PAST_LIMIT
    };
    // A charged block, or null when refused where it may go.
    RowBlock* MakeChargedBlock(uint64_t firstField, const RowBlockLayout& layout, BlockRoom room);
    // Bytes left below the limit.
    uint64_t Room() const noexcept { return (m_used >= m_limit) ? 0 : m_limit - m_used; }
    // Bytes left below the limit when held memory is not counted.
    uint64_t RoomBesideHeld() const noexcept
    {
        const uint64_t unheld = (m_used > m_held) ? m_used - m_held : 0;
        return (unheld >= m_limit) ? 0 : m_limit - unheld;
    }
    void Credit(uint64_t amount) noexcept { m_used = (amount >= m_used) ? 0 : m_used - amount; }
    void Charge(uint64_t amount) noexcept
    {
        m_used += amount;
        m_peakUsed = (m_used > m_peakUsed) ? m_used : m_peakUsed;
    }

    uint64_t m_limit;
    uint64_t m_threshold;
    uint64_t m_used;
    uint64_t m_peakUsed;
    // Of the bytes used, those held (ChargeHeld).
    uint64_t m_held;
    std::map<const void*, uint64_t> m_reservations;
    // The owners of reservations made by ReserveRoom.
    std::set<const void*> m_roomOwners;
    uint16_t m_strategy;
};

} // namespace DSI
} // namespace Orvel
