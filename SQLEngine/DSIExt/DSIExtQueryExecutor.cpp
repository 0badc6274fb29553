#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include <sqlext.h>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/IParamSetIterator.h"
#include "DSI/IParamSetStatusList.h"
#include "DSI/IParameterList.h"
#include "DSI/IParameterRegistrar.h"
#include "DSI/IParameterSource.h"
#include "DSI/IStatement.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/DSIExt/DSIExtPassdownInformation.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Executor/ETResultFactory.h"
#include "SQLEngine/Executor/ETResults.h"
#include "SQLEngine/Executor/ETRowCountResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETDMLWriter.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Executor/Materializer/ETDmlMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtQueryExecutor.cpp";
const char* const LOG_NAMESPACE = "Orvel::SQLEngine";
const char* const LOG_CLASS = "DSIExtQueryExecutor";
// Failures are logged above the fatal-only level.
constexpr int32_t LOG_LEVEL_FATAL = 1;
// Characters described for the text of a number with its own scale: any
// number the parser keeps (a sign, its digits, a point and an exponent), with
// room for leading zeros and blanks.
constexpr uint32_t SCALE_OF_VALUE_TEXT_LENGTH = 255;
static_assert(SCALE_OF_VALUE_TEXT_LENGTH >= 1 + TDWExactNumericType::MAX_PARSE_DIGITS + 1 + 6,
              "the described length holds the text of every number the parser keeps");

// Ends a use of the pushed data on every path.
class StoreUse
{
public:
    explicit StoreUse(DSIExtPushedParamStore& store) : m_store(store) {}
    ~StoreUse() { m_store.Release(); }

    StoreUse(const StoreUse&) = delete;
    StoreUse& operator=(const StoreUse&) = delete;

private:
    DSIExtPushedParamStore& m_store;
};

// Puts the statement's own warning listener back on every path.
class StatementListenerSwap
{
public:
    StatementListenerSwap(DSI::IStatement* statement, IWarningListener* listener)
        : m_statement(statement),
          m_original((nullptr != statement) ? statement->GetWarningListener() : nullptr)
    {
        if (nullptr != m_statement)
        {
            m_statement->RegisterWarningListener(listener);
        }
    }
    ~StatementListenerSwap()
    {
        if (nullptr != m_statement)
        {
            m_statement->RegisterWarningListener(m_original);
        }
    }

    IWarningListener* GetOriginal() const noexcept { return m_original; }

    StatementListenerSwap(const StatementListenerSwap&) = delete;
    StatementListenerSwap& operator=(const StatementListenerSwap&) = delete;

private:
    DSI::IStatement* m_statement;
    IWarningListener* m_original;
};

// The set's values of one side (none without an iterator).
void ReadValues(DSI::IParamSetIterator* sets, std::vector<DSI::IParameterSource*>& values)
{
    values.clear();
    if (nullptr != sets)
    {
        sets->GetParameterList().GetParameters(values);
    }
}

// The application's number of the set the iterator is on; the run's own
// count without parameters.
uint64_t CurrentSetNumber(DSI::IParamSetIterator* sets, uint64_t run)
{
    const int64_t current = (nullptr == sets) ? 0 : sets->GetCurrentParamSet();
    return (current > 0) ? static_cast<uint64_t>(current) : run;
}

bool IsAnyDescriptionChanged(const std::vector<DSI::IParameterSource*>& values)
{
    for (DSI::IParameterSource* value : values)
    {
        if (value->IsMetadataChanged())
        {
            return true;
        }
    }
    return false;
}

} // namespace

