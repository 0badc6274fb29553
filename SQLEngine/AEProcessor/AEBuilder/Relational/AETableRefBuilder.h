#pragma once

#include <string>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// One table reference: a named table or a derived table with an optional
// correlation name and derived column list, entered into the scope's table
// symbols when it has a name; a joined table is handed on.
class AETableRefBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    // A null scope is "InvalidArgument".
    explicit AETableRefBuilder(AEQueryScope* scope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    void BuildTableReference(PSNonTerminalParseNode* node);
    // The names of a PS_NT_COLUMN_NAME_LIST of identifiers.
    static std::vector<Support::orvel_wstring> ReadColumnNameList(PSParseNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
