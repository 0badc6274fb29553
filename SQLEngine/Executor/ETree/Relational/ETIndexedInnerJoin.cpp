/*
 * Joins each outer row to the inner rows found by seeking its key in the inner index. The first
 * outer row decides the course: the join either goes row by row or, when the inner side had to be
 * split by key hash, writes the outer rows into matching partitions and joins one pair at a time.
 * DoMove drives both courses through MoveOuter and leaves key reading, seeking and condition tests
 * to the probe. The phase, the current partition and its pending flag carry the position between
 * calls, and ResetLoopState rewinds them.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"

#include <algorithm>

#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETPartitionedTable.h"

namespace Orvel {
namespace SQLEngine {


ETIndexedInnerJoin::ETIndexedInnerJoin(Support::AutoPtr<ETRelationalExpr> left,
                                       Support::AutoPtr<ETRelationalExpr> right,
                                       Support::AutoPtr<ETBooleanExpr> condition,
                                       const std::vector<ETValueExpr*>& probes,
                                       const std::vector<Support::SqlTypeMetadata*>& probeTypes, int32_t seekMode)
    : ETInnerJoin(std::move(left), std::move(right), std::move(condition), u"ETIndexedInnerJoin")
{
    // Built in the body because the base has taken the operands by then; the probe keeps plain
    // pointers to them. It raises an error unless the inner operand is an indexed result, which
    // the casts below rely on.
    m_probe.reset(new ETIndexedJoinProbe(GetInner(), GetCondition(), probes, probeTypes, seekMode));
    // Filled once and sought, never read again from its start.
    GetInner()->Open();
}

ETIndexedInnerJoin::~ETIndexedInnerJoin() {}

void ETIndexedInnerJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitIndexedInnerJoin(this);
}

// Returns at each match with m_needNextLeft false, so the next call goes on with the same outer
// row's matches; only when these run out is another outer row fetched.
bool ETIndexedInnerJoin::DoMove(const ETMoveRequest& request)
{
    for (;;)
    {
        bool isMatch = false;
        if (m_needNextLeft)
        {
            if (!MoveOuter(request))
            {
                return false;
            }
            m_needNextLeft = false;
            if ((Phase::UNDECIDED == m_phase) && StartPartitions(request))
            {
                // The first row is already written to its partition with the others, so it must
                // not be sought here; the next turn loads partition 0.
                continue;
            }
            if (Phase::ROWS == m_phase)
            {
                m_probe->LookAhead(GetOuter());
            }
            GetInner()->Reset();
            isMatch = m_probe->SeekFirstMatch(request);
        }
        else
        {
            isMatch = m_probe->MoveToNextMatch(request);
        }
        if (isMatch)
        {
            return true;
        }
        m_needNextLeft = true;
    }
}

bool ETIndexedInnerJoin::GetPartitionProgress(ETPartitionProgress& progress) const
{
    if ((Phase::PARTITIONS != m_phase) || (nullptr == m_partitionedOuter))
    {
        return false;
    }
    // The outer rows lie in the outer table's partitions, or in the inner
    // side's where it reads those.
    const ETIndexedResult* inner = static_cast<const ETIndexedResult*>(GetInner());
    const ETHashPartitions* partitions = m_partitionedOuter->IsSharingInnerPartitions()
                                             ? inner->GetPartitions()
                                             : m_partitionedOuter->GetPartitions();
    if (nullptr == partitions)
    {
        return false;
    }
    const uint32_t count = partitions->GetCount();
    // The current partition counts as begun: with partitions of 10, 20 and 30 rows and m_partition
    // 1, begun is 2 and 30 of 60 rows are told.
    const uint32_t begun = m_isPastPartitions ? count : std::min(m_partition + 1, count);
    // Counted again only as partitions begin: a grouping above asks at
    // every row of a new group.
    if ((m_progress.m_begun != begun) || (m_progress.m_count != count))
    {
        m_progress = ETPartitionProgress{begun, count, 0, 0};
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint64_t rows = partitions->GetRowCount(i);
            m_progress.m_rows += rows;
            m_progress.m_rowsBegun += (i < begun) ? rows : 0;
        }
    }
    progress = m_progress;
    return true;
}

bool ETIndexedInnerJoin::MoveOuter(const ETMoveRequest& request)
{
    if (Phase::PARTITIONS != m_phase)
    {
        return GetOuter()->Move(request);
    }
    if (m_isPastPartitions)
    {
        return false;
    }
    if (m_isPartitionPending)
    {
        ReadPartition(m_partition);
    }
    const uint32_t count = static_cast<ETIndexedResult*>(GetInner())->GetPartitionCount();
    // A loop, since a partition may hold no outer rows; the last one sets m_isPastPartitions, so
    // later calls end at once.
    while (!GetOuter()->Move(request))
    {
        if (m_partition + 1 >= count)
        {
            m_isPastPartitions = true;
            return false;
        }
        ReadPartition(m_partition + 1);
    }
    return true;
}

bool ETIndexedInnerJoin::StartPartitions(const ETMoveRequest& request)
{
    // Set before the checks, so that each early return leaves a row-by-row join and the next row
    // does not decide again.
    m_phase = Phase::ROWS;
    ETIndexedResult* inner = static_cast<ETIndexedResult*>(GetInner());
    if ((nullptr == m_partitionedOuter) || (GetOuter() != m_partitionedOuter) || !inner->CanPartition() ||
        !m_partitionedOuter->CanPartition())
    {
        return false;
    }
    // The first row's probes are read once: its seek takes this key.
    m_probe->ReadSeekKey(true);
    // Comes after the key is read, because a conversion that has not decided yet counts here as
    // reading something else.
    if (!m_probe->ReadsOnlyFrom(m_partitionedOuter) || !inner->FillWhole(m_cancelFlag))
    {
        return false;
    }
    if (m_isOuterSameRows && m_partitionedOuter->ShareInnerPartitions(*inner))
    {
        // The first partition's first row is another.
        m_probe->DropKeptKey();
    }
    else
    {
        m_partitionedOuter->StartPartitions(inner->GetPartitionCount());
        // The outer side already stands on its first row, so that row is written before the first
        // move.
        do
        {
            if (nullptr != m_cancelFlag)
            {
                CheckOperationCanceled(m_cancelFlag->load());
            }
            const ETIndexKey* key = m_probe->ReadSeekKey(false);
            uint32_t partition = 0;
            // A row with a NULL probe or no partition is left out: it has no match, and an inner
            // join does not return unmatched rows.
            if ((nullptr != key) && inner->GetPartition(*key, partition))
            {
                m_partitionedOuter->WriteRow(partition);
            }
        } while (GetOuter()->Move(request));
    }
    m_phase = Phase::PARTITIONS;
    m_partition = 0;
    // Clears the cached counts, which could otherwise pass for those of the new partitions when
    // the numbers agree.
    m_progress = ETPartitionProgress();
    m_isPartitionPending = true;
    m_isPastPartitions = false;
    m_needNextLeft = true;
    return true;
}

void ETIndexedInnerJoin::ReadPartition(uint32_t partition)
{
    // The outer partitions give their blocks back before the inner one loads.
    m_partitionedOuter->ReadPartition(partition);
    static_cast<ETIndexedResult*>(GetInner())->LoadPartition(partition, m_cancelFlag);
    m_partition = partition;
    m_isPartitionPending = false;
    m_needNextLeft = true;
}

void ETIndexedInnerJoin::ResetLoopState()
{
    ETInnerJoin::ResetLoopState();
    // Partitions that still exist are kept and read again from the first, which is loaded only at
    // the next move; otherwise the next outer row decides afresh.
    if ((Phase::PARTITIONS == m_phase) && (nullptr != m_partitionedOuter) &&
        m_partitionedOuter->IsPartitioned())
    {
        m_partition = 0;
        m_isPartitionPending = true;
        m_isPastPartitions = false;
        return;
    }
    m_phase = Phase::UNDECIDED;
}

} // namespace SQLEngine
} // namespace Orvel
