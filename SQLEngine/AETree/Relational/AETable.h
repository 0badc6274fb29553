#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A table of the data store in an AE tree: the only way from a tree to the
// data store's DSIExtResultSet. Its columns are holders over the table's
// columns, so column pointers handed out stay valid when the table is
// replaced by a pushed-down result.
class AETable : public AETerminalExprT<AENamedRelationalExpr>
{
public:
    // How a DML statement uses the table.
    static constexpr int32_t DML_READ = 0;
    static constexpr int32_t DML_UPDATE_TARGET = 1;
    static constexpr int32_t DML_DELETE_TARGET = 2;

    // A null table is refused; a table without column list is "InvalidAET".
    explicit AETable(Support::SharedPtr<DSIExtResultSet> table);
    // Takes the names of the expression it replaces and the record of a
    // sort passed down with it.
    AETable(Support::SharedPtr<DSIExtResultSet> table, AENamedRelationalExpr* namesFrom,
            int64_t pushedSortCode, const std::vector<uint16_t>& pushedSortColumns);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_TABLE; }
    // "AETable: " and the dotted name.
    Support::orvel_wstring GetLogString() const override;
    // Another table node denoting the same table.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AETable, GetAsTable)

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetBaseColumn(uint16_t columnNumber) override;
    IIndexMetadataList* GetIndexMetadataList() override;
    void SetDataNeeded(uint16_t columnNumber, bool isNeeded) override;
    // The correlation name when there is one (empty catalog and schema),
    // else the data store's names.
    void GetCatalogName(Support::orvel_wstring& catalogName) override;
    void GetSchemaName(Support::orvel_wstring& schemaName) override;
    void GetTableName(Support::orvel_wstring& tableName) override;

    Support::SharedPtr<DSIExtResultSet> GetTable() const { return m_table; }
    // Same column count required; the holders follow the new table.
    void ReplaceTable(Support::SharedPtr<DSIExtResultSet> table);
    void ApplyNamesFrom(AENamedRelationalExpr* source);
    // Only for an UPDATE target.
    void SetUpdatedColumns(const std::set<uint16_t>& columns);
    const std::set<uint16_t>& GetUpdatedColumns() const noexcept { return m_updatedColumns; }
    int32_t GetDmlUsage() const noexcept { return m_dmlUsage; }
    void SetDmlUsage(int32_t usage) noexcept { m_dmlUsage = usage; }
    int64_t GetPushedSortCode() const noexcept { return m_pushedSortCode; }
    const std::vector<uint16_t>& GetPushedSortColumns() const noexcept { return m_pushedSortColumns; }
    // The same table, schema and catalog names (aliases take part).
    bool IsSameTable(AETable* other);

protected:
    AETable(const AETable& other);

private:
    void BuildColumns();

    Support::SharedPtr<DSIExtResultSet> m_table;
    DSI::DSIResultSetColumns m_columns;
    std::set<uint16_t> m_updatedColumns;
    int32_t m_dmlUsage = DML_READ;
    int64_t m_pushedSortCode = -1;
    std::vector<uint16_t> m_pushedSortColumns;
};

// The table of a query without FROM: no columns and no names.
class AEDummyTable : public AETerminalExprT<AENamedRelationalExpr>
{
public:
    AEDummyTable() = default;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_DUMMY_TABLE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEDummyTable, GetAsDummyTable)

    uint16_t GetColumnCount() const override { return 0; }
    DSI::IColumn* GetBaseColumn(uint16_t) override { return nullptr; }
    void SetDataNeeded(uint16_t, bool) override {}
    void GetCatalogName(Support::orvel_wstring& catalogName) override
    {
        catalogName = Support::orvel_wstring();
    }
    void GetSchemaName(Support::orvel_wstring& schemaName) override { schemaName = Support::orvel_wstring(); }
    void GetTableName(Support::orvel_wstring& tableName) override { tableName = Support::orvel_wstring(); }

protected:
    AEDummyTable(const AEDummyTable& other) : AETerminalExprT<AENamedRelationalExpr>(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
