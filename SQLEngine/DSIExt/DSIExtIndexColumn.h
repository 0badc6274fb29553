#pragma once

#include <cstdint>

#include "DSI/IColumn.h"

namespace Orvel {
namespace SQLEngine {

// Sort orders of a key column.
constexpr int32_t INDEX_COLUMN_ASCENDING = 0;
constexpr int32_t INDEX_COLUMN_DESCENDING = 1;
constexpr int32_t INDEX_COLUMN_NO_ORDER = 2;

// A table column as a column of an index: every IColumn operation goes to
// the wrapped column; the sort order is the key's (0 ascending, 2 none, any
// other value descending).
class DSIExtIndexColumn : public DSI::IColumn
{
public:
    // The column stays its owner's.
    DSIExtIndexColumn(DSI::IColumn* column, int32_t sortOrder) : m_column(column), m_sortOrder(sortOrder) {}

    int32_t GetSortOrder() const noexcept { return m_sortOrder; }

    uint64_t GetColumnSize() override { return m_column->GetColumnSize(); }
    int32_t GetSearchable() override { return m_column->GetSearchable(); }
    void GetLabel(Support::orvel_wstring& label) override { m_column->GetLabel(label); }
    void GetName(Support::orvel_wstring& name) override { m_column->GetName(name); }
    void GetTableName(Support::orvel_wstring& tableName) override { m_column->GetTableName(tableName); }
    void GetCatalogName(Support::orvel_wstring& catalogName) override
    {
        m_column->GetCatalogName(catalogName);
    }
    void GetSchemaName(Support::orvel_wstring& schemaName) override { m_column->GetSchemaName(schemaName); }
    Support::SqlTypeMetadata* GetMetadata() override { return m_column->GetMetadata(); }
    DSI::DSIColumnMetadata* GetColumnMetadata() override { return m_column->GetColumnMetadata(); }
    int32_t GetUpdatable() override { return m_column->GetUpdatable(); }
    void LogColumn(Support::ILogger* logger) override { m_column->LogColumn(logger); }
    bool IsAutoUnique() override { return m_column->IsAutoUnique(); }
    bool IsCaseSensitive() override { return m_column->IsCaseSensitive(); }
    int32_t IsNullable() override { return m_column->IsNullable(); }
    bool IsUnnamed() override { return m_column->IsUnnamed(); }
    bool IsReservedFlagSet() override { return m_column->IsReservedFlagSet(); }
    int32_t GetCollatingCoercibility() override { return m_column->GetCollatingCoercibility(); }
    Support::SharedPtr<DSI::ICollation> GetCollation() override { return m_column->GetCollation(); }

private:
    DSI::IColumn* m_column;
    int32_t m_sortOrder;
};

} // namespace SQLEngine
} // namespace Orvel
