#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// Interim form: refuses every node with "FeatureNotSupported" (UNION or EXCEPT);
// the builder itself comes with its own step of the builder.
class AESetOperationBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    AESetOperationBuilder(AEQueryScope* scope, bool isNewScope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    bool HasOuterReference() const noexcept { return false; }
};

} // namespace SQLEngine
} // namespace Orvel
