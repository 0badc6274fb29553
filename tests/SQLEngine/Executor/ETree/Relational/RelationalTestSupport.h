/*
 * Supplies typed relations, node builders and a fixture for testing relational operators against
 * SQLite. Rows are kept as text cells, and the same text feeds both sides: TypedRows parses it
 * into each column's type, and LoadIntoSqlite writes it into INSERT statements. ReadAll turns the
 * output of a relation back into text through FormatValue, so results can be compared as strings.
 * RelationalFixture ties this together: SetUp generates m_rows and loads them into SQLite, NewMain
 * offers them as a relation, and the fixture owns the types and lists that the built nodes point
 * to.
 */
#pragma once

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {

using Rows = std::vector<std::vector<std::string>>;

// A column of a test relation: its name in SQL and its type (BIGINT, DOUBLE
// or VARCHAR of the length).
struct ColumnDefinition
{
    std::string m_name;
    int16_t m_sqlType;
    // With 0 the type keeps the length that the metadata factory gave it.
    uint32_t m_length;
};

// The caller takes over the returned column; MakeTypedColumns passes it straight to its list.
inline DSI::IColumn* MakeTypedColumn(const ColumnDefinition& definition)
{
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(definition.m_sqlType, false,
                                                                               0);
    if (0 != definition.m_length)
    {
        metadata->SetLengthOrIntervalPrecision(definition.m_length);
    }
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(
        new DSI::DSIColumnMetadata(DSI::GetDefaultCollation()));
    columnMetadata->m_columnLength = definition.m_length;
    columnMetadata->m_name = Support::orvel_wstring::FromAscii(definition.m_name);
    return new DSI::DSIColumn(std::move(metadata), std::move(columnMetadata));
}

inline std::unique_ptr<DSI::IColumns> MakeTypedColumns(const std::vector<ColumnDefinition>& definitions)
{
    std::unique_ptr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
    for (const ColumnDefinition& definition : definitions)
    {
        columns->AddColumn(MakeTypedColumn(definition));
    }
    return std::unique_ptr<DSI::IColumns>(columns.release());
}

// A double as SQLite shows a REAL (values of the tests have few digits).
inline std::string FormatDouble(double value)
{
    char text[64];
    // Fifteen significant digits hide the binary rounding of a double, so 0.1 shows as 0.1.
    std::snprintf(text, sizeof(text), "%.15g", value);
    std::string shown(text);
    // A whole number gets a decimal part, so 4 becomes "4.0" while 0.25 and 1e+20 stay as they
    // are. The letter n is looked for so that inf and nan are left alone too.
    if (std::string::npos == shown.find_first_of(".en"))
    {
        shown += ".0";
    }
    return shown;
}

// The text of a value held in a column's type, "NULL" for NULL.
inline std::string FormatValue(const Support::SqlData& data, int16_t sqlType)
{
    // NULL is settled before the buffer is read, as no value need have been written there.
    if (data.IsNull())
    {
        return "NULL";
    }
    switch (sqlType)
    {
    case SQL_BIGINT:
    {
        int64_t value = 0;
        std::memcpy(&value, data.GetBuffer(), sizeof(value));
        return std::to_string(value);
    }
    case SQL_INTEGER:
    {
        int32_t value = 0;
        std::memcpy(&value, data.GetBuffer(), sizeof(value));
        return std::to_string(value);
    }
    case SQL_DOUBLE:
    case SQL_FLOAT:
    {
        double value = 0;
        std::memcpy(&value, data.GetBuffer(), sizeof(value));
        return FormatDouble(value);
    }
    // Any other type is taken as characters of the stated length, so no terminator is needed.
    default:
        return std::string(static_cast<const char*>(data.GetBuffer()), data.GetLength());
    }
}

// An in-memory relation of typed rows given as text ("NULL" for NULL), read
// in every direction, with 8-byte bookmarks (the row index). Counts what is
// done to it.
class TypedRows : public ETRelationalExpr
{
public:
    TypedRows(const std::vector<ColumnDefinition>& definitions, Rows rows)
        : m_definitions(definitions), m_columns(MakeTypedColumns(definitions)), m_rows(std::move(rows))
    {}

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override
    {
        RaiseInvalidArgument("GetChild", "RelationalTestSupport.h", __LINE__);
    }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"TypedRows"); }
    // Only counts the call: it neither opens the relation nor rewinds it, unlike the overload with
    // an argument.
    void Open() override { ++m_readOnceNotices; }
    void Open(uint32_t) override
    {
        m_isOpen = true;
        m_position = -1;
        ++m_opens;
    }
    void Close() override
    {
        m_isOpen = false;
        // The position is left as it was; the next Open with an argument puts it back before the
        // first row.
        ++m_closes;
    }
    bool IsOpen() const override { return m_isOpen; }
    void Reset() override
    {
        m_position = -1;
        ++m_resets;
    }
    DSI::IColumn* GetColumn(uint16_t column) override { return m_columns->GetColumn(column); }
    DSI::IColumns* GetColumns() override { return m_columns.get(); }
    uint16_t GetColumnCount() override { return m_columns->GetColumnCount(); }
    int64_t GetRowCount() override { return m_isCountKnown ? static_cast<int64_t>(m_rows.size()) : -1; }
    // Every row is at hand.
    void CountRowsAhead(uint64_t& least, uint64_t& most) override
    {
        // The current row is counted in: with 5 rows at index 2 both bounds are 3, for rows 2, 3
        // and 4. Before the first row the bounds are 0 and UINT64_MAX, which tells the caller
        // nothing, even though the rows are known.
        least = (m_position < 0) ? 0 : static_cast<uint64_t>(static_cast<int64_t>(m_rows.size()) - m_position);
        most = (m_position < 0) ? UINT64_MAX : least;
    }
    bool IsBookmarkable() override { return true; }
    uint32_t GetBookmarkSize() override { return 8; }
    void GetBookmark(unsigned char* bookmark) override
    {
        // Before the first row this stores -1, which GotoBookmark refuses.
        const int64_t row = m_position;
        std::memcpy(bookmark, &row, sizeof(row));
    }
    bool GotoBookmark(const unsigned char* bookmark) override
    {
        int64_t row = 0;
        std::memcpy(&row, bookmark, sizeof(row));
        // A refused bookmark leaves the current row unchanged.
        if ((row < 0) || (row >= Count()))
        {
            return false;
        }
        m_position = row;
        return true;
    }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        ++m_retrievals;
        // Before the first row the index -1 turns into a huge size_t, so at() throws instead of
        // reading a wrong cell.
        const std::string& cell = m_rows.at(static_cast<size_t>(m_position)).at(column);
        // The word itself marks NULL, so a text column cannot hold the string NULL as a value.
        if ("NULL" == cell)
        {
            request.GetData()->SetNull(true);
            return false;
        }
        // Requests are reused from row to row, so the flag of an earlier NULL has to be cleared.
        request.GetData()->SetNull(false);
        switch (m_definitions[column].m_sqlType)
        {
        case SQL_BIGINT:
        {
            // Text that does not start with a number makes the conversion throw, so a badly
            // written test row shows up when it is read.
            const int64_t value = std::stoll(cell);
            return request.WriteValue(&value, sizeof(value));
        }
        case SQL_DOUBLE:
        {
            const double value = std::stod(cell);
            return request.WriteValue(&value, sizeof(value));
        }
        default:
            return request.WriteValue(cell.data(), static_cast<uint32_t>(cell.size()));
        }
    }

    const Rows& GetRows() const noexcept { return m_rows; }

    bool m_isCountKnown = true;
    int m_moves = 0;
    int m_opens = 0;
    int m_closes = 0;
    int m_resets = 0;
    int m_readOnceNotices = 0;
    int m_retrievals = 0;

