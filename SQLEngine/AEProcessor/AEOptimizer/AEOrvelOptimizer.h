#pragma once

#include <cstdint>

#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizer.h"

namespace Orvel {
namespace SQLEngine {

class AETreeLog;
class DSIExtDataEngineContext;
class DSIExtOperationHandlerFactory;
class DSIExtPassdownInformation;

// The optimizer run on a statement at execution time, just before it is
// materialized: join reordering and filter optimization (queries only,
// engine property 3 "Y"), pass-down to the data store (when the data engine
// offers an operation-handler factory), then the outer-join nullability
// update (engine property 2 "Y"). Engine property 4 selects which stage trees
// are appended to "AETree.log" (bit 0x10 adds a GraphViz file per tree).
//
// Made on the stack for one call of Optimize; holds nothing it owns.
class AEOrvelOptimizer : public AEOptimizer
{
public:
    // The factory is null when the data engine offers no pass-down. The
    // parameter-set count is 1 for queries and procedure calls, else the
    // number of parameter sets the statement executes with.
    AEOrvelOptimizer(DSIExtOperationHandlerFactory* handlerFactory,
                     DSIExtPassdownInformation* passdownInformation, DSIExtDataEngineContext* context,
                     uint64_t parameterSetCount);

    // Every exception of a stage passes unchanged; the tree keeps the
    // rewrites made up to then.
    void Optimize(AEStatement* statement) override;

private:
    // The stage's banner and tree in the log and, with bit 0x10, the tree in
    // the GraphViz file of the stage, created anew.
    static void LogStage(AETreeLog* log, uint32_t logMask, uint32_t stageBit, const char* stageWord,
                         const char16_t* graphVizFileName, AEStatement* statement);
    static void UpdateOuterJoinNullability(AEStatement* statement);

    DSIExtOperationHandlerFactory* m_handlerFactory;
    DSIExtPassdownInformation* m_passdownInformation;
    DSIExtDataEngineContext* m_context;
    uint64_t m_parameterSetCount;
};

} // namespace SQLEngine
} // namespace Orvel
