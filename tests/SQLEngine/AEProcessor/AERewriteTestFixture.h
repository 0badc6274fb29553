#pragma once

#include <string>
#include <vector>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/DSIExt/DSIExtPassdownInformation.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"
#include "tests/SQLEngine/AEProcessor/TreeShape.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// Rewrites of statement trees built from SQL text over the builder rig's
// tables, checked on the tree log in one line (TreeShape). Nodes are found
// by type and pre-order position: a selection's operand comes before its
// condition, a join's operands before its condition.
class AERewriteTestFixture : public AEBuilderTestFixture
{
protected:
    AENode* Tree(const char16_t* sql)
    {
        m_root = PrepareStatement(sql);
        return m_root;
    }

    std::string Shape() { return TreeShape(LogText(m_root)); }

    AENode* Nth(AENodeType type, size_t index = 0)
    {
        std::vector<AENode*> nodes = FindNodes(m_root, type);
        return (index < nodes.size()) ? nodes[index] : nullptr;
    }

    AERelationalExpr* Relation(AENodeType type, size_t index = 0)
    {
        return Nth(type, index)->GetAsRelationalExpr();
    }

    AEBooleanExpr* Condition(AENodeType type, size_t index = 0) { return Nth(type, index)->GetAsBooleanExpr(); }

    AENode* m_root = nullptr;
    // The engine's own advisor: every push goes through.
    DSIExtPassdownInformation m_advisor;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
