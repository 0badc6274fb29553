/*
 * Reads two inputs one after the other as a single relation. One flag, m_isReadingLeft, tells
 * which input holds the current row, and column access, data retrieval and bookmarks follow it.
 * Open and Reset point it at the left input, a move that the left input refuses turns it to the
 * right, and a successful jump to a bookmark sets it to the side named there.
 */
#include "SQLEngine/Executor/ETree/Relational/ETUnionAll.h"

#include <algorithm>
#include <cstring>

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETUnionAll.cpp";
constexpr unsigned char LEFT_SIDE = 0;
constexpr unsigned char RIGHT_SIDE = 1;
// The side byte must fit beside the larger bookmark.
constexpr uint32_t MAX_SIDE_BOOKMARK = 0xFFFE;

} // namespace

ETUnionAll::ETUnionAll(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right)
    : ETBinaryRelationalExpr(std::move(left), std::move(right))
{
    const uint32_t leftSize = GetLeftOperand()->GetBookmarkSize();
    const uint32_t rightSize = GetRightOperand()->GetBookmarkSize();
    // Bookmarks need both sides to have them; otherwise the size stays 0, which GetBookmark and
    // GotoBookmark refuse. Sizes 8 and 4 give 9: eight bytes for the larger bookmark and one for
    // the side.
    if ((0 != leftSize) && (0 != rightSize))
    {
        const uint32_t larger = std::max(leftSize, rightSize);
        if (larger > MAX_SIDE_BOOKMARK)
        {
            RaiseInvalidArgument("ETUnionAll", SOURCE_UNIT, __LINE__);
        }
        m_bookmarkSize = static_cast<uint16_t>(larger + 1);
    }
}

void ETUnionAll::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitUnionAll(this);
}

Support::orvel_wstring ETUnionAll::GetLogString() const
{
    return Support::orvel_wstring(u"ETUnionAll");
}

void ETUnionAll::Open(uint32_t cursorType)
{
    GetLeftOperand()->Open(cursorType);
    GetRightOperand()->Open(cursorType);
    m_isReadingLeft = true;
}

void ETUnionAll::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->Close();
}

void ETUnionAll::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->Reset();
    m_isReadingLeft = true;
}

int64_t ETUnionAll::GetRowCount()
{
    const int64_t left = GetLeftOperand()->GetRowCount();
    const int64_t right = GetRightOperand()->GetRowCount();
    // Without this check, 3 known rows and an unknown side of -1 would add up to a believable 2.
    if ((left < 0) || (right < 0))
    {
        return -1;
    }
    return left + right;
}

bool ETUnionAll::DoMove(const ETMoveRequest& request)
{
    if (m_isReadingLeft)
    {
        if (GetLeftOperand()->Move(request))
        {
            return true;
        }
        // The same request goes on to the right input, so no row is lost at the change: with 2
        // rows on the left, the third NEXT returns the right input's first row. Later moves skip
        // the left input while the flag stays false.
        m_isReadingLeft = false;
    }
    return GetRightOperand()->Move(request);
}

void ETUnionAll::GetBookmark(unsigned char* bookmark)
{
    if (0 == m_bookmarkSize)
    {
        RaiseInvalidOperation("GetBookmark", SOURCE_UNIT, __LINE__);
    }
    // The side writes its own size; the bytes up to the side byte are zero.
    std::memset(bookmark, 0, m_bookmarkSize);
    CurrentSide()->GetBookmark(bookmark);
    bookmark[m_bookmarkSize - 1] = m_isReadingLeft ? LEFT_SIDE : RIGHT_SIDE;
}

bool ETUnionAll::GotoBookmark(const unsigned char* bookmark)
{
    if (0 == m_bookmarkSize)
    {
        RaiseInvalidOperation("GotoBookmark", SOURCE_UNIT, __LINE__);
    }
    // The side's own bytes start at the front, so the whole bookmark can be handed to it. The flag
    // changes after the jump succeeds; a failed one leaves the current side as it was.
    switch (bookmark[m_bookmarkSize - 1])
    {
    case LEFT_SIDE:
        if (!GetLeftOperand()->GotoBookmark(bookmark))
        {
            return false;
        }
        m_isReadingLeft = true;
        return true;
    case RIGHT_SIDE:
        if (!GetRightOperand()->GotoBookmark(bookmark))
        {
            return false;
        }
        m_isReadingLeft = false;
        return true;
    default:
        RaiseInvalidArgument("GotoBookmark", SOURCE_UNIT, __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
