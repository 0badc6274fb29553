#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The one entry for a query expression wherever SQL allows one: a query
// block (with or without ORDER BY), a set operation or a VALUES
// list. With the new-scope flag a query block gets a child scope of
// the scope given. After a build, HasOuterReference tells whether the
// expression refers to a column of an enclosing query.
class AERelationalExprBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    // A null scope is "InvalidArgument".
    AERelationalExprBuilder(AEQueryScope* scope, bool isNewScope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    bool HasOuterReference() const noexcept { return m_hasOuterReference; }

private:
    void BuildSelect(PSNonTerminalParseNode* node);
    // A query block with ORDER BY below the statement level: it
    // needs TOP or LIMIT and becomes an AETopNSort.
    void BuildSortedSelect(PSNonTerminalParseNode* node);

    bool m_isNewScope;
    bool m_hasOuterReference;
};

} // namespace SQLEngine
} // namespace Orvel
