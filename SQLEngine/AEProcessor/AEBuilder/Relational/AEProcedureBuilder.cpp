#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEProcedureBuilder.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

AEProcedureBuilder::AEProcedureBuilder(DSIExtSqlDataEngine*) : AEBuilderBaseT(nullptr) {}

void AEProcedureBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                              {Support::orvel_wstring(u"A procedure call")});
}

} // namespace SQLEngine
} // namespace Orvel
