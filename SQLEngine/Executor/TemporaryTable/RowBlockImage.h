#pragma once

#include <cstdint>
#include <vector>

namespace Orvel {
namespace DSI {
class RowBlock;
struct RowBlockLayout;
} // namespace DSI
namespace SQLEngine {

// A block's rows as a file keeps them: one after another in the offset
// table's order, without the table, a packed row's 8-byte header written as
// its length in 7-bit groups. Loading makes the table and the headers again.
// Sort runs and swapped blocks are kept so.
class RowBlockImage
{
public:
    // Appends the block's rows to the bytes. A row ends where the next one
    // starts (the last at the used size), whatever its header says. With
    // starts, appends where each row begins after the bytes' former end.
    static void Append(DSI::RowBlock& block, std::vector<unsigned char>& bytes,
                       std::vector<uint32_t>* starts = nullptr);

    // Whether loading the image gives the block back byte for byte: the
    // rows lie one after another from the table's end in the table's order,
    // and each packed row's header holds its length and nothing else.
    static bool IsExact(DSI::RowBlock& block);

    // The bytes of the image's first row (its length's bytes and the row's)
    // within the size given. DSIException "SwapReadError" for bytes that do
    // not make a row of the layout.
    static uint64_t GetRowLength(const unsigned char* image, uint64_t size, const DSI::RowBlockLayout& layout);

    // Makes rowCount rows of the layout from the image's size bytes in the
    // data area (its offset table, then the rows); answers the bytes used.
    // DSIException "SwapReadError" for bytes that do not make exactly those
    // rows within the block.
    static uint64_t Load(const unsigned char* image, uint64_t size, uint64_t rowCount,
                         const DSI::RowBlockLayout& layout, unsigned char* data);
};

} // namespace SQLEngine
} // namespace Orvel
