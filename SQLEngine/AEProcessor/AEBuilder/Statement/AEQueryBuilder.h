#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;

// A query statement: the query expression built in the statement's root
// scope, with the statement's ORDER BY (and its TOP or LIMIT) on top.
class AEQueryBuilder : public AEStatementBuilderBase
{
public:
    using AEStatementBuilderBase::AEStatementBuilderBase;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    // A query with ORDER BY: an AESort, or an AETopNSort with the TOP or
    // LIMIT of the outermost SELECT.
    void BuildSortedQuery(PSNonTerminalParseNode* node, AEQueryScope& rootScope);
};

} // namespace SQLEngine
} // namespace Orvel
