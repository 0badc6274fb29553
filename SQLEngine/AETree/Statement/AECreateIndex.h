/*
 * Holds what a CREATE INDEX statement needs: the index name, its columns, an optional index type,
 * the unique flag and the table. The values are set in the constructor and only read afterwards
 * through the getters. A clone gets its own copies of the names and the column list but shares the
 * table object.
 */
#pragma once

#include <vector>

#include "SQLEngine/DSIExt/DSIExtIndexColumn.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// CREATE [UNIQUE [type]] INDEX name ON table (columns).
class AECreateIndex : public AETerminalExprT<AERowCountStatement>
{
public:
    // indexType: NULL when the statement names none.
    AECreateIndex(const Support::orvel_wstring& indexName, const std::vector<DSIExtIndexColumn>& columns,
                  const Support::orvel_wstring& indexType, bool isUnique, Support::SharedPtr<DSIExtResultSet> table)
        : m_indexName(indexName), m_columns(columns), m_indexType(indexType), m_isUnique(isUnique),
          m_table(std::move(table))
    {}

    void Accept(AENodeVisitor* visitor) override;
    // The new node belongs to the caller. Unlike AEInsert::Clone, no validator pass follows, as no
    // member refers to another tree node.
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_CREATE_INDEX; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AECreateIndex, GetAsCreateIndex)

    const Support::orvel_wstring& GetIndexName() const noexcept { return m_indexName; }
    const std::vector<DSIExtIndexColumn>& GetColumns() const noexcept { return m_columns; }
    const Support::orvel_wstring& GetIndexType() const noexcept { return m_indexType; }
    bool IsUnique() const noexcept { return m_isUnique; }
    Support::SharedPtr<DSIExtResultSet> GetTable() const { return m_table; }

private:
    // Private, so that copies are made through Clone.
    AECreateIndex(const AECreateIndex& other) = default;

    Support::orvel_wstring m_indexName;
    std::vector<DSIExtIndexColumn> m_columns;
    Support::orvel_wstring m_indexType;
    bool m_isUnique;
    // Shared with each clone; a change to the table object is seen by all of them.
    Support::SharedPtr<DSIExtResultSet> m_table;
};

} // namespace SQLEngine
} // namespace Orvel
