#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "DSI/IParamSetStatusList.h"
#include "DSI/IQueryExecutor.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/DSIExt/DSIExtPushedParamStore.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/CriticalSection.h"
#include "Support/IWarningListener.h"

namespace Orvel {
namespace Support {
class ILogger;
}
namespace SQLEngine {

class AEStatement;
class DSIExtDataEngineContext;
class DSIExtExecutorContext;
class DSIExtOperationHandlerFactory;
class DSIExtPassdownInformation;
class ETOrvelMaterializer;
class ETResultFactory;
class ETResults;

// Executes the statements a data engine prepared from SQL text: describes
// their parameters, keeps data pushed at execution, runs each parameter set
// through one result factory per statement (which optimizes, materializes
// and runs the statement) and hands out the results.
//
// CancelExecute may come from another thread while the other calls run on
// the statement's thread. The cancel lock orders a cancel against the start
// of each call; the pushed data has a lock of its own, always taken after
// the cancel lock.
class DSIExtQueryExecutor : public DSI::IQueryExecutor
{
public:
    // Takes the statements and one reference to the context; asks the
    // context's data engine for its pass-down objects. The data engine calls
    // BuildResultFactories next.
    DSIExtQueryExecutor(Support::AutoPtr<AEStatements> statements, DSIExtDataEngineContext* context,
                        Support::ILogger* log);
    ~DSIExtQueryExecutor() override;

    DSIExtQueryExecutor(const DSIExtQueryExecutor&) = delete;
    DSIExtQueryExecutor& operator=(const DSIExtQueryExecutor&) = delete;

    // Makes one result factory per statement and gathers their prepared
    // results.
    void BuildResultFactories();

    // Raises the cancel flag and discards the pushed data (at once, or when
    // the call using it ends). Always taken.
    bool CancelExecute() override;
    void ClearCancel() override;
    // Describes each input parameter, in parameter-number order, with the
    // type the statement gives it (not one an execution took from a bound
    // value).
    void PopulateParameters(DSI::IParameterRegistrar* registrar) override;
    // Keeps a copy of the piece. "OperationCanceled" (HY008) after a cancel.
    void PushParamData(int64_t parameterSet, DSI::IParameterSource* source) override;
    // Joins each parameter's pieces; see DSIExtPushedParamStore::Finalize.
    void FinalizePushedParamData() override;
    // Runs every parameter set; a set's values are loaded (converted) in
    // its own step, so a value that cannot be converted fails that set. A
    // failure ends the run once the sets before it are written as far as
    // they can be, and names its set (its row); the call then fails (status
    // 4), the results counting the rows written. A cancel or time-out leaves
    // the sets none of whose rows were sent unused. The pushed data is
    // discarded when the call ends.
    void Execute(Support::IWarningListener* listener, DSI::IParamSetIterator* inputSets,
                 DSI::IParamSetIterator* outputSets, DSI::IParamSetStatusList* statuses) override;
    // The last execution's results, else the prepared ones; owned here.
    DSI::IResults* GetResults() override;
    // The number of distinct input parameter numbers (DEFAULT markers not
    // counted).
    uint16_t GetNumParams() override;

    // Reads, writing nothing, the values the statement would write that
    // read no table row: an INSERT's VALUES rows, an UPDATE's SET values of
    // no column, a query's columns when it reads no table. A value SQL
    // refuses (an overflow, text no number) leaves by exception as its write
    // would. Other statements read nothing.
    void ReadAssignedValues();

    // A materializer for one materialization; the caller owns it.
    virtual Support::AutoPtr<ETOrvelMaterializer> CreateMaterializer();

