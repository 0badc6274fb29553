#pragma once

#include <memory>
#include <vector>

#include "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.h"
#include "SQLEngine/Executor/ETree/Relational/ETLeftOuterJoin.h"

namespace Orvel {
namespace SQLEngine {

// LEFT OUTER JOIN whose inner side, an ETIndexedResult, is sought with the
// key of each outer row; an outer row without a match comes once with NULL
// inner columns.
class ETIndexedLeftOuterJoin : public ETLeftOuterJoin
{
public:
    // As ETIndexedInnerJoin's.
    ETIndexedLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                           Support::AutoPtr<ETBooleanExpr> condition, const std::vector<ETValueExpr*>& probes,
                           const std::vector<Support::SqlTypeMetadata*>& probeTypes, int32_t seekMode);
    ~ETIndexedLeftOuterJoin() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INDEXED_LEFT_OUTER_JOIN; }
    int32_t GetSeekMode() const noexcept { return m_probe->GetSeekMode(); }
    ETIndexedJoinProbe& GetProbe() noexcept { return *m_probe; }

protected:
    ETIndexedLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> outer, Support::AutoPtr<ETRelationalExpr> inner,
                           Support::AutoPtr<ETBooleanExpr> condition, const std::vector<ETValueExpr*>& probes,
                           const std::vector<Support::SqlTypeMetadata*>& probeTypes, int32_t seekMode,
                           bool isExchanged, const char16_t* logName);

    bool DoMove(const ETMoveRequest& request) override;

private:
    std::unique_ptr<ETIndexedJoinProbe> m_probe;
};

// RIGHT OUTER JOIN with the written left operand, an ETIndexedResult,
// sought for each row of the written right one; columns in written order.
class ETIndexedRightOuterJoin : public ETIndexedLeftOuterJoin
{
public:
    // The left operand must be an ETIndexedResult; probes read the right
    // operand's current row.
    ETIndexedRightOuterJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                            Support::AutoPtr<ETBooleanExpr> condition, const std::vector<ETValueExpr*>& probes,
                            const std::vector<Support::SqlTypeMetadata*>& probeTypes, int32_t seekMode);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INDEXED_RIGHT_OUTER_JOIN; }
};

} // namespace SQLEngine
} // namespace Orvel
