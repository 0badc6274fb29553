/*
 * Checks what the ETree node base classes do for their subclasses, using small relation,
 * condition, value and statement nodes that record the calls reaching them. The relation tests
 * build a tree with Add and AddCondition, drive the root, and then read the counters of the
 * children to see how far a call travelled. The operand tests check ownership and index limits,
 * and the statement test follows the open, execute and close states. The last fixture writes a
 * real log file under a test directory and compares its whole text. Nodes handed to Add belong to
 * the tree, while the roots live on the stack of each test.
 */
#include "SQLEngine/Executor/ETree/ETNode.h"

#include <regex>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/ETTreeLog.h"
#include "SQLEngine/Executor/ETree/ETTreeWalker.h"
#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "tests/DSI/DSITestSettings.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using ETreeTest::TestCondition;
using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;
using TestValue = ETreeTest::TestText;

const char* const UNIT = "ETNodeTest.cpp";

// A relation of a number of rows whose children are relations and, last, an
// optional condition; it counts the notices that reach it.
class TestRelation : public ETreeTest::TestRows
{
public:
    TestRelation(const char16_t* name, int rows) : TestRows(rows), m_name(name) {}

    // Takes ownership of child, so it must come from new and be added to one parent only.
    // Returning this relation, not the child, makes chained calls add siblings.
    TestRelation* Add(TestRelation* child)
    {
        m_children.emplace_back(child);
        return this;
    }
    // A second call replaces the earlier condition, so a relation has at most one. It may come
    // before further Add calls, because GetChild works out its index from the current number of
    // relations.
    TestRelation* AddCondition()
    {
        m_condition.Reset(new TestCondition(ET_TRUE));
        return this;
    }

    uint64_t GetChildCount() const override { return m_children.size() + (m_condition.IsNull() ? 0 : 1); }
    // Relations come first and the condition takes the next index. With two relations and a
    // condition, 0 and 1 give the relations, 2 the condition, and 3 raises; without the condition
    // 2 raises already.
    ETNode* GetChild(uint64_t index) override
    {
        if (index < m_children.size())
        {
            return m_children[index].Get();
        }
        if ((index == m_children.size()) && !m_condition.IsNull())
        {
            return m_condition.Get();
        }
        RaiseInvalidArgument("GetChild", UNIT, __LINE__);
    }
    orvel_wstring GetLogString() const override { return orvel_wstring(m_name); }
    using TestRows::Open;
    // Calls ETRelationalExpr directly, because the Open() inherited from TestLeaf only sets a flag
    // and would not pass the notice to the children.
    void Open() override
    {
        ++m_readOnceNotices;
        ETRelationalExpr::Open();
    }
    // Counts before the base class decides whether to go on, so repeated calls show up here even
    // when the base does not forward them again.
    void RetainCaches() override
    {
        ++m_retainCalls;
        ETRelationalExpr::RetainCaches();
    }

    int m_readOnceNotices = 0;
    int m_retainCalls = 0;

private:
    // Held as a bare pointer, so the text must outlive the node; the tests pass literals.
    const char16_t* m_name;
    std::vector<AutoPtr<TestRelation>> m_children;
    AutoPtr<TestCondition> m_condition;
};

// A one-operand node that owns its operand through AutoPtr. Opening and closing do nothing here,
// so the operand has to be usable without them.
class TestNot : public ETUnaryExprT<ETBooleanExpr, ETBooleanExpr, AutoPtr<ETBooleanExpr>>
{
public:
    explicit TestNot(AutoPtr<ETBooleanExpr> operand) : ETUnaryExprT(std::move(operand)) {}

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_NOT; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"TestNot"); }
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    // Relies on the ETBoolean negation operator, which keeps ET_UNKNOWN; a plain bool negation
    // would lose the third outcome.
    ETBoolean Evaluate() override { return !GetOperand()->Evaluate(); }
};

