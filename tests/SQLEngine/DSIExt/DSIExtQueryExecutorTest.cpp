/*
 * Runs DSIExtQueryExecutor against hand-made parameter sets, status lists and warning listeners,
 * and checks which calls reach the result factories and what the caller gets back. The fixture
 * builds the executor over real statement trees, but RecordingQueryExecutor gives it factories
 * that run no query. They write their calls into one shared FactoryLog and, as the log tells them,
 * fail, run a callback or report rows as unwritten. A test prepares the log, executes, then
 * compares the call list, the status map and the raised error. Other tests cover pushed parameter
 * pieces, parameter descriptions and passdown objects.
 */
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "DSI/Client/DSIResults.h"
#include "DSI/IParamSetIterator.h"
#include "DSI/IParamSetStatusList.h"
#include "DSI/IParameterList.h"
#include "DSI/IParameterRegistrar.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtPassdownInformation.h"
#include "SQLEngine/Executor/ETResultFactory.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "Support/IWarningListener.h"
#include "tests/SQLEngine/DSIExt/PassdownTestFixture.h"
#include "tests/SQLEngine/DSIExt/TestParameterValue.h"

namespace Orvel {
namespace SQLEngine {
namespace PassdownTest {
namespace {

using Test::TestParameterValue;

using Support::ErrorException;

// Hands out the values of whichever set m_values points at. TestParamSets redirects that pointer
// as it moves, so one list object serves all sets and the pointers given out still belong to the
// set.
class TestParameterList : public DSI::IParameterList
{
public:
    void GetParameters(std::vector<DSI::IParameterSource*>& parameters) override
    {
        for (const auto& value : *m_values)
        {
            parameters.push_back(value.get());
        }
    }
    uint16_t GetParameterCount() override { return static_cast<uint16_t>(m_values->size()); }

    // No values before the first set.
    std::vector<std::unique_ptr<TestParameterValue>> m_none;
    std::vector<std::unique_ptr<TestParameterValue>>* m_values = &m_none;
};

// The rows of a parameter array; set numbers are the row numbers given.
class TestParamSets : public DSI::IParamSetIterator
{
public:
    // Takes ownership of the values. Sets have to be added before the iteration starts: the list
    // keeps a pointer into m_sets, and growing that vector moves its elements.
    void AddSet(int64_t setNumber, std::vector<TestParameterValue*> values)
    {
        m_numbers.push_back(setNumber);
        m_sets.emplace_back();
        for (TestParameterValue* value : values)
        {
            m_sets.back().emplace_back(value);
        }
    }

    // The position runs from 0, before the first set, to one past the last, and stays there
    // however often this is called again. With three sets the calls give true, true, true, then
    // false. m_moves counts every call, the ones that return false included, so a test can see how
    // far the executor advanced an iterator even when it holds no sets.
    bool MoveToNextParamSet() override
    {
        ++m_moves;
        if (m_position <= m_sets.size())
        {
            ++m_position;
        }
        if (m_position > m_sets.size())
        {
            return false;
        }
        // The position was advanced before this check, so GetCurrentParamSet already names the
        // failing set. m_list still points at the values of the set before, as the new ones were
        // never loaded.
        if (m_position == m_failingLoad)
        {
            // As a value that cannot be converted: the set is current, and
            // the failure names its row and parameter.
            throw ErrorException(Support::DIAG_22018, Support::COMPONENT_ID_ODBC, orvel_wstring(u"Unconverted"),
                                 m_numbers[m_position - 1], 1);
        }
        m_list.m_values = &m_sets[m_position - 1];
        return true;
    }
    DSI::IParameterList& GetParameterList() override { return m_list; }
    int64_t GetCurrentParamSet() override
    {
        // Gives the number passed to AddSet, which need not equal the position: with sets 1, 3 and
        // 4, position 3 gives 4. Outside the sets it gives 0.
        return ((m_position >= 1) && (m_position <= m_sets.size())) ? m_numbers[m_position - 1] : 0;
    }
    uint64_t GetParamSetCount() override { return m_sets.size(); }
    bool IsEmpty() override { return m_sets.empty() || m_sets.front().empty(); }

    int32_t m_moves = 0;
    // Position (from 1) of the set whose loading fails; 0 for none.
    size_t m_failingLoad = 0;

private:
    std::vector<std::vector<std::unique_ptr<TestParameterValue>>> m_sets;
    std::vector<int64_t> m_numbers;
    // 0 before the first set.
    size_t m_position = 0;
    TestParameterList m_list;
};

// Records statuses under the set numbers the executor uses. A set that was never given a status
// has no entry, which is how the tests tell an unprocessed set from a successful one. Reading the
// status of an unknown set would add an entry of 0, as operator[] does.
class TestStatuses : public DSI::IParamSetStatusList
{
public:
    int32_t GetParamSetStatus(uint64_t parameterSet) override { return m_statuses[parameterSet]; }
    void SetParamSetStatus(uint64_t parameterSet, int32_t status) override
    {
        m_statuses[parameterSet] = status;
    }
    uint64_t GetParamSetCount() override { return m_statuses.size(); }
    bool IsEmpty() override { return m_statuses.empty(); }

