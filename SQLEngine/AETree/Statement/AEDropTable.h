/*
 * Holds the three name parts of the table in a DROP TABLE statement. Unlike the DROP INDEX node it
 * keeps no table object, only names, so a reader has to look the table up by them. The parts are
 * stored as given, without a check here.
 */
#pragma once

#include "Support/orvel_wstring.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// DROP TABLE catalog.schema.table.
class AEDropTable : public AETerminalExprT<AERowCountStatement>
{
public:
    AEDropTable(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                const Support::orvel_wstring& tableName)
        : m_catalogName(catalogName), m_schemaName(schemaName), m_tableName(tableName)
    {}

    void Accept(AENodeVisitor* visitor) override;
    // The copy shares no table object with this node, and the caller owns it.
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_DROP_TABLE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEDropTable, GetAsDropTable)

    const Support::orvel_wstring& GetCatalogName() const noexcept { return m_catalogName; }
    const Support::orvel_wstring& GetSchemaName() const noexcept { return m_schemaName; }
    const Support::orvel_wstring& GetTableName() const noexcept { return m_tableName; }

private:
    AEDropTable(const AEDropTable& other) = default;

    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_tableName;
};

} // namespace SQLEngine
} // namespace Orvel
