/*
 * Runs a data store's procedure and exposes one of its results as a relation. Open opens the
 * arguments, has Execute pair them with the parameter types and run the procedure, then picks
 * m_currentResult, which the row and column methods read from. That pointer comes from the
 * procedure's results, so Reset fetches it again after rewinding them. Without it the column count
 * and row count raise a logic error, and moves and reads an invalid-operation one.
 */
#include "SQLEngine/Executor/ETree/Relational/ETProcedure.h"

#include "DSI/IColumns.h"
#include "DSI/IResults.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtParameterValue.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/ETTreeLog.h"
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETProcedure.cpp";

} // namespace

ETProcedure::ETProcedure(DSIExtProcedure* procedure,
                         const std::vector<Support::SqlTypeMetadata*>* parameterTypes,
                         Support::AutoPtr<ETValueList> arguments, bool hasReturnValueMarker)
    : m_procedure(procedure), m_parameterTypes(parameterTypes), m_arguments(std::move(arguments)),
      m_hasReturnValueMarker(hasReturnValueMarker)
{
    if ((nullptr == m_procedure) || (nullptr == m_parameterTypes) || m_arguments.IsNull())
    {
        RaiseInvalidArgument("ETProcedure", SOURCE_UNIT, __LINE__);
    }
}

void ETProcedure::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitProcedure(this);
}

Support::orvel_wstring ETProcedure::GetLogString() const
{
    Support::orvel_wstring catalog, schema, name;
    m_procedure->GetCatalogName(catalog);
    m_procedure->GetSchemaName(schema);
    m_procedure->GetProcedureName(name);
    return Support::orvel_wstring(u"ETProcedure: ") + ETTreeLog::QualifierText(catalog) +
           ETTreeLog::QualifierText(schema) + name;
}

void ETProcedure::Close()
{
    // Closing twice, or before Open, does nothing.
    if (!m_isOpen)
    {
        return;
    }
    m_arguments->CloseElements();
    m_procedure->CloseResults();
    m_isOpen = false;
}

// Rewinds the results the procedure already produced; Execute is not called, so the procedure does
// not run again.
void ETProcedure::Reset()
{
    m_arguments->ResetElements();
    DSI::IResults* results = m_procedure->GetResults();
    results->Reset();
    m_currentResult = results->GetCurrentResult();
}

// Pairs types[i] with argument i - shift. An unmarked call to a procedure with a return value,
// types (ret, a, b) and arguments (x, y), sends a DEFAULT for ret, then a with x and b with y. A
// marked call to a procedure without one, types (t, a) and arguments (marker, x), sends just a
// with x. In the other cases both lists run in step from 0.
void ETProcedure::Execute()
{
    const std::vector<Support::SqlTypeMetadata*>& types = *m_parameterTypes;
    std::vector<DSIExtParameterValue> values;
    values.reserve(types.size());
    size_t start = 0;
    size_t shift = 0;
    const bool hasReturnValue = m_procedure->HasReturnValue();
    if (!m_hasReturnValueMarker && hasReturnValue && !types.empty())
    {
        // The return value has no argument: a DEFAULT placeholder.
        values.emplace_back(types[0], nullptr, true);
        start = 1;
        shift = 1;
    }
    else if (m_hasReturnValueMarker && !hasReturnValue)
    {
        ETValueExpr* marker = (0 < m_arguments->GetChildCount()) ? m_arguments->GetElement(0) : nullptr;
        if ((nullptr != marker) && (ET_NT_PARAMETER == marker->GetNodeType()))
        {
            // The call has a place for a return value that the procedure does not give, so the
            // marker's output, if there is one, is set to NULL.
            Support::SqlData* output = marker->GetAsParameter()->GetParameterData()->GetOutputTarget();
            if (nullptr != output)
            {
                output->SetNull(true);
            }
        }
        start = 1;
    }
    for (size_t i = start; i < types.size(); ++i)
    {
        // Too few arguments raise an error before the procedure runs.
        if (i - shift >= m_arguments->GetChildCount())
        {
            RaiseInvalidArgument("Open", SOURCE_UNIT, __LINE__);
        }
        ETValueExpr* argument = m_arguments->GetElement(i - shift);
        // DEFAULT counts only when the argument is itself a parameter node; any other expression
        // is passed as an ordinary value.
        const bool isDefault =
            (ET_NT_PARAMETER == argument->GetNodeType()) && argument->GetAsParameter()->IsDefault();
        values.emplace_back(types[i], argument, isDefault);
    }
    m_procedure->Execute(values);
}

void ETProcedure::Open(uint32_t cursorType)
{
    if (m_isOpen)
    {
        return;
    }
    m_arguments->OpenElements();
    Execute();
    DSI::IResults* results = m_procedure->GetResults();
    results->Reset();
    // A first walk passes the cursor type to each result set, before any is read through this
    // node; other kinds of result are skipped. The walk ends past the last result, hence the
    // second Reset below.
    for (DSI::IResult* result = results->GetCurrentResult(); nullptr != result;
         result = results->MoveToNextResult() ? results->GetCurrentResult() : nullptr)
    {
        if (DSI::RESULT_TYPE_RESULT_SET == result->GetResultType())
        {
            result->SetCursorType(static_cast<int32_t>(cursorType));
        }
    }
    results->Reset();
    if (nullptr != m_currentResult)
    {
        results->MoveToNextResult();
    }
    m_currentResult = results->GetCurrentResult();
    m_isOpen = true;
}

DSI::IResult* ETProcedure::GetCurrentResult()
{
    if (nullptr == m_currentResult)
    {
        throw SELogicErrorException(
            Support::MakeSourcePositionParameters("GetCurrentResult", SOURCE_UNIT, __LINE__));
    }
    return m_currentResult;
}

uint16_t ETProcedure::GetColumnCount()
{
    DSI::IColumns* columns = GetCurrentResult()->GetSelectColumns();
    return (nullptr == columns) ? 0 : columns->GetColumnCount();
}

bool ETProcedure::IsDataNeeded(uint16_t column)
{
    return GetCurrentResult()->IsDataNeeded(column);
}

int64_t ETProcedure::GetRowCount()
{
    return GetCurrentResult()->GetRowCount();
}

bool ETProcedure::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (nullptr == m_currentResult)
    {
        RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    return m_currentResult->RetrieveData(column, request.GetData(), request.GetOffset(),
                                         request.GetMaxSize());
}

bool ETProcedure::DoMove(const ETMoveRequest& request)
{
    if (nullptr == m_currentResult)
    {
        RaiseInvalidOperation("DoMove", SOURCE_UNIT, __LINE__);
    }
    return m_currentResult->Move(request.m_direction, request.m_offset);
}

} // namespace SQLEngine
} // namespace Orvel
