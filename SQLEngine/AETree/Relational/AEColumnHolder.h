#pragma once

#include "DSI/IColumn.h"
#include "Support/BlockCache.h"

namespace Orvel {
namespace SQLEngine {

// Shows a result column of a query operation in a result-set column list:
// every operation goes to the wrapped column, which the holder does not own.
// Every table node makes one per column, and clones make them again.
class AEColumnHolder : public DSI::IColumn, public Support::BlockCached
{
public:
    explicit AEColumnHolder(DSI::IColumn* column) : m_column(column) {}

    void SetColumn(DSI::IColumn* column) noexcept { m_column = column; }

    uint64_t GetColumnSize() override { return m_column->GetColumnSize(); }
    int32_t GetSearchable() override { return m_column->GetSearchable(); }
    void GetLabel(Support::orvel_wstring& label) override { m_column->GetLabel(label); }
    void GetName(Support::orvel_wstring& name) override { m_column->GetName(name); }
    void GetBaseColumnName(Support::orvel_wstring& name) override { m_column->GetBaseColumnName(name); }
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
};

} // namespace SQLEngine
} // namespace Orvel
