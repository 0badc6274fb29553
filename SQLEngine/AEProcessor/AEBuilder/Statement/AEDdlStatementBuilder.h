#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.h"

namespace Orvel {
namespace SQLEngine {

// CREATE TABLE, DROP TABLE, CREATE INDEX and DROP INDEX statements.
//
// Interim form: refused with "FeatureNotSupported" until the builder itself
// is part of the engine.
class AEDdlStatementBuilder : public AEStatementBuilderBase
{
public:
    using AEStatementBuilderBase::AEStatementBuilderBase;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
};

} // namespace SQLEngine
} // namespace Orvel
