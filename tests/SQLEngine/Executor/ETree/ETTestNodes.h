/*
 * Supplies ready-made nodes and a table for executor tests, each with fixed results and public
 * counters. TestLeaf fills in what a childless node needs, and the condition, value and relation
 * nodes add their results on top of it. Relations move through DoMove, which advances a position
 * that RetrieveData in TestValueRows then uses to pick the row. RowsTable does the same at the
 * table level, below the node tree. Both need a successful move before a cell is read.
 */
#pragma once

#include <cstring>
#include <sqlext.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {

// Leaf nodes of the tests: no children, open and close recorded.
template <typename Base> class TestLeaf : public Base
{
public:
    // Goes to DefaultVisit whatever GetNodeType says, so a visitor's type-specific methods are not
    // reached through these nodes.
    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override
    {
        // Qualified with ETNode because plain lookup in a template does not search a base class
        // that depends on the template parameter.
        ETNode::RaiseInvalidArgument("GetChild", "ETTestNodes.h", __LINE__);
    }
    void Open() override { m_isOpen = true; }
    void Close() override { m_isOpen = false; }
    bool IsOpen() const override { return m_isOpen; }

    bool m_isOpen = false;
};

// A condition of a fixed outcome that counts its evaluations; "fails" throws.
class TestCondition : public TestLeaf<ETBooleanExpr>
{
public:
    explicit TestCondition(ETBoolean outcome, bool fails = false) : m_outcome(outcome), m_fails(fails) {}

    ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"TestCondition"); }
    ETBoolean Evaluate() override
    {
        // Counted before the throw, so failing evaluations are included.
        ++m_evaluations;
        if (m_fails)
        {
            throw std::runtime_error("evaluated");
        }
        return m_outcome;
    }

    ETBoolean m_outcome;
    bool m_fails;
    int m_evaluations = 0;
};

// A text value (NULL when m_isNull) read as bytes of the request's type.
class TestText : public TestLeaf<ETValueExpr>
{
public:
    // The flag keeps NULL apart from an empty text, since both store an empty string; a
    // std::string cannot be built from a null pointer.
    explicit TestText(const char* text) : m_isNull(nullptr == text), m_text((nullptr == text) ? "" : text) {}

    ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"TestText"); }
    bool RetrieveData(ETDataRequest& request) override
    {
        ++m_retrievals;
        // Set in both cases, because a reused request may still carry the flag of an earlier
        // value.
        request.GetData()->SetNull(m_isNull);
        if (m_isNull)
        {
            return false;
        }
        // The request's offset and maximum size let a caller fetch a long text in pieces.
        return DSI::DSITypeUtilities::OutputBinaryData(m_text.data(), static_cast<uint32_t>(m_text.size()),
                                                       request.GetData(), request.GetOffset(),
                                                       request.GetMaxSize());
    }

    bool m_isNull;
    std::string m_text;
    int m_retrievals = 0;
};

// A relation of a number of rows without columns; moves are counted.
class TestRows : public TestLeaf<ETRelationalExpr>
{
public:
    explicit TestRows(int rows) : m_rows(rows) {}

    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"TestRows"); }
    using ETRelationalExpr::Open;
    // Leaves the position alone; only Reset goes back before the first row.
    void Open(uint32_t) override { m_isOpen = true; }
    void Reset() override { m_position = 0; }
    uint16_t GetColumnCount() override { return 0; }
    int64_t GetRowCount() override { return m_rows; }
    bool IsBookmarkable() override { return false; }
    // There are no columns, so the request is left untouched.
    bool RetrieveData(uint16_t, ETDataRequest&) override { return false; }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }

    int m_rows;
    // 0 before the first row, then the 1-based number of the current row. It stays at m_rows after
    // the end.
    int m_position = 0;
    int m_moves = 0;

protected:
    bool DoMove(const ETMoveRequest&) override
    {
        // Counts attempts, including those past the end: two rows read to the end give true, true,
        // false and a count of 3.
        ++m_moves;
        if (m_position >= m_rows)
        {
            return false;
        }
        ++m_position;
        return true;
    }
};

