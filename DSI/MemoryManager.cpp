/*
 * Keeps one running total of charged bytes and decides from it whether a row block or swap buffer
 * may be created. Blocks and buffers are charged only after their allocation succeeded, and a
 * release recomputes the same charge from the object and credits it. Reservations and held memory
 * enter the same total without an object behind them; held bytes are also counted apart, so that
 * needed blocks can be measured as if they were absent. The configuration is read once, so a
 * property source has to be set before the first GetInstance.
 */
#include "DSI/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

#include "DSI/IDriverPropertySource.h"
#include "DSI/RowBlock.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/InvalidArgumentException.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

// The manager lock and the instance: made on first use and never destroyed,
// since temporary tables of threads still running at exit may release
// through them.
CriticalSection& GetManagerLock()
{
    // Initialization of a local static is thread-safe, so threads racing into the first call get
    // the same lock.
    static CriticalSection* const s_lock = new CriticalSection();
    return *s_lock;
}

MemoryManager* s_instance = nullptr; // guarded by the manager lock
// Set without the manager lock; the release store and acquire load make what was written before
// registration visible to the thread that builds the instance.
std::atomic<IDriverPropertySource*> s_propertySource{nullptr};

// The charge of one block of the layout; false when it does not fit 64 bits.
bool BlockCharge(const RowBlockLayout& layout, uint64_t& charge)
{
    // A 16384-byte block is charged 16432.
    return !__builtin_add_overflow(layout.m_blockSize, MemoryManager::BLOCK_OVERHEAD, &charge);
}

// A property's value through the reader; false when absent or of another kind.
template <typename Value, typename Reader>
bool ReadProperty(IDriverPropertySource* source, int32_t propertyId, Reader reader, Value& value)
{
    const AttributeData* property = (nullptr == source) ? nullptr : source->FindProperty(propertyId);
    if (nullptr == property)
    {
        return false;
    }
    try
    {
        // Assigned only if the getter returns, so the caller's preset value survives a failed
        // read.
        value = (property->*reader)();
        return true;
    }
    catch (const ErrorException&)
    {
        return false; // a value of another kind counts as absent
    }
}

