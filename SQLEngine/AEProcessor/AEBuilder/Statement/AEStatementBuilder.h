#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilderBase.h"

namespace Orvel {
namespace SQLEngine {

class PSParseNode;

// The builder's entry: the statement tree of a parse tree's root, owned by
// the caller. The parse tree is only read.
Support::AutoPtr<AEStatement> BuildAEStatement(PSParseNode* root, DSIExtSqlDataEngine* dataEngine);

// Sends the root of a statement to the builder of its kind: DDL, DML,
// procedure call or query. ALTER TABLE, views, GRANT and REVOKE are refused.
class AEStatementBuilder : public AEStatementBuilderBase
{
public:
    using AEStatementBuilderBase::AEStatementBuilderBase;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    // A VALUES statement: the query, its unnamed union columns named
    // EXPR_1, EXPR_2 ... in walk order.
    void BuildValuesStatement(PSNonTerminalParseNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
