/*
 * Turns a raised cancel flag into an exception and otherwise gives the call deadline its turn, so
 * a normal return means the caller may go on.
 */
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/CallDeadline.h"

namespace Orvel {
namespace SQLEngine {

bool CheckOperationCanceled(bool cancelFlag)
{
    if (cancelFlag)
    {
        throw SESqlEngineException(Support::DIAG_HY008, Support::orvel_wstring(u"OperationCanceled"));
    }
    Support::CallDeadline::CheckSometimes();
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
