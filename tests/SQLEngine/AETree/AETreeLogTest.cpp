/*
 * Writes small trees as text and compares the result byte for byte or by pattern. The outline test
 * goes through a real log file: the fixture puts its folder into the settings, AETreeLog writes
 * there, and the file is read back once the log is destroyed. The GraphViz tests skip the disk and
 * let the visitor write into a string in memory. Node addresses are part of the GraphViz names, so
 * those expected strings are built from the live nodes.
 */
#include "SQLEngine/AETree/AETreeLog.h"

#include <regex>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AEGraphVizLogVisitor.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/DSI/DSITestSettings.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

using Support::Test::TestDirectory;

namespace {

// Keeps what is written to it.
class StringFile : public Support::IFile
{
public:
    bool IsOpen() override { return true; }
    bool Flush() override { return true; }
    const orvel_wstring& GetFileName() override { return m_name; }
    // Writes only append, so the position is the same as the size.
    int64_t GetPosition() override { return static_cast<int64_t>(m_content.size()); }
    uint32_t Read(void*, uint32_t) override { return 0; }
    bool Reopen(int32_t) override { return true; }
    int64_t Seek(int64_t, int32_t) override { return -1; }
    uint32_t Write(const void* buffer, uint32_t count) override
    {
        m_content.append(static_cast<const char*>(buffer), count);
        return count;
    }

    std::string m_content;
    orvel_wstring m_name;
};

// AEQuery over AEProject over AETable.
AutoPtr<TestQuery> Chain()
{
    return Make<TestQuery>(Make<TestProject>(Make<TestTable>(std::vector<const char16_t*>{u"a"})));
}

// Decimal form of the pointer, as it appears in GraphViz node names: a node at 0x10 gives "16".
std::string Address(const AENode* node)
{
    return std::to_string(reinterpret_cast<uintptr_t>(node));
}

} // namespace

class AETreeLogTest : public DSI::Test::DSITestSettings
{
protected:
    void SetUp() override
    {
        DSITestSettings::SetUp();
        mkdir((m_dir / "logs").c_str(), 0777);
        // LogPath names the folder made just above, so it exists before a test opens its log.
        WriteSettings("LogPath=" + (m_dir / "logs") + "\n");
    }
    std::string LogFile() const { return m_dir / "logs/AETree.log"; }
};

TEST_F(AETreeLogTest, WritesTheOutlineIndentedByLevel)
{
    AutoPtr<TestQuery> tree = Chain();
    {
        // The inner block destroys the log before the file is read.
        AETreeLog log(orvel_wstring(u"AETree.log"));
        log.LogTrace("Orvel::SQLEngine", "DSIExtSqlDataEngine", "Prepare", "Pre-Optimize %s",
                     std::string(58, '=').c_str());
        log.LogTree(tree.Get());
        // The refused null tree must also leave no text behind, since the pattern below has to
        // match the whole file.
        EXPECT_THROW(log.LogTree(nullptr), SEInvalidArgumentException);
    }
    const std::string content = TestDirectory::ReadFile(LogFile());
    // Time and number vary from run to run, so they are matched by shape. Each level indents by
    // four spaces, which puts AETable, at level 2, behind eight.
    const std::regex expected("[A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} TRACE [0-9]+ "
                              "DSIExtSqlDataEngine::Prepare: Pre-Optimize ={58}\n"
                              "AEQuery\n    AEProject\n        AETable: T\n");
    EXPECT_TRUE(std::regex_match(content, expected)) << content;
}

TEST(AEGraphVizLogVisitorTest, WritesOneEdgeAndOneLabelLinePerChild)
{
    AutoPtr<TestQuery> tree = Chain();
    StringFile file;
    AEGraphVizLogVisitor::WriteTree(&file, tree.Get());
    const AENode* project = tree->GetOperand();
    const AENode* table = project->GetChild(0);
    const std::string queryName = "\"AEQuery" + Address(tree.Get()) + "\"";
    const std::string projectName = "\"AEProject" + Address(project) + "\"";
    const std::string tableName = "\"AETable: T" + Address(table) + "\"";
    // Each child gives its edge first and then its label; the root gets no label line of its own.
    EXPECT_EQ("digraph query {\r\n" + queryName + " -> " + projectName + "\r\n" + projectName +
                  "[label = \"AEProject\"]\r\n" + projectName + " -> " + tableName + "\r\n" + tableName +
                  "[label = \"AETable: T\"]\r\n}\r\n",
              file.m_content);

    // Three children: six lines, edges and labels alternating.
    AutoPtr<AEValueList> list = List({u"a", u"b", u"c"});
    StringFile listFile;
    AEGraphVizLogVisitor::WriteTree(&listFile, list.Get());
    size_t lines = 0;
    // Stepping by 2 passes the line end just found. Three children give 3 * 2 lines, and the
    // header and closing brace make 8.
    for (size_t at = listFile.m_content.find("\r\n"); std::string::npos != at;
         at = listFile.m_content.find("\r\n", at + 2))
    {
        ++lines;
    }
    EXPECT_EQ(8u, lines);

    StringFile empty;
    EXPECT_THROW(AEGraphVizLogVisitor::WriteTree(&empty, nullptr), SEInvalidArgumentException);
    // The header is written before the null tree is refused, so it stays in the file.
    EXPECT_EQ("digraph query {\r\n", empty.m_content);
}

// Log strings become GraphViz strings: a double quote inside one is escaped.
TEST(AEGraphVizLogVisitorTest, QuotesInsideLogStringsAreEscaped)
{
    AutoPtr<AEValueList> list = List({u"it\"s"});
    StringFile file;
    AEGraphVizLogVisitor::WriteTree(&file, list.Get());
    // Unescaped, the search text is it\"s: one backslash before the quote.
    EXPECT_NE(std::string::npos, file.m_content.find("[label = \"AELiteral: it\\\"s\"]")) << file.m_content;
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