// A two-operand node that shares its operands with other holders. It adds nothing up: RetrieveData
// leaves the request untouched, as the tests look only at children and reference counts.
class TestAdd : public ETBinaryExprT<ETValueExpr, ETValueExpr, ETValueExpr, SharedPtr<ETValueExpr>,
                                     SharedPtr<ETValueExpr>>
{
public:
    TestAdd(SharedPtr<ETValueExpr> left, SharedPtr<ETValueExpr> right)
        : ETBinaryExprT(std::move(left), std::move(right))
    {}

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_ADD; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"TestAdd"); }
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool RetrieveData(ETDataRequest&) override { return false; }
};

// A statement that can be told to fail, for checking what the base class does around Execute.
class TestStatement : public ETRowCountStatement
{
public:
    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_INSERT; }
    ETNode* GetChild(uint64_t) override { RaiseInvalidArgument("GetChild", UNIT, __LINE__); }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"TestStatement"); }
    int64_t GetRowCount() override { return 1; }
    // Sets the state that ExecuteCurrentParamSet demands; the number of parameter sets is ignored.
    void Open(uint64_t) override { SetOpenForExecution(true); }
    int64_t Execute() override
    {
        // Counted before the possible throw, so a failing run is included.
        ++m_executions;
        if (m_fails)
        {
            throw std::runtime_error("execute");
        }
        return 1;
    }
    void Close() override
    {
        ++m_closes;
        // Without clearing this, a statement closed after a failure would still accept another
        // execution.
        SetOpenForExecution(false);
    }

    bool m_fails = false;
    int m_executions = 0;
    int m_closes = 0;
};

TEST(ETNodeTest, MoveMarksTheListenersOnlyWhenOnARow)
{
    // With one row, the first Move lands on it and the second runs past the end, which gives both
    // cases the test needs.
    TestRelation relation(u"R", 1);
    ETCacheInvalidationListener first;
    ETCacheInvalidationListener second;
    EXPECT_TRUE(first.IsInvalidated());
    relation.AddCacheInvalidationListener(&first);
    relation.AddCacheInvalidationListener(&second);
    // Registering the same listener twice is accepted, whereas a null listener raises.
    relation.AddCacheInvalidationListener(&first);
    EXPECT_THROW(relation.AddCacheInvalidationListener(nullptr), SEInvalidArgumentException);
    // Listeners start out invalidated, so the flags are cleared first; otherwise the checks after
    // Move would pass without any notice.
    first.SetInvalidated(false);
    second.SetInvalidated(false);
    EXPECT_TRUE(relation.Move(ETMoveRequest()));
    EXPECT_TRUE(first.IsInvalidated());
    EXPECT_TRUE(second.IsInvalidated());
    first.SetInvalidated(false);
    // No row is reached, so the cached values are not reported as stale.
    EXPECT_FALSE(relation.Move(ETMoveRequest()));
    EXPECT_FALSE(first.IsInvalidated());
}

TEST(ETNodeTest, ReadOnceNoticeAndRetainCachesReachOnlyRelationalChildren)
{
    // The bare pointers stay usable after Add because root owns the nodes until the end of the
    // test; they serve to read the counters.
    TestRelation* left = new TestRelation(u"L", 0);
    TestRelation* right = new TestRelation(u"R", 0);
    TestRelation root(u"Root", 0);
    root.Add(left)->Add(right)->AddCondition();
    root.Open();
    EXPECT_EQ(1, left->m_readOnceNotices);
    EXPECT_EQ(1, right->m_readOnceNotices);

    // The root sees both calls, but the child's count stays at 1: once marked, a relation does not
    // pass the request down again.
    root.RetainCaches();
    root.RetainCaches();
    EXPECT_TRUE(left->IsRetainCachesMarked());
    EXPECT_EQ(1, left->m_retainCalls);
    EXPECT_EQ(2, root.m_retainCalls);

    // A relation without relational children: the notice goes nowhere.
    TestRelation leaf(u"Leaf", 0);
    leaf.AddCondition()->Open();
    EXPECT_EQ(1, leaf.m_readOnceNotices);
}

