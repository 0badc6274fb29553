/*
 * Default refusals for deleting a row, writing a cell and reading a bookmark: each throws
 * SEInvalidOperationException with the operation's name.
 */
#include "SQLEngine/DSIExt/DSIExtIndex.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtIndex.cpp";

} // namespace

void DSIExtIndex::DeleteRow()
{
    throw SEInvalidOperationException("DeleteRow", SOURCE_UNIT, __LINE__);
}

bool DSIExtIndex::WriteData(uint16_t, Support::SqlData*, int64_t, bool)
{
    throw SEInvalidOperationException("WriteData", SOURCE_UNIT, __LINE__);
}

// An index whose ProvidesTableBookmarks answers true must override this too.
const unsigned char* DSIExtIndex::GetTableBookmark()
{
    throw SEInvalidOperationException("GetTableBookmark", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
