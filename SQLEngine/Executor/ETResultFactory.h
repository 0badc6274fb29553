#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IResults.h"
#include "SQLEngine/DSIExt/DSIExtPushedParamStore.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class IParameterSource;
}
namespace SQLEngine {

class AEStatement;
class DSIExtExecutorContext;

// What the query executor asks of the execution side for one statement: the
// results that describe it before execution, the run of one parameter set
// (optimize, materialize, execute) and the results of the last run.
class ETResultFactory
{
public:
    virtual ~ETResultFactory() = default;

    // The results describing the statement before execution; the caller
    // owns them.
    virtual Support::AutoPtr<DSI::IResults> GetPreparedResults() = 0;
    // Runs the statement for the current parameter set. The values are the
    // set's input and output parameters in parameter order; pushed holds the
    // set's data-at-execution values by parameter number (null when none
    // was pushed).
    virtual void ExecuteCurrentParameterSet(const std::vector<DSI::IParameterSource*>& inputValues,
                                            const std::vector<DSI::IParameterSource*>& outputValues,
                                            const DSIExtPushedParamStore::ParameterPieces* pushed) = 0;
    // The results of the last run; the caller owns them.
    virtual Support::AutoPtr<DSI::IResults> GetResults() = 0;
    // Told before the first set runs: how many sets run and whether any
    // parameter's description changed since the statement was prepared.
    virtual void SetParameterSetInfo(uint64_t parameterSetCount, bool isDescriptionChanged) = 0;
};

// The execution side's factory for a statement. Until the execution tree is
// part of the build there is none: "FuncNotSupported" (HYC00) when the
// statement is prepared.
Support::AutoPtr<ETResultFactory> MakeResultFactory(AEStatement* statement, DSIExtExecutorContext* context);

} // namespace SQLEngine
} // namespace Orvel
