#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEDmlStatementBuilder.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

void AEDmlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                              {Support::orvel_wstring(u"This data modification statement")});
}

} // namespace SQLEngine
} // namespace Orvel
