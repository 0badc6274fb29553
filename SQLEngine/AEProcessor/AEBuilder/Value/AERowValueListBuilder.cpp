#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

void AERowValueListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    AutoPtr<AEValueList> row(new AEValueList());
    AEValueExprBuilder builder(m_queryScope);
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        // A child that yields no value is refused by AddNode.
        row->AddNode(builder.Build(node->GetChild(i)));
    }
    m_result = std::move(row);
}

} // namespace SQLEngine
} // namespace Orvel
