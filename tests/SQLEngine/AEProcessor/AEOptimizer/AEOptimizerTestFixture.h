#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SQLEngine/DSIExt/DSIExtPassdownInformation.h"
#include "Support/AutoPtr.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/ScriptedHandlerFactory.h"

namespace Orvel {
namespace SQLEngine {

class AEStatement;

namespace Test {

// The optimizer's test driver: prepares SQL text over the builder rig's
// tables, then, as each execution does, optimizes a fresh clone of the
// statement whose tables are opened anew through the data engine, with the
// scripted data store's handlers (or none).
class AEOptimizerTestFixture : public AEBuilderTestFixture
{
protected:
    // One statement of a table of cases: what the scripted store takes (the
    // operations, and the conditions its filter and join handlers take), the
    // record of the offers (without the pass-down context line) and the
    // shape of the tree that remains.
    struct PassdownCase
    {
        const char* sql;
        std::set<std::string> accepting;
        std::set<std::string> clauses;
        const char* record;
        const char* shape;
        std::function<void(ScriptedHandlerFactory&)> script = nullptr;
    };
    // Every operation kind of the scripted store.
    static const std::set<std::string> ALL_OPERATIONS;

    // Runs each case on a freshly scripted store.
    void Check(const std::vector<PassdownCase>& cases);

    void SetUp() override;
    // The optimized clone goes before the prepared statement.
    void TearDown() override;

    // The engine's tree-log mask (engine property 4); set before Prepare.
    void SetLogMask(uint32_t mask);

    // Optimizes one execution of the prepared statement and keeps the
    // optimized clone (m_optimized). Answers the lines the optimizer appended
    // to "AETree.log" (banners reduced to their stage word and rule), or the
    // error as the builder rig shows it.
    std::string Execute(uint64_t parameterSetCount = 1);
    // Prepare, then Execute.
    std::string Optimize(const std::string& sql, uint64_t parameterSetCount = 1);
    // The tree that remains after the last execution.
    std::string Remaining();
    // The same in one line: relational nodes and statements by their class
    // name without "AE", conditions in brackets, tables by the description
    // of what they read: "Project(Select[t.b EQ x]({t[t.a GT 1]}))".
    std::string Shape();
    static std::string ShapeOf(AENode* node);

    ScriptedHandlerFactory m_factory;
    bool m_withFactory = true;
    DSIExtPassdownInformation m_passdownInformation;
    AENode* m_prepared = nullptr;
    Support::AutoPtr<AENode> m_optimized;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