TEST(ETNodeTest, WalksInPreOrderAndWritesTheTreeText)
{
    TestRelation single(u"Single", 0);
    ETTreeWalker walker(&single);
    // GetNextLevel describes the node that the following GetNext will return, so it is asked
    // first; the root has level 0.
    EXPECT_EQ(0u, walker.GetNextLevel());
    EXPECT_EQ(&single, walker.GetNext());
    EXPECT_FALSE(walker.HasMore());
    EXPECT_THROW(walker.GetNextLevel(), SEInvalidOperationException);
    EXPECT_THROW(walker.GetNext(), SEInvalidOperationException);
    EXPECT_THROW(ETTreeWalker(nullptr), SEInvalidArgumentException);
    EXPECT_EQ(u"Single", ETTreeLog::GetTreeText(&single).ToStdWString());

    TestRelation root(u"Root", 0);
    // The inner parentheses hang B under A. Since Add returns its receiver, C then goes to root as
    // a sibling of A.
    root.Add((new TestRelation(u"A", 0))->Add(new TestRelation(u"B", 0)))->Add(new TestRelation(u"C", 0));
    root.AddCondition();
    // Each level indents by four spaces. Lines are separated by \r\n, with none after the last
    // one.
    EXPECT_EQ(u"Root\r\n    A\r\n        B\r\n    C\r\n    TestCondition",
              ETTreeLog::GetTreeText(&root).ToStdWString());

    // A node without children leaves the iterator exhausted from the start, so the first GetNext
    // raises.
    ETNodeIterator iterator(&single);
    EXPECT_THROW(iterator.GetNext(), SEInvalidOperationException);
}

TEST(ETNodeTest, NegationKeepsUnknownAndRefusesOtherCodes)
{
    EXPECT_EQ(ET_FALSE, !ET_TRUE);
    EXPECT_EQ(ET_TRUE, !ET_FALSE);
    EXPECT_EQ(ET_UNKNOWN, !ET_UNKNOWN);
    // A code outside the three outcomes raises instead of being taken for one of them.
    EXPECT_THROW(!static_cast<ETBoolean>(3), SEInvalidOperationException);
}

TEST(ETNodeTest, OperandHoldersRequireTheirOperandsAndCheckIndexes)
{
    EXPECT_THROW(TestNot(AutoPtr<ETBooleanExpr>()), SEInvalidArgumentException);
    TestNot negation{AutoPtr<ETBooleanExpr>(new TestCondition(ET_TRUE))};
    EXPECT_EQ(ET_FALSE, negation.Evaluate());
    EXPECT_EQ(1u, negation.GetChildCount());
    EXPECT_THROW(negation.GetChild(1), SEInvalidArgumentException);

    SharedPtr<ETValueExpr> left(new TestValue("l"));
    SharedPtr<ETValueExpr> right(new TestValue("r"));
    // The failed construction must give back its reference to left, or the count of 2 checked
    // below would be 3.
    EXPECT_THROW(TestAdd(left, SharedPtr<ETValueExpr>()), SEInvalidArgumentException);
    {
        // The inner scope destroys the node before the final check. The count is 2 while both left
        // and sum hold the value, then 1 again.
        TestAdd sum(left, right);
        EXPECT_EQ(left.Get(), sum.GetChild(0));
        EXPECT_EQ(right.Get(), sum.GetChild(1));
        EXPECT_THROW(sum.GetChild(2), SEInvalidArgumentException);
        EXPECT_EQ(2, left->GetRefCount());
    }
    // Shared values outlive the node that held them.
    EXPECT_EQ(1, left->GetRefCount());
}

