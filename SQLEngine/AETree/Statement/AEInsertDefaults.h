/*
 * Tree node of an INSERT that carries neither a column list nor a source, so the target table is
 * its single operand and the row count its result.
 */
#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// INSERT INTO table DEFAULT VALUES.
class AEInsertDefaults : public AEUnaryExprT<AERowCountStatement, AETable, Support::AutoPtr<AETable>>
{
public:
    explicit AEInsertDefaults(Support::AutoPtr<AETable> table) : AEUnaryExprT(std::move(table)) {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_INSERT_DEFAULTS; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEInsertDefaults, GetAsInsertDefaults)

private:
    // Private, so code outside the class copies through Clone; the execution state held by
    // AEStatement starts empty in the copy.
    AEInsertDefaults(const AEInsertDefaults& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
