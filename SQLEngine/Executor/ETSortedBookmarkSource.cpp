#include "SQLEngine/Executor/ETSortedBookmarkSource.h"

#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// The runs merged at once: the store's swap parameter.
constexpr uint64_t MERGE_FAN_IN_LIMIT = 256;

} // namespace

ETSortedBookmarkSource::ETSortedBookmarkSource(Support::AutoPtr<ETBookmarkSource> child,
                                               const std::atomic<bool>* cancelFlag)
    : ETCachedBookmarkSource(std::move(child)), m_cancelFlag(cancelFlag),
      m_keySet(new ETKeySet(GetComparator(), GetCellOffset()))
{}

ETSortedBookmarkSource::~ETSortedBookmarkSource() {}

void ETSortedBookmarkSource::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSortedBookmarkSource(this);
}

Support::orvel_wstring ETSortedBookmarkSource::GetLogString() const
{
    return Support::orvel_wstring(u"ETSortedBookmarkSource");
}

void ETSortedBookmarkSource::OnFilled()
{
    SortRunMerger merger(*m_keySet, MERGE_FAN_IN_LIMIT, m_cancelFlag);
    merger.Run(GetStore());
    // A cancel may end the merge early with the bookmarks partly ordered:
    // they must not be handed on as sorted.
    if (nullptr != m_cancelFlag)
    {
        CheckOperationCanceled(m_cancelFlag->load());
    }
}

} // namespace SQLEngine
} // namespace Orvel
