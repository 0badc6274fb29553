#include "CassandraODBC/DataEngine/HeldCellText.h"

#include <sqlext.h>

#include <string>

#include <gtest/gtest.h>

#include "DSI/DSITypeUtilities.h"
#include "tests/CassandraODBC/DataEngine/CassandraValueTestSupport.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

constexpr uint16_t COLUMN = 3;
constexpr int64_t PIECE = 255;

// Reads the text's cell in pieces of PIECE bytes from offset 0 on, counting
// how often the cell's text is made; the pieces joined.
std::string ReadInPieces(HeldCellText& held, const std::string& text, bool isMadeText, int& made)
{
    Holder holder(SQL_VARCHAR, 100000);
    Support::SqlData* output = holder.m_data.Get();
    const auto read = [&](Support::SqlData* into, int64_t offset, int64_t maximum) {
        ++made;
        return DSI::DSITypeUtilities::OutputWCharData(text.data(), static_cast<uint32_t>(text.size()),
                                                      Support::ENC_UTF8, into, offset, maximum);
    };
    std::string joined;
    for (int64_t offset = 0;; offset += PIECE)
    {
        const bool more = held.ReadCell(COLUMN, output, offset, PIECE, read, [&] { return isMadeText; });
        joined.append(static_cast<const char*>(output->GetBuffer()), output->GetLength());
        if (!more)
        {
            return joined;
        }
    }
}

TEST(HeldCellTextTest, MadeTextIsMadeOncePerValueWhateverItsPieces)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
    {
        text += static_cast<char>('a' + i % 26);
    }
    const struct
    {
        std::string m_text;
        bool m_isMadeText;
        int m_made;
    } cases[] = {
        // Cut: made once, its later pieces from the kept text.
        {text, true, 1},
        // Fits the first piece: made once, nothing kept.
        {text.substr(0, 100), true, 1},
        // The data store's own bytes are read piece by piece.
        {text, false, 4},
    };
    for (const auto& c : cases)
    {
        HeldCellText held;
        int made = 0;
        EXPECT_EQ(c.m_text, ReadInPieces(held, c.m_text, c.m_isMadeText, made)) << c.m_text.size();
        EXPECT_EQ(c.m_made, made) << c.m_text.size() << (c.m_isMadeText ? " made" : " own");
        // A value read again from offset 0 starts afresh.
        made = 0;
        EXPECT_EQ(c.m_text, ReadInPieces(held, c.m_text, c.m_isMadeText, made));
        EXPECT_EQ(c.m_made, made);
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
