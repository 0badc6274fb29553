#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace Support {

// The length of a NULL row in a block and in the converters' length slots.
constexpr int64_t BULK_NULL_LENGTH = std::numeric_limits<int64_t>::min();

// How a block lays out its rows.
enum BulkLayout : uint32_t
{
    BULK_LAYOUT_STRIDED = 1,  // values and lengths at fixed strides
    BULK_LAYOUT_INDIRECT = 2, // an array of (value, length) pairs
    BULK_LAYOUT_CUSTOM = 0x8000 // and above: the converter's own layouts
};

// One row of an indirect block.
struct BulkValuePair
{
    const void* m_value;
    int64_t m_length; // bytes, or BULK_NULL_LENGTH
};

// Rows of one column, produced by a result set and only read by the
// converters. A row's value is the in-memory form of its SQL type: the value
// record of a fixed-length type, code units in the column's encoding for
// character data, raw bytes for binary data.
struct BulkDataBlock
{
    uint32_t m_layout = 0;
    uint64_t m_rowCount = 0;
    // Strided: the first row's value. Indirect: the BulkValuePair array.
    const void* m_values = nullptr;
    int64_t m_valueStride = 0;
    const int64_t* m_lengths = nullptr;
    int64_t m_lengthStride = 0;
};

// Writes a whole column of a block into one bound application buffer per
// call. Row i's element is at target + i * targetStride (the target may be
// null: lengths only); its length slot, at lengths + i * lengthStride,
// receives the length of the converted value or BULK_NULL_LENGTH. Warnings
// and errors go to the listener under the row its counter holds; the counter
// advances once per row. Returns the rows converted. One converter serves
// one column binding, from one thread at a time.
class SqlToCBulkConverter
{
public:
    virtual ~SqlToCBulkConverter() {}

    // Layout 1 and 2 go to the row loops, 0x8000 and above to ConvertCustom;
    // any other layout raises InvalidArgumentException "InvalidArgument"
    // before anything is written.
    virtual uint64_t Convert(const BulkDataBlock& block, void* target, int64_t targetLength,
                             int64_t targetStride, int64_t* lengths, int64_t lengthStride,
                             IBulkConversionListener* listener) = 0;
    // Raises InvalidOperationException "InvalidOperation" unless a converter
    // knows the layout.
    virtual uint64_t ConvertCustom(const BulkDataBlock& block, void* target, int64_t targetLength,
                                   int64_t targetStride, int64_t* lengths, int64_t lengthStride,
                                   IBulkConversionListener* listener);

protected:
    [[noreturn]] static void ThrowInvalidLayout();
};

// A source value seen by the scalar conversion bodies: the row's bytes in
// the block, neither owned nor copied.
class BulkCellData final : public SqlData
{
public:
    BulkCellData() noexcept : SqlData(nullptr, 0) {}

    void Point(const void* value, int64_t length) noexcept
    {
        m_value = value;
        m_length = static_cast<uint32_t>(length);
    }
    void* GetBuffer() override { return const_cast<void*>(m_value); }
    void SetLength(uint32_t) override {}
    void AttachBuffer(void*, uint32_t) override {}

private:
    const void* m_value = nullptr;
};

