#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A comparison of two row values (=, <>, >, >=, <, <=). Neither the
// degree of the rows nor the operand types are checked here.
class AEComparisonPredicateBuilder : public AEBuilderBaseT<AEComparison, Support::AutoPtr<AEComparison>>
{
public:
    explicit AEComparisonPredicateBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
};

} // namespace SQLEngine
} // namespace Orvel
