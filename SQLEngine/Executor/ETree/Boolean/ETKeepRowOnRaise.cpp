/*
 * Passes on its operand's answer, but turns a data exception into TRUE so that the row is kept.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETKeepRowOnRaise.h"

#include "Support/ErrorException.h"

namespace Orvel {
namespace SQLEngine {

Support::orvel_wstring ETKeepRowOnRaise::GetLogString() const
{
    return Support::orvel_wstring(u"ETKeepRowOnRaise");
}

ETBoolean ETKeepRowOnRaise::Evaluate()
{
    try
    {
        return GetOperand()->Evaluate();
    }
    catch (const Support::ErrorException& failure)
    {
        if (!Support::IsDataExceptionState(failure.GetDiagState()))
        {
            // Rethrows the caught object itself, so its type and diagnostics are unchanged.
            throw;
        }
        return ET_TRUE;
    }
}

} // namespace SQLEngine
} // namespace Orvel
