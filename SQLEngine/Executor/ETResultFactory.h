#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IResults.h"
#include "SQLEngine/DSIExt/DSIExtPushedParamStore.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
class IParameterSource;
}
namespace SQLEngine {

class AEParameter;
class AEStatement;
class DSIExtExecutorContext;
class ETNode;
class ETStatement;

// What the query executor asks of the execution side for one statement,
// made when the statement is prepared: the results that describe it before
// execution, the run of one parameter set (optimize, materialize, execute)
// and the results of the current execution.
//
// Calling order: StartExecution (n, changed), then ExecuteCurrentParameterSet
// for sets 1 to n, stopping at the first that fails, SettleFailedExecution
// after a failure, then GetResults once. A query goes on past a set whose
// value is refused (it writes nothing): that set adds no result. The
// execution starts with the first set whose values are loaded; when none
// is, none of these is called.
// Out-of-order calls raise "InvalidOperation" naming the call.
//
// The base binds the application's parameter values into the statement's
// parameter nodes, which the materializer turns into parameter data.
class ETResultFactory
{
public:
    typedef std::vector<DSI::IParameterSource*> ParameterValues;

    // "InvalidArgument" with batched selects: the engine runs every
    // statement of a batch as its own.
    ETResultFactory(DSIExtExecutorContext* context, bool isCumulativeRowCounts, bool isBatchedSelects);
    virtual ~ETResultFactory() = default;

    ETResultFactory(const ETResultFactory&) = delete;
    ETResultFactory& operator=(const ETResultFactory&) = delete;

    // The results describing the statement before execution; the caller
    // owns them.
    virtual Support::AutoPtr<DSI::IResults> CreatePreparedResults() = 0;
    // Runs the statement for the current parameter set and adds what it
    // produced to the execution's results. The values are the set's input
    // and output parameters; pushed holds the set's data-at-execution values
    // by parameter number (null when none was pushed).
    virtual void ExecuteCurrentParameterSet(const ParameterValues& inputValues,
                                            const ParameterValues& outputValues,
                                            const DSIExtPushedParamStore::ParameterPieces* pushed) = 0;
    // The text of the last materialized tree; "InvalidOperation" before one.
    virtual Support::orvel_wstring GetETreeLog() = 0;
    // The current execution's results, handed over; "InvalidOperation" when
    // there are none (no execution, or handed over already).
    virtual Support::AutoPtr<DSI::IResults> GetResults() = 0;
    // Called before the first parameter set of every execution: how many
    // sets run and whether any parameter's description changed. A count of
    // 0 raises "InvalidArgument".
    virtual void StartExecution(uint64_t parameterSetCount, bool isDescriptionChanged) = 0;
    // How far the sets of a failed execution got, each count from the first
    // set.
    struct SettledSets
    {
        // Sets every row of which was written (at most the executed sets).
        uint64_t m_written;
        // Sets some row of which went to the data store, written or not; the
        // set that failed is the one after the executed sets.
        uint64_t m_sent;
        // The first rows of the execution the data store acknowledged, those
        // of the failed set included; -1 when unknown.
        int64_t m_writtenRows = -1;
    };
    // After a parameter set failed: ends the execution, writing what the
    // sets before it left pending, and answers how far the sets got; the
    // results then count the rows written. A failure to write the pending
    // rows is added to writeFailures. Nothing of the execution is written
    // after this call. Without knowledge of writes, every executed set was
    // written and the failed one sent.
    virtual SettledSets SettleFailedExecution(uint64_t executedSets, std::vector<Support::ErrorException>&)
    {
        return {executedSets, executedSets + 1};
    }

    // Whether the statement only reads (its sets are independent).
    virtual bool IsQuery() const noexcept { return false; }

protected:
    DSIExtExecutorContext* GetExecutorContext() const noexcept { return m_context; }
    uint64_t GetParameterSetCount() const noexcept { return m_parameterSetCount; }
    void SetParameterSetCount(uint64_t count);
    bool IsCumulativeRowCounts() const noexcept { return m_isCumulativeRowCounts; }
    // Whether the statement text has parameter markers.
    bool HasParameters() const;

    // Binds the set's values into the parameter nodes. On the first set of
    // an execution the values are checked first ("InvalidNumberParameters"
    // 07002, "InvalidDefaultParam", "DefaultSpecForNonDefaultParam",
    // "IncompatibleParameterTypes" HY105, "IncompatibleParameterSqlTypes")
    // and the types of the expressions over the parameters are derived
    // again. Every node of a number gets that number's value.
    void UpdateParameters(const ParameterValues& inputValues, const ParameterValues& outputValues,
                          const DSIExtPushedParamStore::ParameterPieces* pushed, bool isFirst);
    // Converts the bound input values of the current set that are read into
    // another type, as the statement reads them, so that a value a parameter
    // cannot take fails its set at execution rather than when its rows are
    // read. Warnings are left to the statement's own reading.
    void CheckInputValues();

    // A copy of the statement over tables opened anew from the data engine,
    // so nothing an earlier optimization passed down to a table carries over.
    Support::AutoPtr<AEStatement> CloneForExecution(AEStatement* statement) const;
    // Optimizes the statement for the count of parameter sets, checks it and
    // marks the columns it reads.
    void Optimize(AEStatement* statement, uint64_t parameterSetCount);
    // Materializes an optimized statement with a new materializer.
    virtual Support::AutoPtr<ETStatement> Materialize(AEStatement* statement);
    // Appends the tree to "ETree.log" when engine property 8 is "Y".
    void LogETree(ETNode* root);

    // The input bytes of a value: the pushed bytes when its data was pushed,
    // else its own (null and 0 for NULL).
    static const void* GetInputBytes(DSI::IParameterSource* value,
                                     const DSIExtPushedParamStore::ParameterPieces* pushed, uint32_t& length);

private:
    void MarkDefault(DSI::IParameterSource* value, AEParameter* node);
    void ValidateParameterValue(DSI::IParameterSource* value, AEParameter* node);
    void BindParameterValues(const ParameterValues& inputValues, const ParameterValues& outputValues,
                             const DSIExtPushedParamStore::ParameterPieces* pushed, bool isFirst);
    void UpdateExpressionTypes();
    // The parameter node of a number among the statement's parameters; null
    // when there is none.
    AEParameter* FindParameter(uint16_t number) const;
    // Whether the nodes must take the value's description: it changed since
    // the last execution, or this plan has not run yet (a plan made again
    // for a changed table never saw the descriptions the application bound).
    bool IsDescriptionNew(DSI::IParameterSource* value) const;

    DSIExtExecutorContext* m_context;
    uint64_t m_parameterSetCount = 0;
    bool m_isCumulativeRowCounts;
    bool m_hasTakenDescriptions = false;
};

// The factory for a statement: queries get result sets, procedure calls
// their procedure's results, every other statement row counts. ALTER TABLE,
// views, privileges, SET CATALOG and SET SCHEMA are refused here
// ("InvalidOperation" naming the visit), that is when the statement is
// prepared. Connection property 95 = 2 asks for one cumulative row count;
// property 149 = 2 (batched selects) is refused.
Support::AutoPtr<ETResultFactory> MakeResultFactory(AEStatement* statement, DSIExtExecutorContext* context);

} // namespace SQLEngine
} // namespace Orvel
