#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A scalar sub-query: column 0 of its only row, NULL without a row; a second
// row raises "InvalidValueSubQuery" (21000). A sub-query that does not read
// the outer rows is run once per Open and its value held; a correlated one
// is run again for every value read.
class ETValueSubQuery : public ETUnaryExprT<ETValueExpr, ETRelationalExpr, Support::AutoPtr<ETRelationalExpr>>
{
public:
    // The value type is not owned; the held value has a copy of it. A
    // correlated sub-query retains its caches across its reopenings.
    ETValueSubQuery(Support::AutoPtr<ETRelationalExpr> subQuery, Support::SqlTypeMetadata* valueType,
                    bool isCorrelated);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_VALUE_SUB_QUERY; }
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override { GetOperand()->Close(); }
    void Reset() override;
    bool IsOpen() const override { return m_isCorrelated || GetOperand()->IsOpen(); }
    bool RetrieveData(ETDataRequest& request) override;

private:
    // Moves to the row after the one read; one there is an error.
    void CheckNoSecondRow();

    ETDataRequest m_value;
    bool m_isCorrelated;
};

} // namespace SQLEngine
} // namespace Orvel
