/*
 * Gives a forward-only table its default behaviour: unsupported operations throw, while Move,
 * Reset and CloseCursor keep the row position and choose where rows come from. Without a bookmark
 * source, the data store's MoveToNextRow and DoReset drive the cursor; with one, its bookmarks are
 * followed through GotoBookmark instead. A class that accepts sources has to override both
 * GetBookmarkSize and GotoBookmark, since the versions here rule them out.
 */
#include "SQLEngine/DSIExt/DSIExtSimpleResultSet.h"

#include "DSI/DSIErrors.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtBookmarkSource.h"
#include "SQLEngine/DSIExt/DSIExtIndex.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Names reported in the exceptions: OpenIndex and SetBookmarkSource give this class's own, the
// other refused operations the base's.
const char* const RESULT_SET_UNIT = "DSIExtResultSet";
const char* const SIMPLE_RESULT_SET_UNIT = "DSIExtSimpleResultSet";

} // namespace

int64_t DSIExtSimpleResultSet::BulkFetch(int64_t, std::vector<DSI::IBlockColumnConverter*>&)
{
    throw SEInvalidOperationException("BulkFetch", RESULT_SET_UNIT, __LINE__);
}

void DSIExtSimpleResultSet::AppendRow()
{
    throw SEInvalidOperationException("AppendRow", RESULT_SET_UNIT, __LINE__);
}

void DSIExtSimpleResultSet::CreateIndex(const orvel_wstring&, AutoVector<DSIExtIndexColumn>&,
                                        const orvel_wstring&, bool)
{
    throw SEInvalidOperationException("CreateIndex", RESULT_SET_UNIT, __LINE__);
}

void DSIExtSimpleResultSet::DeleteRow()
{
    throw SEInvalidOperationException("DeleteRow", RESULT_SET_UNIT, __LINE__);
}

void DSIExtSimpleResultSet::DropIndex(DSIExtIndexMetadata*)
{
    throw SEInvalidOperationException("DropIndex", RESULT_SET_UNIT, __LINE__);
}

AutoPtr<DSIExtIndex> DSIExtSimpleResultSet::OpenIndex(DSIExtIndexMetadata*)
{
    throw SEInvalidOperationException("OpenIndex", SIMPLE_RESULT_SET_UNIT, __LINE__);
}

bool DSIExtSimpleResultSet::ResolveColumn(const orvel_wstring&, uint16_t&)
{
    throw SEInvalidOperationException("ResolveColumn", RESULT_SET_UNIT, __LINE__);
}

bool DSIExtSimpleResultSet::WriteData(uint16_t, SqlData*, int64_t, bool)
{
    throw SEInvalidOperationException("WriteData", RESULT_SET_UNIT, __LINE__);
}

void DSIExtSimpleResultSet::GetBookmark(unsigned char*)
{
    throw SEInvalidOperationException("GetBookmark", RESULT_SET_UNIT, __LINE__);
}

bool DSIExtSimpleResultSet::GotoBookmark(const unsigned char*)
{
    throw SEInvalidOperationException("GotoBookmark", RESULT_SET_UNIT, __LINE__);
}

void DSIExtSimpleResultSet::SetCursorType(int32_t cursorType)
{
    if (DSI::CURSOR_TYPE_FORWARD_ONLY != cursorType)
    {
        DSI::RaiseCursorTypeNotSupported(cursorType);
    }
}

void DSIExtSimpleResultSet::CloseCursor()
{
    // Cleared before the hook runs, so DoCloseCursor already sees position -1 and no source, and
    // both stay cleared if it throws.
    m_rowPosition = -1;
    m_bookmarkSource = nullptr;
    DoCloseCursor();
}

void DSIExtSimpleResultSet::SetDataNeeded(uint16_t column, bool needed)
{
    m_dataNeeded.Set(column, needed);
}

bool DSIExtSimpleResultSet::IsDataNeeded(uint16_t column)
{
    return m_dataNeeded.Get(column);
}

bool DSIExtSimpleResultSet::Move(int32_t direction, int64_t)
{
    if (DSI::DIRECTION_NEXT != direction)
    {
        DSI::RaiseTraverseDirectionNotSupported(direction);
    }
    // Counted after the direction check, so a refused direction leaves the position alone. One
    // call counts once however many bookmarks it passes over: from -1, skipping two and landing on
    // the third gives 0.
    ++m_rowPosition;
    if (nullptr == m_bookmarkSource)
    {
        return MoveToNextRow();
    }
    // Bookmarks of rows that no longer exist are passed over.
    while (m_bookmarkSource->MoveToNextBookmark())
    {
        if (GotoBookmark(m_bookmarkSource->GetBookmark()))
        {
            return true;
        }
    }
    return false;
}

void DSIExtSimpleResultSet::Reset()
{
    // With a source only the source is rewound, and DoReset is not called: the next Move places
    // the table by bookmark, not by its own scan.
    if (nullptr != m_bookmarkSource)
    {
        m_bookmarkSource->Reset();
    }
    else
    {
        DoReset();
    }
    m_rowPosition = -1;
}

void DSIExtSimpleResultSet::SetBookmarkSource(DSIExtBookmarkSource* bookmarkSource)
{
    // Null skips the size test, so a source can be cleared on a table without bookmarks too. A
    // refused source leaves the current one in place.
    if ((nullptr != bookmarkSource) && (0 == GetBookmarkSize()))
    {
        throw SEInvalidOperationException("SetBookmarkSource", SIMPLE_RESULT_SET_UNIT, __LINE__);
    }
    m_bookmarkSource = bookmarkSource;
}

} // namespace SQLEngine
} // namespace Orvel
