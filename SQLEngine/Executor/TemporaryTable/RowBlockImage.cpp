/*
 * A block's rows are turned into a compact byte image and back. Append follows the offset table
 * and, for packed layouts, puts a short variable-length number in place of each row header. Load
 * reverses this with the checks of ReadRowLength, which GetRowLength shares, and raises an error
 * for an image that would overrun its own end or the block. The image does not hold the row count,
 * so Load's caller must supply it. IsExact tells beforehand whether the round trip would reproduce
 * the block's bytes.
 */
#include "SQLEngine/Executor/TemporaryTable/RowBlockImage.h"

#include <cstring>

#include "DSI/DSIErrors.h"
#include "DSI/RowBlock.h"
#include "DSI/RowBlockLayout.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr uint64_t HEADER = DSI::RowBlockLayout::PACKED_ROW_HEADER;

// The data area starts with 8-byte entries, so row r's entry lies at byte 8 * r. The offset found
// there counts from the start of the data area.
int64_t RowOffset(const unsigned char* data, uint64_t row)
{
    int64_t offset = 0;
    std::memcpy(&offset, data + row * sizeof(offset), sizeof(offset));
    return offset;
}

// Where row r ends: where the next one starts, the last at the used size.
int64_t RowEnd(DSI::RowBlock& block, uint64_t row)
{
    return (row + 1 < block.GetRowCount()) ? RowOffset(block.GetDataArea(), row + 1)
                                           : static_cast<int64_t>(block.GetUsedSize());
}

// Reads a row's length (header included) at read, moving past its header's
// bytes in the image; DSIException "SwapReadError" past readEnd or for a
// length no row of the layout has.
uint64_t ReadRowLength(const unsigned char*& read, const unsigned char* readEnd, const DSI::RowBlockLayout& layout)
{
    uint64_t length = layout.m_rowSize;
    if (layout.m_isPacked)
    {
        length = 0;
        // Groups come lowest first, and a set high bit announces another byte. Shifts run from 0
        // to 28, so a sixth byte is refused.
        for (int shift = 0;; shift += 7)
        {
            if ((read == readEnd) || (shift > 28))
            {
                DSI::RaiseSwapReadError();
            }
            length |= static_cast<uint64_t>(*read & 0x7F) << shift;
            if (0 == (*read++ & 0x80))
            {
                break;
            }
        }
    }
    const uint64_t header = layout.m_isPacked ? HEADER : 0;
    // The length counts the 8 header bytes, which the image leaves out. It is compared with the
    // header before the subtraction, which would otherwise wrap around.
    if ((length < layout.m_rowSize) || (length < header) ||
        (length - header > static_cast<uint64_t>(readEnd - read)))
    {
        DSI::RaiseSwapReadError();
    }
    return length;
}

} // namespace

uint64_t RowBlockImage::GetRowLength(const unsigned char* image, uint64_t size, const DSI::RowBlockLayout& layout)
{
    const unsigned char* read = image;
    const uint64_t length = ReadRowLength(read, image + size, layout);
    // A packed row of length 300 takes 294 bytes here: two for the length and 292 for the row
    // without its header.
    return static_cast<uint64_t>(read - image) + length - (layout.m_isPacked ? HEADER : 0);
}

void RowBlockImage::Append(DSI::RowBlock& block, std::vector<unsigned char>& bytes, std::vector<uint32_t>* starts)
{
    const DSI::RowBlockLayout& layout = block.GetLayout();
    const unsigned char* data = block.GetDataArea();
    const uint64_t rows = block.GetRowCount();
    const uint64_t start = bytes.size();
    // The rows' bytes, and five bytes of length at most per row.
    bytes.resize(start + (block.GetUsedSize() - layout.m_rowsStart) + rows * 5);
    // Taken after the resize, which may move the storage. The loop writes within the room reserved
    // above, and the last resize cuts off what was not used.
    unsigned char* out = bytes.data() + start;
    for (uint64_t row = 0; row < rows; ++row)
    {
        const int64_t offset = RowOffset(data, row);
        if (nullptr != starts)
        {
            // Counted from this block's first image byte, as the vector may already hold other
            // images.
            starts->push_back(static_cast<uint32_t>(out - (bytes.data() + start)));
        }
        uint64_t length = layout.m_rowSize;
        uint64_t header = 0;
        if (layout.m_isPacked)
        {
            length = static_cast<uint64_t>(RowEnd(block, row) - offset);
            header = HEADER;
            // A length of 300 is written as the bytes 0xAC and 0x02: 44 with the high bit set,
            // then 2 for 2 * 128.
            for (uint64_t rest = length;; rest >>= 7)
            {
                *out++ = static_cast<unsigned char>((rest & 0x7F) | ((rest > 0x7F) ? 0x80 : 0));
                if (rest <= 0x7F)
                {
                    break;
                }
            }
        }
        std::memcpy(out, data + offset + header, length - header);
        out += length - header;
    }
    bytes.resize(static_cast<uint64_t>(out - bytes.data()));
}

