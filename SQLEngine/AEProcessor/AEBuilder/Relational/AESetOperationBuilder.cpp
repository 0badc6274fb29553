#include "SQLEngine/AEProcessor/AEBuilder/Relational/AESetOperationBuilder.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

AESetOperationBuilder::AESetOperationBuilder(AEQueryScope* scope, bool) : AEBuilderBaseT(scope) {}

void AESetOperationBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                              {Support::orvel_wstring(u"UNION or EXCEPT")});
}

} // namespace SQLEngine
} // namespace Orvel
