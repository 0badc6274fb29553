#pragma once

#include <atomic>
#include <cstdint>

#include "DSI/ICollation.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class AEAggrFunction;
class DSIExtDataEngineContext;
class ETAggregateFn;
class ETValueExpr;

// Makes the execution node of an aggregate function (not COUNT(*), which
// has no operand) from its kind, set quantifier and operand type. No state.
class ETAggrFnFactory
{
public:
    // What the choice of node reads of an aggregate and its operand.
    struct AggrFnFacts
    {
        int32_t m_kind = 0;          // SEAggrFunctionKind
        int32_t m_setQuantifier = 0; // 1 DISTINCT, anything else ALL
        Support::SqlTypeMetadata* m_operandMetadata = nullptr;
        // Sizes the stored values of the DISTINCT forms.
        uint32_t m_operandColumnSize = 0;
        // The DISTINCT forms of AVG, STDDEV and VAR round to it.
        int16_t m_resultScale = 0;
        // MIN, MAX and COUNT(DISTINCT) of text compare under it; null means
        // the default one.
        Support::SharedPtr<DSI::ICollation> m_collation;
    };

    // The node for the aggregate over its materialized operand, with a share
    // count of zero, owned by the caller. The cancel flag (by address) and
    // the context go to the DISTINCT forms, whose value stores poll and
    // follow them. A kind that is not an aggregate's, or an operand type the
    // kind has no node for, is "InvalidArgument"; nothing is made then.
    static ETAggregateFn* MakeNewAggrFn(AEAggrFunction* node, Support::SharedPtr<ETValueExpr> operand,
                                        const std::atomic<bool>* cancelFlag,
                                        DSIExtDataEngineContext* context);

    // The same from the facts of an aggregate.
    static ETAggregateFn* MakeNewAggrFn(const AggrFnFacts& facts, Support::SharedPtr<ETValueExpr> operand,
                                        const std::atomic<bool>* cancelFlag,
                                        DSIExtDataEngineContext* context);
};

} // namespace SQLEngine
} // namespace Orvel
