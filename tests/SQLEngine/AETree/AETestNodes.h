/*
 * Supplies small concrete tree nodes built on the engine's own expression templates, with helpers
 * that assemble them into trees for tests. Every Accept here goes straight to DefaultVisit, so a
 * visitor's class-specific methods are not reached through these nodes. Clone is the way to copy a
 * node: it calls a copy constructor that is not public and returns a new object the caller must
 * own. Value expressions are held by SharedPtr and may have several parents, while conditions,
 * lists and relational operands are moved in through AutoPtr and have one owner.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AETernaryExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;

// Hand-built stand-ins for the concrete node classes, with the node types of
// the classes they play. Each counts its live instances, so that tests see
// leaks and double frees as well as ASan does.
struct LiveNodes
{
    // A static inside an inline function is one object for the whole program, so all test sources
    // including this header share the count. It is signed, so one destruction too many shows as a
    // number below the starting value. Updates are not synchronised between threads.
    static int64_t& Count()
    {
        static int64_t s_count = 0;
        return s_count;
    }
};

struct LiveMark
{
    LiveMark() { ++LiveNodes::Count(); }
    // Without this, a copied mark would not be counted, yet its destructor would still subtract
    // one, and every clone would leave the count too low.
    LiveMark(const LiveMark&) { ++LiveNodes::Count(); }
    ~LiveMark() { --LiveNodes::Count(); }
};

// A literal value: its text is its name and its identity.
class TestLiteral : public AETerminalExprT<AEValueExpr>
{
public:
    // The text is also stored as the column name in the metadata, so a literal can act as a named
    // result column of TestTable.
    explicit TestLiteral(const char16_t* text) : m_text(text) { GetColumnMetadata()->m_name = m_text; }

    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestLiteral(*this); }
    AENodeType GetNodeType() const override { return AE_NT_LITERAL; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AELiteral: ") + m_text; }
    bool IsNodeEqual(const AENode* other) const override
    {
        // The base comparison must come first: the cast is reached only when that has succeeded,
        // and it needs the other node to be a TestLiteral.
        return AENode::IsNodeEqual(other) && (m_text == static_cast<const TestLiteral*>(other)->m_text);
    }

    void SetMetadataForTest(Support::SqlTypeMetadata* metadata) { SetMetadata(metadata); }

private:
    TestLiteral(const TestLiteral& other) = default;

    orvel_wstring m_text;
    // As a member, the mark follows the node's lifetime, and the defaulted copy constructor copies
    // it too. One literal and its clone add 2 to the count, and deleting both takes it back.
    LiveMark m_mark;
};

inline SharedPtr<AEValueExpr> Literal(const char16_t* text)
{
    return SharedPtr<AEValueExpr>(new TestLiteral(text));
}

// a + b over shared operands.
class TestAdd : public AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, SharedPtr<AEValueExpr>,
                                     SharedPtr<AEValueExpr>>
{
public:
    // The operands are shared, so the same literal may be passed for both sides or kept by the
    // test after the call.
    TestAdd(SharedPtr<AEValueExpr> left, SharedPtr<AEValueExpr> right) : AEBinaryExprT(left, right) {}

    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestAdd(*this); }
    AENodeType GetNodeType() const override { return AE_NT_ADD; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AEAdd"); }

private:
    TestAdd(const TestAdd& other) = default;
    LiveMark m_mark;
};

// A condition leaf.
class TestTrue : public AETerminalExprT<AEBooleanExpr>
{
public:
    // Must be spelled out, because declaring the copy constructor below suppresses the implicit
    // default one.
    TestTrue() = default;
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestTrue(*this); }
    AENodeType GetNodeType() const override { return AE_NT_BOOLEAN_TRUE; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AEBooleanTrue"); }

private:
    TestTrue(const TestTrue& other) = default;
    LiveMark m_mark;
};

class TestAnd : public AEBinaryExprT<AEBooleanExpr, AEBooleanExpr, AEBooleanExpr, AutoPtr<AEBooleanExpr>,
                                     AutoPtr<AEBooleanExpr>>
{
public:
    // Takes over both conditions; the caller's pointers have to be moved in and no longer own them
    // afterwards.
    TestAnd(AutoPtr<AEBooleanExpr> left, AutoPtr<AEBooleanExpr> right)
        : AEBinaryExprT(std::move(left), std::move(right))
    {}
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestAnd(*this); }
    AENodeType GetNodeType() const override { return AE_NT_AND; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AEAnd"); }

private:
    // Only the mark is a member of this class, so how the two operands are copied is left to the
    // template base.
    TestAnd(const TestAnd& other) = default;
    LiveMark m_mark;
};

class TestNot : public AEUnaryExprT<AEBooleanExpr, AEBooleanExpr, AutoPtr<AEBooleanExpr>>
{
public:
    explicit TestNot(AutoPtr<AEBooleanExpr> operand) : AEUnaryExprT(std::move(operand)) {}
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestNot(*this); }
    AENodeType GetNodeType() const override { return AE_NT_NOT; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AENot"); }

private:
    TestNot(const TestNot& other) = default;
    LiveMark m_mark;
};

// left-list op right-list.
class TestComparison : public AEBinaryExprT<AEBooleanExpr, AEValueList, AEValueList, AutoPtr<AEValueList>,
                                            AutoPtr<AEValueList>>
{
public:
    TestComparison(AutoPtr<AEValueList> left, AutoPtr<AEValueList> right)
        : AEBinaryExprT(std::move(left), std::move(right))
    {}
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestComparison(*this); }
    AENodeType GetNodeType() const override { return AE_NT_COMPARISON; }
    // The node stores no operator, so the text says EQ for every instance.
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AEComparison: EQ"); }

private:
    TestComparison(const TestComparison& other) = default;
    LiveMark m_mark;
};

// Keeps the order of the texts and adds one new literal for each, repeated texts included. An
// empty vector gives an empty list.
inline AutoPtr<AEValueList> List(std::vector<const char16_t*> texts)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (const char16_t* text : texts)
    {
        list->AddNode(Literal(text));
    }
    return list;
}

// A table whose result columns are literals named by their texts; records
// which columns were marked as needed.
class TestTable : public AETerminalExprT<AENamedRelationalExpr>
{
public:
    // Builds one literal per name; a column's number is its place in the vector, starting at 0.
    explicit TestTable(std::vector<const char16_t*> columnNames, const char16_t* name = u"T") : m_name(name)
    {
        for (const char16_t* column : columnNames)
        {
            m_columns.push_back(Literal(column));
        }
    }

    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestTable(*this); }
    AENodeType GetNodeType() const override { return AE_NT_TABLE; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AETable: ") + m_name; }

    uint16_t GetColumnCount() const override { return static_cast<uint16_t>(m_columns.size()); }
    // A number past the last column throws std::out_of_range, so a wrong column index in a test
    // shows up at once.
    DSI::IColumn* GetBaseColumn(uint16_t number) override { return m_columns.at(number).Get(); }
    // Records requests in call order and keeps repeats; a call with false neither adds nor removes
    // anything. Marking 1, 0, 1 and then clearing 0 leaves {1, 0, 1}.
    void SetDataNeeded(uint16_t number, bool isNeeded) override
    {
        if (isNeeded)
        {
            m_needed.push_back(number);
        }
    }
    void GetCatalogName(orvel_wstring& name) override { name = u""; }
    void GetSchemaName(orvel_wstring& name) override { name = u""; }
    void GetTableName(orvel_wstring& name) override { name = m_name; }

    std::vector<SharedPtr<AEValueExpr>> m_columns;
    std::vector<uint16_t> m_needed;

protected:
    // Written by hand so that a clone starts with an empty m_needed. The column pointers are
    // copied, not the literals, so both tables share them and a metadata change through one shows
    // in the other. m_mark is not listed and is default constructed, which still counts the clone,
    // as one node.
    TestTable(const TestTable& other)
        : AETerminalExprT<AENamedRelationalExpr>(other), m_columns(other.m_columns), m_name(other.m_name)
    {}

    orvel_wstring m_name;
    LiveMark m_mark;
};

// A projection over one relational operand: shows the operand's columns.
class TestProject : public AEUnaryRelationalExpr
{
public:
    explicit TestProject(AutoPtr<AERelationalExpr> operand) : AEUnaryRelationalExpr(std::move(operand)) {}
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestProject(*this); }
    AENodeType GetNodeType() const override { return AE_NT_PROJECT; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AEProject"); }
    // Both column methods forward to the operand without a null check, so a projection needs an
    // operand before its columns are asked for. Numbers pass through unchanged, and the columns
    // returned are the operand's own.
    uint16_t GetColumnCount() const override { return GetOperand()->GetColumnCount(); }
    DSI::IColumn* GetColumn(uint16_t number) override { return GetOperand()->GetColumn(number); }

private:
    TestProject(const TestProject& other) = default;
    LiveMark m_mark;
};

// A query statement over a relational operand.
class TestQuery : public AEUnaryExprT<AEStatement, AERelationalExpr, AutoPtr<AERelationalExpr>>
{
public:
    explicit TestQuery(AutoPtr<AERelationalExpr> operand) : AEUnaryExprT(std::move(operand)) {}
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestQuery(*this); }
    AENodeType GetNodeType() const override { return AE_NT_QUERY; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AEQuery"); }

private:
    TestQuery(const TestQuery& other) = default;
    LiveMark m_mark;
};

// UPDATE table SET list WHERE condition.
class TestUpdate
    : public AETernaryExprT<AERowCountStatement, AERelationalExpr, AEValueList, AEBooleanExpr,
                            AutoPtr<AERelationalExpr>, AutoPtr<AEValueList>, AutoPtr<AEBooleanExpr>>
{
public:
    // Ownership of all three parts moves into the node. Their order matches the template arguments
    // above, which fix the type of each operand.
    TestUpdate(AutoPtr<AERelationalExpr> table, AutoPtr<AEValueList> set, AutoPtr<AEBooleanExpr> condition)
        : AETernaryExprT(std::move(table), std::move(set), std::move(condition))
    {}
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestUpdate(*this); }
    AENodeType GetNodeType() const override { return AE_NT_SEARCHED_UPDATE; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AESearchedUpdate"); }

private:
    TestUpdate(const TestUpdate& other) = default;
    LiveMark m_mark;
};

// Forwards its arguments, so an AutoPtr given as a temporary is moved into the node, as in
// Make<TestNot>(True()). T must be named, since it cannot be deduced from the arguments.
template <typename T, typename... Args> AutoPtr<T> Make(Args&&... args)
{
    return AutoPtr<T>(new T(std::forward<Args>(args)...));
}

// Returns the base type, so the result fits directly where a condition operand is expected.
inline AutoPtr<AEBooleanExpr> True()
{
    return AutoPtr<AEBooleanExpr>(new TestTrue());
}

// The first message parameter of an engine exception: the operation named.
template <typename Exception> std::string FirstParameter(const Exception& exception)
{
    // With no parameters the result is an empty string, so a test comparing it fails normally
    // instead of reading past the end.
    return exception.GetMessageParameters().empty() ? std::string()
                                                    : exception.GetMessageParameters()[0].ToUtf8String();
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
