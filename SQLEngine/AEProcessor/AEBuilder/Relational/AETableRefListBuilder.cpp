/*
 * Folds the items of a FROM list into one expression: the first item stands alone, and each later
 * one becomes the right side of a new cross join over what has been built so far.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefListBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefListBuilder.cpp";

} // namespace

AETableRefListBuilder::AETableRefListBuilder(AEQueryScope* scope)
    : AEBuilderBaseT(RequireScope(scope, "AETableRefListBuilder"))
{}

void AETableRefListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (0 == node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AERelationalExpr> result;
    // One builder and one scope serve the whole list, so the names of earlier items are already in
    // the symbols when a later item is built.
    AETableRefBuilder builder(m_queryScope);
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        AutoPtr<AERelationalExpr> item = builder.Build(node->GetChild(i));
        if (result.IsNull())
        {
            result = std::move(item);
        }
        else
        {
            // FROM a, b, c gives ((a x b) x c). The old tree is moved into the join before Reset
            // stores it.
            result.Reset(new AECrossJoin(std::move(result), std::move(item)));
        }
    }
    if (result.IsNull())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_result = std::move(result);
}

} // namespace SQLEngine
} // namespace Orvel
