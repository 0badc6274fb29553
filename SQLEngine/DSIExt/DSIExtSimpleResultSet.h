#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IBookmarkable.h"
#include "SQLEngine/DSIExt/DSIExtDataNeededFlags.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"

namespace Orvel {
namespace SQLEngine {

// The base of a forward-only table: everything a simple store cannot do
// fails with a precise error, the data-needed flags and the row position are
// kept here, and a bookmark source is followed when the engine sets one.
//
// A data store supplies RetrieveData, HasRowCount, GetRowCount,
// GetSelectColumns, GetCatalogName, GetSchemaName, GetTableName,
// DoCloseCursor, DoReset and MoveToNextRow.
class DSIExtSimpleResultSet : public DSIExtResultSet, public DSI::IBookmarkable
{
public:
    DSIExtSimpleResultSet() = default;

    // SEInvalidOperationException naming the operation.
    int64_t BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override;
    void AppendRow() override;
    void CreateIndex(const Support::orvel_wstring& indexName,
                     Support::AutoVector<DSIExtIndexColumn>& indexColumns,
                     const Support::orvel_wstring& qualifier, bool isUnique) override;
    void DeleteRow() override;
    void DropIndex(DSIExtIndexMetadata* index) override;
    Support::AutoPtr<DSIExtIndex> OpenIndex(DSIExtIndexMetadata* index) override;
    bool ResolveColumn(const Support::orvel_wstring& columnName, uint16_t& columnNumber) override;
    bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset, bool isDefault) override;
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

    uint32_t GetBookmarkSize() override { return 0; }
    bool IsBookmarkable() override { return false; }
    void MarkCell(uint16_t) override {}
    int32_t GetResultType() override { return DSI::RESULT_TYPE_RESULT_SET; }
    bool IsOptionalFeatureSupported() override { return false; }
    // Only forward-only; DSIException "CursorTypeNotSupported" otherwise.
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t) override {}
    void OnStartDMLBatch(int32_t, int64_t) override {}
    void OnFinishDMLBatch() override {}
    void OnStartRowUpdate() override {}
    void OnFinishRowUpdate() override {}
    IIndexMetadataList* GetIndexMetadataList() override { return &m_indexMetadataList; }

    // Row position -1, bookmark source cleared, then DoCloseCursor.
    void CloseCursor() override;
    // Grows the flags to the column (new entries false), then sets it.
    void SetDataNeeded(uint16_t column, bool needed) override;
    // False beyond the flags set so far.
    bool IsDataNeeded(uint16_t column) override;
    // Only the next row (direction 2); DSIException
    // "ResultSetTraverseDirNotSupported" otherwise. With a bookmark source,
    // the first of its bookmarks that still lands on a row.
    bool Move(int32_t direction, int64_t offset) override;
    // Rewinds the bookmark source, or DoReset without one; row position -1.
    void Reset() override;
    // A source on a table without bookmarks (size 0) is refused with
    // SEInvalidOperationException; null clears it.
    void SetBookmarkSource(DSIExtBookmarkSource* bookmarkSource) override;

    // -1 before the first row; counts every Move, successful or not.
    int64_t GetRowPosition() const noexcept { return m_rowPosition; }

protected:
    DSIExtBookmarkSource* GetBookmarkSource() const noexcept { return m_bookmarkSource; }

private:
    int64_t m_rowPosition = -1;
    DSIExtDataNeededFlags m_dataNeeded;
    DSIExtIndexMetadataList m_indexMetadataList;
    DSIExtBookmarkSource* m_bookmarkSource = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
