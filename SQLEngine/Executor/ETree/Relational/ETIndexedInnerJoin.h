#pragma once

#include <memory>
#include <vector>

#include "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.h"
#include "SQLEngine/Executor/ETree/Relational/ETInnerJoin.h"

namespace Orvel {
namespace SQLEngine {

// INNER JOIN whose inner side, an ETIndexedResult, is sought with the key
// of each outer row instead of being read again.
class ETIndexedInnerJoin : public ETInnerJoin
{
public:
    // The right operand must be an ETIndexedResult. Probes are value
    // expressions over the left operand's current row, one per key column
    // of the right one, with their types (neither owned); seekMode is the
    // index seek kind. "InvalidArgument" for a missing argument.
    ETIndexedInnerJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                       Support::AutoPtr<ETBooleanExpr> condition, const std::vector<ETValueExpr*>& probes,
                       const std::vector<Support::SqlTypeMetadata*>& probeTypes, int32_t seekMode);
    ~ETIndexedInnerJoin() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INDEXED_INNER_JOIN; }
    int32_t GetSeekMode() const noexcept { return m_probe->GetSeekMode(); }
    ETIndexedJoinProbe& GetProbe() noexcept { return *m_probe; }

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    std::unique_ptr<ETIndexedJoinProbe> m_probe;
};

} // namespace SQLEngine
} // namespace Orvel
