#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKey.h"

namespace Orvel {
namespace SQLEngine {

class ETBooleanExpr;
class ETIndexedResult;
class ETRelationalExpr;
class ETValueExpr;

// A range sought on the last key column, after the equal columns: each
// bound's probe (null: no bound), its type and whether its value is in the
// range.
struct ETIndexRange
{
    ETValueExpr* m_lower = nullptr;
    Support::SqlTypeMetadata* m_lowerType = nullptr;
    bool m_isLowerInclusive = false;
    ETValueExpr* m_upper = nullptr;
    Support::SqlTypeMetadata* m_upperType = nullptr;
    bool m_isUpperInclusive = false;
};

// The seek side of an indexed join or selection: builds a key from the
// probe values of the outer row, seeks the inner indexed result and walks
// its matches.
class ETIndexedJoinProbe
{
public:
    // The inner operand must be an ETIndexedResult ("InvalidArgument"
    // otherwise), and there is one type per probe. Probes and types are not
    // owned; the requests own copies of the types.
    ETIndexedJoinProbe(ETRelationalExpr* inner, ETBooleanExpr* condition, const std::vector<ETValueExpr*>& probes,
                       const std::vector<Support::SqlTypeMetadata*>& probeTypes, int32_t seekMode);

    // Seeks the equal columns' probes and the range on the key column that
    // follows them: rows with a NULL there, and every row once a probe is
    // NULL, are not sought.
    ETIndexedJoinProbe(ETRelationalExpr* inner, ETBooleanExpr* condition,
                       const std::vector<ETValueExpr*>& probes,
                       const std::vector<Support::SqlTypeMetadata*>& probeTypes, const ETIndexRange& range);

    ETIndexedJoinProbe(const ETIndexedJoinProbe&) = delete;
    ETIndexedJoinProbe& operator=(const ETIndexedJoinProbe&) = delete;

    // Seeks the key of the current outer row and positions on its first
    // inner row for which the condition is TRUE; false when there is none.
    bool SeekFirstMatch(const ETMoveRequest& request);
    // The next such row. Once the inner side is complete, its rows follow
    // the sought key in key order and the first row that is not TRUE ends
    // the matches (with a range: the first row past its upper end).
    bool MoveToNextMatch(const ETMoveRequest& request);

    // The conjuncts of the condition left to test on each row a seek finds,
    // those its key already decides exactly dropped (not owned; they belong
    // to the condition). Rows of an index spilled by hash, which may
    // interleave other keys, and rows an inequality seek finds before the
    // inner side is complete are still tested with the whole condition.
    // Ignored for a range seek, and unless each conjunct is a node of the
    // condition.
    void SetResidual(const std::vector<ETBooleanExpr*>& conjuncts);
    // Null while the whole condition is tested.
    const std::vector<ETBooleanExpr*>* GetResidual() const noexcept
    {
        return m_hasResidual ? &m_residual : nullptr;
    }

    // Before the seek of the outer relation's current row: starts loading
    // what the seeks of rows ahead will read, in two steps (a hash's first
    // load LOOK_AHEAD rows ahead, its entries half as far). Only for seeks
    // without a range that the complete inner side's index can look ahead
    // (CanPrefetch), whose probes read columns of the outer relation alone
    // through conversions that pass values unchanged (no warning posted
    // twice), evaluated on the row ahead while the relation peeks it
    // (SetPeek). The current row and the results are untouched; an error of
    // a row ahead is left to its own seek.
    void LookAhead(ETRelationalExpr* outer);

    // The seek key of the current outer row (with a range, its lower bound
    // after the equal cells); null when a probe is NULL, which no row of an
    // inner join matches. With isKept the next SeekFirstMatch seeks this key
    // rather than read the probes again.
    const ETIndexKey* ReadSeekKey(bool isKept);
    // The next SeekFirstMatch reads the probes again.
    void DropKeptKey() noexcept { m_keptKey = KeptKey::NONE; }
    // Whether the probes read nothing but columns of the relation, through
    // conversions that pass values unchanged (known once they have read a
    // value: false before).
    bool ReadsOnlyFrom(const ETRelationalExpr* relation) const;

    const ETIndexKey& GetSeekKey() const noexcept { return m_seekKey; }
    int32_t GetSeekMode() const noexcept { return m_seekMode; }

private:
    // False when a probe is NULL.
    bool BuildSeekKey();
    // The seek key and the key past which the range ends; false when a
    // probe is NULL.
    bool BuildRangeKeys();
    bool IsConditionTrue();
    // Whether the inner row lies past the range (known only while the inner
    // side is complete and walked in key order).
    bool IsPastRange() const;

    ETIndexedResult* m_inner;
    ETBooleanExpr* m_condition;
    std::vector<ETBooleanExpr*> m_residual;
    bool m_hasResidual = false;
    std::vector<ETDataRequest> m_probeRequests;
    std::vector<ETValueExpr*> m_probes;
    ETIndexKey m_seekKey;
    int32_t m_seekMode;
    bool m_hasRange = false;
    ETIndexRange m_range;
    ETDataRequest m_lowerRequest;
    ETDataRequest m_upperRequest;
    ETIndexKey m_endKey;
    // The sought equal cells, when an inequality follows them.
    ETIndexKey m_equalKey;
    // Look-ahead: whether the probes are columns of one relation (known at
    // the first call), the key of a row ahead, and the hashes of the rows
    // ahead by outer row modulo LOOK_AHEAD (m_hasAheadHash: set).
    static constexpr uint64_t LOOK_AHEAD = 16;
    enum class AheadState : uint8_t
    {
        UNKNOWN,
        PROBES,
        NONE
    };
    AheadState m_aheadState = AheadState::UNKNOWN;
    ETIndexKey m_aheadKey;
    uint64_t m_aheadHashes[LOOK_AHEAD] = {};
    bool m_hasAheadHash[LOOK_AHEAD] = {};
    uint64_t m_outerRow = 0;
    // A key ReadSeekKey kept for the next seek: none, one, one with NULL.
    enum class KeptKey : uint8_t
    {
        NONE,
        KEY,
        NULL_KEY
    };
    KeptKey m_keptKey = KeptKey::NONE;
};

} // namespace SQLEngine
} // namespace Orvel
