#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// Interim form: refuses every node with "FeatureNotSupported" (A VALUES list);
// the builder itself comes with its own step of the builder.
class AETableConstructorListBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    explicit AETableConstructorListBuilder(AEQueryScope* scope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

};

} // namespace SQLEngine
} // namespace Orvel
