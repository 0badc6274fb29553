#include "SQLEngine/Executor/ETRowCountResultFactory.h"

#include <algorithm>

#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Executor/ETree/ETTreeLog.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETRowCountResultFactory.cpp";

// Marks parameters as varying for the optimizer, and clears the mark on
// every path.
class VaryingParameters
{
public:
    explicit VaryingParameters(const std::vector<AEParameter*>& parameters) : m_parameters(parameters)
    {
        for (AEParameter* parameter : m_parameters)
        {
            parameter->SetPassdownInProgress(true);
        }
    }
    ~VaryingParameters()
    {
        for (AEParameter* parameter : m_parameters)
        {
            parameter->SetPassdownInProgress(false);
        }
    }

    VaryingParameters(const VaryingParameters&) = delete;
    VaryingParameters& operator=(const VaryingParameters&) = delete;

private:
    const std::vector<AEParameter*>& m_parameters;
};

} // namespace

ETRowCountResultFactory::ETRowCountResultFactory(AEStatement* statement, DSIExtExecutorContext* context,
                                                 bool isCumulativeRowCounts, bool isBatchedSelects)
    : ETResultFactory(context, isCumulativeRowCounts, isBatchedSelects), m_statement(statement)
{
    if (nullptr == statement)
    {
        throw SEInvalidArgumentException("ETRowCountResultFactory", SOURCE_UNIT, __LINE__);
    }
}

ETRowCountResultFactory::~ETRowCountResultFactory()
{
    DiscardTree();
}

AutoPtr<DSI::IResults> ETRowCountResultFactory::CreatePreparedResults()
{
    AutoPtr<DSI::DSIResults> results(new DSI::DSIResults(1));
    AutoPtr<DSI::DSIRowCountResult> result(new DSI::DSIRowCountResult(0));
    results->GetResults().push_back(result.Get());
    result.Detach();
    return AutoPtr<DSI::IResults>(results.Detach());
}

void ETRowCountResultFactory::DiscardTree()
{
    // The tree reads the copy's parameter data: it goes first.
    m_tree.Reset();
    m_parameterData.clear();
    m_statementCopy.Reset();
}

void ETRowCountResultFactory::StartExecution(uint64_t parameterSetCount, bool isDescriptionChanged)
{
    if (0 == parameterSetCount)
    {
        throw SEInvalidArgumentException("StartExecution", SOURCE_UNIT, __LINE__);
    }
    if (!m_tree.IsNull() && ((parameterSetCount != GetParameterSetCount()) || isDescriptionChanged ||
                             (HasParameters() && (1 == GetParameterSetCount()))))
    {
        DiscardTree();
    }
    SetParameterSetCount(parameterSetCount);
    m_result.Reset(new ETRowCountResult(parameterSetCount, IsCumulativeRowCounts()));
    m_producedRows.clear();
    m_isTreeOpened = false;
}

