#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

AERowValueListBuilder::AERowValueListBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

void AERowValueListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    m_result.Reset(new AEValueList());
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        AEValueExprBuilder builder(m_queryScope);
        // A child that yields no value is refused by the list.
        m_result->AddNode(builder.Build(node->GetChild(i)));
    }
}

} // namespace SQLEngine
} // namespace Orvel
