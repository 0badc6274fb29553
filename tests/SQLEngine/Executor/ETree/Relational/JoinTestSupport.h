/*
 * Builds small integer inputs for join tests and brings results into a form that can be compared
 * with SQLite's. IntRows is the input relation, JoinCondition evaluates a predicate over the rows
 * two relations currently stand on, and LoadTable puts the same IntTable into SQLite. CellReader
 * is the common way out: both JoinCondition and ReadAll fetch cells through it, so they see what
 * RetrieveData gives. NULL changes form on the way: NUL in an IntTable, the null flag in an
 * ETDataRequest, and the text "NULL" in the rows of ReadAll.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <sqlext.h>
#include <string>
#include <vector>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace JoinTest {

// NULL in the integer rows of the tests.
constexpr int64_t NUL = INT64_MIN;

typedef std::vector<std::vector<int64_t>> IntTable;

// A relation of INTEGER rows (NUL is NULL) with 8-byte bookmarks; counts
// its moves, resets and opens. The row count may be hidden (-1).
class IntRows : public ETRelationalExpr
{
public:
    IntRows(IntTable rows, uint16_t columns, bool isCountKnown = true)
        : m_rows(std::move(rows)), m_columnCount(columns), m_isCountKnown(isCountKnown)
    {}

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override { RaiseInvalidArgument("GetChild", "JoinTestSupport.h", __LINE__); }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"IntRows"); }
    void Open() override {}
    void Open(uint32_t) override
    {
        // Opening does not rewind; Close and Reset do that.
        m_isOpen = true;
        ++m_opens;
    }
    void Close() override
    {
        m_isOpen = false;
        m_position = 0;
    }
    bool IsOpen() const override { return m_isOpen; }
    void Reset() override
    {
        m_position = 0;
        ++m_resets;
    }
    void StartReading() override
    {
        ++m_startReads;
        // Lets a test tell whether rows were moved before or after the latest StartReading.
        m_movesAtStartReading = m_moves;
    }
    uint16_t GetColumnCount() override { return m_columnCount; }
    int64_t GetRowCount() override { return m_isCountKnown ? static_cast<int64_t>(m_rows.size()) : -1; }
    bool IsBookmarkable() override { return true; }
    uint32_t GetBookmarkSize() override { return 8; }
    void GetBookmark(unsigned char* bookmark) override
    {
        const uint64_t row = m_position;
        std::memcpy(bookmark, &row, sizeof(row));
    }
    bool GotoBookmark(const unsigned char* bookmark) override
    {
        uint64_t row = 0;
        std::memcpy(&row, bookmark, sizeof(row));
        // A bookmark is the one-based position, so 0 (before the first row) and size + 1 (past the
        // end) are refused, and the current position is kept.
        if ((0 == row) || (row > m_rows.size()))
        {
            return false;
        }
        m_position = row;
        return true;
    }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        if ((0 == m_position) || (m_position > m_rows.size()))
        {
            // Past the end: the NULL-extended side of an outer join.
            request.GetData()->SetNull(true);
            return false;
        }
        // The peek offset is added to the zero-based current row: at position 2 with a peek of 1
        // this reads m_rows[2], the third row. SetPeek has already checked that bound.
        const int64_t value = m_rows[m_position - 1 + m_peekAhead].at(column);
        request.GetData()->SetNull(NUL == value);
        if (NUL != value)
        {
            // Cells go out as 4-byte INTEGER, so the values of a test must fit in int32_t; NUL
            // never gets here.
            const int32_t narrow = static_cast<int32_t>(value);
            std::memcpy(request.GetData()->GetBuffer(), &narrow, sizeof(narrow));
        }
        return false;
    }

    // With m_pageRows, rows ahead within the current row's page of that many.
    bool SetPeek(uint64_t ahead) override
    {
        // Before the first row the subtraction wraps around, which is why position 0 is refused
        // separately. With 4 rows to a page and position 2, a peek of 2 gives row 3 on the same
        // page and is accepted, while a peek of 3 gives row 4 on the next page and is refused. A
        // peek of 0 always succeeds and returns to the current row.
        const uint64_t row = m_position - 1 + ahead;
        if ((0 != ahead) && ((0 == m_pageRows) || (0 == m_position) || (row >= m_rows.size()) ||
                             (row / m_pageRows != (m_position - 1) / m_pageRows)))
        {
            return false;
        }
        m_peeks += (0 != ahead) ? 1 : 0;
        m_peekAhead = ahead;
        return true;
    }

    // The current row's cell.
    int64_t Cell(uint16_t column) const { return m_rows.at(m_position - 1).at(column); }

    IntTable m_rows;
    uint16_t m_columnCount;
    bool m_isCountKnown;
    bool m_isOpen = false;
    // 0 is before the first row, 1 to size are rows, and size + 1 is past the end.
    uint64_t m_position = 0;
    int m_moves = 0;
    int m_resets = 0;
    int m_opens = 0;
    int m_startReads = 0;
    // Stays -1 until StartReading is first called.
    int m_movesAtStartReading = -1;
    // 0 refuses every peek ahead.
    uint64_t m_pageRows = 0;
    uint64_t m_peekAhead = 0;
    int m_peeks = 0;

protected:
    bool DoMove(const ETMoveRequest&) override
    {
        ++m_moves;
        // A move ends any peek, so the next read is of the new current row.
        m_peekAhead = 0;
        // The direction in the request is ignored: every move goes to the next row. With 3 rows
        // the position runs 1, 2, 3, then 4 with false, and stays 4 however often it is moved
        // again.
        if (m_position >= m_rows.size())
        {
            m_position = m_rows.size() + 1;
            return false;
        }
        ++m_position;
        return true;
    }
};

// INTEGER column descriptions for an IntRows.
inline std::unique_ptr<DSI::IColumns> IntColumns(uint16_t count)
{
    return std::unique_ptr<DSI::IColumns>(
        Test::MakeColumns(std::vector<Test::ColumnType>(count, Test::ColumnType{SQL_INTEGER, 0})).release());
}

// Reads integer cells of relations through RetrieveData.
class CellReader
{
public:
    CellReader() { m_request.SetType(SQL_INTEGER); }

    int64_t Read(ETRelationalExpr* relation, uint16_t column)
    {
        // The request is reused for every cell, so a NULL left by the previous one is cleared
        // first.
        m_request.GetData()->SetNull(false);
        relation->RetrieveData(column, m_request);
        if (m_request.GetData()->IsNull())
        {
            return NUL;
        }
        // Widening a 32-bit value to 64 bits means that no real cell can be mistaken for NUL.
        int32_t value = 0;
        std::memcpy(&value, m_request.GetData()->GetBuffer(), sizeof(value));
        return value;
    }

private:
    ETDataRequest m_request;
};

// Three-valued comparisons of integer cells.
inline ETBoolean Compare(int64_t left, int64_t right, const std::function<bool(int64_t, int64_t)>& op)
{
    // The operator never sees NUL, which would otherwise compare as a very small number.
    if ((NUL == left) || (NUL == right))
    {
        return ET_UNKNOWN;
    }
    return op(left, right) ? ET_TRUE : ET_FALSE;
}

// FALSE outweighs UNKNOWN: FALSE and UNKNOWN give FALSE, while TRUE and UNKNOWN give UNKNOWN.
inline ETBoolean And(ETBoolean left, ETBoolean right)
{
    if ((ET_FALSE == left) || (ET_FALSE == right))
    {
        return ET_FALSE;
    }
    return ((ET_TRUE == left) && (ET_TRUE == right)) ? ET_TRUE : ET_UNKNOWN;
}

// A join condition over the current rows of two relations, read through
// their RetrieveData; counts its evaluations and opens.
class JoinCondition : public ETBooleanExpr
{
public:
    // Takes the left row, then the right row, with NUL in the NULL cells.
    typedef std::function<ETBoolean(const std::vector<int64_t>&, const std::vector<int64_t>&)> Predicate;

    // The relations are only borrowed and must outlive the condition.
    JoinCondition(ETRelationalExpr* left, ETRelationalExpr* right, Predicate predicate)
        : m_left(left), m_right(right), m_predicate(std::move(predicate))
    {}

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override { RaiseInvalidArgument("GetChild", "JoinTestSupport.h", __LINE__); }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"JoinCondition"); }
    void Open() override { m_isOpen = true; }
    void Close() override { m_isOpen = false; }
    bool IsOpen() const override { return m_isOpen; }
    ETBoolean Evaluate() override
    {
        ++m_evaluations;
        // Both rows are read afresh at each evaluation and neither relation is moved. An IntRows
        // standing past its end gives a row of NUL only, so the predicate must cope with that.
        return m_predicate(Row(m_left), Row(m_right));
    }

    ETRelationalExpr* m_left;
    ETRelationalExpr* m_right;
    Predicate m_predicate;
    bool m_isOpen = false;
    int m_evaluations = 0;

private:
    std::vector<int64_t> Row(ETRelationalExpr* relation)
    {
        std::vector<int64_t> row;
        for (uint16_t i = 0; i < relation->GetColumnCount(); ++i)
        {
            row.push_back(m_reader.Read(relation, i));
        }
        return row;
    }

    CellReader m_reader;
};

// Every row of an open relation as SQLite's text cells.
inline Test::SqliteOracle::Rows ReadAll(ETRelationalExpr* relation)
{
    Test::SqliteOracle::Rows rows;
    CellReader reader;
    ETMoveRequest next;
    // Starts after the current row, so a relation that has already been moved gives only the rest.
    while (relation->Move(next))
    {
        std::vector<std::string> row;
        for (uint16_t i = 0; i < relation->GetColumnCount(); ++i)
        {
            const int64_t value = reader.Read(relation, i);
            row.push_back((NUL == value) ? std::string("NULL") : std::to_string(value));
        }
        rows.push_back(row);
    }
    return rows;
}

// Cells compare as text, so "10" comes before "9". That does no harm as long as both results being
// compared go through this function.
inline Test::SqliteOracle::Rows Sorted(Test::SqliteOracle::Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Creates table name(columns...) in SQLite with the rows.
inline void LoadTable(Test::SqliteOracle& oracle, const std::string& name, const std::vector<std::string>& columns,
                      const IntTable& rows)
{
    std::string sql = "CREATE TABLE " + name + "(";
    for (size_t i = 0; i < columns.size(); ++i)
    {
        // For table t with columns a and b the script begins CREATE TABLE t(a INTEGER, b INTEGER);
        sql += ((0 == i) ? "" : ", ") + columns[i] + " INTEGER";
    }
    sql += ");";
    for (const std::vector<int64_t>& row : rows)
    {
        sql += "INSERT INTO " + name + " VALUES(";
        for (size_t i = 0; i < row.size(); ++i)
        {
            // NUL becomes the SQL keyword, not its number, so SQLite applies its own NULL rules.
            sql += ((0 == i) ? "" : ", ") + ((NUL == row[i]) ? std::string("NULL") : std::to_string(row[i]));
        }
        sql += ");";
    }
    oracle.Execute(sql);
}

inline Support::AutoPtr<Support::SqlTypeMetadata> IntegerType()
{
    return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0);
}

} // namespace JoinTest
} // namespace SQLEngine
} // namespace Orvel