    std::map<uint64_t, int32_t> m_statuses;
};

// Keeps the warnings as "state key row parameters".
class TestWarnings : public Support::IWarningListener
{
public:
    void PostWarning(Support::DiagState diagState, int32_t, const orvel_wstring& key, int64_t rowNumber,
                     int32_t) override
    {
        m_warnings.push_back(std::to_string(diagState) + " " + key.ToString(Support::ENC_UTF8) + " " +
                             std::to_string(rowNumber));
    }
    // Uses the state passed in, not the one inside the exception, and appends the message
    // parameters after the row. Some tests also call this directly to turn a caught exception into
    // comparable text such as "state key 2 12".
    void PostWarning(const ErrorException& exception, Support::DiagState diagState) override
    {
        std::string text = std::to_string(diagState) + " " +
                           exception.GetMessageKey().ToString(Support::ENC_UTF8) + " " +
                           std::to_string(exception.GetRowNumber());
        for (const orvel_wstring& parameter : exception.GetMessageParameters())
        {
            text += " " + parameter.ToString(Support::ENC_UTF8);
        }
        m_warnings.push_back(text);
    }

    std::vector<std::string> m_warnings;
};

class TestRegistrar : public DSI::IParameterRegistrar
{
public:
    // The registrar owns the description and returns a plain pointer for the caller to fill in. A
    // number registered twice would replace the first description, and m_order would show the
    // number twice.
    DSI::IParameterSource* RegisterParameter(uint16_t number) override
    {
        m_order.push_back(number);
        m_descriptions[number].reset(new TestParameterValue(number, 0, ""));
        return m_descriptions[number].get();
    }

    std::vector<uint16_t> m_order;
    std::map<uint16_t, std::unique_ptr<TestParameterValue>> m_descriptions;
};

// What the factories of one executor did, in call order.
struct FactoryLog
{
    std::vector<std::string> m_calls;
    // Call number (from 1) of ExecuteCurrentParameterSet that fails, and how.
    int32_t m_failAt = 0;
    std::function<void()> m_failure;
    // Counts over all factories and all Execute calls until the log is replaced. A test that fails
    // a second run has to start from a new FactoryLog, or the count would already be past
    // m_failAt.
    int32_t m_executions = 0;
    // Runs inside an execution (after it is recorded).
    std::function<void()> m_during;
    // After a failure, how many executed sets had all their rows written
    // (-1 for all of them), how many had rows sent (-1 for the failed set
    // too), and what failed as their rows were written.
    int64_t m_writtenSets = -1;
    int64_t m_sentSets = -1;
    std::vector<ErrorException> m_writeFailures;
};

// A result factory that records what it is given; each of its result lists
// holds one result.
class RecordingResultFactory : public ETResultFactory
{
public:
    RecordingResultFactory(DSIExtExecutorContext* context, FactoryLog& log, const std::string& name)
        : ETResultFactory(context, false, false), m_log(log), m_name(name)
    {}

    AutoPtr<DSI::IResults> CreatePreparedResults() override { return OneResult(); }
    orvel_wstring GetETreeLog() override { return orvel_wstring(); }
    // Writes one line per run, made of the factory name, the input values, the number of outputs
    // and the pushed pieces, such as "f1 run x out 0" or "f1 run out 0 pushed 1=abc". The line is
    // stored before the callback and the failure, so a failing run appears in the log too.
    void ExecuteCurrentParameterSet(const std::vector<DSI::IParameterSource*>& inputValues,
                                    const std::vector<DSI::IParameterSource*>& outputValues,
                                    const DSIExtPushedParamStore::ParameterPieces* pushed) override
    {
        std::string call = m_name + " run";
        for (DSI::IParameterSource* value : inputValues)
        {
            // The cast holds because the input values in these tests come from TestParamSets,
            // which stores nothing but TestParameterValue.
            call += " " + static_cast<TestParameterValue*>(value)->Show();
        }
        call += " out " + std::to_string(outputValues.size());
        if (nullptr != pushed)
        {
            for (const auto& parameter : *pushed)
            {
                for (const DSIExtPushedParamStore::Piece& piece : parameter.second)
                {
                    // The bytes are taken by the length of the piece, so a terminator counted into
                    // it by mistake would show up in the comparison.
                    call += " pushed " + std::to_string(parameter.first) + "=" +
                            std::string(reinterpret_cast<const char*>(piece.m_data.get()), piece.m_length);
                }
            }
        }
        m_log.m_calls.push_back(call);
        if (m_log.m_during)
        {
            m_log.m_during();
        }
        // The counter moves on each run, failing or not. m_failure is called just on a match, and
        // m_failAt 0 never matches as the count starts at 1.
        if (++m_log.m_executions == m_log.m_failAt)
        {
            m_log.m_failure();
        }
    }
    AutoPtr<DSI::IResults> GetResults() override
    {
        m_log.m_calls.push_back(m_name + " results");
        return OneResult();
    }
    void StartExecution(uint64_t count, bool isChanged) override
    {
        m_log.m_calls.push_back(m_name + " sets " + std::to_string(count) + (isChanged ? " changed" : ""));
    }
    // Plays the part of a factory that reports how far its rows got when an execution breaks off.
    // The first number is the sets fully written, never more than were executed; the second is the
    // sets with rows sent, by default one more than executed to take in the failed set. With 2
    // executed sets and m_writtenSets 1 it answers 1 and 3.
    SettledSets SettleFailedExecution(uint64_t executedSets,
                                      std::vector<ErrorException>& writeFailures) override
    {
        m_log.m_calls.push_back(m_name + " settle " + std::to_string(executedSets));
        writeFailures.insert(writeFailures.end(), m_log.m_writeFailures.begin(), m_log.m_writeFailures.end());
        return {(m_log.m_writtenSets < 0)
                    ? executedSets
                    : std::min<uint64_t>(executedSets, static_cast<uint64_t>(m_log.m_writtenSets)),
                (m_log.m_sentSets < 0) ? executedSets + 1 : static_cast<uint64_t>(m_log.m_sentSets)};
    }

private:
    // Builds new results on each call, so a test can tell by address whether the executor replaced
    // the prepared results. Detach passes ownership on under the interface type.
    static AutoPtr<DSI::IResults> OneResult()
    {
        AutoPtr<DSI::DSIResults> results(new DSI::DSIResults());
        SQLEngine::Test::TestTableDefinition definition;
        definition.m_name = u"r";
        definition.m_columns = {{u"x", SQL_INTEGER, 0, 1}};
        results->GetResults().push_back(new SQLEngine::Test::TestTable(definition));
        return AutoPtr<DSI::IResults>(results.Detach());
    }