// The row loops shared by every converter class: Step converts one non-NULL
// row,
//     int64_t Step::operator()(const void* value, int64_t length, void* target,
//                              int64_t targetLength, IBulkConversionListener& listener)
// returning the length the slot receives; targetLength is Convert's argument,
// which the slot holds when the step starts. A step may leave the argument
// out when it does not read it.
template <typename Step> class SqlToCBulkRowLoops : public SqlToCBulkConverter
{
public:
    template <typename... Arguments>
    explicit SqlToCBulkRowLoops(Arguments&&... arguments) : m_step(static_cast<Arguments&&>(arguments)...)
    {}

    uint64_t Convert(const BulkDataBlock& block, void* target, int64_t targetLength, int64_t targetStride,
                     int64_t* lengths, int64_t lengthStride, IBulkConversionListener* listener) override
    {
        switch (block.m_layout)
        {
        case BULK_LAYOUT_STRIDED:
            return ConvertStrided(block, target, targetLength, targetStride, lengths, lengthStride, listener);
        case BULK_LAYOUT_INDIRECT:
            return ConvertIndirect(block, target, targetLength, targetStride, lengths, lengthStride, listener);
        default:
            if (block.m_layout >= BULK_LAYOUT_CUSTOM)
            {
                return ConvertCustom(block, target, targetLength, targetStride, lengths, lengthStride,
                                     listener);
            }
            ThrowInvalidLayout();
        }
    }

    uint64_t ConvertStrided(const BulkDataBlock& block, void* target, int64_t targetLength, int64_t targetStride,
                            int64_t* lengths, int64_t lengthStride, IBulkConversionListener* listener)
    {
        const char* value = static_cast<const char*>(block.m_values);
        const char* length = reinterpret_cast<const char*>(block.m_lengths);
        return Loop(block.m_rowCount, target, targetLength, targetStride, lengths, lengthStride, *listener,
                    [&](const void*& rowValue, int64_t& rowLength) {
                        rowValue = value;
                        rowLength = *reinterpret_cast<const int64_t*>(length);
                        value += block.m_valueStride;
                        length += block.m_lengthStride;
                    });
    }

    uint64_t ConvertIndirect(const BulkDataBlock& block, void* target, int64_t targetLength,
                             int64_t targetStride, int64_t* lengths, int64_t lengthStride,
                             IBulkConversionListener* listener)
    {
        const BulkValuePair* pair = static_cast<const BulkValuePair*>(block.m_values);
        return Loop(block.m_rowCount, target, targetLength, targetStride, lengths, lengthStride, *listener,
                    [&](const void*& rowValue, int64_t& rowLength) {
                        rowValue = pair->m_value;
                        rowLength = pair->m_length;
                        ++pair;
                    });
    }

private:
    template <typename NextRow>
    uint64_t Loop(uint64_t rowCount, void* target, int64_t targetLength, int64_t targetStride, int64_t* lengths,
                  int64_t lengthStride, IBulkConversionListener& listener, NextRow nextRow)
    {
        // The counter holds the row's number while its step runs, so that a
        // post is filed under it; between steps it is not read, and the
        // loop keeps its own count (stores into the elements may alias it).
        uint64_t& counter = listener.GetRowCounter();
        const uint64_t start = counter;
        char* element = static_cast<char*>(target);
        char* slot = reinterpret_cast<char*>(lengths);
        for (uint64_t row = 0; row < rowCount; ++row)
        {
            const void* value = nullptr;
            int64_t length = 0;
            nextRow(value, length);
            int64_t& rowSlot = *reinterpret_cast<int64_t*>(slot);
            if (BULK_NULL_LENGTH == length)
            {
                rowSlot = BULK_NULL_LENGTH;
            }
            else
            {
                counter = start + row;
                // A step that throws leaves the target length argument in
                // the slot, as if the frame had written it first.
                try
                {
                    rowSlot = RunStep(value, length, element, targetLength, listener);
                }
                catch (...)
                {
                    rowSlot = targetLength;
                    throw;
                }
            }
            if (nullptr != element)
            {
                element += targetStride;
            }
            slot += lengthStride;
        }
        counter = start + rowCount;
        return rowCount;
    }

    int64_t RunStep(const void* value, int64_t length, void* element, int64_t targetLength,
                    IBulkConversionListener& listener)
    {
        if constexpr (std::is_invocable_v<Step&, const void*, int64_t, void*, int64_t, IBulkConversionListener&>)
        {
            return m_step(value, length, element, targetLength, listener);
        }
        else
        {
            return m_step(value, length, element, listener);
        }
    }

    Step m_step;
};

} // namespace Support
} // namespace Orvel