protected:
    bool DoMove(const ETMoveRequest& request) override
    {
        ++m_moves;
        int64_t target = m_position;
        switch (request.m_direction)
        {
        case TemporaryTable::DIRECTION_FIRST:
            target = 0;
            break;
        case TemporaryTable::DIRECTION_LAST:
            // On an empty relation this gives -1, which the range check below turns into a failed
            // move.
            target = Count() - 1;
            break;
        case TemporaryTable::DIRECTION_NEXT:
            target = m_position + 1;
            break;
        case TemporaryTable::DIRECTION_PRIOR:
            target = m_position - 1;
            break;
        case TemporaryTable::DIRECTION_ABSOLUTE:
            // Offsets count from one: 1 is the first row. An offset of 0 or less gives a negative
            // target, so the move fails and the position goes before the first row; negative
            // offsets are not counted from the end.
            target = request.m_offset - 1;
            break;
        case TemporaryTable::DIRECTION_RELATIVE:
            // An offset of 0 succeeds on a row and stays there, but fails before the first row.
            target = m_position + request.m_offset;
            break;
        default:
            RaiseInvalidArgument("Move", "RelationalTestSupport.h", __LINE__);
        }
        // With 3 rows at index 2, a next move has target 3: it returns false and the index stays
        // 2. A prior move after that therefore lands on index 1, not on the last row again.
        if ((target < 0) || (target >= Count()))
        {
            // Past the end it stays on the last row, before the start on none.
            m_position = (target < 0) ? -1 : m_position;
            return false;
        }
        m_position = target;
        return true;
    }