// A new block, or null when memory runs out (its data area included).
RowBlock* MakeBlock(uint64_t firstField, const RowBlockLayout& layout) noexcept
{
    try
    {
        return new RowBlock(firstField, layout);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

} // namespace

// The product is widened to 128 bits so that a large limit cannot overflow it. With a limit of
// 1073741824 and 80 percent the threshold is 858993459, rounded down.
MemoryManager::MemoryManager(uint64_t limit, uint16_t thresholdPercent, uint16_t strategy)
    : m_limit(limit),
      m_threshold((thresholdPercent < 100)
                      ? static_cast<uint64_t>(static_cast<unsigned __int128>(limit) * thresholdPercent / 100)
                      : limit),
      m_used(0), m_peakUsed(0), m_held(0), m_strategy(strategy)
{}

MemoryManager::~MemoryManager() {}

void MemoryManager::SetPropertySource(IDriverPropertySource* source) noexcept
{
    s_propertySource.store(source, std::memory_order_release);
}

MemoryManager* MemoryManager::CreateFromProperties(IDriverPropertySource* source)
{
    uint16_t strategy = MEMORY_STRATEGY_DEFAULT;
    uint16_t configured = 0;
    // A number outside 1 to 3 is treated like an absent property and leaves the default strategy.
    if (ReadProperty(source, PROPERTY_STRATEGY, &AttributeData::GetUInt16Value, configured) &&
        (MEMORY_STRATEGY_MEMORY_ONLY <= configured) && (configured <= MEMORY_STRATEGY_UNCAPPED))
    {
        strategy = configured;
    }
    uint32_t limit = 0;
    // Zero counts as absent, since a limit of 0 would leave no room for anything.
    if (!ReadProperty(source, PROPERTY_MEMORY_LIMIT, &AttributeData::GetUInt32Value, limit) || (0 == limit))
    {
        limit = static_cast<uint32_t>(DEFAULT_LIMIT);
    }
    // Under the memory-only strategy the percentage is not read and stays 100, which makes the
    // threshold equal to the limit.
    uint16_t percent = 100;
    if ((MEMORY_STRATEGY_MEMORY_ONLY != strategy) &&
        !ReadProperty(source, PROPERTY_THRESHOLD_PERCENT, &AttributeData::GetUInt16Value, percent))
    {
        percent = DEFAULT_THRESHOLD_PERCENT;
    }
    return new MemoryManager(limit, percent, strategy);
}

MemoryManager* MemoryManager::GetInstance()
{
    // The lock spans test and creation, so only one instance is made. If creation throws, the
    // pointer stays null and the next call tries again.
    CriticalSectionLock lock(GetManagerLock());
    if (nullptr == s_instance)
    {
        s_instance = CreateFromProperties(s_propertySource.load(std::memory_order_acquire));
    }
    return s_instance;
}

MemoryBuffer* MemoryManager::AllocateBuffer(uint64_t size)
{
    if (0 == size)
    {
        RaiseInvalidArgument(__func__, "DSI/MemoryManager.cpp", __LINE__);
    }
    CriticalSectionLock lock(GetManagerLock());
    uint64_t charge = 0;
    // A request may cross the threshold but not the limit. With limit 1000, threshold 800 and 799
    // used, 169 bytes cost 201 and just fit; at 800 used even one byte is refused.
    if (__builtin_add_overflow(size, BUFFER_OVERHEAD, &charge) || (m_used >= m_threshold) ||
        (Room() < charge))
    {
        return nullptr;
    }
    try
    {
        MemoryBuffer* buffer =
            new MemoryBuffer{std::vector<unsigned char>(static_cast<size_t>(size), 0), size};
        Charge(charge);
        return buffer;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    catch (const std::length_error&)
    {
        // The vector reports a size above its maximum this way instead of with bad_alloc; both
        // count as a refusal.
        return nullptr;
    }
}

RowBlock* MemoryManager::AllocateBlock(uint64_t firstField, const RowBlockLayout& layout, bool isNeeded)
{
    return MakeChargedBlock(firstField, layout, isNeeded ? BlockRoom::BESIDE_HELD : BlockRoom::WITHIN_LIMIT);
}

RowBlock* MemoryManager::AllocateBlockPastLimit(uint64_t firstField, const RowBlockLayout& layout)
{
    return MakeChargedBlock(firstField, layout, BlockRoom::PAST_LIMIT);
}

RowBlock* MemoryManager::MakeChargedBlock(uint64_t firstField, const RowBlockLayout& layout, BlockRoom room)
{
    CriticalSectionLock lock(GetManagerLock());
    uint64_t charge = 0;
    // Held memory refuses no needed block.
    const uint64_t used = (BlockRoom::BESIDE_HELD == room) ? m_used - std::min(m_held, m_used) : m_used;
    // With limit 1000, threshold 800, 900 used and 300 held, a needed block sees 600 used and 400
    // left, while an ordinary one is refused at 900. The minimum above keeps the subtraction from
    // wrapping.
    const uint64_t left = (BlockRoom::BESIDE_HELD == room) ? RoomBesideHeld() : Room();
    // A charge that overflows is refused even past the limit, because it could not be accounted
    // for.
    if (!BlockCharge(layout, charge) || ((BlockRoom::PAST_LIMIT != room) && ((used >= m_threshold) || (left < charge))))
    {
        return nullptr;
    }
    RowBlock* block = MakeBlock(firstField, layout);
    if (nullptr != block)
    {
        Charge(charge);
    }
    return block;
}

// Only the limit, held memory aside, is tested here, not the threshold. One lock covers the whole
// call, so no other thread can take the room between the end of the reservation and the new
// charges.
bool MemoryManager::AllocateBlocks(uint64_t count, const RowBlockLayout& layout,
                                   std::vector<RowBlock*>& blocks, const void* owner)
{
    if (0 == count)
    {
        RaiseInvalidArgument(__func__, "DSI/MemoryManager.cpp", __LINE__);
    }
    CriticalSectionLock lock(GetManagerLock());
    uint64_t charge = 0;
    if (!BlockCharge(layout, charge))
    {
        return false;
    }
    if (nullptr != owner)
    {
        const auto reservation = m_reservations.find(owner);
        uint64_t total = 0;
        // With 49296 bytes reserved (three blocks of 16432), a request for three ends the
        // reservation, while a request for two keeps it and is charged in addition. A product that
        // overflows surely covers it.
        if ((m_reservations.end() != reservation) &&
            (__builtin_mul_overflow(count, charge, &total) || (total >= reservation->second)))
        {
            // The blocks about to be charged replace the reservation.
            Credit(reservation->second);
            m_reservations.erase(reservation);
            m_roomOwners.erase(owner);
        }
    }
    try
    {
        // Growing the vector first means push_back cannot throw later, when a block is already
        // charged but not yet in the caller's hands.
        blocks.reserve(blocks.size() + static_cast<size_t>(count));
    }
    catch (const std::exception&)
    {
        return false;
    }
    for (uint64_t made = 0; made < count; ++made)
    {
        // Tested anew for each block, since every charge shrinks the room.
        if (RoomBesideHeld() < charge)
        {
            return false;
        }
        RowBlock* block = MakeBlock(0, layout);
        if (nullptr == block)
        {
            return false;
        }
        Charge(charge);
        blocks.push_back(block);
    }
    return true;
}

bool MemoryManager::ReleaseBuffer(MemoryBuffer* buffer)
{
    if (nullptr != buffer)
    {
        CriticalSectionLock lock(GetManagerLock());
        // Mirrors the charge made by AllocateBuffer: a 4096-byte buffer gives back 4128.
        Credit(buffer->m_size + BUFFER_OVERHEAD);
        delete buffer;
    }
    return true;
}

bool MemoryManager::ReleaseBlock(RowBlock* block)
{
    if (nullptr != block)
    {
        CriticalSectionLock lock(GetManagerLock());
        uint64_t charge = 0;
        // Matches the original charge only while the layout's block size is unchanged, and must be
        // computed before the block is deleted.
        if (BlockCharge(block->GetLayout(), charge))
        {
            Credit(charge);
        }
        delete block;
    }
    return true;
}

void MemoryManager::ChargeHeld(uint64_t size)
{
    CriticalSectionLock lock(GetManagerLock());
    Charge(size);
    // Held bytes are part of m_used, so both totals move together.
    m_held += size;
}

void MemoryManager::ReleaseHeld(uint64_t size)
{
    CriticalSectionLock lock(GetManagerLock());
    Credit(size);
    m_held = (size >= m_held) ? 0 : m_held - size;
}

void MemoryManager::ReleaseReservation(const void* owner)
{
    CriticalSectionLock lock(GetManagerLock());
    // An owner without a reservation is ignored, so a repeated call credits nothing twice.
    const auto reservation = m_reservations.find(owner);
    if (m_reservations.end() != reservation)
    {
        Credit(reservation->second);
        m_reservations.erase(reservation);
        m_roomOwners.erase(owner);
    }
}

uint64_t MemoryManager::ReserveBlocks(const void* owner, uint64_t count, const RowBlockLayout& layout)
{
    CriticalSectionLock lock(GetManagerLock());
    uint64_t charge = 0;
    // The charge includes the block overhead, so the division below is never by zero.
    if (!BlockCharge(layout, charge) || (0 == count))
    {
        return 0;
    }
    // The blocks a table needs to work at all fit beside held memory.
    const uint64_t fitting = std::min(count, RoomBesideHeld() / charge);
    if (0 != fitting)
    {
        // Repeated reservations of one owner add up in a single entry. The product cannot
        // overflow, as it is at most the room just measured: with 70000 bytes left, four blocks of
        // 16432 fit, 65728 in all.
        m_reservations[owner] += fitting * charge;
        Charge(fitting * charge);
    }
    return fitting;
}

uint64_t MemoryManager::ReserveRoom(const void* owner, uint64_t size)
{
    CriticalSectionLock lock(GetManagerLock());
    // Held memory counts as used here, unlike in ReserveBlocks, and a partial grant is possible.
    const uint64_t fitting = std::min(size, Room());
    if (0 != fitting)
    {
        m_reservations[owner] += fitting;
        m_roomOwners.insert(owner);
        Charge(fitting);
    }
    return fitting;
}

bool MemoryManager::CanAllocate(uint64_t size)
{
    if (0 == size)
    {
        RaiseInvalidArgument(__func__, "DSI/MemoryManager.cpp", __LINE__);
    }
    CriticalSectionLock lock(GetManagerLock());
    // The size is compared as given, so it must already include any overhead. The answer may be
    // outdated once the lock is released.
    return (m_used < m_threshold) && (Room() >= size);
}

bool MemoryManager::CanHold(uint64_t size)
{
    if (0 == size)
    {
        RaiseInvalidArgument(__func__, "DSI/MemoryManager.cpp", __LINE__);
    }
    CriticalSectionLock lock(GetManagerLock());
    // With threshold 800 and 700 used, growth by 150 is refused while room is kept, although a
    // limit of 1000 would allow it.
    const bool isBelow = m_roomOwners.empty() || ((m_threshold >= m_used) && (m_threshold - m_used >= size));
    return (m_used < m_threshold) && (Room() >= size) && isBelow;
}

uint16_t MemoryManager::GetStrategy()
{
    CriticalSectionLock lock(GetManagerLock());
    return m_strategy;
}

uint64_t MemoryManager::FilterByStrategy(uint64_t preferredBlockCount)
{
    CriticalSectionLock lock(GetManagerLock());
    return ((MEMORY_STRATEGY_MEMORY_ONLY == m_strategy) || (MEMORY_STRATEGY_UNCAPPED == m_strategy))
               ? 0
               : preferredBlockCount;
}

bool MemoryManager::IsSwapAllowed()
{
    CriticalSectionLock lock(GetManagerLock());
    return MEMORY_STRATEGY_MEMORY_ONLY != m_strategy;
}

uint64_t MemoryManager::GetUsed()
{
    CriticalSectionLock lock(GetManagerLock());
    return m_used;
}

uint64_t MemoryManager::GetHeld()
{
    CriticalSectionLock lock(GetManagerLock());
    return m_held;
}

bool MemoryManager::IsRoomKept()
{
    CriticalSectionLock lock(GetManagerLock());
    return !m_roomOwners.empty();
}

uint64_t MemoryManager::GetPeakUsed()
{
    CriticalSectionLock lock(GetManagerLock());
    return m_peakUsed;
}

void MemoryManager::ResetPeakUsed()
{
    CriticalSectionLock lock(GetManagerLock());
    // Restarts from the current use rather than zero, so the peak is never below what is charged.
    m_peakUsed = m_used;
}

} // namespace DSI
} // namespace Orvel
