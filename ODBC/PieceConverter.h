#pragma once

#include <cstdint>
#include <cstring>

#include <sql.h>

#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

namespace Orvel {
namespace ODBC {

class DataSource;
class PieceDataRetriever;

// Length and indicator buffers are SQLLEN arrays, read and written here as
// 64-bit values.
static_assert(sizeof(SQLLEN) == sizeof(int64_t), "SQLLEN is 64 bits");
static_assert(sizeof(SQLULEN) == sizeof(uint64_t), "SQLULEN is 64 bits");

// ODBC's "total length not known" for a length buffer.
constexpr int64_t LENGTH_NO_TOTAL = -4;
// ODBC's NULL mark for an indicator buffer.
constexpr int64_t INDICATOR_NULL_DATA = -1;

// Writes a length or indicator into an application buffer, which need not be
// aligned (row-wise arrays with any stride); a null pointer is left alone.
inline void StoreApplicationLength(int64_t* at, int64_t value) noexcept
{
    if (nullptr != at)
    {
        std::memcpy(static_cast<void*>(at), &value, sizeof(value));
    }
}

// The capacity of an application buffer: a negative length holds nothing.
inline int64_t ApplicationCapacity(int64_t bufferLength) noexcept
{
    return (bufferLength < 0) ? 0 : bufferLength;
}

// The bytes the target's buffer holds: its metadata's octet length (the
// descriptor's SQL_DESC_OCTET_LENGTH, SQLGetData's buffer length), which the
// converters read too; nothing without a buffer.
inline int64_t TargetCapacity(const Support::CDataWrapper& target) noexcept
{
    return (nullptr == target.GetTargetAddress()) ? 0 : ApplicationCapacity(target.Metadata->m_octetLength);
}

// Delivers one character or binary value into an application buffer a piece
// at a time: each call writes the next piece at the target's address and
// reports the lengths; it answers whether more remains. Made by its
// PieceDataRetriever for one C type and reused from value to value after a
// restart.
class PieceConverter
{
public:
    virtual ~PieceConverter() = default;

    PieceConverter(const PieceConverter&) = delete;
    PieceConverter& operator=(const PieceConverter&) = delete;

    // Writes the next piece; true when more of the value remains after it.
    virtual bool ConvertNextPiece(int64_t* length, int64_t* indicator) = 0;

    // Starts the value again from its first byte.
    void Restart();

    void SetTarget(Support::CDataWrapper* target) noexcept { m_target = target; }
    Support::CDataWrapper* GetTarget() const noexcept { return m_target; }
    int16_t GetCType() const noexcept { return m_cType; }
    bool HasMoreData() const noexcept { return m_moreData; }
    // Source bytes delivered so far.
    int64_t GetOffset() const noexcept { return m_offset; }

protected:
    // needsReset: the converter keeps conversion state that a restart must clear.
    PieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType, bool needsReset,
                   bool reportTotals);

    // Clears the conversion state kept between pieces.
    virtual void Reset() {}

    // A NULL value: at the first piece the target is marked NULL and the
    // indicator receives it (without an indicator "22002"); a value that
    // turns NULL after data was delivered is "InvalidSrcData".
    void DeliverNull(int64_t* indicator);

    PieceDataRetriever& m_owner;
    DataSource& m_source;
    Support::CDataWrapper* m_target;
    int16_t m_cType;
    int64_t m_offset;
    bool m_moreData;
    bool m_needsReset;
    // Bound columns and output parameters report the whole length of a cut
    // value; SQLGetData reports "no total".
    bool m_reportTotals;
};

} // namespace ODBC
} // namespace Orvel
