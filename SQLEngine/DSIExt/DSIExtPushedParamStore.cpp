/*
 * Keeps pushed parameter values in memory, keyed by parameter set and then by parameter number,
 * and counts the calls that are using them. Pieces are appended as they arrive, and a later step
 * merges them so that each parameter holds a single piece for execution to read. Discarding is
 * tied to the user count: with users present it is only noted, and the release that brings the
 * count to zero carries it out.
 */
#include "SQLEngine/DSIExt/DSIExtPushedParamStore.h"

#include <cstring>
#include <limits>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/CriticalSectionLock.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Zero bytes kept after every value, outside its length.
constexpr uint32_t TERMINATOR_BYTES = 4;

std::unique_ptr<uint8_t[]> AllocateTerminated(uint32_t length)
{
    // The sum is taken in size_t because a length near the 32-bit limit plus the terminator would
    // wrap in uint32_t. Only the terminator is zeroed, so the caller must fill the first length
    // bytes.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(length) + TERMINATOR_BYTES]);
    std::memset(bytes.get() + length, 0, TERMINATOR_BYTES);
    return bytes;
}

[[noreturn]] void RaisePushedDataError(int32_t code)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(code), {});
}

// The pieces joined into one; the pieces are left as they are when a check
// fails.
DSIExtPushedParamStore::Piece Join(const std::vector<DSIExtPushedParamStore::Piece>& pieces)
{
    const int16_t sqlType = pieces.front().m_sqlType;
    uint64_t total = 0;
    bool hasData = false;
    for (const DSIExtPushedParamStore::Piece& piece : pieces)
    {
        if (piece.m_sqlType != sqlType)
        {
            RaisePushedDataError(InvalidPushedParamConversion);
        }
        if (!SqlDataTypeUtilities::GetInstance()->IsCharacterOrBinary(sqlType))
        {
            RaisePushedDataError(CantPushFixedLengthDataInParts);
        }
        total += piece.m_length;
        // The 64-bit total makes the overflow visible: pieces of 3,000,000,000 and 2,000,000,000
        // bytes give 5,000,000,000 here, where a 32-bit sum would wrap to 705,032,704.
        if (total > std::numeric_limits<uint32_t>::max())
        {
            RaisePushedDataError(PushedParamDataTooLarge);
        }
        hasData = hasData || (nullptr != piece.m_data);
    }
    DSIExtPushedParamStore::Piece joined;
    joined.m_sqlType = sqlType;
    // Null pieces alone join to a null value, while one non-null piece of length 0 is enough to
    // give an empty, non-null one.
    if (!hasData)
    {
        return joined;
    }
    joined.m_length = static_cast<uint32_t>(total);
    joined.m_data = AllocateTerminated(joined.m_length);
    uint8_t* next = joined.m_data.get();
    for (const DSIExtPushedParamStore::Piece& piece : pieces)
    {
        if ((nullptr != piece.m_data) && (0 != piece.m_length))
        {
            std::memcpy(next, piece.m_data.get(), piece.m_length);
            next += piece.m_length;
        }
    }
    return joined;
}

} // namespace

void DSIExtPushedParamStore::Acquire()
{
    CriticalSectionLock lock(m_lock);
    ++m_userCount;
}

void DSIExtPushedParamStore::Release()
{
    CriticalSectionLock lock(m_lock);
    if (m_userCount > 0)
    {
        --m_userCount;
    }
    if ((0 == m_userCount) && m_isDiscardPending)
    {
        DiscardLocked();
    }
}

void DSIExtPushedParamStore::RequestDiscard()
{
    CriticalSectionLock lock(m_lock);
    if (0 == m_userCount)
    {
        DiscardLocked();
    }
    else
    {
        m_isDiscardPending = true;
    }
}

void DSIExtPushedParamStore::SetDiscardPending()
{
    CriticalSectionLock lock(m_lock);
    // Nothing is discarded here even when the count is zero; the next Release that finds no user
    // does it.
    m_isDiscardPending = true;
}

void DSIExtPushedParamStore::Push(uint64_t parameterSet, uint16_t parameterNumber, int16_t sqlType,
                                  const void* data, uint32_t length)
{
    // The piece is allocated and copied before the lock is taken, so other threads wait only for
    // the append. With null data the length argument is ignored and stays 0.
    Piece piece;
    piece.m_sqlType = sqlType;
    if (nullptr != data)
    {
        piece.m_length = length;
        piece.m_data = AllocateTerminated(length);
        if (0 != length)
        {
            std::memcpy(piece.m_data.get(), data, length);
        }
    }
    CriticalSectionLock lock(m_lock);
    m_values[parameterSet][parameterNumber].push_back(std::move(piece));
}

void DSIExtPushedParamStore::Finalize()
{
    CriticalSectionLock lock(m_lock);
    for (auto& set : m_values)
    {
        for (auto& parameter : set.second)
        {
            std::vector<Piece>& pieces = parameter.second;
            if (pieces.empty())
            {
                RaisePushedDataError(InvalidPushedParamConversion);
            }
            // A single piece skips the checks in Join, which is how fixed-length data gets
            // through.
            if (1 == pieces.size())
            {
                continue;
            }
            // Join may throw, so it runs before the old pieces are cleared.
            Piece joined = Join(pieces);
            pieces.clear();
            pieces.push_back(std::move(joined));
        }
    }
}

const DSIExtPushedParamStore::ParameterPieces*
DSIExtPushedParamStore::GetParameterSet(uint64_t parameterSet) const
{
    CriticalSectionLock lock(m_lock);
    auto found = m_values.find(parameterSet);
    // The pointer outlives the lock because map entries stay in place when others are inserted;
    // only a discard ends them.
    return (m_values.end() == found) ? nullptr : &found->second;
}

bool DSIExtPushedParamStore::IsEmpty() const
{
    CriticalSectionLock lock(m_lock);
    return m_values.empty();
}

// The caller must hold m_lock. Clearing the flag keeps an old request from discarding pieces
// pushed later.
void DSIExtPushedParamStore::DiscardLocked()
{
    m_values.clear();
    m_isDiscardPending = false;
}

} // namespace SQLEngine
} // namespace Orvel