    FactoryLog& m_log;
    std::string m_name;
};

class RecordingQueryExecutor : public DSIExtQueryExecutor
{
public:
    RecordingQueryExecutor(AutoPtr<AEStatements> statements, DSIExtDataEngineContext* context,
                           FactoryLog& log)
        : DSIExtQueryExecutor(std::move(statements), context, nullptr), m_log(log)
    {}

protected:
    // Names the factories in the order they are made, so with two statements f1 stands for the
    // first and f2 for the second. The count belongs to the executor, and a new executor starts at
    // f1 again.
    AutoPtr<ETResultFactory> MakeResultFactory(AEStatement*) override
    {
        return AutoPtr<ETResultFactory>(new RecordingResultFactory(GetExecutorContext(), m_log, "f" + std::to_string(++m_made)));
    }

private:
    FactoryLog& m_log;
    int32_t m_made = 0;
};

class DSIExtQueryExecutorTest : public PassdownTestFixture
{
protected:
    void SetUp() override
    {
        PassdownTestFixture::SetUp();
        m_engineContext = m_engine->CreateContext();
    }
    void TearDown() override
    {
        // The executor works with m_engineContext, which comes from the fixture's engine, so it
        // has to go before the base fixture tears down.
        m_executor.Reset();
        PassdownTestFixture::TearDown();
    }

    // An executor over the number of queries, its parameters registered as
    // the builder registers them.
    RecordingQueryExecutor& MakeExecutor(size_t statementCount = 1,
                                         const std::vector<std::pair<uint16_t, bool>>& parameters = {})
    {
        AutoPtr<AEStatements> statements(new AEStatements());
        for (size_t i = 0; i < statementCount; ++i)
        {
            statements->AddStatement(
                AutoPtr<AEStatement>(new AEQuery(AutoPtr<AEQueryOperation>(MakeTable().Detach()))));
        }
        for (const auto& parameter : parameters)
        {
            AEParameter* node = new AEParameter(parameter.first, parameter.second, m_engineContext);
            node->SetMetadata(MakeType(SQL_VARCHAR, 20));
            // The context is given a plain pointer on the next line, so m_parameters keeps the
            // node alive. It also lets a test change the metadata later.
            m_parameters.push_back(SharedPtr<AEValueExpr>(node));
            m_engineContext->RegisterParameter(node);
        }
        m_executor.Reset(new RecordingQueryExecutor(std::move(statements), m_engineContext, m_log));
        // A separate step after construction, because a virtual call from the base constructor
        // would not reach the MakeResultFactory override.
        m_executor->BuildResultFactories();
        return *m_executor;
    }

    // The piece is a local that ends with this call, so PushParamData has to copy the bytes it
    // wants to join and execute later.
    void Push(int64_t set, uint16_t number, int16_t sqlType, const std::string& bytes, bool isNull = false)
    {
        TestParameterValue piece(number, sqlType, bytes, isNull);
        m_executor->PushParamData(set, &piece);
    }

    // Three rows of one VARCHAR parameter.
    static void AddRows(TestParamSets& sets)
    {
        sets.AddSet(1, {new TestParameterValue(1, SQL_VARCHAR, "x")});
        sets.AddSet(2, {new TestParameterValue(1, SQL_VARCHAR, "y")});
        sets.AddSet(3, {new TestParameterValue(1, SQL_VARCHAR, "z")});
    }

    // Executes the three rows of AddRows without outputs.
    void ExecuteRows(TestStatuses& statuses, TestWarnings& warnings)
    {
        TestParamSets inputs;
        AddRows(inputs);
        m_executor->Execute(&warnings, &inputs, nullptr, &statuses);
    }

    static SESqlErrorException Failure()
    {
        return SESqlErrorException(SEUtils::MakeErrorInfo(InvalidPushedParamConversion), {});
    }

