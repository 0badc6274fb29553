#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// A table name opened through the data engine (in the scope's table-open
// mode) into an AETable, entered into the scope's table symbols unless the
// creator enters it itself (after applying a correlation name).
class AETableNameBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    AETableNameBuilder(AEQueryScope* scope, DSIExtDataEngineContext* context, bool isRegisteredByCreator);

    // A PS_NT_TABLE_NAME: "TableOrViewNotFound" for a table the data engine
    // does not have.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    DSIExtDataEngineContext* m_context;
    bool m_isRegisteredByCreator;
};

} // namespace SQLEngine
} // namespace Orvel
