/*
 * Carries the table definition of a CREATE TABLE statement from its constructor to whoever reads
 * it through the getter. The node adds no state beyond that one shared pointer.
 */
#pragma once

#include "SQLEngine/DSIExt/TableDefinition.h"
#include "Support/SharedPtr.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// CREATE TABLE; the table definition is shared with clones.
class AECreateTable : public AETerminalExprT<AERowCountStatement>
{
public:
    explicit AECreateTable(Support::SharedPtr<TableSpecification> definition)
        : m_definition(std::move(definition))
    {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_CREATE_TABLE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AECreateTable, GetAsCreateTable)

    Support::SharedPtr<TableSpecification> GetTableSpecification() const { return m_definition; }

private:
    // Copies the pointer and not the definition, so a change made through one node shows in its
    // clones.
    AECreateTable(const AECreateTable& other) = default;

    Support::SharedPtr<TableSpecification> m_definition;
};

} // namespace SQLEngine
} // namespace Orvel
