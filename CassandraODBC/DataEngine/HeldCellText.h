#pragma once

#include <cstdint>
#include <string>

#include "DSI/DSITypeUtilities.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

// The whole text of the last cell a result handed out cut, kept while the
// rest of it is read piece by piece: text made for a cell (a collection, a
// user type, a tuple) is then made once per value, not once per piece. A
// value's reads start at offset 0, which starts the column afresh; any other
// road to the column's cell (a peek) forgets it.
class HeldCellText
{
public:
    // Reads the column's cell at the offset through read(output, offset,
    // maximum), which answers whether more remains, as the result's own
    // read: a later piece of the kept cell comes from the kept text. When
    // isMadeText() says the cell's text is made for the read (not the data
    // store's own bytes, which any piece reads cheaply), its first piece is
    // read whole, once, and the text is kept when the piece is cut.
    template <typename Read, typename IsMadeText>
    bool ReadCell(uint16_t column, Support::SqlData* output, int64_t offset, int64_t maximum, Read read,
                  IsMadeText isMadeText)
    {
        if ((0 < offset) && (column == m_column))
        {
            return DSI::DSITypeUtilities::OutputWCharData(m_text.data(), static_cast<uint32_t>(m_text.size()),
                                                          m_encoding, output, offset, maximum);
        }
        Forget(column);
        const Support::SqlTypeMetadata& metadata = *output->GetMetadata();
        if ((0 != offset) || (maximum < 0) || !metadata.IsCharacterOrWide() || !isMadeText())
        {
            return read(output, offset, maximum);
        }
        // The whole text in the output is what a first piece that fits
        // would hold.
        const bool more = read(output, 0, -1);
        if (more || output->IsNull() || (output->GetLength() <= static_cast<uint64_t>(maximum)))
        {
            return more;
        }
        m_encoding = (Support::ENC_UNSET == metadata.m_encoding) ? Support::ENC_UTF8 : metadata.m_encoding;
        m_text.assign(static_cast<const char*>(output->GetBuffer()),
                      static_cast<size_t>(output->GetLength()));
        m_column = column;
        return DSI::DSITypeUtilities::OutputWCharData(m_text.data(), static_cast<uint32_t>(m_text.size()),
                                                      m_encoding, output, 0, maximum);
    }

    // The column's cell is read another way: its kept text, if any, goes.
    void Forget(uint16_t column) noexcept
    {
        if (column == m_column)
        {
            m_column = NO_COLUMN;
            if (m_text.capacity() > LARGEST_KEPT_CAPACITY)
            {
                // A rare huge text does not keep its memory.
                std::string().swap(m_text);
            }
        }
    }

private:
    static constexpr uint32_t NO_COLUMN = UINT32_MAX;
    static constexpr size_t LARGEST_KEPT_CAPACITY = 1 << 20;

    uint32_t m_column = NO_COLUMN;
    Support::EncodingType m_encoding = Support::ENC_UTF8;
    std::string m_text;
};

} // namespace CassandraODBC
} // namespace Orvel
