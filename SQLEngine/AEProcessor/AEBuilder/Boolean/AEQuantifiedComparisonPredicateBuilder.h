#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// x op ALL (sub-query) and x op ANY (sub-query); the sub-query must yield
// one column.
class AEQuantifiedComparisonPredicateBuilder : public AEBuilderBaseT<AEQuantifiedComparison, Support::AutoPtr<AEQuantifiedComparison>>
{
public:
    explicit AEQuantifiedComparisonPredicateBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
};

} // namespace SQLEngine
} // namespace Orvel
