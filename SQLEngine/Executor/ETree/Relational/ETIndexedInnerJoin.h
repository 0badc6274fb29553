#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.h"
#include "SQLEngine/Executor/ETree/Relational/ETInnerJoin.h"

namespace Orvel {
namespace SQLEngine {

class ETPartitionedTable;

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

    // The outer operand as a table that may go by partitions, and the cancel
    // flag they check (may be null). When the inner side outgrows memory
    // (ETIndexedResult::FillWhole) both sides then go into partitions by the
    // hash of the key, and each partition's rows join in memory: rows come
    // partition by partition. Only for probes that read the outer table
    // alone; set before the first move. With isSameRows the inner side's
    // operand scans the outer table's rows and the probes hash each row as
    // the inner side hashes it (a self-join on the same columns): the outer
    // side reads the inner side's partitions, and the rows are written once.
    void SetPartitionedOuter(ETPartitionedTable* outer, const std::atomic<bool>* cancelFlag,
                             bool isSameRows = false) noexcept
    {
        m_partitionedOuter = outer;
        m_cancelFlag = cancelFlag;
        m_isOuterSameRows = isSameRows;
    }
    bool IsPartitioned() const noexcept { return Phase::PARTITIONS == m_phase; }
    bool GetPartitionProgress(ETPartitionProgress& progress) const override;

protected:
    bool DoMove(const ETMoveRequest& request) override;
    // After Reset partitions are read again from the first; after Close the
    // next first row decides again.
    void ResetLoopState() override;

private:
    enum class Phase : uint8_t
    {
        UNDECIDED,
        ROWS,
        PARTITIONS
    };

    // On the first outer row: fills the inner side and, when it went into
    // partitions, writes the outer rows into theirs; true then (the next
    // outer row is the first partition's first).
    bool StartPartitions(const ETMoveRequest& request);
    // To the next outer row: of the table, or of the partitions in turn.
    bool MoveOuter(const ETMoveRequest& request);
    void ReadPartition(uint32_t partition);

    std::unique_ptr<ETIndexedJoinProbe> m_probe;
    ETPartitionedTable* m_partitionedOuter = nullptr;
    const std::atomic<bool>* m_cancelFlag = nullptr;
    bool m_isOuterSameRows = false;
    Phase m_phase = Phase::UNDECIDED;
    uint32_t m_partition = 0;
    // The last progress told (GetPartitionProgress).
    mutable ETPartitionProgress m_progress;
    bool m_isPartitionPending = false;
    bool m_isPastPartitions = false;
};

} // namespace SQLEngine
} // namespace Orvel
