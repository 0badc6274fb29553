#pragma once

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The VALUES source of an INSERT: its rows laid over the INSERT's target
// columns, which the builder holds until the insertion table takes them.
class AEInsertionTableBuilder : public AEBuilderBaseT<AEInsertionTable, Support::AutoPtr<AEInsertionTable>>
{
public:
    AEInsertionTableBuilder(AEQueryScope* scope, Support::AutoPtr<DSI::DSIResultSetColumns> targetColumns);

    // The PS_NT_TABLE_VALUE_LIST of the INSERT: a row of the wrong length is
    // "InvalidNumberInsertValues".
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    Support::AutoPtr<DSI::DSIResultSetColumns> m_targetColumns;
};

} // namespace SQLEngine
} // namespace Orvel
