#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {

// A column made of a type description and a column-metadata record, both
// owned; every attribute comes from the record.
class DSIColumn : public IColumn
{
public:
    // Takes ownership of both. Throws InvalidArgumentException when a part is
    // missing or the record has no collation; the caller then still owns both.
    DSIColumn(Support::SqlTypeMetadata* metadata, DSIColumnMetadata* columnMetadata);
    // Takes both out of the owners; they are deleted when it throws.
    DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata> metadata,
              Support::AutoPtr<DSIColumnMetadata> columnMetadata);

    ~DSIColumn() override;

    DSIColumn(const DSIColumn&) = delete;
    DSIColumn& operator=(const DSIColumn&) = delete;

    uint64_t GetColumnSize() override;
    int32_t GetSearchable() override;
    void GetLabel(Support::orvel_wstring& label) override;
    void GetName(Support::orvel_wstring& name) override;
    void GetBaseColumnName(Support::orvel_wstring& name) override;
    void GetTableName(Support::orvel_wstring& tableName) override;
    void GetCatalogName(Support::orvel_wstring& catalogName) override;
    void GetSchemaName(Support::orvel_wstring& schemaName) override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSIColumnMetadata* GetColumnMetadata() override;
    int32_t GetUpdatable() override;
    void LogColumn(Support::ILogger* logger) override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    int32_t IsNullable() override;
    bool IsUnnamed() override;
    bool IsReservedFlagSet() override;
    int32_t GetCollatingCoercibility() override;
    Support::SharedPtr<ICollation> GetCollation() override;

private:
    // Both parts present and a collation in the record.
    static void CheckParts(const Support::SqlTypeMetadata* metadata, const DSIColumnMetadata* columnMetadata,
                           int line);

    Support::SqlTypeMetadata* m_metadata;
    DSIColumnMetadata* m_columnMetadata;
};

} // namespace DSI
} // namespace Orvel