ETResultFactory::SettledSets
ETRowCountResultFactory::SettleFailedExecution(uint64_t executedSets,
                                               std::vector<ErrorException>& writeFailures)
{
    if (m_tree.IsNull() || !m_isTreeOpened)
    {
        // No tree of this execution (a tree kept from an earlier one counts
        // that one's rows): nothing was sent.
        return {executedSets, executedSets};
    }
    if (m_tree->IsOpen())
    {
        // The set failed outside the tree (its values could not be loaded, or
        // a cancel came between sets): the rows of the sets before it may
        // still wait in the tree, and are written now or never. A failure to
        // write them shows in the rows written and goes along with the set's
        // own failure, which names the set.
        try
        {
            m_tree->Close();
        }
        catch (const ErrorException& failure)
        {
            writeFailures.push_back(failure);
        }
        catch (...)
        {
            writeFailures.emplace_back(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"));
        }
    }
    const int64_t written = m_tree->GetWrittenRowCount();
    if (written < 0)
    {
        return {executedSets, executedSets + 1};
    }
    uint64_t sets = 0;
    while ((sets < executedSets) && (sets < m_producedRows.size()) && (m_producedRows[sets] <= written))
    {
        ++sets;
    }
    if (!m_result.IsNull())
    {
        m_result->KeepWritten(sets, written);
    }
    // A set was sent when the rows sent reach past the rows of the sets
    // before it.
    const int64_t sentRows = m_tree->GetSentRowCount();
    if (sentRows < 0)
    {
        return {sets, executedSets + 1, written};
    }
    uint64_t sent = sets;
    const auto rowsBefore = [this](uint64_t set) { return (0 == set) ? 0 : m_producedRows[set - 1]; };
    while ((sent <= executedSets) && (sent <= m_producedRows.size()) && (rowsBefore(sent) < sentRows))
    {
        ++sent;
    }
    return {sets, sent, written};
}

void ETRowCountResultFactory::ExecuteCurrentParameterSet(
    const ParameterValues& inputValues, const ParameterValues& outputValues,
    const DSIExtPushedParamStore::ParameterPieces* pushed)
{
    const uint64_t count = GetParameterSetCount();
    if (m_result.IsNull() || (m_result->GetRecordedCount() >= count))
    {
        throw SEInvalidOperationException("ExecuteCurrentParameterSet", SOURCE_UNIT, __LINE__);
    }
    if (m_tree.IsNull())
    {
        BuildTree(inputValues, outputValues, pushed);
    }
    else
    {
        CopyInputValues(inputValues, pushed);
    }
    if (0 == m_result->GetRecordedCount())
    {
        if (m_tree->IsOpen())
        {
            m_tree->Close();
        }
        m_tree->Open(count);
        m_isTreeOpened = true;
    }
    m_tree->ExecuteCurrentParamSet();
    const int64_t rowCount = m_tree->GetRowCount();
    m_result->AddRowCount(rowCount);
    m_producedRows.push_back((m_producedRows.empty() ? 0 : m_producedRows.back()) + std::max<int64_t>(rowCount, 0));
    if ((m_result->GetRecordedCount() == count) && m_tree->IsOpen())
    {
        m_tree->Close();
    }
}

void ETRowCountResultFactory::BuildTree(const ParameterValues& inputValues,
                                        const ParameterValues& outputValues,
                                        const DSIExtPushedParamStore::ParameterPieces* pushed)
{
    UpdateParameters(inputValues, outputValues, pushed, true);
    DiscardTree();
    // Always a copy over freshly opened tables: nothing an earlier execution
    // passed down to a table carries over.
    AutoPtr<AEStatement> copy = CloneForExecution(m_statement);
    std::vector<AEParameter*> parameters;
    AETreeWalker walker(copy.Get());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if ((AE_NT_PARAMETER == node->GetNodeType()) &&
            (AEParameter::DEFAULT_PARAMETER_NUMBER !=
             node->GetAsValueExpr()->GetAsParameter()->GetParameterNumber()))
        {
            parameters.push_back(node->GetAsValueExpr()->GetAsParameter());
        }
    }
    const uint64_t count = GetParameterSetCount();
    {
        // With several sets no value may be used as a constant by the
        // optimizer or pass-down: the tree serves every set.
        const std::vector<AEParameter*> none;
        VaryingParameters varying((count > 1) ? parameters : none);
        Optimize(copy.Get(), count);
    }
    AutoPtr<ETStatement> statement = Materialize(copy.Get());
    ETRowCountStatement* tree = statement->GetAsRowCountStatement();
    statement.Detach();
    m_tree.Reset(tree);
    const auto& dataMap = copy->GetParameterDataMap();
    if (!dataMap.empty())
    {
        m_parameterData.assign(dataMap.rbegin()->first, nullptr);
        for (const auto& entry : dataMap)
        {
            if (0 != entry.first)
            {
                m_parameterData[entry.first - 1] = entry.second.Get();
            }
        }
    }
    m_statementCopy = std::move(copy);
    LogETree(m_tree.Get());
}

void ETRowCountResultFactory::CopyInputValues(const ParameterValues& inputValues,
                                              const DSIExtPushedParamStore::ParameterPieces* pushed)
{
    for (DSI::IParameterSource* value : inputValues)
    {
        const uint16_t number = value->GetParameterNumber();
        if ((0 == number) || (number > m_parameterData.size()) || (nullptr == m_parameterData[number - 1]))
        {
            continue;
        }
        ETParameterData* data = m_parameterData[number - 1];
        if (value->IsDefault())
        {
            // Marks the listeners invalidated when it changes.
            data->SetDefault(true);
            continue;
        }
        uint32_t length = 0;
        const void* bytes = GetInputBytes(value, pushed, length);
        data->SetInputData(bytes, length);
    }
}

orvel_wstring ETRowCountResultFactory::GetETreeLog()
{
    if (m_tree.IsNull())
    {
        throw SEInvalidOperationException("GetETreeLog", SOURCE_UNIT, __LINE__);
    }
    return ETTreeLog::GetTreeText(m_tree.Get());
}

AutoPtr<DSI::IResults> ETRowCountResultFactory::GetResults()
{
    if (m_result.IsNull())
    {
        throw SEInvalidOperationException("GetResults", SOURCE_UNIT, __LINE__);
    }
    return AutoPtr<DSI::IResults>(m_result.Detach());
}

} // namespace SQLEngine
} // namespace Orvel
