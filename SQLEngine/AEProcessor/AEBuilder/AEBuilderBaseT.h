#pragma once

#include <utility>

#include "SQLEngine/AEProcessor/AEBuilder/AEParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;

// The null-node refusal of Build, kept out of the template.
[[noreturn]] void RaiseNullBuildNode();

// The base of every builder: a parse-tree visitor that holds the node it
// builds (Holder: SharedPtr for value expressions, AutoPtr otherwise) and the
// query scope it resolves names in (not owned; null for statement builders).
// Builders are short-lived objects on the stack, one per parse subtree.
template <typename Node, typename Holder> class AEBuilderBaseT : public AEParseTreeVisitor
{
public:
    // Runs the builder on one node and hands the result over, leaving the
    // builder empty; an empty holder when the visit stored nothing.
    Holder Build(PSParseNode* node)
    {
        if (nullptr == node)
        {
            RaiseNullBuildNode();
        }
        m_result = Holder();
        node->Accept(this);
        Holder result(std::move(m_result));
        m_result = Holder();
        return result;
    }

    AEQueryScope* GetQueryScope() const noexcept { return m_queryScope; }

protected:
    explicit AEBuilderBaseT(AEQueryScope* queryScope) : m_queryScope(queryScope) {}

    Holder m_result;
    AEQueryScope* m_queryScope;
};

} // namespace SQLEngine
} // namespace Orvel
