#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {
class IWarningListener;
} // namespace Support

namespace DSI {

class IParameterRegistrar;
class IParameterSource;
class IParamSetIterator;
class IParamSetStatusList;
class IResults;

// Executes one prepared statement for the ODBC layer: describes its
// parameters, receives data-at-execution pieces, runs every parameter set and
// hands back the results. CancelExecute may come from another thread while
// Execute runs; everything else runs on the statement's thread.
class IQueryExecutor
{
public:
    virtual ~IQueryExecutor() {}

    // Raises the cancel request; answers whether the data store took it.
    virtual bool CancelExecute() = 0;
    virtual void ClearCancel() = 0;
    // Describes the parameters through the registrar (numbers from 1); may
    // describe fewer than the statement has (none by default).
    virtual void PopulateParameters(IParameterRegistrar*) {}
    // True once after the statement was planned anew (by a push or an
    // execution), so that PopulateParameters may describe its parameters
    // differently; the answer clears it. False by default.
    virtual bool TakeParametersReplanned() { return false; }
    // Keeps a copy of one piece of a parameter of the set (1-based); the
    // caller deletes the source after the call.
    virtual void PushParamData(int64_t parameterSet, IParameterSource* source) = 0;
    // Closes the pushed pieces before Execute.
    virtual void FinalizePushedParamData() = 0;
    // Runs every parameter set: moves both iterators, reads the input
    // values, writes the output values and the set statuses. The iterators
    // and the list are null when the statement has no parameters.
    virtual void Execute(Support::IWarningListener* listener, IParamSetIterator* inputSets,
                         IParamSetIterator* outputSets, IParamSetStatusList* statuses) = 0;
    // The results of the last execution (before the first one, those of the
    // prepared statement); owned by the executor.
    virtual IResults* GetResults() = 0;
    virtual uint16_t GetNumParams() = 0;
};

} // namespace DSI
} // namespace Orvel
