#pragma once

#include <cstdint>
#include <vector>

#include "DSI/Client/DSIMetadataColumn.h"
#include "DSI/Client/DSIMetadataColumns.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/IMetadataFilter.h"
#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace DSI {

// The result of a catalog call: a forward-only result over a metadata
// source that applies the call's filters row by row and serves each column
// by its tag (or NULL for a column the data store does not supply).
class DSIMetadataResult : public IResult
{
public:
    // Takes the source and the contents of both vectors (left empty). With
    // applyFilters the source may first take the filters it applies itself.
    // The table id only decides which columns ODBC defines as never NULL.
    // Throws DSIException "MetadataSourceNotFound" for a null source.
    DSIMetadataResult(int32_t tableId, Support::AutoPtr<DSIMetadataSource> source,
                      Support::AutoVector<DSIMetadataColumn>& columnDefinitions,
                      Support::AutoVector<IMetadataFilter>& filters, Support::ILogger* log,
                      bool applyFilters);
    ~DSIMetadataResult() override;

    DSIMetadataResult(const DSIMetadataResult&) = delete;
    DSIMetadataResult& operator=(const DSIMetadataResult&) = delete;

    // Throws DSIException "FuncNotSupported".
    int64_t BulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t column, bool needed) override;
    bool IsDataNeeded(uint16_t column) override;
    // Throws BadColumnException "InvalidColumnNum" past the last column.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // Throws DSIException "CellmarkingNotSupported".
    void MarkCell(uint16_t column) override;
    int32_t GetResultType() override { return RESULT_TYPE_RESULT_SET; }
    bool HasRowCount() override { return false; }
    int64_t GetRowCount() override { return m_rowCount; }
    IColumns* GetSelectColumns() override { return m_selectColumns.Get(); }
    bool IsOptionalFeatureSupported() override { return false; }
    // Only forward-only; throws DSIException "CursorTypeNotSupported".
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t) override {}
    bool Move(int32_t direction, int64_t offset) override;

    // Makes the ASC_OR_DESC column (number 9) NULL on every row.
    void SetNullAscOrDesc(bool isNull) noexcept { m_nullAscOrDesc = isNull; }

protected:
    // Kind 201 is NULL; any other kind throws DSIException
    // "InvalidDerivedColumnID".
    virtual bool RetrieveDerivedColumnData(int32_t columnKind, Support::SqlData* data, int64_t offset,
                                           int64_t maxSize);

private:
    bool PassesFilters();
    // The value a column that ODBC defines as never NULL takes when the
    // source has none.
    bool RetrieveDefault(const DSIMetadataColumn& column, Support::SqlData* data, int64_t offset,
                         int64_t maxSize);

    // Destroyed in reverse order: the select columns, the filters, the
    // definitions, the source, then the source's custom columns.
    Support::AutoVector<DSIMetadataColumn> m_customColumns;
    Support::AutoPtr<DSIMetadataSource> m_source;
    Support::AutoVector<DSIMetadataColumn> m_columnDefinitions;
    Support::AutoVector<IMetadataFilter> m_filters;
    Support::AutoPtr<DSIMetadataColumns> m_selectColumns;
    std::vector<unsigned char> m_dataNeeded;
    int64_t m_rowCount;
    int32_t m_tableId;
    bool m_nullAscOrDesc;
    bool m_applyFilters;
};

} // namespace DSI
} // namespace Orvel