bool RowBlockImage::IsExact(DSI::RowBlock& block)
{
    const DSI::RowBlockLayout& layout = block.GetLayout();
    const unsigned char* data = block.GetDataArea();
    // Walks the rows with the offset expected next, so a gap, an overlap or another order shows as
    // a mismatch.
    int64_t end = static_cast<int64_t>(layout.m_rowsStart);
    for (uint64_t row = 0; row < block.GetRowCount(); ++row)
    {
        if (RowOffset(data, row) != end)
        {
            return false;
        }
        const int64_t next = RowEnd(block, row);
        if (layout.m_isPacked)
        {
            // Load writes the length into the first four header bytes and zeros into the other
            // four, so a header with anything else would not come back the same.
            uint32_t length = 0;
            uint32_t unused = 0;
            std::memcpy(&length, data + end, sizeof(length));
            std::memcpy(&unused, data + end + sizeof(length), sizeof(unused));
            if ((next < end) || (static_cast<uint64_t>(next - end) != length) || (0 != unused))
            {
                return false;
            }
        }
        else if (next - end != static_cast<int64_t>(layout.m_rowSize))
        {
            return false;
        }
        end = next;
    }
    // With no rows, this asks that the used size equals the start of the row area.
    return static_cast<uint64_t>(end) == block.GetUsedSize();
}

uint64_t RowBlockImage::Load(const unsigned char* image, uint64_t size, uint64_t rowCount,
                             const DSI::RowBlockLayout& layout, unsigned char* data)
{
    const uint64_t rowsStart = layout.m_rowsStart;
    // The offset table must fit before the rows: a row area starting at byte 80 allows at most 10
    // rows.
    if ((0 == rowCount) || (rowCount * sizeof(int64_t) > rowsStart))
    {
        DSI::RaiseSwapReadError();
    }
    // Rows come back one after another, each checked against the bytes read
    // and the block's room; the offset table is made again.
    const unsigned char* read = image;
    const unsigned char* const readEnd = image + size;
    uint64_t end = rowsStart;
    for (uint64_t row = 0; row < rowCount; ++row)
    {
        const uint64_t length = ReadRowLength(read, readEnd, layout);
        const uint64_t header = layout.m_isPacked ? HEADER : 0;
        // Comparing with the room left avoids an overflowing sum; end stays within the block
        // because earlier rows passed this test.
        if (length > layout.m_blockSize - end)
        {
            DSI::RaiseSwapReadError();
        }
        if (0 != header)
        {
            std::memset(data + end, 0, header);
            // Written low byte first: 300 becomes 0x2C, 0x01, 0, 0.
            for (int shift = 0; shift < 32; shift += 8)
            {
                data[end + shift / 8] = static_cast<unsigned char>(length >> shift);
            }
        }
        std::memcpy(data + end + header, read, length - header);
        read += length - header;
        const int64_t rowOffset = static_cast<int64_t>(end);
        std::memcpy(data + row * sizeof(rowOffset), &rowOffset, sizeof(rowOffset));
        end += length;
    }
    // Bytes left over mean that the image and the given row count do not belong together.
    if (read != readEnd)
    {
        DSI::RaiseSwapReadError();
    }
    return end;
}

} // namespace SQLEngine
} // namespace Orvel
