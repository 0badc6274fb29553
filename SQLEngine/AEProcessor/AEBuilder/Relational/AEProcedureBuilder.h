#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// Interim form: refuses every node with "FeatureNotSupported" (A procedure call);
// the builder itself comes with its own step of the builder.
class AEProcedureBuilder : public AEBuilderBaseT<AEProcedure, Support::AutoPtr<AEProcedure>>
{
public:
    explicit AEProcedureBuilder(DSIExtSqlDataEngine* dataEngine);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

};

} // namespace SQLEngine
} // namespace Orvel
