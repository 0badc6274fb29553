/*
 * Unwraps a WHERE clause node and lets the general condition builder, on the same scope, build the
 * one condition inside it.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEWhereSearchCondBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEWhereSearchCondBuilder.cpp";
} // namespace

void AEWhereSearchCondBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    // The count is tested before the child is read, so a clause without children is refused
    // without touching child 0.
    if ((PS_NT_WHERE_CLAUSE != node->GetNonTerminalType()) || (1 != node->GetChildCount()) ||
        (PS_DT_NULL == node->GetChild(0)->GetNodeType()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEBooleanExprBuilder builder(m_queryScope);
    m_result = builder.Build(node->GetChild(0));
}

} // namespace SQLEngine
} // namespace Orvel
