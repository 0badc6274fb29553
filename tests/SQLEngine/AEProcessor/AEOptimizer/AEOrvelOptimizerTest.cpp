/*
 * Drives the optimizer end to end over a scripted store and checks which stages run, what they log
 * and what they leave behind. A test sets the log mask, the engine texts and the factory's answers
 * first, then calls Optimize, which returns the logged text or an error string. Effects are read
 * from that text, the .dot files in the log directory, the factory's record and the remaining
 * tree. Execute optimizes the already prepared statement once more.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/AEOptimizerTestFixture.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::Test::TestDirectory;

class AEOrvelOptimizerTest : public AEOptimizerTestFixture
{
protected:
    // The banner lines of the optimizer's log output, joined by "|".
    static std::string Banners(const std::string& log)
    {
        std::istringstream lines(log);
        std::string line;
        std::string banners;
        while (std::getline(lines, line))
        {
            // With position 0, rfind matches a line only at its start, so tree lines are skipped.
            // Cutting at the first space turns "Post-Passdown =====" into "Post-Passdown"; a log
            // without stages gives an empty string.
            if (0 == line.rfind("Post-", 0))
            {
                banners += (banners.empty() ? "" : "|") + line.substr(0, line.find(' '));
            }
        }
        return banners;
    }

    std::string DotFile(const char* name) const
    {
        return TestDirectory::ReadFile(LogDirectory() + "/" + name);
    }
};

TEST_F(AEOrvelOptimizerTest, StagesRunAndLogByPropertiesAndStatementKind)
{
    struct Case
    {
        // Bits as the cases use them: 0x2 logs the reorder stage, 0x4 the filter stage, 0x8 the
        // pass-down. 0xC without a factory therefore logs just Post-Optimize.
        uint32_t mask;
        const char16_t* reorderAndFilter;
        bool withFactory;
        const char* sql;
        const char* banners;
    };
    const Case cases[] = {
        {0xE, u"Y", true, "SELECT a FROM t WHERE a > 1", "Post-ReOrder|Post-Optimize|Post-Passdown"},
        {0x2, u"Y", true, "SELECT a FROM t", "Post-ReOrder"},
        {0xC, u"Y", false, "SELECT a FROM t", "Post-Optimize"},
        // Only exactly "Y" runs the reorder and filter stages.
        {0xE, u"N", true, "SELECT a FROM t", "Post-Passdown"},
        {0xE, u"y", true, "SELECT a FROM t", "Post-Passdown"},
        {0x6, u"N", true, "SELECT a FROM t", ""},
        // No factory, no pass-down stage.
        {0x8, u"Y", false, "SELECT a FROM t", ""},
        // A modifier alone logs nothing.
        {0x10, u"Y", true, "SELECT a FROM t", ""},
        // Statements other than queries are only passed down.
        {0xE, u"Y", true, "DELETE FROM t WHERE a = 1", "Post-Passdown"},
        {0xE, u"Y", true, "UPDATE t SET a = 2 WHERE a = 1", "Post-Passdown"},
        {0xE, u"Y", false, "DELETE FROM t WHERE a = 1", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        // One fixture serves the whole loop, so each case writes all three settings; a value left
        // by the case before could switch a stage on or off.
        SetLogMask(c.mask);
        SetEngineText(3, c.reorderAndFilter);
        m_withFactory = c.withFactory;
        EXPECT_EQ(c.banners, Banners(Optimize(c.sql)));
    }
}

TEST_F(AEOrvelOptimizerTest, StageLogHoldsTheBannerAndTheTree)
{
    SetLogMask(0x8);
    // The store takes the condition but not the projection, so the expected tree has no selection
    // node, keeps AEProject, and shows the replaced table in braces.
    m_factory.m_filterClauses = {"t.a GT 1"};
    EXPECT_EQ("Post-Passdown ==========================================================\n"
              "AEQuery\n"
              "    AEProject\n"
              "        AETable: {t[t.a GT 1]}.t\n"
              "        AEValueList\n"
              "            AEColumn: \"{t[t.a GT 1]}\".\"t\".\"a\"\n",
              Optimize("SELECT a FROM t WHERE a > 1"));
}

TEST_F(AEOrvelOptimizerTest, GraphVizFilesOnlyForStagesThatLogAndRun)
{
    // 0x1E is the three stage bits plus 0x10, which adds a .dot file for each stage logged.
    SetLogMask(0x1E);
    Optimize("SELECT a FROM t");
    for (const char* name : {"AETreePostReOrder.dot", "AETreePostOptimize.dot", "AETreePostPassdown.dot"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(0u, DotFile(name).rfind("digraph query {\r\n", 0));
    }
    // Each statement replaces the file of the stage.
    Optimize("SELECT x FROM w");
    EXPECT_NE(std::string::npos, DotFile("AETreePostPassdown.dot").find("w"));
    EXPECT_EQ(std::string::npos, DotFile("AETreePostPassdown.dot").find("\"t\""));

    // The earlier runs left this file behind, so it must go before the check. 0x1C is 0x1E without
    // 0x2: the reorder stage still runs but writes nothing.
    std::remove((LogDirectory() + "/AETreePostReOrder.dot").c_str());
    SetLogMask(0x1C);
    Optimize("SELECT a FROM t");
    EXPECT_FALSE(TestDirectory::Exists(LogDirectory() + "/AETreePostReOrder.dot"));
}

TEST_F(AEOrvelOptimizerTest, FactoryLearnsTheParameterSetCountBeforePassdown)
{
    Optimize("DELETE FROM t WHERE a = ?", 3);
    // The record is in call order: the count 3 must arrive before the first filter is offered.
    EXPECT_EQ("context 3\nfilter t: t.a EQ ? -> no\nfilter t: result null\n", m_factory.Record());
}

TEST_F(AEOrvelOptimizerTest, OuterJoinNullabilityStageChangesNoTreeWithoutJoins)
{
    Optimize("SELECT a FROM t WHERE a > 1");
    const std::string plain = Remaining();
    SetEngineText(2, u"Y");
    EXPECT_EQ("", Optimize("SELECT a FROM t WHERE a > 1"));
    EXPECT_EQ(plain, Remaining());
}

// Every execution optimizes its own clone over tables opened anew: what one
// execution replaced never reaches the prepared statement or the next one.
TEST_F(AEOrvelOptimizerTest, EachExecutionOptimizesAFreshCloneOverFreshTables)
{
    m_factory.m_filterClauses = {"t.a GT 1"};
    Optimize("SELECT a FROM t WHERE a > 1");
    const std::string first = m_factory.Record();
    const std::string remaining = Remaining();
    const int32_t opened = m_engine->m_openCount;
    // Cleared so that the second run's record can be compared with the first as a whole.
    m_factory.m_record.clear();
    Execute();
    EXPECT_EQ(first, m_factory.Record());
    EXPECT_EQ(remaining, Remaining());
    // The statement names one table, so one more execution opens exactly one more.
    EXPECT_EQ(opened + 1, m_engine->m_openCount);
    AETreeWalker walker(m_prepared);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_TABLE == node->GetNodeType())
        {
            // A replaced table would be described as "t[t.a GT 1]"; plain "t" shows that the
            // prepared tree kept its own.
            EXPECT_EQ("t", DescribeTable(node->GetAsRelationalExpr()->GetAsTable()->GetTable().Get()));
        }
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
