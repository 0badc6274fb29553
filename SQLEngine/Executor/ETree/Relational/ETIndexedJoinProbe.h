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

    ETIndexedJoinProbe(const ETIndexedJoinProbe&) = delete;
    ETIndexedJoinProbe& operator=(const ETIndexedJoinProbe&) = delete;

    // Seeks the key of the current outer row and positions on its first
    // inner row for which the condition is TRUE; false when there is none.
    bool SeekFirstMatch(const ETMoveRequest& request);
    // The next such row. Once the inner side is complete, its rows follow
    // the sought key in key order and the first row that is not TRUE ends
    // the matches.
    bool MoveToNextMatch(const ETMoveRequest& request);

    const ETIndexKey& GetSeekKey() const noexcept { return m_seekKey; }
    int32_t GetSeekMode() const noexcept { return m_seekMode; }

private:
    void BuildSeekKey();
    bool IsConditionTrue();

    ETIndexedResult* m_inner;
    ETBooleanExpr* m_condition;
    std::vector<ETDataRequest> m_probeRequests;
    std::vector<ETValueExpr*> m_probes;
    ETIndexKey m_seekKey;
    int32_t m_seekMode;
};

} // namespace SQLEngine
} // namespace Orvel
