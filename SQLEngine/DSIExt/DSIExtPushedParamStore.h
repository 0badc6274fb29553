#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Support/CriticalSection.h"

namespace Orvel {
namespace SQLEngine {

// The data-at-execution values of a statement: the pieces pushed for each
// parameter of each parameter set, until the next execution ends or a cancel
// discards them.
//
// Its lock guards the map and the user count; a call that reads the pieces
// counts itself as a user, so that a cancel on another thread discards them
// only when the last user leaves.
class DSIExtPushedParamStore
{
public:
    // One pushed piece: the ODBC SQL type of the parameter and the bytes.
    // The bytes are followed by a zero terminator of 4 bytes (wide enough for
    // any code unit) that the length does not count.
    struct Piece
    {
        int16_t m_sqlType = 0;
        uint32_t m_length = 0;
        // Null for a NULL or DEFAULT piece.
        std::unique_ptr<uint8_t[]> m_data;
    };
    // The pieces of one parameter set by parameter number.
    typedef std::map<uint16_t, std::vector<Piece>> ParameterPieces;

    DSIExtPushedParamStore() = default;
    ~DSIExtPushedParamStore() = default;

    DSIExtPushedParamStore(const DSIExtPushedParamStore&) = delete;
    DSIExtPushedParamStore& operator=(const DSIExtPushedParamStore&) = delete;

    // A call starts using the pieces.
    void Acquire();
    // The call is done; the last user out discards the pieces when a discard
    // is pending.
    void Release();
    // At once when nobody uses the pieces, else when the last user leaves.
    void RequestDiscard();
    // The pieces go when the last user leaves.
    void SetDiscardPending();

    // Copies length bytes of data (none when data is null).
    void Push(uint64_t parameterSet, uint16_t parameterNumber, int16_t sqlType, const void* data,
              uint32_t length);
    // Joins the pieces of each parameter into one, in push order. Only
    // character and binary data may come in several pieces of one type, and
    // the joined length must fit 32 bits ("CantPushFixedLengthDataInParts",
    // "InvalidPushedParamConversion", "PushedParamDataTooLarge"; HY000). A
    // parameter that fails keeps its pieces.
    void Finalize();

    // The pieces of a set, or null when nothing was pushed for it. Valid
    // while the caller is a user.
    const ParameterPieces* GetParameterSet(uint64_t parameterSet) const;
    bool IsEmpty() const;

private:
    void DiscardLocked();

    mutable Support::CriticalSection m_lock;
    int64_t m_userCount = 0;
    bool m_isDiscardPending = false;
    std::map<uint64_t, ParameterPieces> m_values;
};

} // namespace SQLEngine
} // namespace Orvel
