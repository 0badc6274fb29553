#pragma once

#include <cstdint>

#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace ODBC {

// Where a retriever reads one value from, a piece at a time: a column of the
// current row of a result, or an output parameter's value. Offsets and sizes
// count bytes of the value as the data store holds it.
class DataSource
{
public:
    virtual ~DataSource() = default;

    // The bytes from offset on, at most maxBytes of them (-1: all that
    // remain), in a holder of the value's type; sets whether more remains.
    virtual Support::SqlData* GetData(int64_t offset, int64_t maxBytes) = 0;

    // Hands in the value of the next parameter set.
    virtual void SetSqlData(Support::SqlData* data) = 0;

    // The whole value without a holder, when the source gives it so and it
    // has at most maxBytes bytes: the bytes GetData(0, maxBytes) would hold
    // (size -1 for NULL), valid until the source is read again, and nothing
    // left after them. False otherwise, with nothing read.
    virtual bool PeekWhole(int64_t maxBytes, const void*& bytes, int64_t& size)
    {
        (void)maxBytes;
        (void)bytes;
        (void)size;
        return false;
    }

    // The value's type; not owned.
    virtual Support::SqlTypeMetadata* GetMetadata() const = 0;

    // Whether bytes remain beyond the last piece read.
    bool HasDataLeft() const noexcept { return m_dataLeft; }
    // A new value (next row, next set) starts: it has data again.
    void MarkDataPresent() noexcept { m_dataLeft = true; }

protected:
    DataSource() = default;

    bool m_dataLeft = true;
};

// A column of the current row of a data-store result.
class ResultColumnSource final : public DataSource
{
public:
    // The result is not owned; the cursor that owns this source goes before
    // its result does.
    ResultColumnSource(DSI::IResult* result, Support::SqlTypeMetadata* metadata, uint16_t columnIndex);

    Support::SqlData* GetData(int64_t offset, int64_t maxBytes) override { return Read(offset, maxBytes); }
    // GetData without the virtual call (a whole-value retriever reads every
    // value of its column here).
    Support::SqlData* Read(int64_t offset, int64_t maxBytes)
    {
        m_data->SetNull(false);
        m_dataLeft = m_result->RetrieveData(m_columnIndex, m_data.Get(), offset, maxBytes);
        return m_data.Get();
    }
    // A column's value comes from the result only: "InvalidSrcData".
    void SetSqlData(Support::SqlData* data) override;
    // The result's cell as it keeps it (IResult::PeekData).
    bool PeekWhole(int64_t maxBytes, const void*& bytes, int64_t& size) override
    {
        if (!m_result->PeekData(m_columnIndex, *m_data->GetMetadata(), bytes, size) ||
            ((0 <= maxBytes) && (maxBytes < size)))
        {
            return false;
        }
        m_dataLeft = false;
        return true;
    }
    Support::SqlTypeMetadata* GetMetadata() const override { return m_data->GetMetadata(); }

private:
    DSI::IResult* m_result;
    Support::AutoPtr<Support::SqlData> m_data;
    uint16_t m_columnIndex;
};

// An output parameter's value, handed in per parameter set. Pieces of a
// character or binary value are slices of the whole value, so a piece
// converter reads it as it reads a result column: the same offsets, the same
// remaining lengths, and more data while bytes remain.
class SqlDataSource : public DataSource
{
public:
    // Neither the value nor its metadata is owned.
    SqlDataSource(Support::SqlData* data, uint16_t parameterNumber);

    Support::SqlData* GetData(int64_t offset, int64_t maxBytes) override;
    void SetSqlData(Support::SqlData* data) override { m_data = data; }
    Support::SqlTypeMetadata* GetMetadata() const override { return m_data->GetMetadata(); }

    uint16_t GetParameterNumber() const noexcept { return m_parameterNumber; }

private:
    Support::SqlData* m_data;
    // Holds a slice of a character or binary value; made on first use.
    Support::AutoPtr<Support::SqlData> m_slice;
    uint16_t m_parameterNumber;
};

} // namespace ODBC
} // namespace Orvel