DSIExtQueryExecutor::DSIExtQueryExecutor(AutoPtr<AEStatements> statements, DSIExtDataEngineContext* context,
                                         ILogger* log)
    : m_statements(std::move(statements)), m_context(context), m_log(log)
{
    if ((nullptr == m_context) || m_statements.IsNull())
    {
        throw SEInvalidArgumentException("DSIExtQueryExecutor", SOURCE_UNIT, __LINE__);
    }
    m_context->Retain();
    try
    {
        m_executorContext.Reset(new DSIExtExecutorContext(m_context, this));
        DSIExtSqlDataEngine* engine = m_context->GetEngine();
        m_handlerFactory = engine->CreateOperationHandlerFactory();
        m_passdownInformation = engine->CreatePassdownInformation();
        m_executorContext->SetOperationHandlerFactory(m_handlerFactory.Get());
        m_executorContext->SetPassdownInformation(m_passdownInformation.Get());
    }
    catch (...)
    {
        m_executorContext.Reset();
        m_statements.Reset();
        m_context->Release();
        throw;
    }
}

DSIExtQueryExecutor::~DSIExtQueryExecutor()
{
    // Results and factories may refer to the trees, and the trees to the
    // context's parameters: they go in that order.
    m_executedResults.Reset();
    m_preparedResults.Reset();
    m_resultFactories.DeleteClear();
    m_executorContext.Reset();
    m_passdownInformation.Reset();
    m_handlerFactory.Reset();
    m_statements.Reset();
    m_context->Release();
}

AutoPtr<ETResultFactory> DSIExtQueryExecutor::MakeResultFactory(AEStatement* statement)
{
    return SQLEngine::MakeResultFactory(statement, m_executorContext.Get());
}

void DSIExtQueryExecutor::BuildResultFactories()
{
    m_resultFactories.DeleteClear();
    if (m_preparedResults.IsNull())
    {
        m_preparedResults.Reset(new ETResults());
    }
    else
    {
        m_preparedResults->Clear();
    }
    for (uint64_t i = 0; i < m_statements->GetCount(); ++i)
    {
        AutoPtr<ETResultFactory> factory = MakeResultFactory(m_statements->GetStatement(i));
        ETResultFactory* kept = factory.Get();
        m_resultFactories.push_back(factory.Detach());
        m_preparedResults->Append(kept->CreatePreparedResults());
    }
    m_preparedResults->Reset();
}

bool DSIExtQueryExecutor::CancelExecute()
{
    {
        CriticalSectionLock lock(m_cancelLock);
        m_executorContext->SetCanceled(true);
    }
    m_pushedData.RequestDiscard();
    return true;
}

void DSIExtQueryExecutor::ClearCancel()
{
    m_executorContext->SetCanceled(false);
}

void DSIExtQueryExecutor::AcquireStore()
{
    CriticalSectionLock lock(m_cancelLock);
    CheckOperationCanceled(m_executorContext->IsCanceled());
    m_pushedData.Acquire();
}

void DSIExtQueryExecutor::SettleParameterTypes()
{
    if (m_areParameterTypesSettled)
    {
        return;
    }
    // Every node of a marker: one may stand where another is described
    // (NULLIF(?, ?) + 1 compares one and computes with the other).
    for (AEParameter* parameter : m_context->GetAllParameters())
    {
        // Settles the type when it is not settled yet.
        parameter->SettleTypeOnceWhole();
    }
    std::vector<AutoPtr<SqlTypeMetadata>> types;
    for (AEParameter* parameter : m_context->GetInputParameters())
    {
        types.push_back(AEUtils::CloneSqlTypeMetadata(parameter->GetMetadata()));
    }
    m_describedTypes = std::move(types);
    m_areParameterTypesSettled = true;
}

