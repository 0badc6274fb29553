/*
 * Builds each child of the VALUES node as a row, in statement order, and hands the rows to a new
 * insertion table together with the target columns.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEInsertionTableBuilder.h"

#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AEInsertionTableBuilder::AEInsertionTableBuilder(AEQueryScope* scope,
                                                 AutoPtr<DSI::DSIResultSetColumns> targetColumns)
    : AEBuilderBaseT(scope), m_targetColumns(std::move(targetColumns))
{}

void AEInsertionTableBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    // Rows the insertion table does not take go with this vector.
    std::vector<AutoPtr<AEValueList>> rows;
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        AERowValueListBuilder builder(m_queryScope);
        rows.push_back(builder.Build(node->GetChild(i)));
    }
    // The columns are moved out of the builder here, so one builder can serve only one VALUES
    // list. If a row fails to build, this point is not reached.
    m_result.Reset(new AEInsertionTable(AutoPtr<DSI::IColumns>(std::move(m_targetColumns)), rows));
}

} // namespace SQLEngine
} // namespace Orvel
