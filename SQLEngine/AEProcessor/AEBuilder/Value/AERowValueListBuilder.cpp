#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

AERowValueListBuilder::AERowValueListBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

void AERowValueListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                              {Support::orvel_wstring(u"A row value list")});
}

} // namespace SQLEngine
} // namespace Orvel
