/*
 * Tree node that makes a procedure the single operand of a statement. It derives from AEStatement
 * directly, not from AERowCountStatement, so it is not typed as a statement that reports a row
 * count.
 */
#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A procedure call statement.
class AEProcedureCall : public AEUnaryExprT<AEStatement, AEProcedure, Support::AutoPtr<AEProcedure>>
{
public:
    explicit AEProcedureCall(Support::AutoPtr<AEProcedure> procedure) : AEUnaryExprT(std::move(procedure)) {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_PROCEDURE_CALL; }
    Support::orvel_wstring GetLogString() const override;
    // Written out without override, since AEStatement declares no downcast of this name.
    const AEProcedureCall* GetAsProcedureCall() const { return this; }
    AEProcedureCall* GetAsProcedureCall() { return this; }

private:
    AEProcedureCall(const AEProcedureCall& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
