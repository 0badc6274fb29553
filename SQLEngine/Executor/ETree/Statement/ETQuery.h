#pragma once

#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class ETProcedure;

// A query: its one child is the relation that produces the rows.
class ETQuery : public ETStatement
{
public:
    // An absent child raises "InvalidArgument".
    explicit ETQuery(Support::AutoPtr<ETRelationalExpr> top);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_QUERY; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    ETQuery* GetAsQuery() override { return this; }

    ETRelationalExpr* GetTop() const noexcept { return m_top.Get(); }

private:
    Support::AutoPtr<ETRelationalExpr> m_top;
};

// A procedure call: its one child is the procedure node.
class ETProcedureCall : public ETStatement
{
public:
    // An absent child, or one that is no procedure node, raises
    // "InvalidArgument".
    explicit ETProcedureCall(Support::AutoPtr<ETRelationalExpr> procedure);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_PROCEDURE_CALL; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    ETProcedureCall* GetAsProcedureCall() override { return this; }

    ETProcedure* GetProcedure() const noexcept;

private:
    Support::AutoPtr<ETRelationalExpr> m_procedure;
};

} // namespace SQLEngine
} // namespace Orvel
