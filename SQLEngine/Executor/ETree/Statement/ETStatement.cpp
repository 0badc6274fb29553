/*
 * Supplies the fallbacks of a statement asked for as a kind it is not, and guards execution so
 * that a failed Execute leaves the statement closed.
 */
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Statement/ETStatement.cpp";
} // namespace

ETProcedureCall* ETStatement::GetAsProcedureCall()
{
    RaiseInvalidOperation("GetAsProcedureCall", SOURCE_UNIT, __LINE__);
}

ETQuery* ETStatement::GetAsQuery()
{
    RaiseInvalidOperation("GetAsQuery", SOURCE_UNIT, __LINE__);
}

ETRowCountStatement* ETStatement::GetAsRowCountStatement()
{
    RaiseInvalidOperation("GetAsRowCountStatement", SOURCE_UNIT, __LINE__);
}

int64_t ETRowCountStatement::ExecuteCurrentParamSet()
{
    if (!IsOpenForExecution())
    {
        RaiseInvalidOperation("ExecuteCurrentParamSet", SOURCE_UNIT, __LINE__);
    }
    try
    {
        return Execute();
    }
    catch (...)
    {
        // The execution's own failure is the one that goes on.
        try
        {
            Close();
        }
        catch (...)
        {}
        // Close may have thrown before clearing the state, so it is cleared here too; otherwise
        // CloseIfOpen would later close the statement again.
        SetOpenForExecution(false);
        throw;
    }
}

void ETRowCountStatement::CloseIfOpen() noexcept
{
    if (IsOpenForExecution())
    {
        try
        {
            Close();
        }
        catch (...)
        {}
        // Needed when Close failed part way: its failure is dropped, as this runs from destructors
        // and must not throw.
        SetOpenForExecution(false);
    }
}

} // namespace SQLEngine
} // namespace Orvel
