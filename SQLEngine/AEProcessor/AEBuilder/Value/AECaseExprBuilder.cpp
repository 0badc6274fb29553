#include "SQLEngine/AEProcessor/AEBuilder/Value/AECaseExprBuilder.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

AECaseExprBuilder::AECaseExprBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

void AECaseExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                              {Support::orvel_wstring(u"CASE, COALESCE or NULLIF")});
}

} // namespace SQLEngine
} // namespace Orvel