TEST(ETNodeTest, ExecuteCurrentParamSetNeedsAnOpenStatementAndClosesOnFailure)
{
    TestStatement statement;
    // The open state is checked before Execute runs, which the execution count of 0 confirms.
    EXPECT_THROW(statement.ExecuteCurrentParamSet(), SEInvalidOperationException);
    EXPECT_EQ(0, statement.m_executions);
    statement.Open(2);
    EXPECT_EQ(1, statement.ExecuteCurrentParamSet());
    statement.m_fails = true;
    // The original exception reaches the caller, and the statement has been closed once on the
    // way. The next call is therefore refused as not open, although m_fails is still set.
    EXPECT_THROW(statement.ExecuteCurrentParamSet(), std::runtime_error);
    EXPECT_EQ(1, statement.m_closes);
    EXPECT_THROW(statement.ExecuteCurrentParamSet(), SEInvalidOperationException);
    EXPECT_EQ(&statement, statement.GetAsRowCountStatement());
    EXPECT_EQ(1u, statement.GetChildCount());
}

TEST(ETNodeTest, DefaultFacesRaiseNamingTheOperation)
{
    TestRelation relation(u"R", 0);
    TestValue value("v");
    TestStatement statement;
    ETNodeVisitor visitor;
    EXPECT_THROW(relation.GetAsTable(), SEInvalidOperationException);
    EXPECT_THROW(relation.GetAsJoin(), SEInvalidOperationException);
    EXPECT_THROW(relation.GetAsUpdatableRelationalExpr(), SEInvalidOperationException);
    EXPECT_THROW(relation.GetColumn(0), SEInvalidOperationException);
    EXPECT_THROW(relation.GetColumns(), SEInvalidOperationException);
    // These queries have a usable default answer, unlike the conversions and column accessors
    // around them, which raise.
    EXPECT_TRUE(relation.IsDataNeeded(0));
    EXPECT_FALSE(relation.IsJoin());
    EXPECT_THROW(value.GetAsParameter(), SEInvalidOperationException);
    EXPECT_THROW(value.GetAsColumnRef(), SEInvalidOperationException);
    EXPECT_FALSE(value.IsRelationalExpr());
    EXPECT_THROW(statement.GetAsQuery(), SEInvalidOperationException);
    EXPECT_THROW(statement.GetAsProcedureCall(), SEInvalidOperationException);
    // The relation's Accept goes to DefaultVisit, which raises in a visitor that does not override
    // it.
    EXPECT_THROW(relation.Accept(&visitor), SEInvalidOperationException);
    // EXPECT_THROW does not hand over the exception, so it is caught here to read its key and
    // parameters. That the call throws at all is already checked above.
    try
    {
        relation.GetAsTable();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ(u"InvalidOperation", error.GetMessageKey().ToStdWString());
        EXPECT_EQ(u"GetAsTable", error.GetMessageParameters().at(0).ToStdWString());
    }
}

class ETTreeLogTest : public DSI::Test::DSITestSettings
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, before m_dir is used for the log directory and the settings.
        DSITestSettings::SetUp();
        mkdir((m_dir / "logs").c_str(), 0777);
        WriteSettings("LogPath=" + (m_dir / "logs") + "\n");
    }
};

TEST_F(ETTreeLogTest, HeaderKeepsThePlainLineAndNodeLinesAreBare)
{
    TestRelation root(u"ETQuery", 0);
    root.Add(new TestRelation(u"ETTable: T", 0));
    {
        // The log lives in its own scope so that it is destroyed before the file is read back.
        ETTreeLog log(orvel_wstring(u"ETree.log"));
        log.LogTrace("Orvel::SQLEngine", "ETResult", "LogETree", "ETree %s", std::string(58, '=').c_str());
        log.LogTree(&root);
    }
    const std::string content = Support::Test::TestDirectory::ReadFile(m_dir / "logs/ETree.log");
    // The header line has a time, a level, a number and the class and method; the namespace passed
    // to LogTrace does not appear. Node lines carry no prefix and end in \n, not the \r\n of
    // GetTreeText.
    const std::regex expected("[A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} TRACE [0-9]+ "
                              "ETResult::LogETree: ETree ={58}\n"
                              "ETQuery\n    ETTable: T\n");
    // regex_match must cover the entire content, so an extra line or prefix anywhere fails the
    // test.
    EXPECT_TRUE(std::regex_match(content, expected)) << content;
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
