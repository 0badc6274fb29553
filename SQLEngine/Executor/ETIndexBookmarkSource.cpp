/*
 * Turns a read over an index into a stream of table bookmarks. Open readies the index node and the
 * screening condition, each move steps the index until an entry passes and then keeps that entry's
 * table bookmark, and Reset seeks again and tells whether the stream may have changed. The current
 * bookmark is null before the first move, after the end, and after Close or Reset.
 */
#include "SQLEngine/Executor/ETIndexBookmarkSource.h"

#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETIndexBookmarkSource.cpp";
constexpr uint32_t CURSOR_TYPE_FORWARD_ONLY = 0;

IBookmarkComparator* ComparatorOf(const Support::AutoPtr<ETIndex>& index)
{
    // Runs while the base class is being initialized, before m_index exists, so a null index has
    // to be caught here; the constructor's body would be too late.
    if (index.IsNull())
    {
        ETNode::RaiseInvalidArgument("ETIndexBookmarkSource", SOURCE_UNIT, __LINE__);
    }
    return index->GetIndex()->GetBookmarkComparator();
}

} // namespace

ETIndexBookmarkSource::ETIndexBookmarkSource(Support::AutoPtr<ETIndex> index,
                                             Support::AutoPtr<ETScreeningPredicate> screening)
    : ETBookmarkSource(ComparatorOf(index)), m_index(std::move(index)), m_screening(std::move(screening))
{
    if (!m_index->GetIndex()->ProvidesTableBookmarks())
    {
        RaiseInvalidArgument("ETIndexBookmarkSource", SOURCE_UNIT, __LINE__);
    }
}

ETIndexBookmarkSource::~ETIndexBookmarkSource() {}

void ETIndexBookmarkSource::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitIndexBookmarkSource(this);
}

ETNode* ETIndexBookmarkSource::GetChild(uint64_t index)
{
    if (0 == index)
    {
        return m_index.Get();
    }
    // Child 1 without a screening predicate raises just as child 2 does, in step with
    // GetChildCount.
    if ((1 != index) || m_screening.IsNull())
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_screening->GetCondition();
}

Support::orvel_wstring ETIndexBookmarkSource::GetLogString() const
{
    return Support::orvel_wstring(u"ETIndexBookmarkSource");
}

void ETIndexBookmarkSource::Open()
{
    m_index->Open(CURSOR_TYPE_FORWARD_ONLY);
    if (!m_screening.IsNull())
    {
        m_screening->GetCondition()->Open();
    }
}

void ETIndexBookmarkSource::Close()
{
    m_index->Close();
    if (!m_screening.IsNull())
    {
        m_screening->GetCondition()->Close();
    }
    m_current = nullptr;
}

bool ETIndexBookmarkSource::IsSorted()
{
    DSIExtIndex* index = m_index->GetIndex();
    DSIExtIndexMetadata* metadata = index->GetMetadata();
    // Either side can deny the order, and an index without a description counts as unsorted.
    return (nullptr != metadata) && metadata->KeepsBookmarkOrder() && index->KeepsBookmarkOrder();
}

bool ETIndexBookmarkSource::MoveToNextBookmark()
{
    const ETMoveRequest next;
    while (true)
    {
        // Stepped directly: the index's rows are not the consumer's rows, so
        // its listeners are not told.
        if (!m_index->DoMove(next))
        {
            m_current = nullptr;
            return false;
        }
        // A rejected entry leads to another step within the same call: if entries 1 and 2 fail and
        // 3 passes, one call steps three times and stops on 3.
        if (m_screening.IsNull() || (ET_TRUE == m_screening->GetCondition()->Evaluate()))
        {
            break;
        }
    }
    // Only the pointer is kept; the bookmark's bytes are not copied here.
    m_current = m_index->GetIndex()->GetTableBookmark();
    return true;
}

bool ETIndexBookmarkSource::Reset()
{
    const bool isChanged = m_index->ResetSeek();
    bool isInvalidated = false;
    if (!m_screening.IsNull())
    {
        m_screening->GetCondition()->Reset();
        // Read before it is cleared, so one change of the inputs is reported by one Reset and not
        // again by the next.
        isInvalidated = m_screening->IsInvalidated();
        m_screening->SetInvalidated(false);
    }
    m_current = nullptr;
    // Combined only after both parts have run; calling them inside the || would skip resetting the
    // condition whenever the seek had changed.
    return isChanged || isInvalidated;
}

} // namespace SQLEngine
} // namespace Orvel
