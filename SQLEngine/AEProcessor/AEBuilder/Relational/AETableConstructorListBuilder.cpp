#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableConstructorListBuilder.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

AETableConstructorListBuilder::AETableConstructorListBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

void AETableConstructorListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                              {Support::orvel_wstring(u"A VALUES list")});
}

} // namespace SQLEngine
} // namespace Orvel
