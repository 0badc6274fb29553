#include "SQLEngine/AEProcessor/AEBuilder/Value/AEScalarOrAggrFnBuilder.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

AEScalarOrAggrFnBuilder::AEScalarOrAggrFnBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

void AEScalarOrAggrFnBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                              {Support::orvel_wstring(u"A function call")});
}

} // namespace SQLEngine
} // namespace Orvel
