#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// A leaf value whose column face is another column's: column references and
// proxy columns answer every column question (logging aside) from the column
// they stand for, looked up again for each call.
class AEForwardingValueExpr : public AETerminalExprT<AEValueExpr>
{
public:
    uint64_t GetColumnSize() override;
    int32_t GetSearchable() override;
    void GetLabel(Support::orvel_wstring& label) override;
    void GetName(Support::orvel_wstring& name) override;
    void GetBaseColumnName(Support::orvel_wstring& name) override;
    void GetTableName(Support::orvel_wstring& tableName) override;
    void GetCatalogName(Support::orvel_wstring& catalogName) override;
    void GetSchemaName(Support::orvel_wstring& schemaName) override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;
    int32_t GetUpdatable() override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    int32_t IsNullable() override;
    bool IsUnnamed() override;
    bool IsReservedFlagSet() override;
    int32_t GetCollatingCoercibility() override;
    Support::SharedPtr<DSI::ICollation> GetCollation() override;

protected:
    AEForwardingValueExpr() = default;
    AEForwardingValueExpr(const AEForwardingValueExpr& other) : AETerminalExprT<AEValueExpr>(other) {}

    // The column answering for this one; never null.
    virtual DSI::IColumn* GetForwardTarget() const = 0;
};

} // namespace SQLEngine
} // namespace Orvel
