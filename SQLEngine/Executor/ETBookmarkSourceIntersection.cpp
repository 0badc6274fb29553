/*
 * Walks two ascending bookmark sources side by side and yields the bookmarks they share. The set
 * operation base holds the operands, wraps an unsorted one in a sorting source and keeps a
 * look-ahead: Open and Reset put each operand on its first candidate and record whether it has
 * one. MoveToNextBookmark then drops the smaller candidate until two are equal. Open has to come
 * before the first move, because until then both flags are false and the walk looks finished.
 */
#include "SQLEngine/Executor/ETBookmarkSourceIntersection.h"

#include "SQLEngine/Executor/ETSortedBookmarkSource.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETBookmarkSourceIntersection.cpp";

// Runs in the base class initialiser, ahead of the constructor body, so a missing first operand
// has to be reported here before its comparator is asked for.
IBookmarkComparator* ComparatorOf(const Support::AutoPtr<ETBookmarkSource>& first)
{
    if (first.IsNull())
    {
        ETNode::RaiseInvalidArgument("ETBookmarkSourceSetOperation", SOURCE_UNIT, __LINE__);
    }
    return first->GetComparator();
}

// The operand itself when it yields ascending bookmarks, else a sorted copy.
Support::AutoPtr<ETBookmarkSource> Sorted(Support::AutoPtr<ETBookmarkSource> operand,
                                          const std::atomic<bool>* cancelFlag)
{
    if (operand->IsSorted())
    {
        return operand;
    }
    return Support::AutoPtr<ETBookmarkSource>(new ETSortedBookmarkSource(std::move(operand), cancelFlag));
}

} // namespace

ETBookmarkSourceSetOperation::ETBookmarkSourceSetOperation(Support::AutoPtr<ETBookmarkSource> first,
                                                           Support::AutoPtr<ETBookmarkSource> second,
                                                           const std::atomic<bool>* cancelFlag)
    : ETBookmarkSource(ComparatorOf(first))
{
    // These checks read both operands, so they must stay above the moves that hand the operands
    // over to Sorted.
    if (second.IsNull() ||
        (first->GetComparator()->GetBookmarkSize() != second->GetComparator()->GetBookmarkSize()))
    {
        RaiseInvalidArgument("ETBookmarkSourceSetOperation", SOURCE_UNIT, __LINE__);
    }
    m_first = Sorted(std::move(first), cancelFlag);
    m_second = Sorted(std::move(second), cancelFlag);
}

ETNode* ETBookmarkSourceSetOperation::GetChild(uint64_t index)
{
    if (index > 1)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return (0 == index) ? m_first.Get() : m_second.Get();
}

void ETBookmarkSourceSetOperation::Open()
{
    m_first->Open();
    m_second->Open();
    m_firstHasBookmark = m_first->MoveToNextBookmark();
    m_secondHasBookmark = m_second->MoveToNextBookmark();
    // Makes the first MoveToNextBookmark compare the candidates just fetched; advancing again
    // would lose the first bookmark of each operand.
    m_state = STATE_POSITIONED;
    m_current = nullptr;
}

void ETBookmarkSourceSetOperation::Close()
{
    m_first->Close();
    m_second->Close();
    // With both flags false, a move after Close answers false without touching the closed
    // operands.
    m_firstHasBookmark = false;
    m_secondHasBookmark = false;
    m_state = STATE_POSITIONED;
    m_current = nullptr;
}

bool ETBookmarkSourceSetOperation::Reset()
{
    // Both are reset: each must start again, whatever the other reports.
    const bool isFirstChanged = m_first->Reset();
    const bool isSecondChanged = m_second->Reset();
    m_firstHasBookmark = m_first->MoveToNextBookmark();
    m_secondHasBookmark = m_second->MoveToNextBookmark();
    m_state = STATE_POSITIONED;
    m_current = nullptr;
    return isFirstChanged || isSecondChanged;
}

ETBookmarkSourceIntersection::ETBookmarkSourceIntersection(Support::AutoPtr<ETBookmarkSource> first,
                                                           Support::AutoPtr<ETBookmarkSource> second,
                                                           const std::atomic<bool>* cancelFlag)
    : ETBookmarkSourceSetOperation(std::move(first), std::move(second), cancelFlag)
{}

void ETBookmarkSourceIntersection::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitBookmarkSourceIntersection(this);
}

Support::orvel_wstring ETBookmarkSourceIntersection::GetLogString() const
{
    return Support::orvel_wstring(u"ETBookmarkSourceIntersection");
}

bool ETBookmarkSourceIntersection::MoveToNextBookmark()
{
    // After a match both operands still stand on the yielded bookmark, so both step past it, which
    // pairs duplicates one to one. With 3, 3, 5 and 3, 5, 5 the first call yields 3; the next
    // compares 3 with 5, drops the 3 and yields 5; then the first operand ends and the answer is
    // false.
    if (STATE_POSITIONED != m_state)
    {
        m_firstHasBookmark = m_first->MoveToNextBookmark();
        m_secondHasBookmark = m_second->MoveToNextBookmark();
    }
    IBookmarkComparator* comparator = GetComparator();
    while (m_firstHasBookmark && m_secondHasBookmark)
    {
        const int32_t order = comparator->Compare(m_first->GetBookmark(), 0, m_second->GetBookmark(), 0);
        if (order < 0)
        {
            m_firstHasBookmark = m_first->MoveToNextBookmark();
        }
        else if (order > 0)
        {
            m_secondHasBookmark = m_second->MoveToNextBookmark();
        }
        else
        {
            // This is the first operand's own pointer, not a copy; that operand is not moved again
            // until the next call.
            m_current = m_first->GetBookmark();
            m_state = STATE_YIELDED;
            return true;
        }
    }
    m_current = nullptr;
    // Keeps further calls from moving the operands past their end: one flag stays false, so they
    // answer false until Open or Reset.
    m_state = STATE_POSITIONED;
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
