/*
 * Supplies a result factory that hands out default-constructed, caller-owned ETResults objects and
 * refuses to execute a parameter set.
 */
#include "SQLEngine/Executor/ETree/ETResultFactory.h"

#include "DSI/DSIErrors.h"
#include "SQLEngine/Executor/ETree/ETResults.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Stands where the execution tree's factories go.
class PendingResultFactory : public ETResultFactory
{
public:
    AutoPtr<DSI::IResults> GetPreparedResults() override { return AutoPtr<DSI::IResults>(new ETResults()); }
    void ExecuteCurrentParameterSet(const std::vector<DSI::IParameterSource*>&,
                                    const std::vector<DSI::IParameterSource*>&,
                                    const DSIExtPushedParamStore::ParameterPieces*) override
    {
        // Raised whatever the sources and pushed pieces hold, as none of the arguments is read.
        // HYC00 is the SQLSTATE for an optional feature not implemented.
        DSI::RaiseFuncNotSupported(DIAG_HYC00);
    }
    AutoPtr<DSI::IResults> GetResults() override { return AutoPtr<DSI::IResults>(new ETResults()); }
    void SetParameterSetInfo(uint64_t, bool) override {}
};

} // namespace

// Neither argument is used, so the factory keeps no tie to the statement or the context.
AutoPtr<ETResultFactory> MakeResultFactory(AEStatement*, DSIExtExecutorContext*)
{
    return AutoPtr<ETResultFactory>(new PendingResultFactory());
}

} // namespace SQLEngine
} // namespace Orvel
