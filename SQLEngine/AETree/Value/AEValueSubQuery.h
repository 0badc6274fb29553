#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A sub-query used as a scalar value: the type of its first column. It is
// evaluated again for each use, so the tables it reads are marked as
// scanned repeatedly.
class AEValueSubQuery : public AEUnaryExprT<AEValueExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    // correlated: the query refers to columns of an enclosing query; then
    // every table below it is marked, those of nested sub-queries included.
    AEValueSubQuery(Support::AutoPtr<AERelationalExpr> query, bool isCorrelated);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_VALUE_SUBQUERY; }
    Support::orvel_wstring GetLogString() const override;

    bool IsCorrelated() const noexcept { return m_isCorrelated; }
    // Takes the first column's type again (a bound parameter changed it).
    bool UpdateMetadata(DSIExtDataEngineContext* context) override;

private:
    void InitializeMetadata();

    // Keeps the type; marks nothing again.
    AEValueSubQuery(const AEValueSubQuery& other) = default;

    bool m_isCorrelated;
};

} // namespace SQLEngine
} // namespace Orvel
