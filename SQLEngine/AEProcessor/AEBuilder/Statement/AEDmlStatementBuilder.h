#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.h"

namespace Orvel {
namespace SQLEngine {

// Interim form: refuses every node with "FeatureNotSupported" (This data modification statement);
// the builder itself comes with its own step of the builder.
class AEDmlStatementBuilder : public AEStatementBuilderBase
{
public:
    using AEStatementBuilderBase::AEStatementBuilderBase;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

};

} // namespace SQLEngine
} // namespace Orvel
