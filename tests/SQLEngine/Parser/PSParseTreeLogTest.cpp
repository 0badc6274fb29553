/*
 * Checks the pre-order walk over a parse tree and the indented text that a tree leaves in the log.
 * Trees are put together by hand through TreeBuilder, whose result keeps the nodes alive, so the
 * builder has to outlive whatever holds a root. The walker tests read such trees directly, while
 * the log tests send them through Log, which writes a real file, cuts off the header record and
 * returns the rest for comparison.
 */
#include "SQLEngine/Parser/PSParseTreeLog.h"

#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNodeIterator.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "tests/DSI/DSITestSettings.h"

namespace Orvel {
namespace SQLEngine {
namespace ParserTest {

using Support::orvel_wstring;
using Support::Test::TestDirectory;

namespace {

// Builds trees whose nodes its result owns.
class TreeBuilder
{
public:
    // Nested calls build the children before their parent, so leaves enter m_result first; the
    // child links follow the order of the list.
    PSParseNode* NonTerminal(PSNonTerminalType type, std::vector<PSParseNode*> children = {})
    {
        PSParseNode* node = Own(new PSNonTerminalParseNode(type));
        for (PSParseNode* child : children)
        {
            node->AddChild(child);
        }
        return node;
    }
    PSParseNode* Identifier(const char16_t* text)
    {
        return Own(new PSIdentifierParseNode(orvel_wstring(text), 0));
    }
    PSParseNode* Flag(PSNonTerminalType context, PSFlagValue flag)
    {
        return Own(new PSFlagParseNode(context, flag));
    }

