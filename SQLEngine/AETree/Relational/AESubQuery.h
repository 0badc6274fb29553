#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A query expression used as a derived table of a FROM clause or inside a
// predicate; named like an aliased table (empty catalog and schema).
class AESubQuery
    : public AEUnaryExprT<AENamedRelationalExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    // The operand is required.
    AESubQuery(Support::AutoPtr<AERelationalExpr> operand, const Support::orvel_wstring& name,
               bool isCorrelated, bool isDerivedTable);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SUBQUERY; }
    // "AESubQuery: " and the name.
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESubQuery, GetAsSubQuery)

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetBaseColumn(uint16_t columnNumber) override;
    void SetDataNeeded(uint16_t columnNumber, bool isNeeded) override;
    // Uncorrelated: the whole operand is rescanned; correlated: every table
    // below it.
    void MarkRepeatedScans() override;
    void GetCatalogName(Support::orvel_wstring& catalogName) override { catalogName = u""; }
    void GetSchemaName(Support::orvel_wstring& schemaName) override { schemaName = u""; }
    void GetTableName(Support::orvel_wstring& tableName) override { tableName = GetCorrelationName(); }

    bool IsCorrelated() const noexcept { return m_isCorrelated; }
    bool IsDerivedTable() const noexcept { return m_isDerivedTable; }

protected:
    AESubQuery(const AESubQuery& other)
        : AEUnaryExprT(other), m_isCorrelated(other.m_isCorrelated), m_isDerivedTable(other.m_isDerivedTable)
    {}

private:
    bool m_isCorrelated;
    bool m_isDerivedTable;
};

} // namespace SQLEngine
} // namespace Orvel