void DSIExtQueryExecutor::PopulateParameters(DSI::IParameterRegistrar* registrar)
{
    SettleParameterTypes();
    const std::vector<AEParameter*>& parameters = m_context->GetInputParameters();
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        AEParameter* parameter = parameters[i];
        DSI::IParameterSource* description = registrar->RegisterParameter(parameter->GetParameterNumber());
        if (nullptr == description)
        {
            continue;
        }
        if (!parameter->IsUnnamed())
        {
            orvel_wstring name;
            parameter->GetName(name);
            description->SetName(name);
            description->SetUnnamed(false);
        }
        const SqlTypeMetadata* type = m_describedTypes[i].Get();
        description->SetColumnName(parameter->GetColumnName());
        description->SetParameterType(parameter->GetParameterType());
        description->SetNullable(parameter->IsNullable());
        description->SetScaleOfValue(type->m_isScaleOfValue);
        description->SetKeepsDeclaredDigits(!parameter->TakesDeclaredType());
        if (type->m_isScaleOfValue)
        {
            // A number with a scale of its own has no declared scale to
            // describe: applications bind exactly what SQLDescribeParam
            // reports, and a DECIMAL(p,s) would round or pad every value
            // they give. As text, the value arrives with the digits and the
            // scale it was given.
            description->SetSqlType(SQL_VARCHAR);
            description->SetUnsigned(false);
            description->SetLength(SCALE_OF_VALUE_TEXT_LENGTH);
            description->SetPrecision(0);
            description->SetScale(0);
            // Where any number goes, a number also keeps its precision: the
            // DECIMAL(p,s) an application declares there rounds nothing.
            description->SetPrecisionOfValue(parameter->TakesAnyNumber());
            continue;
        }
        description->SetSqlType(type->GetSqlType());
        description->SetUnsigned(type->m_isUnsigned);
        // Applications that bind a number's text as character data of the
        // described size (DBD::ODBC) can give every value of its own digits.
        const int16_t precision = AEParameter::GetDescribedPrecision(*type);
        description->SetLength(type->m_isPrecisionOfValue
                                   ? static_cast<uint32_t>(precision)
                                   : static_cast<uint32_t>(type->m_lengthOrIntervalPrecision));
        description->SetPrecision(precision);
        description->SetScale(type->m_scale);
        description->SetPrecisionOfValue(type->m_isPrecisionOfValue);
    }
}

void DSIExtQueryExecutor::PushParamData(int64_t parameterSet, DSI::IParameterSource* source)
{
    if ((parameterSet < 1) || (nullptr == source))
    {
        throw SEInvalidArgumentException("PushParamData", SOURCE_UNIT, __LINE__);
    }
    AcquireStore();
    StoreUse use(m_pushedData);
    uint32_t length = 0;
    const void* data = source->GetInputBuffer(length);
    m_pushedData.Push(static_cast<uint64_t>(parameterSet), source->GetParameterNumber(), source->GetSqlType(),
                      data, length);
}

void DSIExtQueryExecutor::FinalizePushedParamData()
{
    AcquireStore();
    StoreUse use(m_pushedData);
    m_pushedData.Finalize();
}

void DSIExtQueryExecutor::CountingWarningListener::PostWarning(DiagState diagState, int32_t componentId,
                                                               const orvel_wstring& messageKey,
                                                               int64_t rowNumber, int32_t columnNumber)
{
    ++m_count;
    if (nullptr != m_target)
    {
        m_target->PostWarning(diagState, componentId, messageKey, rowNumber, columnNumber);
    }
}

void DSIExtQueryExecutor::CountingWarningListener::PostWarning(const ErrorException& exception,
                                                               DiagState diagState)
{
    ++m_count;
    if (nullptr != m_target)
    {
        m_target->PostWarning(exception, diagState);
    }
}

void DSIExtQueryExecutor::Execute(IWarningListener* listener, DSI::IParamSetIterator* inputSets,
                                  DSI::IParamSetIterator* outputSets, DSI::IParamSetStatusList* statuses)
{
    SettleParameterTypes();
    AcquireStore();
    StoreUse use(m_pushedData);
    m_executedResults.Reset();
    // Whatever happens, this execution is the pushed data's last user.
    m_pushedData.SetDiscardPending();
    if ((nullptr != inputSets) && (0 == inputSets->GetParamSetCount()))
    {
        // Every set ignored (SQL_PARAM_IGNORE): nothing runs, no row is
        // written, and that is the whole result.
        AutoPtr<ETRowCountResult> nothing(new ETRowCountResult(1, true));
        nothing->AddRowCount(0);
        AutoPtr<ETResults> results(new ETResults());
        results->Append(AutoPtr<DSI::IResults>(nothing.Detach()));
        results->Reset();
        m_executedResults = std::move(results);
        return;
    }
    // The warnings of the engine and those the data store posts to the
    // statement are counted while the sets run. Both counters live as long
    // as the trees that may keep them.
    m_engineWarnings.SetTarget(listener);
    m_executorContext->SetWarningListener(&m_engineWarnings);
    {
        DSI::IStatement* statement = m_context->GetStatement();
        m_storeWarnings.SetTarget((nullptr != statement) ? statement->GetWarningListener() : nullptr);
        const StatementListenerSwap swap(statement, &m_storeWarnings);
        ExecuteParameterSets(inputSets, outputSets, statuses, listener);
    }
    KeepExecutedResults(m_resultFactories.size());
}