    PSParseResult m_result;

private:
    // The raw pointer goes to m_result and comes back unchanged, which lets callers nest builder
    // calls without deleting a node themselves.
    PSParseNode* Own(PSParseNode* node)
    {
        m_result.AddNode(node);
        return node;
    }
};

// R(A(A1, A2), B) with log strings that name them.
PSParseNode* NamedTree(TreeBuilder& tree)
{
    return tree.NonTerminal(
        PS_NT_SELECT_STATEMENT,
        {tree.NonTerminal(PS_NT_SELECT_LIST, {tree.Identifier(u"A1"), tree.Identifier(u"A2")}),
         tree.Identifier(u"B")});
}

} // namespace

TEST(PSTreeWalkerTest, WalksInPreOrder)
{
    TreeBuilder tree;
    PSTreeWalker walker(NamedTree(tree));
    std::vector<std::string> visited;
    while (walker.HasMore())
    {
        // Pre-order puts the list before A1 and A2, and its whole subtree before its sibling B.
        visited.push_back(walker.GetNext()->GetLogString().ToUtf8String());
    }
    const std::vector<std::string> expected = {"PS_NT_SELECT_STATEMENT", "PS_NT_SELECT_LIST",
                                               "PS_DT_IDENTIFIER: A1", "PS_DT_IDENTIFIER: A2",
                                               "PS_DT_IDENTIFIER: B"};
    EXPECT_EQ(expected, visited);
    EXPECT_THROW(walker.GetNext(), SEInvalidOperationException);
    EXPECT_THROW(PSTreeWalker(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(PSNodeIterator(nullptr), SEInvalidArgumentException);
}

TEST(PSTreeWalkerTest, LeavesAndChildlessNonTerminalsAreReturnedOnce)
{
    TreeBuilder tree;
    // A lone root comes back once and ends the walk, be it a leaf or a non-terminal without
    // children.
    for (PSParseNode* root : {tree.Identifier(u"x"), tree.NonTerminal(PS_NT_COLUMN_NAME_LIST)})
    {
        PSTreeWalker walker(root);
        EXPECT_EQ(root, walker.GetNext());
        EXPECT_FALSE(walker.HasMore());
        EXPECT_THROW(walker.GetNext(), SEInvalidOperationException);
    }
    // Unlike the walker, which returned a lone leaf, the iterator has nothing to give for one.
    PSNodeIterator iterator(tree.Identifier(u"y"));
    EXPECT_FALSE(iterator.HasMore());
    EXPECT_THROW(iterator.GetNext(), SEInvalidOperationException);
}

class PSParseTreeLogTest : public DSI::Test::DSITestSettings
{
protected:
    void SetUp() override
    {
        DSITestSettings::SetUp();
        // Made before the settings name it as LogPath, so the log file has a directory to go into.
        mkdir((m_dir / "logs").c_str(), 0777);
        WriteSettings("LogPath=" + (m_dir / "logs") + "\n");
    }

    // The file's lines after the header record.
    std::string Log(PSParseNode* root)
    {
        {
            // The inner block destroys the log before the file is read back.
            PSParseTreeLog log(orvel_wstring(u"ParseTree.log"));
            log.SetLogLevel(6);
            log.SetLogNamespace("Orvel::SQLEngine");
            log.LogTrace("Orvel::SQLEngine", "DSIExtSqlDataEngine", "Prepare", "Parse Tree %s",
                         std::string(58, '=').c_str());
            log.LogParseTree(root);
        }
        const std::string content = TestDirectory::ReadFile(m_dir / "logs/ParseTree.log");
        // Date, time and the number after TRACE vary between runs, so the header is matched by
        // pattern; its 58 equals signs answer the count given to LogTrace.
        const std::regex header("[A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} TRACE [0-9]+ "
                                "DSIExtSqlDataEngine::Prepare: Parse Tree ={58}\n");
        std::smatch match;
        // ASSERT macros need a void function, so a missing header is recorded here and the run
        // goes on.
        EXPECT_TRUE(std::regex_search(content, match, header)) << content;
        // The suffix points into content; returning it as a string copies the text before content
        // is destroyed.
        return match.suffix();
    }
};

TEST_F(PSParseTreeLogTest, IndentsEachNodeByItsDepth)
{
    TreeBuilder tree;
    // Four blanks per level: A1 sits at depth 2 and gets eight.
    EXPECT_EQ("PS_NT_SELECT_STATEMENT\n"
              "    PS_NT_SELECT_LIST\n"
              "        PS_DT_IDENTIFIER: A1\n"
              "        PS_DT_IDENTIFIER: A2\n"
              "    PS_DT_IDENTIFIER: B\n",
              Log(NamedTree(tree)));
}

TEST_F(PSParseTreeLogTest, LogsADescendingSortKeyWithItsFlag)
{
    TreeBuilder tree;
    PSParseNode* root =
        tree.NonTerminal(PS_NT_SORT_SPECIFICATION,
                         {tree.Identifier(u"c"), tree.Flag(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_DESC)});
    EXPECT_EQ("PS_NT_SORT_SPECIFICATION\n    PS_DT_IDENTIFIER: c\n    PS_DT_FLAG: DESC\n", Log(root));
}

TEST_F(PSParseTreeLogTest, AChildlessNonTerminalIsIndentedLikeALeaf)
{
    TreeBuilder tree;
    PSParseNode* root = tree.NonTerminal(PS_NT_SELECT_STATEMENT,
                                         {tree.NonTerminal(PS_NT_COLUMN_NAME_LIST), tree.Identifier(u"x")});
    EXPECT_EQ("PS_NT_SELECT_STATEMENT\n    PS_NT_COLUMN_NAME_LIST\n    PS_DT_IDENTIFIER: x\n", Log(root));
}

// With the log on, a statement behaves as with it off: DROP VIEW ... CASCADE
// logs its flag instead of failing.
TEST_F(PSParseTreeLogTest, FlagsWithoutTextAreLoggedByName)
{
    TreeBuilder tree;
    PSParseNode* root = tree.NonTerminal(
        PS_NT_DROP_VIEW_STATEMENT,
        {tree.Identifier(u"v"),
         tree.NonTerminal(PS_NT_DROP_BEHAVIOR, {tree.Flag(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE)})});
    EXPECT_EQ("PS_NT_DROP_VIEW_STATEMENT\n    PS_DT_IDENTIFIER: v\n    PS_NT_DROP_BEHAVIOR\n"
              "        PS_DT_FLAG: PS_FLAG_CASCADE\n",
              Log(root));
}

TEST_F(PSParseTreeLogTest, TextIsWrittenInUtf8)
{
    TreeBuilder tree;
    // Three UTF-16 units become five bytes, as the accented letter takes two in UTF-8.
    EXPECT_EQ("PS_DT_IDENTIFIER: \xC3\xA9t\xC3\xA9\n", Log(tree.Identifier(u"\u00E9t\u00E9")));
}

} // namespace ParserTest
} // namespace SQLEngine
} // namespace Orvel
