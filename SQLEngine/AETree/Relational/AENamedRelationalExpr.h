#pragma once

#include <vector>

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AERenamedColumn.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

// A relational expression that SQL text can name: a table, a derived table
// or the dummy table of a query without FROM. It carries the correlation name
// and an optional derived column list, and resolves (qualified) column names
// against its columns. A copy keeps the name but not the derived columns.
class AENamedRelationalExpr : public AERelationalExpr
{
public:
    bool IsNamedRelationalExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AENamedRelationalExpr, GetAsNamedRelationalExpr)

    // The names that qualify the expression's columns.
    virtual void GetCatalogName(Support::orvel_wstring& catalogName) = 0;
    virtual void GetSchemaName(Support::orvel_wstring& schemaName) = 0;
    virtual void GetTableName(Support::orvel_wstring& tableName) = 0;
    // The column before any derived name is applied.
    virtual DSI::IColumn* GetBaseColumn(uint16_t columnNumber) = 0;

    // The derived column when derived names exist, else the base column.
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    // Whether the reference names a column of this expression (filling the
    // record); a qualified reference to a missing column of a matching
    // expression is "ColumnNotFound" (42S22).
    bool FindQColumn(const AEColumnName& name, bool caseSensitive, AEColumnInfo& columnInfo) override;

    // Whether the table qualifier (its table part required) denotes this
    // expression; missing qualifier parts match anything.
    bool MatchesName(const AEColumnName& qualifier, bool caseSensitive);
    // AS x (c1, c2 ...): one name per column, no name twice.
    void SetDerivedColumnList(const std::vector<Support::orvel_wstring>& names, bool caseSensitive);
    // Takes over the source's correlation name and its derived names through
    // the column map (entry i: the source column whose name column i takes).
    void ApplyNamesFrom(AENamedRelationalExpr* source, const std::vector<uint16_t>& columnMap);

    const Support::orvel_wstring& GetCorrelationName() const noexcept { return m_name; }
    void SetCorrelationName(const Support::orvel_wstring& name) { m_name = name; }
    bool HasDerivedColumns() const noexcept { return !m_derivedColumns.empty(); }

protected:
    AENamedRelationalExpr() = default;
    AENamedRelationalExpr(const AENamedRelationalExpr& other) : AERelationalExpr(other), m_name(other.m_name)
    {}

private:
    Support::orvel_wstring m_name;
    Support::AutoVector<AERenamedColumn> m_derivedColumns;
};

} // namespace SQLEngine
} // namespace Orvel
