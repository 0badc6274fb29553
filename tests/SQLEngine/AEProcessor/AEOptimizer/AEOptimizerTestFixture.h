#pragma once

#include <cstdint>
#include <string>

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
