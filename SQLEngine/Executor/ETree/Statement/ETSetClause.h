#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/ETNodeListT.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// One assignment of UPDATE's SET: the value written into a target column,
// or the amount by which the column changes when the table takes amounts.
// Reading, opening, closing and resetting go to the value.
class ETSetClause : public ETUnaryValueExpr
{
public:
    enum class Kind
    {
        VALUE,
        ADDED_AMOUNT,
        SUBTRACTED_AMOUNT
    };

    // An absent value raises "InvalidArgument".
    ETSetClause(uint16_t column, Support::SharedPtr<ETValueExpr> value, Kind kind = Kind::VALUE);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SET_CLAUSE; }
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override { return GetOperand()->RetrieveData(request); }

    // The target column number (0-based, table column order).
    uint16_t GetColumnNumber() const noexcept { return m_column; }
    Kind GetKind() const noexcept { return m_kind; }

private:
    uint16_t m_column;
    Kind m_kind;
};

// The SET clauses of an UPDATE in statement order.
class ETSetClauseList : public ETNodeListT<ETNode, ETSetClause, Support::SharedPtr<ETSetClause>>
{
public:
    ETSetClauseList() = default;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SET_CLAUSE_LIST; }
    Support::orvel_wstring GetLogString() const override;
};

} // namespace SQLEngine
} // namespace Orvel
