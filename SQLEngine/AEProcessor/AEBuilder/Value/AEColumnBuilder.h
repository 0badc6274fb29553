#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/AEColumnName.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// A column reference (or a bare identifier in a column position) bound
// through the query scopes into an AEColumn.
class AEColumnBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AEColumnBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    // Only PS_NT_COLUMN_REFERENCE.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* node) override;

    // The name of a PS_NT_COLUMN_REFERENCE: catalog and schema normalised
    // (no default catalog), table and column as written.
    static void GetColumnName(DSIExtDataEngineContext* context, PSParseNode* node, AEColumnName& name);

private:
    void BuildColumnReference(PSNonTerminalParseNode* node);
    void BuildColumnFromIdentifier(PSIdentifierParseNode* node);
    // The column the scopes resolve the name to.
    void BuildColumn(const AEColumnName& name);
};

} // namespace SQLEngine
} // namespace Orvel
