#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// CROSS JOIN, the inner and outer joins with their ON conditions, and the
// ODBC outer-join escape.
class AEJoinedTableBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    explicit AEJoinedTableBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // The join type of a joined-table non-terminal; "InvalidArgument" for
    // another type.
    static AEJoinType GetJoinType(PSNonTerminalType type);

private:
    void BuildCrossJoin(PSNonTerminalParseNode* node);
    void BuildQualifiedJoin(PSNonTerminalParseNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
