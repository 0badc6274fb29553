#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// UNION and EXCEPT.
//
// Interim form: refused with "FeatureNotSupported" until the builder itself
// is part of the engine.
class AESetOperationBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    AESetOperationBuilder(AEQueryScope* scope, bool isNewScope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    bool HasOuterReference() const noexcept { return false; }
};

} // namespace SQLEngine
} // namespace Orvel
