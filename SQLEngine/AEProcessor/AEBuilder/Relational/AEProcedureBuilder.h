#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// The procedure of a procedure call.
//
// Interim form: refused with "FeatureNotSupported" until the builder itself
// is part of the engine.
class AEProcedureBuilder : public AEBuilderBaseT<AEProcedure, Support::AutoPtr<AEProcedure>>
{
public:
    explicit AEProcedureBuilder(DSIExtSqlDataEngine* dataEngine);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
};

} // namespace SQLEngine
} // namespace Orvel
