#include "SQLEngine/DSIExt/CheckOperationCanceled.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

bool CheckOperationCanceled(bool cancelFlag)
{
    if (cancelFlag)
    {
        throw SESqlEngineException(Support::DIAG_HY008, Support::orvel_wstring(u"OperationCanceled"));
    }
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
