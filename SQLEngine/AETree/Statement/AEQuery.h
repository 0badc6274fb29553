#pragma once

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AEQueryOperation.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A query statement: SELECT, set operations, VALUES.
class AEQuery : public AEUnaryExprT<AEStatement, AEQueryOperation, Support::AutoPtr<AEQueryOperation>>
{
public:
    explicit AEQuery(Support::AutoPtr<AEQueryOperation> operation) : AEUnaryExprT(std::move(operation)) {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_QUERY; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEQuery, GetAsQuery)
    // The query operation's check only.
    void ValidateSemantics() override { GetOperand()->ValidateSemantics(); }

    // The result columns of the query.
    Support::AutoPtr<DSI::DSIResultSetColumns> CreateColumns() { return GetOperand()->CreateColumns(); }

private:
    AEQuery(const AEQuery& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