// A forward-only table of text rows (nullptr is NULL) that counts the rows
// it hands out.
class RowsTable : public Test::TestTable
{
public:
    // The column count is given apart from the rows, so each row needs at least that many cells; a
    // shorter one makes at() throw when the missing cell is read.
    RowsTable(std::vector<std::vector<const char*>> rows, uint16_t columns)
        : TestTable(Definition(columns)), m_rows(std::move(rows))
    {
        for (uint16_t i = 0; i < columns; ++i)
        {
            // Marks all columns as needed, so a test can read any of them without further set-up.
            SetDataNeeded(i, true);
        }
    }

    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override
    {
        // m_next has already passed the current row, hence the minus one. Before the first move
        // the index wraps to a huge number and at() throws std::out_of_range.
        const char* cell = m_rows.at(static_cast<size_t>(m_next - 1)).at(column);
        data->SetNull(nullptr == cell);
        if (nullptr == cell)
        {
            return false;
        }
        // The length comes from strlen, so a cell cannot contain a zero byte.
        return DSI::DSITypeUtilities::OutputBinaryData(cell, static_cast<uint32_t>(std::strlen(cell)), data,
                                                       offset, maxSize);
    }
    int64_t GetRowCount() override { return static_cast<int64_t>(m_rows.size()); }

    // Not cleared by a reset, so it adds up over passes: reading three rows twice gives 6.
    int m_reads = 0;

protected:
    void DoReset() override { m_next = 0; }
    // Closing the cursor also rewinds, so a later pass starts again at the first row.
    void DoCloseCursor() override { m_next = 0; }
    bool MoveToNextRow() override
    {
        if (m_next >= static_cast<int64_t>(m_rows.size()))
        {
            return false;
        }
        ++m_next;
        // Reached only when there is a row; the attempt that finds the end is not counted.
        ++m_reads;
        return true;
    }

private:
    // Static because it runs to build the base class, before this object's members exist.
    static Test::TestTableDefinition Definition(uint16_t columns)
    {
        Test::TestTableDefinition definition;
        definition.m_catalog = Support::orvel_wstring(u"c");
        definition.m_schema = Support::orvel_wstring(u"");
        definition.m_name = Support::orvel_wstring(u"t");
        for (uint16_t i = 0; i < columns; ++i)
        {
            // Columns are named by letter from their index: 0 is "a", 2 is "c". This gives
            // sensible names for up to 26 columns.
            definition.m_columns.push_back(
                {Support::orvel_wstring(std::u16string(1, u'a' + i)), SQL_VARCHAR, 20, SQL_NULLABLE});
        }
        return definition;
    }

    // The cells are pointers, not copies, so the texts must outlive the table.
    std::vector<std::vector<const char*>> m_rows;
    // Number of rows handed out in this pass, and so the index of the row to come.
    int64_t m_next = 0;
};

// A value of the request's type given as its bytes (a record's bytes for the
// fixed-length types, encoded text for character types); NULL sets only the
// NULL flag, leaving the holder's length as it was. Retrievals counted.
class TestValue : public TestLeaf<ETValueExpr>
{
public:
    TestValue() : m_isNull(true) {}
    explicit TestValue(std::string bytes) : m_isNull(false), m_bytes(std::move(bytes)) {}
    // Copies the object's bytes as they lie in memory, so T should be trivially copyable; an
    // int32_t gives four bytes in the machine's byte order.
    template <typename T> static std::string BytesOf(const T& value)
    {
        return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"TestValue"); }
    bool RetrieveData(ETDataRequest& request) override
    {
        ++m_retrievals;
        request.GetData()->SetNull(m_isNull);
        if (m_isNull)
        {
            return false;
        }
        // The string's size is passed along, so zero bytes inside a record do not cut it short.
        return request.WriteValue(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
    }

    bool m_isNull;
    std::string m_bytes;
    int m_retrievals = 0;
};

// Rows whose column 0 holds the given values (bytes as TestValue's; a null
// pointer is a NULL written as a NULL flag only); the other columns are
// NULL. Moves and retrievals counted.
class TestValueRows : public TestRows
{
public:
    // The base class is initialised before m_values, so size() is read while the vector is still
    // full and only then is it moved.
    explicit TestValueRows(std::vector<const std::string*> values)
        : TestRows(static_cast<int>(values.size())), m_values(std::move(values))
    {}

    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        ++m_retrievals;
        // m_position is 1-based, so the first row reads m_values[0]. Reading column 0 before a
        // move makes at() throw; other columns never look at the row.
        const std::string* value = (0 == column) ? m_values.at(static_cast<size_t>(m_position - 1)) : nullptr;
        request.GetData()->SetNull(nullptr == value);
        if (nullptr == value)
        {
            return false;
        }
        return request.WriteValue(value->data(), static_cast<uint32_t>(value->size()));
    }

    // The strings are not owned and must stay alive while the rows are read.
    std::vector<const std::string*> m_values;
    int m_retrievals = 0;
};

} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