void DSIExtQueryExecutor::KeepExecutedResults(size_t factories)
{
    AutoPtr<ETResults> results(new ETResults());
    for (size_t i = 0; i < factories; ++i)
    {
        results->Append(m_resultFactories[i]->GetResults());
    }
    results->Reset();
    m_executedResults = std::move(results);
}

void DSIExtQueryExecutor::ExecuteParameterSets(DSI::IParamSetIterator* inputSets,
                                               DSI::IParamSetIterator* outputSets,
                                               DSI::IParamSetStatusList* statuses, IWarningListener* listener)
{
    std::vector<DSI::IParameterSource*> inputValues;
    std::vector<DSI::IParameterSource*> outputValues;
    if (nullptr != outputSets)
    {
        outputSets->MoveToNextParamSet();
    }
    bool isDescriptionChanged = false;
    // Without parameters the statement runs once.
    const uint64_t count = (nullptr == inputSets) ? 1 : inputSets->GetParamSetCount();
    // A set is reported successful once its rows are written, which may be
    // only when the last set closes the statement.
    std::vector<ExecutedSet> executed;
    // The factories whose execution started: only they hold anything of
    // this execution (the others still hold the previous one's state).
    size_t started = 0;
    // A query's sets are independent and write nothing: a set whose value is
    // refused fails alone, and the others run and keep their results.
    const bool isQuery = std::all_of(m_resultFactories.begin(), m_resultFactories.end(),
                                     [](const auto& factory) { return factory->IsQuery(); });
    std::vector<ErrorException> refusedSets;
    // The first refusal as raised, raised again when no set runs.
    std::exception_ptr firstRefusal;
    for (uint64_t i = 1; i <= count; ++i)
    {
        // Sets are numbered as the application numbers them: ignored rows
        // leave gaps that statuses and pushed data follow. Loading a set
        // converts its values, so a value that cannot be converted fails the
        // set itself, after the sets before it ran.
        uint64_t setNumber = i;
        try
        {
            if (nullptr != inputSets)
            {
                try
                {
                    inputSets->MoveToNextParamSet();
                }
                catch (...)
                {
                    setNumber = CurrentSetNumber(inputSets, i);
                    throw;
                }
            }
            setNumber = CurrentSetNumber(inputSets, i);
            CheckOperationCanceled(m_executorContext->IsCanceled());
            ReadValues(inputSets, inputValues);
            ReadValues(outputSets, outputValues);
            if (0 == started)
            {
                isDescriptionChanged =
                    IsAnyDescriptionChanged(inputValues) || IsAnyDescriptionChanged(outputValues);
            }
            const uint64_t warningsBefore = m_engineWarnings.GetCount() + m_storeWarnings.GetCount();
            const DSIExtPushedParamStore::ParameterPieces* pushed = m_pushedData.GetParameterSet(setNumber);
            for (size_t f = 0; f < m_resultFactories.size(); ++f)
            {
                if (f >= started)
                {
                    m_resultFactories[f]->StartExecution(count, isDescriptionChanged);
                    started = f + 1;
                }
                m_resultFactories[f]->ExecuteCurrentParameterSet(inputValues, outputValues, pushed);
            }
            executed.push_back(
                {setNumber, m_engineWarnings.GetCount() + m_storeWarnings.GetCount() != warningsBefore});
            if (nullptr != outputSets)
            {
                outputSets->MoveToNextParamSet();
            }
        }
        catch (ErrorException& exception)
        {
            if ((nullptr != m_log) && (m_log->GetLogLevel() > LOG_LEVEL_FATAL))
            {
                m_log->LogError(LOG_NAMESPACE, LOG_CLASS, "Execute", exception);
            }
            if (isQuery && (nullptr != inputSets) && IsDataExceptionState(exception.GetDiagState()))
            {
                if (exception.GetRowNumber() < 1)
                {
                    exception.SetRowNumber(static_cast<int64_t>(setNumber));
                }
                if (nullptr != statuses)
                {
                    statuses->SetParamSetStatus(setNumber, DSI::PARAM_SET_ERROR);
                }
                refusedSets.push_back(exception);
                if (nullptr == firstRefusal)
                {
                    firstRefusal = std::current_exception();
                }
                if (nullptr != outputSets)
                {
                    outputSets->MoveToNextParamSet();
                }
                continue;
            }
            ReportRefusedSets(refusedSets, nullptr, listener);
            int64_t writtenRows = -1;
            EndAtFailedSet(exception, setNumber, executed, started, statuses, nullptr != inputSets, listener,
                           writtenRows);
            ThrowIfRowsWritten(exception, writtenRows);
            throw;
        }
        catch (...)
        {
            // Anything but an engine error is a general error of the set; it
            // goes on as it is when nothing was written.
            LogCurrentFailure();
            ErrorException general(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"),
                                   UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
            ReportRefusedSets(refusedSets, nullptr, listener);
            int64_t writtenRows = -1;
            const uint64_t written =
                EndAtFailedSet(general, setNumber, executed, started, statuses, true, listener, writtenRows);
            ThrowIfRowsWritten(general, writtenRows);
            if (0 == written)
            {
                throw;
            }
            throw general;
        }
    }
    if (nullptr != statuses)
    {
        for (const ExecutedSet& set : executed)
        {
            statuses->SetParamSetStatus(set.m_number, SucceededStatus(set));
        }
    }
    ReportRefusedSets(refusedSets, executed.empty() ? firstRefusal : nullptr, listener);
}

void DSIExtQueryExecutor::ReportRefusedSets(const std::vector<ErrorException>& refused,
                                            const std::exception_ptr& raised, IWarningListener* listener)
{
    // Every refusal is a record of its set; the call fails when no set ran.
    const size_t posted = (nullptr == raised) ? 0 : 1;
    for (size_t index = posted; (index < refused.size()) && (nullptr != listener); ++index)
    {
        listener->PostWarning(refused[index], refused[index].GetDiagState());
    }
    if (nullptr != raised)
    {
        m_preparedResults->Reset();
        std::rethrow_exception(raised);
    }
}

uint64_t DSIExtQueryExecutor::EndAtFailedSet(ErrorException& failure, uint64_t failedSet,
                                             const std::vector<ExecutedSet>& executed, size_t startedFactories,
                                             DSI::IParamSetStatusList* statuses, bool hasSets,
                                             IWarningListener* listener, int64_t& writtenRows)
{
    ETResultFactory::SettledSets settled{executed.size(), executed.size() + 1};
    std::vector<ErrorException> writeFailures;
    writtenRows = -1;
    for (size_t f = 0; f < startedFactories; ++f)
    {
        const ETResultFactory::SettledSets own =
            m_resultFactories[f]->SettleFailedExecution(executed.size(), writeFailures);
        settled.m_written = std::min(settled.m_written, own.m_written);
        settled.m_sent = std::min(settled.m_sent, own.m_sent);
        writtenRows = std::max(writtenRows, own.m_writtenRows);
    }
    const uint64_t written = settled.m_written;
    // A cancel or time-out stops the run: sets none of whose rows went to
    // the data store stay unused. Any other failure is the failed set's and
    // fails every set not written up to it.
    const DiagState state = failure.GetDiagState();
    const bool isStop = (DIAG_HY008 == state) || (DIAG_HYT00 == state);
    const uint64_t processed = isStop ? std::max(settled.m_sent, written) : executed.size() + 1;
    if (nullptr != statuses)
    {
        // Sets executed before the failure whose rows were not all written
        // (held in the batch that failed, or dropped after it) failed too.
        for (size_t index = 0; (index < executed.size()) && (index < processed); ++index)
        {
            statuses->SetParamSetStatus(executed[index].m_number,
                                        (index < written) ? SucceededStatus(executed[index]) : DSI::PARAM_SET_ERROR);
        }
        if (executed.size() < processed)
        {
            statuses->SetParamSetStatus(failedSet, DSI::PARAM_SET_ERROR);
        }
    }
    // A failure that names no set (the engine's own row numbers are no
    // sets) goes with the first set not written, when that was processed.
    const int64_t firstUnwritten =
        (written < processed)
            ? static_cast<int64_t>((written < executed.size()) ? executed[written].m_number : failedSet)
            : UNKNOWN_ROW_NUMBER;
    if (hasSets && (failure.GetRowNumber() < 1))
    {
        failure.SetRowNumber(firstUnwritten);
    }
    // What writing the rows held for the sets before could not do.
    for (ErrorException& writeFailure : writeFailures)
    {
        if (hasSets && (writeFailure.GetRowNumber() < 1))
        {
            writeFailure.SetRowNumber(firstUnwritten);
        }
        if (nullptr != listener)
        {
            listener->PostWarning(writeFailure, writeFailure.GetDiagState());
        }
    }
    // The call fails whenever a set was not written; its results count the
    // rows written, those the failed set wrote before it stopped included.
    if ((0 == written) && (writtenRows <= 0))
    {
        m_preparedResults->Reset();
    }
    else
    {
        KeepExecutedResults(startedFactories);
    }
    return written;
}

void DSIExtQueryExecutor::ThrowIfRowsWritten(const ErrorException& failure, int64_t writtenRows)
{
    DSI::IStatement* statement = m_context->GetStatement();
    if ((writtenRows <= 0) || (nullptr == statement))
    {
        return;
    }
    // Formatting replaces the key by its text: a copy is formatted.
    ErrorException cause(failure);
    const std::vector<orvel_wstring> parameters = {orvel_wstring::FromUtf8(std::to_string(writtenRows)),
                                                   cause.GetMessageText(statement->GetMessageSource(), "en-US")};
    const orvel_wstring key(u"WrittenBeforeStop");
    ErrorException named = failure.HasCustomState()
                               ? ErrorException(failure.GetCustomState(), COMPONENT_ID_SQLENGINE, key, parameters,
                                                failure.GetRowNumber(), failure.GetColumnNumber())
                               : ErrorException(failure.GetDiagState(), COMPONENT_ID_SQLENGINE, key, parameters,
                                                failure.GetRowNumber(), failure.GetColumnNumber());
    named.SetNativeErrorCode(cause.GetNativeErrorCode());
    throw named;
}

void DSIExtQueryExecutor::LogCurrentFailure()
{
    if ((nullptr == m_log) || (m_log->GetLogLevel() <= LOG_LEVEL_FATAL))
    {
        return;
    }
    try
    {
        throw;
    }
    catch (const std::exception& exception)
    {
        m_log->LogError(LOG_NAMESPACE, LOG_CLASS, "Execute", "%s", exception.what());
    }
    catch (...)
    {
        m_log->LogError(LOG_NAMESPACE, LOG_CLASS, "Execute", "%s", "Unknown exception.");
    }
}

DSI::IResults* DSIExtQueryExecutor::GetResults()
{
    return m_executedResults.IsNull() ? static_cast<DSI::IResults*>(m_preparedResults.Get())
                                      : static_cast<DSI::IResults*>(m_executedResults.Get());
}

uint16_t DSIExtQueryExecutor::GetNumParams()
{
    if (m_parameterCount < 0)
    {
        m_parameterCount = static_cast<int64_t>(m_context->GetInputParameters().size());
    }
    return static_cast<uint16_t>(m_parameterCount);
}

void DSIExtQueryExecutor::ReadAssignedValues()
{
    if ((1 != m_statements->GetCount()) || !m_context->GetInputParameters().empty())
    {
        return;
    }
    AEStatement* statement = m_statements->GetStatement(0);
    const auto readsNoRow = [](AENode* node) {
        AETreeWalker walker(node);
        while (walker.HasMore())
        {
            const AENodeType type = walker.GetNext()->GetNodeType();
            if ((AE_NT_TABLE == type) || (AE_NT_COLUMN == type) || (AE_NT_PROXY_COLUMN == type))
            {
                return false;
            }
        }
        return true;
    };
    // Reads every row of the relation, each value as its column takes it.
    const auto readRows = [](ETRelationalExpr& rows, uint16_t count,
                             const std::function<DSI::IColumn&(uint16_t)>& column) {
        std::vector<AutoPtr<ETDataRequest>> requests;
        for (uint16_t i = 0; i < count; ++i)
        {
            requests.push_back(MakeWriteRequest(column(i).GetMetadata(), false));
        }
        rows.Open(0);
        const ETMoveRequest next;
        while (rows.Move(next))
        {
            for (uint16_t i = 0; i < count; ++i)
            {
                ETWriteSource from;
                from.m_relation = &rows;
                from.m_column = i;
                ReadColumnValue(column(i), *requests[i], from);
            }
        }
        rows.Close();
    };
    AutoPtr<ETOrvelMaterializer> materializer = CreateMaterializer();
    ETDmlMaterializer writes(materializer.Get());
    if (AE_NT_INSERT == statement->GetNodeType())
    {
        AEInsert* insert = statement->GetAsInsert();
        if (!readsNoRow(insert->GetRightOperand()))
        {
            return;
        }
        AutoPtr<ETRelationalExpr> rows = writes.BuildInsertSource(insert);
        readRows(*rows, insert->GetTargetCount(),
                 [insert](uint16_t i) -> DSI::IColumn& { return *insert->GetTargetColumn(i); });
    }
    else if (AE_NT_QUERY == statement->GetNodeType())
    {
        // Values selected without a table: each at its own type.
        AEQuery* query = statement->GetAsQuery();
        if (!readsNoRow(query))
        {
            return;
        }
        AutoPtr<DSI::DSIResultSetColumns> columns = query->CreateColumns();
        AutoPtr<ETQuery> materialized = materializer->MaterializeQuery(query);
        readRows(*materialized->GetTop(), columns->GetColumnCount(),
                 [&columns](uint16_t i) -> DSI::IColumn& { return *columns->GetColumn(i); });
    }
    else if (AE_NT_SEARCHED_UPDATE == statement->GetNodeType())
    {
        AESetClauseList* clauses = statement->GetAsSearchedUpdate()->GetSecondOperand();
        for (uint64_t i = 0; i < clauses->GetNumChildren(); ++i)
        {
            AESetClause* clause = clauses->GetChild(i)->GetAsSetClause();
            if (!readsNoRow(clause->GetRightOperand()))
            {
                continue;
            }
            SharedPtr<ETSetClause> value = writes.MaterializeSetClause(clause);
            AutoPtr<ETDataRequest> request = MakeWriteRequest(clause->GetLeftOperand()->GetMetadata(), false);
            ETWriteSource from;
            from.m_value = value.Get();
            value->Open();
            ReadColumnValue(*clause->GetLeftOperand(), *request, from);
            value->Close();
        }
    }
}

AutoPtr<ETOrvelMaterializer> DSIExtQueryExecutor::CreateMaterializer()
{
    return AutoPtr<ETOrvelMaterializer>(new ETOrvelMaterializer(m_executorContext.Get()));
}

} // namespace SQLEngine
} // namespace Orvel
