#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.h"

namespace Orvel {
namespace SQLEngine {

// INSERT, searched UPDATE and searched DELETE statements.
//
// Interim form: refused with "FeatureNotSupported" until the builder itself
// is part of the engine.
class AEDmlStatementBuilder : public AEStatementBuilderBase
{
public:
    using AEStatementBuilderBase::AEStatementBuilderBase;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
};

} // namespace SQLEngine
} // namespace Orvel
