/*
 * Holds the index name and the table of a DROP INDEX statement, both set in the constructor and
 * only read afterwards. Cloning copies the name and shares the table object.
 */
#pragma once

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// DROP INDEX name of a table.
class AEDropIndex : public AETerminalExprT<AERowCountStatement>
{
public:
    AEDropIndex(const Support::orvel_wstring& indexName, Support::SharedPtr<DSIExtResultSet> table)
        : m_indexName(indexName), m_table(std::move(table))
    {}

    void Accept(AENodeVisitor* visitor) override;
    // The caller owns the returned node.
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_DROP_INDEX; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEDropIndex, GetAsDropIndex)

    const Support::orvel_wstring& GetIndexName() const noexcept { return m_indexName; }
    Support::SharedPtr<DSIExtResultSet> GetTable() const { return m_table; }

private:
    // Memberwise copying is enough, as neither member refers to another tree node; private, so
    // that copies go through Clone.
    AEDropIndex(const AEDropIndex& other) = default;

    Support::orvel_wstring m_indexName;
    Support::SharedPtr<DSIExtResultSet> m_table;
};

} // namespace SQLEngine
} // namespace Orvel
