#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"

namespace Orvel {
namespace SQLEngine {

class ETRelationalExpr;

// A column of the current row of a relation (not owned: the relational part
// of the tree owns it).
class ETColumnRef : public ETLeafValueExpr
{
public:
    // An absent relation raises "InvalidArgument".
    ETColumnRef(ETRelationalExpr* relation, uint16_t column);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_COLUMN_REF; }
    // "ETColumnRef: " and the qualified column name, or for a column without
    // a name of its own the relation's log string and " - column #n".
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
    ETColumnRef* GetAsColumnRef() override { return this; }
    const ETColumnRef* GetAsColumnRef() const override { return this; }

    ETRelationalExpr* GetRelation() const noexcept { return m_relation; }
    uint16_t GetColumnNumber() const noexcept { return m_column; }

private:
    ETRelationalExpr* m_relation;
    uint16_t m_column;
};

} // namespace SQLEngine
} // namespace Orvel