    DSIExtDataEngineContext* m_engineContext = nullptr;
    std::vector<SharedPtr<AEValueExpr>> m_parameters;
    // Declared before m_executor, so it is destroyed after it: the factories hold a reference to
    // the log.
    FactoryLog m_log;
    AutoPtr<RecordingQueryExecutor> m_executor;
};

TEST_F(DSIExtQueryExecutorTest, EveryParameterSetRunsEveryStatementInOrder)
{
    RecordingQueryExecutor& executor = MakeExecutor(2);
    // Results exist before any execution, one for each statement, from CreatePreparedResults.
    EXPECT_EQ(2u, executor.GetResults()->GetResultCount());
    TestParamSets inputs;
    AddRows(inputs);
    TestParamSets outputs;
    TestStatuses statuses;
    TestWarnings warnings;
    // The last constructor argument makes this value show as D in the call list, which proves that
    // it reaches the factory as something other than an empty string.
    inputs.AddSet(4, {new TestParameterValue(1, SQL_VARCHAR, "", false, true)});
    executor.Execute(&warnings, &inputs, &outputs, &statuses);
    // All statements run for one set before the next set begins. A factory is told the number of
    // sets right before its own first run, so "f2 sets 4" follows "f1 run x". Results are fetched
    // once, after the last set.
    EXPECT_EQ(
        std::vector<std::string>({"f1 sets 4", "f1 run x out 0", "f2 sets 4", "f2 run x out 0",
                                  "f1 run y out 0", "f2 run y out 0", "f1 run z out 0", "f2 run z out 0",
                                  "f1 run D out 0", "f2 run D out 0", "f1 results", "f2 results"}),
        m_log.m_calls);
    EXPECT_EQ((std::map<uint64_t, int32_t>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}), statuses.m_statuses);
    EXPECT_TRUE(warnings.m_warnings.empty());
    // The engine's warnings reach the application's listener.
    executor.GetExecutorContext()->GetWarningListener()->PostWarning(Support::DIAG_01000, 0, u"Posted", -1,
                                                                     -1);
    EXPECT_EQ(std::vector<std::string>({"0 Posted -1"}), warnings.m_warnings);
    // The output side moved past each set, so the last set's outputs are written.
    EXPECT_EQ(5, outputs.m_moves);
    EXPECT_EQ(2u, executor.GetResults()->GetResultCount());
    EXPECT_NE(nullptr, executor.GetResults()->GetCurrentResult());
}

TEST_F(DSIExtQueryExecutorTest, WithoutParametersTheStatementRunsOnceAndReportsChangedDescriptions)
{
    RecordingQueryExecutor& executor = MakeExecutor();
    // Without an input iterator the execution still counts as one set, run with no values.
    executor.Execute(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>({"f1 sets 1", "f1 run out 0", "f1 results"}), m_log.m_calls);
    m_log.m_calls.clear();
    TestParamSets inputs;
    TestParameterValue* changed = new TestParameterValue(1, SQL_VARCHAR, "x");
    // A changed description in the inputs has to reach StartExecution, where the factory logs it
    // as "changed".
    changed->m_isChanged = true;
    inputs.AddSet(7, {changed});
    TestStatuses statuses;
    executor.Execute(nullptr, &inputs, nullptr, &statuses);
    EXPECT_EQ(std::vector<std::string>({"f1 sets 1 changed", "f1 run x out 0", "f1 results"}), m_log.m_calls);
    // Statuses follow the application's row numbers.
    EXPECT_EQ((std::map<uint64_t, int32_t>{{7, 0}}), statuses.m_statuses);
}

TEST_F(DSIExtQueryExecutorTest, ALaterSetsFailureEndsTheRunWithItsDiagnostic)
{
    // Of three sets, one after the first fails: the call fails with the
    // failure, the last set's too, the sets before it done. The failure
    // names its set (an engine row number names none), and anything but an
    // engine error is a general error of that set.
    enum class Raised
    {
        Engine,
        EngineRowZero,
        Other
    };
    struct LaterCase
    {
        const char* m_name;
        int32_t m_failAt;
        Raised m_raised;
    };
    const LaterCase cases[] = {
        {"engine error, set 2 of 3", 2, Raised::Engine},
        {"engine error, set 3 of 3", 3, Raised::Engine},
        {"engine error of row 0, set 2 of 3", 2, Raised::EngineRowZero},
        {"engine error of row 0, set 3 of 3", 3, Raised::EngineRowZero},
        {"other failure, set 2 of 3", 2, Raised::Other},
        {"other failure, set 3 of 3", 3, Raised::Other},
    };
    const SESqlErrorException engineFailure(SEUtils::MakeErrorInfo(InvalidDataEngineProp), {u"12"});
    const std::string engineState = std::to_string(engineFailure.GetDiagState());
    for (const LaterCase& later : cases)
    {
        SCOPED_TRACE(later.m_name);
        RecordingQueryExecutor& executor = MakeExecutor();
        DSI::IResults* prepared = executor.GetResults();
        // Clears the execution count and the calls of the case before; without this, m_failAt
        // would be compared with a count that never comes back to it.
        m_log = FactoryLog();
        m_log.m_failAt = later.m_failAt;
        const Raised raised = later.m_raised;
        // The row choice is captured by value, while the shared error is captured by reference
        // since it outlives the loop.
        m_log.m_failure = [&engineFailure, raised] {
            if (Raised::Other == raised)
            {
                throw std::runtime_error("broken");
            }
            // A copy gets the row number, so the shared error stays the same for the next case.
            // Both 0 and UNKNOWN_ROW_NUMBER are expected to be replaced by the number of the
            // failing set.
            SESqlErrorException failure(engineFailure);
            failure.SetRowNumber((Raised::EngineRowZero == raised) ? 0 : Support::UNKNOWN_ROW_NUMBER);
            throw failure;
        };
        TestStatuses statuses;
        TestWarnings warnings;
        const std::string row = std::to_string(later.m_failAt);
        // For set 2 the text ends in "InvalidDataEngineProp 2 12" for an engine error, where 12 is
        // its message parameter. The runtime_error becomes "GenErr 2" under HY000, without its own
        // text.
        const std::string expected = (Raised::Other == raised)
                                         ? std::to_string(Support::DIAG_HY000) + " GenErr " + row
                                         : engineState + " InvalidDataEngineProp " + row + " 12";
        try
        {
            ExecuteRows(statuses, warnings);
            ADD_FAILURE() << "the call succeeded";
        }
        catch (const ErrorException& failure)
        {
            TestWarnings raisedAs;
            raisedAs.PostWarning(failure, failure.GetDiagState());
            EXPECT_EQ(std::vector<std::string>({expected}), raisedAs.m_warnings);
            EXPECT_TRUE(warnings.m_warnings.empty());
        }
        std::map<uint64_t, int32_t> settled;
        // Stops at the failing set: when set 2 of 3 fails, set 3 is never run and must have no
        // entry at all.
        for (int32_t set = 1; set <= later.m_failAt; ++set)
        {
            settled[set] = (set == later.m_failAt) ? DSI::PARAM_SET_ERROR : DSI::PARAM_SET_SUCCESS;
        }
        EXPECT_EQ(settled, statuses.m_statuses);
        // The sets before were written: the execution's results count them.
        EXPECT_NE(prepared, executor.GetResults());
        // Entry 0 is "f1 sets 3" and the runs take entries 1 to m_failAt, so the settle call comes
        // at m_failAt + 1. For a failure in set 2 that is entry 3, "f1 settle 1".
        EXPECT_EQ("f1 settle " + std::to_string(later.m_failAt - 1), m_log.m_calls[later.m_failAt + 1]);
    }
}

TEST_F(DSIExtQueryExecutorTest, SetsExecutedBeforeAFailureAreSuccessfulOnlyWhenTheirRowsWereWritten)
{
    // Sets 1 and 2 ran, set 3 failed; only set 1's rows were written.
    RecordingQueryExecutor& executor = MakeExecutor();
    m_log.m_failAt = 3;
    const SESqlErrorException failure(SEUtils::MakeErrorInfo(InvalidDataEngineProp), {u"12"});
    m_log.m_failure = [&failure] { throw failure; };
    // Two sets were executed, and the factory reports 1 as written and 3 as sent. Set 1 is a
    // success, set 2 becomes an error although its run went through, and set 3 is the one that
    // failed.
    m_log.m_writtenSets = 1;
    TestStatuses statuses;
    TestWarnings warnings;
    try
    {
        ExecuteRows(statuses, warnings);
        ADD_FAILURE() << "the call succeeded";
    }
    catch (const ErrorException& raised)
    {
        // The failure goes with the first set not written.
        EXPECT_EQ(2, raised.GetRowNumber());
    }
    EXPECT_EQ((std::map<uint64_t, int32_t>{{1, 0}, {2, 4}, {3, 4}}), statuses.m_statuses);
    EXPECT_TRUE(warnings.m_warnings.empty());
    // The results count the rows written.
    EXPECT_EQ(1u, executor.GetResults()->GetResultCount());

    // None written: the call fails.
    m_log = FactoryLog();
    // The new log has lost the failure settings, so they are set again. Statuses and warnings are
    // cleared below for the same reason: what is compared must come from this run alone.
    m_log.m_failAt = 3;
    m_log.m_failure = [&failure] { throw failure; };
    m_log.m_writtenSets = 0;
    warnings.m_warnings.clear();
    statuses.m_statuses.clear();
    TestParamSets inputs;
    AddRows(inputs);
    EXPECT_THROW(executor.Execute(&warnings, &inputs, nullptr, &statuses), SESqlErrorException);
    EXPECT_EQ((std::map<uint64_t, int32_t>{{1, 4}, {2, 4}, {3, 4}}), statuses.m_statuses);
    EXPECT_TRUE(warnings.m_warnings.empty());
}

TEST_F(DSIExtQueryExecutorTest, ASetWhoseValuesCannotBeLoadedFailsAsItselfAfterTheSetsBeforeIt)
{
    // The application's sets 1, 3 and 4 (2 ignored); set 4's values cannot
    // be converted. Sets 1 and 3 ran and are settled before the call fails
    // as set 4.
    RecordingQueryExecutor& executor = MakeExecutor();
    TestParamSets inputs;
    inputs.AddSet(1, {new TestParameterValue(1, SQL_VARCHAR, "x")});
    inputs.AddSet(3, {new TestParameterValue(1, SQL_VARCHAR, "y")});
    inputs.AddSet(4, {new TestParameterValue(1, SQL_VARCHAR, "z")});
    // This is a position, not a set number: the third set is the one numbered 4, and the error has
    // to carry 4.
    inputs.m_failingLoad = 3;
    TestStatuses statuses;
    TestWarnings warnings;
    try
    {
        executor.Execute(&warnings, &inputs, nullptr, &statuses);
        ADD_FAILURE() << "the call succeeded";
    }
    catch (const ErrorException& failure)
    {
        EXPECT_EQ(Support::DIAG_22018, failure.GetDiagState());
        EXPECT_EQ(4, failure.GetRowNumber());
    }
    EXPECT_EQ((std::map<uint64_t, int32_t>{{1, 0}, {3, 0}, {4, 4}}), statuses.m_statuses);
    // "sets 3" is the number of sets, not the highest set number. There is no run for z, because
    // moving to the set failed before the factory was called, and settle gets the 2 sets that did
    // run.
    EXPECT_EQ(std::vector<std::string>({"f1 sets 3", "f1 run x out 0", "f1 run y out 0", "f1 settle 2", "f1 results"}),
              m_log.m_calls);
    EXPECT_TRUE(warnings.m_warnings.empty());

    // The first set's values: the execution never started (no factory is
    // asked to settle what an earlier execution left), the call fails as
    // set 1.
    m_log = FactoryLog();
    statuses.m_statuses.clear();
    warnings.m_warnings.clear();
    TestParamSets first;
    AddRows(first);
    // Moving to the first set comes before StartExecution, so the empty call list below lacks even
    // "f1 sets 3".
    first.m_failingLoad = 1;
    try
    {
        executor.Execute(&warnings, &first, nullptr, &statuses);
        ADD_FAILURE() << "the call succeeded";
    }
    catch (const ErrorException& failure)
    {
        EXPECT_EQ(Support::DIAG_22018, failure.GetDiagState());
        EXPECT_EQ(1, failure.GetRowNumber());
    }
    EXPECT_EQ((std::map<uint64_t, int32_t>{{1, 4}}), statuses.m_statuses);
    EXPECT_EQ(std::vector<std::string>(), m_log.m_calls);
    EXPECT_TRUE(warnings.m_warnings.empty());
}

TEST_F(DSIExtQueryExecutorTest, AFirstSetsFailureFailsTheCall)
{
    RecordingQueryExecutor& executor = MakeExecutor();
    DSI::IResults* prepared = executor.GetResults();
    m_log.m_failAt = 1;
    m_log.m_failure = [] { throw Failure(); };
    TestParamSets inputs;
    AddRows(inputs);
    TestStatuses statuses;
    TestWarnings warnings;
    EXPECT_THROW(executor.Execute(&warnings, &inputs, nullptr, &statuses), SESqlErrorException);
    EXPECT_EQ((std::map<uint64_t, int32_t>{{1, 4}}), statuses.m_statuses);
    EXPECT_TRUE(warnings.m_warnings.empty());
    // No results were made: the prepared ones stay.
    EXPECT_EQ(prepared, executor.GetResults());
    // Here the values loaded and the execution had started, so settle is called, with 0 sets done.
    // "f1 results" is missing, as there is nothing written to report.
    EXPECT_EQ(std::vector<std::string>({"f1 sets 3", "f1 run x out 0", "f1 settle 0"}), m_log.m_calls);
}

TEST_F(DSIExtQueryExecutorTest, PushedPiecesJoinWithTheirExactLength)
{
    RecordingQueryExecutor& executor = MakeExecutor();
    Push(1, 1, SQL_VARCHAR, "abc");
    Push(1, 1, SQL_VARCHAR, "defg");
    Push(1, 2, SQL_BINARY, "\x01\x02");
    Push(1, 2, SQL_BINARY, "\x03");
    Push(1, 3, SQL_WVARCHAR, "one");
    // Pushed for set 2, while the execution below has no input iterator and runs a single set. The
    // piece must not turn up in the expected calls.
    Push(2, 1, SQL_INTEGER, "1234");
    executor.FinalizePushedParamData();
    executor.Execute(nullptr, nullptr, nullptr, nullptr);
    // Character pieces join without counting a terminator; one piece stays as pushed.
    EXPECT_EQ(
        std::vector<std::string>(
            {"f1 sets 1", "f1 run out 0 pushed 1=abcdefg pushed 2=\x01\x02\x03 pushed 3=one", "f1 results"}),
        m_log.m_calls);
    // The execution used the pieces up.
    m_log.m_calls.clear();
    executor.Execute(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>({"f1 sets 1", "f1 run out 0", "f1 results"}), m_log.m_calls);
}

TEST_F(DSIExtQueryExecutorTest, PiecesThatCannotJoinAreRefused)
{
    struct Case
    {
        const char* m_name;
        // Stands before m_firstType, so the rows name the second piece's type first: the last case
        // pushes VARCHAR and then VARBINARY.
        int16_t m_secondType;
        int16_t m_firstType;
        int32_t m_error;
    };
    const Case cases[] = {
        {"INTEGER in two pieces", SQL_INTEGER, SQL_INTEGER, CantPushFixedLengthDataInParts},
        {"pieces of two types", SQL_VARBINARY, SQL_VARCHAR, InvalidPushedParamConversion},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        RecordingQueryExecutor& executor = MakeExecutor();
        Push(1, 1, test.m_firstType, "1234");
        Push(1, 1, test.m_secondType, "5678");
        try
        {
            // Both pushes are accepted; it is the joining here that refuses them. For INTEGER two
            // pieces are already too many, even of the same type.
            executor.FinalizePushedParamData();
            ADD_FAILURE() << "joined";
        }
        catch (const SESqlErrorException& error)
        {
            EXPECT_EQ(SEUtils::MakeErrorInfo(test.m_error).GetMessageKey(), error.GetMessageKey());
            EXPECT_EQ(Support::DIAG_HY000, error.GetDiagState());
        }
        // The store is usable again after the failure.
        EXPECT_NO_THROW(Push(1, 2, SQL_VARCHAR, "x"));
    }
}

TEST_F(DSIExtQueryExecutorTest, NullPiecesKeepNoBytes)
{
    RecordingQueryExecutor& executor = MakeExecutor();
    Push(1, 1, SQL_VARCHAR, "", true);
    Push(1, 2, SQL_VARCHAR, "", false);
    // An empty piece followed by a NULL one for the same parameter: joining them must not fail,
    // and leaves an empty value.
    Push(1, 2, SQL_VARCHAR, "", true);
    executor.FinalizePushedParamData();
    executor.Execute(nullptr, nullptr, nullptr, nullptr);
    // Parameter 1 has no bytes; parameter 2 an empty value.
    EXPECT_EQ("f1 run out 0 pushed 1= pushed 2=", m_log.m_calls[1]);
}

TEST_F(DSIExtQueryExecutorTest, CancelDiscardsPiecesAndRefusesCallsUntilCleared)
{
    RecordingQueryExecutor& executor = MakeExecutor();
    Push(1, 1, SQL_VARCHAR, "abc");
    EXPECT_TRUE(executor.CancelExecute());
    EXPECT_TRUE(executor.GetExecutorContext()->IsCanceled());
    // Once canceled, pushing, finalizing and executing all throw until ClearCancel is called. The
    // refused Execute reaches no factory, which is why the final call list holds just the last
    // run.
    EXPECT_THROW(Push(1, 1, SQL_VARCHAR, "def"), SESqlEngineException);
    EXPECT_THROW(executor.FinalizePushedParamData(), SESqlEngineException);
    EXPECT_THROW(executor.Execute(nullptr, nullptr, nullptr, nullptr), SESqlEngineException);
    executor.ClearCancel();
    Push(1, 1, SQL_VARCHAR, "xyz");
    executor.FinalizePushedParamData();
    executor.Execute(nullptr, nullptr, nullptr, nullptr);
    // The piece pushed before the cancel is gone.
    EXPECT_EQ(std::vector<std::string>({"f1 sets 1", "f1 run out 0 pushed 1=xyz", "f1 results"}),
              m_log.m_calls);
}

TEST_F(DSIExtQueryExecutorTest, ACancelBetweenSetsFailsTheCallAndLeavesTheSetsNeverSentUnused)
{
    // The cancel comes during set 1 or set 2; the next set is not run. Sets
    // some of whose rows went to the data store unwritten are errors (the
    // failure names the first), those none of whose rows were sent stay
    // unused and are not processed, so the failure names no set then.
    struct CancelCase
    {
        const char* m_name;
        int32_t m_cancelDuring;
        int64_t m_writtenSets;
        int64_t m_sentSets;
        std::map<uint64_t, int32_t> m_statuses;
        int64_t m_rowNumber;
    };
    // Each row gives the set during which the cancel comes, the sets written, the sets sent, the
    // expected statuses and the expected row. In the last one sets 1 and 2 ran and both were sent,
    // but set 1 alone was written, so set 2 is the error and gives its number to the failure.
    const CancelCase cases[] = {
        {"during set 1, nothing sent", 1, 0, 0, {}, Support::UNKNOWN_ROW_NUMBER},
        {"during set 1, its rows sent unanswered", 1, 0, 1, {{1, 4}}, 1},
        {"during set 2, sets 1 and 2 written", 2, 2, 2, {{1, 0}, {2, 0}}, Support::UNKNOWN_ROW_NUMBER},
        {"during set 2, set 2 sent unanswered", 2, 1, 2, {{1, 0}, {2, 4}}, 2},
    };
    for (const CancelCase& cancel : cases)
    {
        SCOPED_TRACE(cancel.m_name);
        RecordingQueryExecutor& executor = MakeExecutor();
        // Also drops the callback of the case before, which refers to the executor that
        // MakeExecutor has just replaced.
        m_log = FactoryLog();
        int32_t executions = 0;
        const int32_t cancelDuring = cancel.m_cancelDuring;
        // The cancel arrives from inside a run, which still completes. The executor has to notice
        // it before the next set, so three rows never lead to three runs here.
        m_log.m_during = [&executor, &executions, cancelDuring] {
            if (++executions == cancelDuring)
            {
                executor.CancelExecute();
            }
        };
        m_log.m_writtenSets = cancel.m_writtenSets;
        m_log.m_sentSets = cancel.m_sentSets;
        TestStatuses statuses;
        TestWarnings warnings;
        try
        {
            ExecuteRows(statuses, warnings);
            ADD_FAILURE() << "the call succeeded";
        }
        catch (const ErrorException& failure)
        {
            EXPECT_EQ(Support::DIAG_HY008, failure.GetDiagState());
            EXPECT_EQ(orvel_wstring(u"OperationCanceled"), failure.GetMessageKey());
            EXPECT_EQ(cancel.m_rowNumber, failure.GetRowNumber());
        }
        EXPECT_EQ(cancel.m_statuses, statuses.m_statuses);
        executor.ClearCancel();
    }
}

TEST_F(DSIExtQueryExecutorTest, ASetThatPostsAWarningSucceedsWithInformation)
{
    RecordingQueryExecutor& executor = MakeExecutor();
    int executions = 0;
    m_log.m_during = [&executor, &executions] {
        if (2 == ++executions)
        {
            // Posted during the second run through the listener of the executor context. The
            // executor has to tie it to the set being run to give set 2 its own status, though the
            // warning keeps the row -1 it was posted with.
            executor.GetExecutorContext()->GetWarningListener()->PostWarning(Support::DIAG_01S07, 0,
                                                                             u"Dropped", -1, -1);
        }
    };
    TestStatuses statuses;
    TestWarnings warnings;
    ExecuteRows(statuses, warnings);
    EXPECT_EQ((std::map<uint64_t, int32_t>{{1, DSI::PARAM_SET_SUCCESS},
                                           {2, DSI::PARAM_SET_SUCCESS_WITH_INFO},
                                           {3, DSI::PARAM_SET_SUCCESS}}),
              statuses.m_statuses);
    EXPECT_EQ(std::vector<std::string>({std::to_string(Support::DIAG_01S07) + " Dropped -1"}),
              warnings.m_warnings);
}

TEST_F(DSIExtQueryExecutorTest, ParametersAreCountedAndDescribedByDistinctNumber)
{
    // Parameter 2 built twice (as BETWEEN does), 1 after it, and a DEFAULT.
    RecordingQueryExecutor& executor =
        MakeExecutor(1, {{2, false}, {2, false}, {1, false}, {AEParameter::DEFAULT_PARAMETER_NUMBER, true}});
    // Four parameters are registered, but number 2 counts once and the DEFAULT not at all, which
    // leaves 1 and 2.
    EXPECT_EQ(2, executor.GetNumParams());
    TestRegistrar registrar;
    executor.PopulateParameters(&registrar);
    // Described in ascending number, not in the order 2, 2, 1 in which they were registered, and
    // each number once.
    EXPECT_EQ(std::vector<uint16_t>({1, 2}), registrar.m_order);
    TestParameterValue& description = *registrar.m_descriptions[2];
    EXPECT_EQ(SQL_VARCHAR, description.m_sqlType);
    // Type and length are those MakeExecutor puts on each parameter, VARCHAR of 20.
    EXPECT_EQ(20u, description.m_length);
    EXPECT_EQ(AEParameter::PARAM_INPUT, description.m_parameterType);
    EXPECT_EQ(SQL_NULLABLE_UNKNOWN, description.m_nullable);
    EXPECT_TRUE(description.m_isUnnamed);
}

// A decimal with a scale of its own is described as text, so that an
// application binding as described sends the value as given; a decimal of a
// declared scale keeps its own description.
TEST_F(DSIExtQueryExecutorTest, NumbersWithTheirOwnScaleAreDescribedAsText)
{
    RecordingQueryExecutor& executor = MakeExecutor(1, {{1, false}, {2, false}});
    for (size_t i = 0; i < 2; ++i)
    {
        Support::SqlTypeMetadata* decimal = MakeType(SQL_DECIMAL, 38);
        decimal->SetPrecision(38);
        decimal->SetScale(10);
        // The two decimals differ in this flag alone. The first, parameter 1, has it set and is
        // expected as text; the second keeps its type, precision and scale.
        decimal->m_isScaleOfValue = (0 == i);
        // The metadata changes after the executor was built, so the description has to be read
        // from the parameter when PopulateParameters runs.
        m_parameters[i]->GetAsParameter()->SetMetadata(decimal);
    }
    TestRegistrar registrar;
    executor.PopulateParameters(&registrar);
    const TestParameterValue& own = *registrar.m_descriptions[1];
    // The decimal's scale of 10 must not leak into the text description, which has its own length
    // of 255 and scale 0.
    EXPECT_EQ(SQL_VARCHAR, own.m_sqlType);
    EXPECT_EQ(255u, own.m_length);
    EXPECT_EQ(0, own.m_scale);
    const TestParameterValue& declared = *registrar.m_descriptions[2];
    EXPECT_EQ(SQL_DECIMAL, declared.m_sqlType);
    EXPECT_EQ(38, declared.m_precision);
    EXPECT_EQ(10, declared.m_scale);
}

TEST_F(DSIExtQueryExecutorTest, TheDataEnginesPassdownObjectsReachTheExecutorContext)
{
    RecordingQueryExecutor& plain = MakeExecutor();
    // This engine has no factory maker set, so the context has no handler factory, yet it still
    // has passdown information that answers yes for joins and filters.
    EXPECT_EQ(nullptr, plain.GetExecutorContext()->GetOperationHandlerFactory());
    EXPECT_NE(nullptr, plain.GetExecutorContext()->GetPassdownInformation());
    EXPECT_TRUE(plain.GetExecutorContext()->GetPassdownInformation()->CanPassdownJoin(nullptr));
    EXPECT_TRUE(plain.GetExecutorContext()->GetPassdownInformation()->CanPassdownFilter(nullptr));
    EXPECT_EQ(plain.GetExecutorContext(), plain.CreateMaterializer()->GetExecutorContext());

    DSIExtOperationHandlerFactory* made = nullptr;
    // Has to be set before the next MakeExecutor, as the factory is asked for while an executor is
    // being built. The AutoPtr gives the factory away, and made merely remembers its address for
    // the comparison.
    m_engine->m_handlerFactoryMaker = [&made] {
        made = new DSIExtOperationHandlerFactory();
        return AutoPtr<DSIExtOperationHandlerFactory>(made);
    };
    // Replaces the executor behind plain, which must not be touched from here on. The factory made
    // for this one is used below while the executor is still alive.
    RecordingQueryExecutor& withFactory = MakeExecutor();
    EXPECT_EQ(made, withFactory.GetExecutorContext()->GetOperationHandlerFactory());
    // The base factory makes no handler.
    AutoPtr<AETable> table = MakeTable();
    EXPECT_TRUE(made->CreateFilterHandler(table->GetTable()).IsNull());
    EXPECT_TRUE(made->CreateProjectionHandler(table->GetTable()).IsNull());
    EXPECT_TRUE(made->CreateAggregationHandler(table->GetTable()).IsNull());
    EXPECT_TRUE(made->CreateTopHandler(table->GetTable()).IsNull());
    EXPECT_TRUE(made->CreateJoinHandler(table->GetTable(), table->GetTable(), 0).IsNull());
}

} // namespace
} // namespace PassdownTest
} // namespace SQLEngine
} // namespace Orvel