    AEStatements* GetStatements() const noexcept { return m_statements.Get(); }
    DSIExtDataEngineContext* GetContext() const noexcept { return m_context; }
    DSIExtExecutorContext* GetExecutorContext() const noexcept { return m_executorContext.Get(); }

protected:
    // The execution side's factory for a statement.
    virtual Support::AutoPtr<ETResultFactory> MakeResultFactory(AEStatement* statement);

private:
    // The start of a call that uses the pushed data: "OperationCanceled"
    // after a cancel, else one more user of the store.
    void AcquireStore();
    // Runs the sets; a failure is raised once the sets are settled.
    void ExecuteParameterSets(DSI::IParamSetIterator* inputSets, DSI::IParamSetIterator* outputSets,
                              DSI::IParamSetStatusList* statuses, Support::IWarningListener* listener);
    // Posts the records of a query's sets refused for their values, each
    // with its set's number, but the one raised: when no set ran, the first
    // refusal is raised again (raised), and the call fails.
    void ReportRefusedSets(const std::vector<Support::ErrorException>& refused,
                           const std::exception_ptr& raised, Support::IWarningListener* listener);
    // Keeps the input parameters' types as the statement gives them, once,
    // before an execution retypes the parameters from their bound values.
    void SettleParameterTypes();
    // Logs the exception being handled.
    void LogCurrentFailure();
    // Takes the results of the execution of the first factories.
    void KeepExecutedResults(size_t factories);
    // A set that ran, and whether it posted a warning.
    struct ExecutedSet
    {
        uint64_t m_number;
        bool m_hasWarning;
    };
    static int32_t SucceededStatus(const ExecutedSet& set)
    {
        return set.m_hasWarning ? DSI::PARAM_SET_SUCCESS_WITH_INFO : DSI::PARAM_SET_SUCCESS;
    }
    // After the set failed: the sets executed before it whose rows were all
    // written are successful, the others and the failed one errors, but
    // after a cancel or time-out (HY008, HYT00) sets none of whose rows were
    // sent stay unused. The failure names the first set not written unless
    // it names a set or that set is unused, and the failures to write the
    // rows the sets before held are posted. Only the first startedFactories
    // took part in the execution (none when the first set's values could
    // not be loaded). Answers the sets written, and in writtenRows the
    // first rows of the execution written (-1 unknown).
    uint64_t EndAtFailedSet(Support::ErrorException& failure, uint64_t failedSet,
                            const std::vector<ExecutedSet>& executed, size_t startedFactories,
                            DSI::IParamSetStatusList* statuses,
                            bool hasSets, Support::IWarningListener* listener, int64_t& writtenRows);
    // An execution (a statement run once, or a parameter array) that failed
    // after writing rows, whatever ended it: the failure again as
    // "WrittenBeforeStop", its text after the rows written, with its state,
    // row (an array's failed set), column and native error. Returns when no
    // row is known written.
    void ThrowIfRowsWritten(const Support::ErrorException& failure, int64_t writtenRows);

    Support::AutoPtr<AEStatements> m_statements;
    // One reference held.
    DSIExtDataEngineContext* m_context;
    Support::ILogger* m_log;
    Support::CriticalSection m_cancelLock;
    Support::AutoVector<ETResultFactory> m_resultFactories;
    Support::AutoPtr<ETResults> m_preparedResults;
    Support::AutoPtr<ETResults> m_executedResults;
    Support::AutoPtr<DSIExtExecutorContext> m_executorContext;
    Support::AutoPtr<DSIExtOperationHandlerFactory> m_handlerFactory;
    Support::AutoPtr<DSIExtPassdownInformation> m_passdownInformation;
    // -1 until counted.
    int64_t m_parameterCount = -1;
    // Per input parameter, in its order; empty until settled.
    std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_describedTypes;
    bool m_areParameterTypesSettled = false;
    DSIExtPushedParamStore m_pushedData;

    // Passes warnings on to a listener and counts them: a parameter set
    // during which any was posted succeeded with information.
    class CountingWarningListener : public Support::IWarningListener
    {
    public:
        void SetTarget(Support::IWarningListener* target) noexcept { m_target = target; }
        uint64_t GetCount() const noexcept { return m_count; }
        void PostWarning(Support::DiagState diagState, int32_t componentId,
                         const Support::orvel_wstring& messageKey, int64_t rowNumber,
                         int32_t columnNumber) override;
        void PostWarning(const Support::ErrorException& exception, Support::DiagState diagState) override;

    private:
        Support::IWarningListener* m_target = nullptr;
        uint64_t m_count = 0;
    };
    CountingWarningListener m_engineWarnings;
    CountingWarningListener m_storeWarnings;
};

} // namespace SQLEngine
} // namespace Orvel