private:
    int64_t Count() const { return static_cast<int64_t>(m_rows.size()); }

    std::vector<ColumnDefinition> m_definitions;
    std::unique_ptr<DSI::IColumns> m_columns;
    Rows m_rows;
    // Either -1, before the first row, or the zero-based index of a row; it is never past the end.
    int64_t m_position = -1;
    bool m_isOpen = false;
};

// Every row a relation gives by next moves (from its current place), each
// column read in its own column's type.
inline Rows ReadAll(ETRelationalExpr& relation, size_t limit = 10000000)
{
    Rows rows;
    const uint16_t count = relation.GetColumnCount();
    // One request for each column, made once from the column's metadata and reused for all rows.
    std::vector<std::unique_ptr<ETDataRequest>> requests;
    for (uint16_t i = 0; i < count; ++i)
    {
        requests.emplace_back(new ETDataRequest(relation.GetColumn(i)->GetMetadata(), true));
        requests.back()->SetMaxSize(-1);
    }
    // The limit is tested before the move, so stopping at it does not use up another row. With 5
    // rows and a limit of 2, the first call gives rows 0 and 1, and a second call goes on with row
    // 2.
    while ((rows.size() < limit) && relation.Move(ETMoveRequest()))
    {
        std::vector<std::string> row;
        for (uint16_t i = 0; i < count; ++i)
        {
            ETDataRequest& request = *requests[i];
            // Cleared for each cell, as a relation might set the flag only when the value is NULL.
            request.GetData()->SetNull(false);
            relation.RetrieveData(i, request);
            row.push_back(FormatValue(*request.GetData(), request.GetMetadata()->m_sqlType));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Only the chosen columns of each row.
inline Rows Columns(const Rows& rows, const std::vector<size_t>& chosen)
{
    Rows picked;
    for (const std::vector<std::string>& row : rows)
    {
        std::vector<std::string> cells;
        // The cells follow the order of the chosen indexes, which may repeat: choosing 2 and 0
        // from x, y, z gives z, x.
        for (size_t column : chosen)
        {
            cells.push_back(row.at(column));
        }
        picked.push_back(std::move(cells));
    }
    return picked;
}

// The order is that of the text, so "10" comes before "9" and "NULL" sorts as a word. Use it on
// both results when the order of rows does not matter, and on neither when testing a sort.
inline Rows Sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Creates the table in SQLite and inserts the rows.
inline void LoadIntoSqlite(SQLEngine::Test::SqliteOracle& oracle, const std::string& table,
                           const std::vector<ColumnDefinition>& definitions, const Rows& rows)
{
    std::string create = "CREATE TABLE " + table + " (";
    for (size_t i = 0; i < definitions.size(); ++i)
    {
        // A REAL column makes SQLite return whole numbers as floating point, which agrees with the
        // ".0" that FormatDouble adds.
        const char* type = (SQL_BIGINT == definitions[i].m_sqlType)   ? "INTEGER"
                           : (SQL_DOUBLE == definitions[i].m_sqlType) ? "REAL"
                                                                      : "TEXT";
        create += (0 == i ? "" : ", ") + definitions[i].m_name + " " + type;
    }
    oracle.Execute(create + ")");
    // All inserts go into one transaction, as SQLite would otherwise commit each one separately,
    // which is much slower.
    std::string insert = "BEGIN;";
    for (const std::vector<std::string>& row : rows)
    {
        insert += "INSERT INTO " + table + " VALUES (";
        for (size_t i = 0; i < row.size(); ++i)
        {
            // Only text values are quoted. NULL must stay bare to be the SQL keyword, as 'NULL'
            // would be stored as a four-letter word.
            const bool isText = ("NULL" != row[i]) && (SQL_BIGINT != definitions[i].m_sqlType) &&
                                (SQL_DOUBLE != definitions[i].m_sqlType);
            insert += (0 == i ? "" : ", ") + (isText ? "'" + row[i] + "'" : row[i]);
        }
        insert += ");";
    }
    oracle.Execute(insert + "COMMIT;");
}

// The columns of the tests' main table: a small integer with NULLs, a
// quarter-step double, a word of about 30 kinds with NULLs, and a unique id.
inline std::vector<ColumnDefinition> MainColumns()
{
    // MainRows fills its cells in this order, and the column indexes given to Column and to sort
    // keys count along it.
    return {{"a", SQL_BIGINT, 0}, {"b", SQL_DOUBLE, 0}, {"c", SQL_VARCHAR, 20}, {"d", SQL_BIGINT, 0}};
}

// Rows of the main table from a fixed pseudo-random sequence.
inline Rows MainRows(size_t count, uint32_t seed = 7)
{
    uint64_t state = seed;
    auto next = [&state](uint32_t bound) {
        // Unsigned arithmetic wraps around at 64 bits, so the sequence is the same on every
        // platform.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The high bits are used because the low bits of such a generator repeat after short
        // periods. The result lies between 0 and bound - 1.
        return static_cast<uint32_t>((state >> 33) % bound);
    };
    Rows rows;
    for (size_t i = 0; i < count; ++i)
    {
        // The order and number of the draws decide the whole table: adding or swapping one changes
        // the rows that every test sees.
        const uint32_t a = next(40);
        const uint32_t b = next(400);
        const uint32_t c = next(33);
        // Draws 0 to 2 of a and c become NULL; the others give 0 to 36 for a and w0 to w29 for c.
        // b runs from -50.0 to 49.75 in quarters, which a double holds exactly, so its text
        // converts back without loss. For instance, draws of 10, 210 and 5 in the first row give
        // "7", "2.5", "w2" and "1".
        rows.push_back({(a < 3) ? "NULL" : std::to_string(a - 3),
                        FormatDouble((static_cast<double>(b) - 200) / 4),
                        (c < 3) ? "NULL" : "w" + std::to_string(c - 3), std::to_string(i + 1)});
    }
    return rows;
}

// A statement with a data-engine context, the main table's rows in SQLite
// as "t", and builders of the nodes the trees are made of.
class RelationalFixture : public AETreeTest::AEContextFixture
{
protected:
    // Compare passes these codes unchanged to ETComparisonFactory, so their values have to agree
    // with the ones it expects.
    static constexpr int32_t EQ = 0;
    static constexpr int32_t NE = 1;
    static constexpr int32_t GT = 2;
    static constexpr int32_t GE = 3;
    static constexpr int32_t LT = 4;
    static constexpr int32_t LE = 5;

    void SetUp() override
    {
        AEContextFixture::SetUp();
        // Count and seed are fixed, so each test starts from the same 300 rows.
        m_rows = MainRows(300);
        LoadIntoSqlite(m_oracle, "t", MainColumns(), m_rows);
    }

    void TearDown() override
    {
        // The lists are released while the base fixture is still set up; left to the destructor,
        // they would go only after its TearDown.
        m_aeLists.clear();
        AEContextFixture::TearDown();
    }

    // The caller owns the relation. Each call gives a new one with its own copy of the rows,
    // position and counters, so a tree can read the main table twice independently.
    TypedRows* NewMain() { return new TypedRows(MainColumns(), m_rows); }

    // A type kept for the fixture's life (nodes keep pointers to theirs).
    Support::SqlTypeMetadata* Type(const std::string& text)
    {
        // The pointer leads to the type itself, not to a slot of the vector, so it stays good when
        // later calls make the vector grow.
        m_types.push_back(ETreeTest::MakeType(text));
        return m_types.back().Get();
    }

    static Support::SharedPtr<ETValueExpr> Column(ETRelationalExpr* relation, uint16_t column)
    {
        return Support::SharedPtr<ETValueExpr>(new ETColumnRef(relation, column));
    }

    // The node is given only the bytes of the value and no type, so the type named in Compare has
    // to match: BIGINT here and DOUBLE for Double.
    static Support::SharedPtr<ETValueExpr> BigInt(int64_t value)
    {
        return Support::SharedPtr<ETValueExpr>(
            new ETreeTest::TestValue(ETreeTest::TestValue::BytesOf(value)));
    }

    static Support::SharedPtr<ETValueExpr> Double(double value)
    {
        return Support::SharedPtr<ETValueExpr>(
            new ETreeTest::TestValue(ETreeTest::TestValue::BytesOf(value)));
    }

    static Support::SharedPtr<ETValueExpr> Text(const std::string& value)
    {
        return Support::SharedPtr<ETValueExpr>(new ETreeTest::TestValue(value));
    }

    static Support::SharedPtr<ETValueExpr> Null()
    {
        return Support::SharedPtr<ETValueExpr>(new ETreeTest::TestValue());
    }

    // left op right, both read in the type.
    Support::AutoPtr<ETBooleanExpr> Compare(int32_t op, const std::string& type,
                                            Support::SharedPtr<ETValueExpr> left,
                                            Support::SharedPtr<ETValueExpr> right)
    {
        // Left empty, so the comparison is made without a collation, for text as well.
        Support::SharedPtr<DSI::ICollation> collation;
        // Type stores the metadata in the fixture because the comparison keeps a pointer to it.
        // Detach hands the new node over to a pointer of the base class.
        return Support::AutoPtr<ETBooleanExpr>(
            ETComparisonFactory::MakeNewComparison(op, Type(type), collation, left, right, nullptr, false)
                .Detach());
    }

    // An algebraic list of columns of the types, named c0, c1 ...
    AEValueList* AEList(const std::vector<std::string>& types)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        for (size_t i = 0; i < types.size(); ++i)
        {
            // The index takes a single character, so the names are c0 to c9 for lists of up to ten
            // types.
            m_names.push_back(u"c" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
            AETreeTest::TestLiteral* literal = new AETreeTest::TestLiteral(m_names.back().c_str());
            literal->SetMetadataForTest(ETreeTest::MakeType(types[i]).Detach());
            list->AddNode(Support::SharedPtr<AEValueExpr>(literal));
        }
        m_aeLists.push_back(std::move(list));
        // The fixture keeps the list; the caller borrows it until TearDown clears m_aeLists.
        return m_aeLists.back().Get();
    }

    // A sort of the relation on the keys (column, ascending), over the main
    // table's columns unless others are given.
    Support::AutoPtr<ETRelationalExpr> Sort(Support::AutoPtr<ETRelationalExpr> input,
                                            const std::vector<ETSortColumn>& keys,
                                            const std::vector<ColumnDefinition>& columns = MainColumns(),
                                            DSIExtDataEngineContext* context = nullptr)
    {
        // The sort takes over the input but only borrows m_cancel, so it must not outlive the
        // fixture. The columns have to describe the rows of the input, so pass them whenever it is
        // not shaped like the main table.
        return Support::AutoPtr<ETRelationalExpr>(
            new ETSort(std::move(input), MakeTypedColumns(columns), keys, &m_cancel, context));
    }

    // Opens the relation forward only and reads it.
    static Rows OpenAndRead(ETRelationalExpr& relation)
    {
        // The argument matters: for a TypedRows, Open without one would leave it closed. The
        // relation stays open after the read.
        relation.Open(0u);
        return ReadAll(relation);
    }

    SQLEngine::Test::SqliteOracle m_oracle;
    Rows m_rows;
    // Every sort built by Sort shares this flag, so setting it concerns all of them at once.
    std::atomic<bool> m_cancel{false};
    std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_types;
    std::vector<std::u16string> m_names;
    std::vector<Support::AutoPtr<AEValueList>> m_aeLists;
};

} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
