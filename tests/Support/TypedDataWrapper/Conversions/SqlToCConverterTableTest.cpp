/*
 * Checks which creator function the SQL-to-C table holds in each cell. Hand-written lists give the
 * filled cells, and a second set of rules maps a filled cell to the cell its converter class is
 * named after. Compile-time templates turn such a name into the address of its Create function,
 * which is compared with what the factory returns. Character-to-text cells are apart: they hold
 * one chooser function, and the last fixture tests how that chooser picks a variant from the
 * encodings.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterTable.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <type_traits>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace {

typedef std::vector<TDWType> Types;
// Source type first, target type second.
typedef std::pair<TDWType, TDWType> Cell;

// Concatenates in order and keeps duplicates; a type listed twice comes to light when
// ExpectedCells inserts its cells.
Types Join(std::initializer_list<Types> parts)
{
    Types joined;
    for (const Types& part : parts)
    {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Takes the list by value, so the shared constant it is called with stays unchanged. A type that
// is not in the list leaves the result equal to the input.
Types Without(Types types, TDWType left_out)
{
    types.erase(std::remove(types.begin(), types.end(), left_out), types.end());
    return types;
}

const Types TEXT_AND_BINARY = {TDW_C_CHAR, TDW_C_WCHAR, TDW_C_BINARY};
const Types INTEGER_C = {TDW_C_STINYINT, TDW_C_UTINYINT, TDW_C_TINYINT, TDW_C_SBIGINT,
                         TDW_C_UBIGINT,  TDW_C_SSHORT,   TDW_C_USHORT,  TDW_C_SHORT,
                         TDW_C_SLONG,    TDW_C_ULONG,    TDW_C_LONG};
const Types DAY_TIME_C = {TDW_C_INTERVAL_DAY,
                          TDW_C_INTERVAL_HOUR,
                          TDW_C_INTERVAL_MINUTE,
                          TDW_C_INTERVAL_SECOND,
                          TDW_C_INTERVAL_DAY_TO_HOUR,
                          TDW_C_INTERVAL_DAY_TO_MINUTE,
                          TDW_C_INTERVAL_DAY_TO_SECOND,
                          TDW_C_INTERVAL_HOUR_TO_MINUTE,
                          TDW_C_INTERVAL_HOUR_TO_SECOND,
                          TDW_C_INTERVAL_MINUTE_TO_SECOND};
const Types YEAR_MONTH_C = {TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR_TO_MONTH};
// The interval kinds with more than one field, drawn from both the day-time and the year-month
// list. Exact numeric sources share one class for them.
const Types MULTI_FIELD_C = {TDW_C_INTERVAL_DAY_TO_HOUR,    TDW_C_INTERVAL_DAY_TO_MINUTE,
                             TDW_C_INTERVAL_DAY_TO_SECOND,  TDW_C_INTERVAL_HOUR_TO_MINUTE,
                             TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND,
                             TDW_C_INTERVAL_YEAR_TO_MONTH};
const Types CHARACTER_ROWS = {TDW_SQL_CHAR,  TDW_SQL_VARCHAR,  TDW_SQL_LONGVARCHAR,
                              TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR};
const Types NUMERIC_ROWS = {TDW_SQL_BIT,      TDW_SQL_NUMERIC,   TDW_SQL_DECIMAL,   TDW_SQL_STINYINT,
                            TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, TDW_SQL_SINTEGER,
                            TDW_SQL_UINTEGER, TDW_SQL_SBIGINT,   TDW_SQL_UBIGINT,   TDW_SQL_REAL,
                            TDW_SQL_FLOAT,    TDW_SQL_DOUBLE};
// The numeric rows that are no exact number: no interval C target.
const Types INEXACT_ROWS = {TDW_SQL_BIT, TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE};

// The matrix of the SQL-to-C conversions: source rows and their C targets.
std::set<Cell> ExpectedCells()
{
    // Gives 3+2+11+2+3+10+3+1 = 35 targets. The numeric list below has 31, as it lacks the three
    // date and time types and the GUID.
    const Types characterTargets = Join({TEXT_AND_BINARY,
                                         {TDW_C_BIT, TDW_C_NUMERIC},
                                         INTEGER_C,
                                         {TDW_C_FLOAT, TDW_C_DOUBLE},
                                         {TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP},
                                         DAY_TIME_C,
                                         YEAR_MONTH_C,
                                         {TDW_C_GUID}});
    const Types numericTargets = Join({TEXT_AND_BINARY,
                                       {TDW_C_BIT, TDW_C_NUMERIC},
                                       INTEGER_C,
                                       {TDW_C_FLOAT, TDW_C_DOUBLE},
                                       DAY_TIME_C,
                                       YEAR_MONTH_C});
    // 3+1+11+10 = 25 targets for a day-time interval of one field. Multi-field intervals get no
    // numeric targets, since they are not a single number.
    const Types dayTimeSingleTargets = Join({TEXT_AND_BINARY, {TDW_C_NUMERIC}, INTEGER_C, DAY_TIME_C});
    // The rows add up to 835 cells: 2x35 and 4x34 for character sources, 9x31, 4x18 and 30 for
    // numbers, 9 for binary, 5+5+6 for date and time, 3x25, 24 and 6x13 for day-time intervals,
    // 2x18 and 6 for year-month ones, and 4 for GUID.
    const std::vector<std::pair<Types, Types>> rows = {
        {{TDW_SQL_CHAR, TDW_SQL_LONGVARCHAR}, characterTargets},
        {{TDW_SQL_VARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR},
         Without(characterTargets, TDW_C_LONG)},
        {{TDW_SQL_NUMERIC, TDW_SQL_DECIMAL, TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT,
          TDW_SQL_USMALLINT, TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT},
         numericTargets},
        {INEXACT_ROWS, Join({TEXT_AND_BINARY, {TDW_C_BIT, TDW_C_NUMERIC}, INTEGER_C, {TDW_C_FLOAT, TDW_C_DOUBLE}})},
        {{TDW_SQL_SINTEGER}, Without(numericTargets, TDW_C_INTERVAL_MINUTE_TO_SECOND)},
        {{TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY}, TEXT_AND_BINARY},
        {{TDW_SQL_TYPE_DATE}, Join({TEXT_AND_BINARY, {TDW_C_TYPE_DATE, TDW_C_TYPE_TIMESTAMP}})},
        {{TDW_SQL_TYPE_TIME}, Join({TEXT_AND_BINARY, {TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP}})},
        {{TDW_SQL_TYPE_TIMESTAMP},
         Join({TEXT_AND_BINARY, {TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP}})},
        {{TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND}, dayTimeSingleTargets},
        {{TDW_SQL_INTERVAL_MINUTE}, Without(dayTimeSingleTargets, TDW_C_TINYINT)},
        {{TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND,
          TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND,
          TDW_SQL_INTERVAL_MINUTE_TO_SECOND},
         Join({TEXT_AND_BINARY, DAY_TIME_C})},
        {{TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR},
         Join({TEXT_AND_BINARY, {TDW_C_NUMERIC}, INTEGER_C, YEAR_MONTH_C})},
        {{TDW_SQL_INTERVAL_YEAR_TO_MONTH}, Join({TEXT_AND_BINARY, YEAR_MONTH_C})},
        {{TDW_SQL_GUID}, Join({TEXT_AND_BINARY, {TDW_C_GUID}})},
    };
    std::set<Cell> cells;
    for (const auto& row : rows)
    {
        for (TDWType source : row.first)
        {
            for (TDWType target : row.second)
            {
                // A set would swallow a repeated cell without notice, so the insertion result is
                // checked. EXPECT is used because ASSERT returns without a value and does not
                // compile in a function that returns one.
                EXPECT_TRUE(cells.insert(Cell(source, target)).second) << "cell listed twice";
            }
        }
    }
    return cells;
}

// The C types without a sign in their name are signed in ODBC, so they normally use the class of
// the signed type.
const std::map<TDWType, TDWType> SIGNED_TARGETS = {
    {TDW_C_TINYINT, TDW_C_STINYINT}, {TDW_C_SHORT, TDW_C_SSHORT}, {TDW_C_LONG, TDW_C_SLONG}};

// Targets without an entry are returned as they are.
TDWType SignedTarget(TDWType target)
{
    auto found = SIGNED_TARGETS.find(target);
    return SIGNED_TARGETS.end() == found ? target : found->second;
}

// The class expected for each filled cell that is not of the character
// family: the class named after the cell, with the rows and targets that
// share classes, and the classes that serve further cells.
std::map<Cell, Cell> SharedClasses(const std::set<Cell>& cells)
{
    // Each entry holds the cell that names a class, then the cells that use it. VARCHAR,
    // LONGVARCHAR and DECIMAL are absent because ExpectedClass reduces them to their leading row.
    // (STINYINT, C_TINYINT) is listed as its own class on purpose: without it the signed-target
    // rule would turn the name into (STINYINT, C_STINYINT).
    const std::vector<std::pair<Cell, std::vector<Cell>>> classes = {
        {{TDW_SQL_BIT, TDW_C_BIT},
         {{TDW_SQL_STINYINT, TDW_C_STINYINT},
          {TDW_SQL_UTINYINT, TDW_C_UTINYINT},
          {TDW_SQL_UTINYINT, TDW_C_TINYINT}}},
        {{TDW_SQL_BIT, TDW_C_BINARY},
         {{TDW_SQL_BIT, TDW_C_STINYINT}, {TDW_SQL_BIT, TDW_C_UTINYINT}, {TDW_SQL_BIT, TDW_C_TINYINT}}},
        {{TDW_SQL_BIT, TDW_C_SBIGINT}, {{TDW_SQL_BIT, TDW_C_UBIGINT}}},
        {{TDW_SQL_BIT, TDW_C_SSHORT}, {{TDW_SQL_BIT, TDW_C_USHORT}}},
        {{TDW_SQL_BIT, TDW_C_SLONG}, {{TDW_SQL_BIT, TDW_C_ULONG}}},
        {{TDW_SQL_STINYINT, TDW_C_TINYINT}, {{TDW_SQL_STINYINT, TDW_C_TINYINT}}},
        {{TDW_SQL_CHAR, TDW_C_BINARY},
         {{TDW_SQL_WCHAR, TDW_C_BINARY},
          {TDW_SQL_WVARCHAR, TDW_C_BINARY},
          {TDW_SQL_WLONGVARCHAR, TDW_C_BINARY},
          {TDW_SQL_BINARY, TDW_C_BINARY},
          {TDW_SQL_VARBINARY, TDW_C_BINARY},
          {TDW_SQL_LONGVARBINARY, TDW_C_BINARY}}},
        {{TDW_SQL_STINYINT, TDW_C_BINARY}, {{TDW_SQL_UTINYINT, TDW_C_BINARY}}},
        {{TDW_SQL_SSMALLINT, TDW_C_BINARY}, {{TDW_SQL_USMALLINT, TDW_C_BINARY}}},
        {{TDW_SQL_SINTEGER, TDW_C_BINARY}, {{TDW_SQL_UINTEGER, TDW_C_BINARY}, {TDW_SQL_REAL, TDW_C_BINARY}}},
        {{TDW_SQL_SBIGINT, TDW_C_BINARY},
         {{TDW_SQL_UBIGINT, TDW_C_BINARY},
          {TDW_SQL_FLOAT, TDW_C_BINARY},
          {TDW_SQL_DOUBLE, TDW_C_BINARY},
          {TDW_SQL_INTERVAL_DAY, TDW_C_BINARY},
          {TDW_SQL_INTERVAL_HOUR, TDW_C_BINARY},
          {TDW_SQL_INTERVAL_MINUTE, TDW_C_BINARY},
          {TDW_SQL_INTERVAL_MONTH, TDW_C_BINARY},
          {TDW_SQL_INTERVAL_YEAR, TDW_C_BINARY}}},
        {{TDW_SQL_TYPE_TIMESTAMP, TDW_C_BINARY},
         {{TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_C_BINARY}, {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_C_BINARY}}},
        {{TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_BINARY},
         {{TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_C_BINARY},
          {TDW_SQL_INTERVAL_SECOND, TDW_C_BINARY},
          {TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_BINARY}}},
        {{TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_C_BINARY}, {{TDW_SQL_GUID, TDW_C_BINARY}}},
        {{TDW_SQL_SBIGINT, TDW_C_SBIGINT},
         {{TDW_SQL_UBIGINT, TDW_C_UBIGINT}, {TDW_SQL_FLOAT, TDW_C_DOUBLE}, {TDW_SQL_DOUBLE, TDW_C_DOUBLE}}},
        {{TDW_SQL_SINTEGER, TDW_C_SLONG}, {{TDW_SQL_UINTEGER, TDW_C_ULONG}, {TDW_SQL_REAL, TDW_C_FLOAT}}},
        {{TDW_SQL_SSMALLINT, TDW_C_SSHORT}, {{TDW_SQL_USMALLINT, TDW_C_USHORT}}},
        {{TDW_SQL_UTINYINT, TDW_C_SBIGINT}, {{TDW_SQL_UTINYINT, TDW_C_UBIGINT}}},
        {{TDW_SQL_USMALLINT, TDW_C_SBIGINT}, {{TDW_SQL_USMALLINT, TDW_C_UBIGINT}}},
        {{TDW_SQL_UINTEGER, TDW_C_SBIGINT}, {{TDW_SQL_UINTEGER, TDW_C_UBIGINT}}},
        {{TDW_SQL_UTINYINT, TDW_C_SSHORT}, {{TDW_SQL_UTINYINT, TDW_C_USHORT}}},
        {{TDW_SQL_UTINYINT, TDW_C_SLONG}, {{TDW_SQL_UTINYINT, TDW_C_ULONG}}},
        {{TDW_SQL_USMALLINT, TDW_C_SLONG}, {{TDW_SQL_USMALLINT, TDW_C_ULONG}}},
    };
    std::map<Cell, Cell> shared;
    for (const auto& entry : classes)
    {
        for (const Cell& cell : entry.second)
        {
            // Stored the other way round, from the used cell to the naming cell, which is the
            // direction ExpectedClass looks up. A cell listed under two classes would keep the
            // later one.
            shared[cell] = entry.first;
        }
    }
    // Numeric sources and multi-field targets share a single class, named after (BIT,
    // INTERVAL_DAY_TO_HOUR). That naming cell is itself empty in the matrix, so a class name need
    // not be a conversion the table offers.
    for (TDWType source : NUMERIC_ROWS)
    {
        for (TDWType target : MULTI_FIELD_C)
        {
            // Passes over pairs outside the matrix, such as those of BIT, REAL, FLOAT and DOUBLE,
            // or SINTEGER with INTERVAL_MINUTE_TO_SECOND.
            if (cells.count(Cell(source, target)))
            {
                shared[Cell(source, target)] = Cell(TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR);
            }
        }
    }
    // These single-field interval rows convert to text and numbers through the classes of
    // INTERVAL_DAY. INTERVAL_SECOND is left out and keeps classes of its own; the binary target is
    // covered by the list above.
    for (TDWType source :
         {TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR})
    {
        for (TDWType target : Join({{TDW_C_CHAR, TDW_C_WCHAR, TDW_C_NUMERIC}, INTEGER_C}))
        {
            if (cells.count(Cell(source, target)))
            {
                // The target is reduced to its signed form here because ExpectedClass returns a
                // shared entry unchanged: (INTERVAL_YEAR, C_TINYINT) must already become
                // (INTERVAL_DAY, C_STINYINT).
                shared[Cell(source, target)] = Cell(TDW_SQL_INTERVAL_DAY, SignedTarget(target));
            }
        }
    }
    return shared;
}

// Looks for a sharing rule first, then falls back to the leading row and the signed target.
// (DECIMAL, C_SHORT) has no sharing entry and becomes (NUMERIC, C_SSHORT). The order matters:
// (DOUBLE, C_DOUBLE) is shared with (SBIGINT, C_SBIGINT), while the fallback would give (FLOAT,
// C_DOUBLE).
Cell ExpectedClass(const std::map<Cell, Cell>& shared, Cell cell)
{
    auto found = shared.find(cell);
    if (shared.end() != found)
    {
        return found->second;
    }
    // Rows with the same classes as another row, mapped to the one that names them. CanNameClass
    // returns false for exactly these eight sources, so a change here needs the same change there.
    static const std::map<TDWType, TDWType> leadingRows = {
        {TDW_SQL_VARCHAR, TDW_SQL_CHAR},     {TDW_SQL_LONGVARCHAR, TDW_SQL_CHAR},
        {TDW_SQL_WVARCHAR, TDW_SQL_WCHAR},   {TDW_SQL_WLONGVARCHAR, TDW_SQL_WCHAR},
        {TDW_SQL_VARBINARY, TDW_SQL_BINARY}, {TDW_SQL_LONGVARBINARY, TDW_SQL_BINARY},
        {TDW_SQL_DECIMAL, TDW_SQL_NUMERIC},  {TDW_SQL_DOUBLE, TDW_SQL_FLOAT}};
    auto row = leadingRows.find(cell.first);
    return Cell(leadingRows.end() == row ? cell.first : row->second, SignedTarget(cell.second));
}

// Rows are counted from the first SQL type, whereas columns start at id 0, so a C type id serves
// directly as its column index.
constexpr int32_t SQL_ROW_COUNT = TDW_LAST_SQL_TYPE - TDW_FIRST_SQL_TYPE + 1;
constexpr int32_t C_COLUMN_COUNT = TDW_LAST_C_TYPE + 1;

// Classes are named after leading rows and signed targets only: the other
// pairs are not instantiated.
constexpr bool CanNameClass(TDWType source, TDWType target)
{
    switch (source)
    {
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
    case TDW_SQL_DECIMAL:
    case TDW_SQL_DOUBLE:
        return false;
    default:
        // C_SHORT and C_LONG are excluded since their classes carry the signed name, but C_TINYINT
        // is not, because (STINYINT, C_TINYINT) names a class. Ids after TDW_C_GUID name none.
        return (target <= TDW_C_GUID) && (TDW_C_SHORT != target) && (TDW_C_LONG != target);
    }
}

// The general form, used when CAN_NAME_CLASS is false. It does not mention the converter class, so
// that class is not instantiated for the pair.
template <bool CAN_NAME_CLASS, TDWType SOURCE, TDWType TARGET> struct NamedCreator
{
    static constexpr SqlToCConverterCreator Value = nullptr;
};

// Whether a pair names a class: its body is declared (every family is included).
template <typename T, typename = void> struct IsDeclaredBody : std::false_type
{
};
// Chosen when sizeof(T) is valid, that is, when T is a complete type; otherwise substitution fails
// quietly and the general form answers false. The answer is fixed where the template is first
// instantiated, so the headers defining the bodies have to be included before that point.
template <typename T> struct IsDeclaredBody<T, std::void_t<decltype(sizeof(T))>> : std::true_type
{
};

template <TDWType SOURCE, TDWType TARGET> constexpr SqlToCConverterCreator CreatorIfDeclared()
{
    // The branch not taken is discarded at compile time, so Create is not named for a pair without
    // a body. An ordinary if would compile both branches and fail on those pairs.
    if constexpr (IsDeclaredBody<SqlToCBody<SOURCE, TARGET>>::value)
    {
        return &SqlToCConverter<SOURCE, TARGET>::Create;
    }
    else
    {
        return nullptr;
    }
}

// The form for pairs that may name a class; the value is still null when no body exists for the
// pair.
template <TDWType SOURCE, TDWType TARGET> struct NamedCreator<true, SOURCE, TARGET>
{
    static constexpr SqlToCConverterCreator Value = CreatorIfDeclared<SOURCE, TARGET>();
};

// Together with ColumnOf this undoes the row-by-row numbering used in CreatorNamedAfter: index =
// row * C_COLUMN_COUNT + column. Both are constexpr because they supply template arguments.
constexpr TDWType RowOf(int32_t index)
{
    return static_cast<TDWType>(TDW_FIRST_SQL_TYPE + index / C_COLUMN_COUNT);
}

constexpr TDWType ColumnOf(int32_t index)
{
    return static_cast<TDWType>(index % C_COLUMN_COUNT);
}

template <int32_t... I>
std::array<SqlToCConverterCreator, sizeof...(I)> ListNamedCreators(std::integer_sequence<int32_t, I...>)
{
    // Expands to one table entry per index, in index order. The outer braces are for std::array
    // and the inner ones for the array it contains.
    return {{NamedCreator<CanNameClass(RowOf(I), ColumnOf(I)), RowOf(I), ColumnOf(I)>::Value...}};
}

// &SqlToCConverter<source, target>::Create of a pair that can name a class;
// null for the others.
SqlToCConverterCreator CreatorNamedAfter(Cell cell)
{
    // Built on the first call and reused. The template work covers each row and column pair,
    // including the empty ones, so that the position can be computed.
    static const auto creators =
        ListNamedCreators(std::make_integer_sequence<int32_t, SQL_ROW_COUNT * C_COLUMN_COUNT>());
    // No range check is made, so the cell must have an SQL type as its source and a C type as its
    // target. For the third SQL type and column 5 the index is 2 * C_COLUMN_COUNT + 5.
    return creators[(cell.first - TDW_FIRST_SQL_TYPE) * C_COLUMN_COUNT + cell.second];
}

// True for 12 cells, six character sources by two text targets. Their converter depends on
// encodings known at run time, so they hold a chooser and not the Create of one class.
bool IsCharacterFamilyCell(Cell cell)
{
    return (std::find(CHARACTER_ROWS.begin(), CHARACTER_ROWS.end(), cell.first) != CHARACTER_ROWS.end()) &&
           ((TDW_C_CHAR == cell.second) || (TDW_C_WCHAR == cell.second));
}

class SqlToCConverterTableTest : public ::testing::Test
{
protected:
    SqlConverterFactory m_factory;
    // GoogleTest makes a new fixture object per test, so the matrix is rebuilt each time and a
    // cell listed twice is reported in each test of this fixture.
    const std::set<Cell> m_cells = ExpectedCells();
};

TEST_F(SqlToCConverterTableTest, ExactlyTheCellsOfTheMatrixAreFilled)
{
    EXPECT_EQ(835u, m_cells.size());
    // Both loops run over all type ids, not just SQL sources and C targets, so a creator in a
    // place where the matrix has no row or column is found as well.
    for (int32_t source = 0; source < TDW_TYPE_COUNT; ++source)
    {
        for (int32_t target = 0; target < TDW_TYPE_COUNT; ++target)
        {
            const bool expected =
                0 != m_cells.count(Cell(static_cast<TDWType>(source), static_cast<TDWType>(target)));
            // Compares filled with filled, so a missing cell and a surplus one both fail.
            EXPECT_EQ(expected, nullptr != m_factory.GetSqlToCCreator(source, target))
                << "source " << source << " target " << target;
        }
    }
    // Ids outside the table are empty, never read past it.
    EXPECT_EQ(nullptr, m_factory.GetSqlToCCreator(TDW_SQL_NOTYPE, TDW_C_CHAR));
    EXPECT_EQ(nullptr, m_factory.GetSqlToCCreator(TDW_SQL_CHAR, TDW_SQL_NOTYPE));
    EXPECT_EQ(nullptr, m_factory.GetSqlToCCreator(-1, TDW_C_CHAR));
    EXPECT_EQ(nullptr, m_factory.GetSqlToCCreator(TDW_SQL_CHAR, -1));
}

// Spells out the irregular cells by hand, independent of the lists in ExpectedCells, so that an
// edit which tidies those lists and the table together still fails here. Neighbouring rows show
// the contrast: SINTEGER lacks the minute-to-second target that UINTEGER has.
TEST_F(SqlToCConverterTableTest, CellsMissingFromOtherwiseUniformRows)
{
    const struct
    {
        TDWType Source;
        TDWType Target;
        bool Filled;
    } rows[] = {
        {TDW_SQL_CHAR, TDW_C_LONG, true},
        {TDW_SQL_LONGVARCHAR, TDW_C_LONG, true},
        {TDW_SQL_VARCHAR, TDW_C_LONG, false},
        {TDW_SQL_WCHAR, TDW_C_LONG, false},
        {TDW_SQL_WVARCHAR, TDW_C_LONG, false},
        {TDW_SQL_WLONGVARCHAR, TDW_C_LONG, false},
        {TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT, false},
        {TDW_SQL_INTERVAL_HOUR, TDW_C_TINYINT, true},
        {TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND, false},
        {TDW_SQL_UINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND, true},
        {TDW_SQL_GUID, TDW_C_INTERVAL_DAY, false},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_SLONG, false},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_NUMERIC, false},
        {TDW_SQL_INTERVAL_YEAR, TDW_C_INTERVAL_DAY, false},
        {TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_YEAR, false},
        {TDW_SQL_SINTEGER, TDW_C_DEFAULT, false},
        // Only exact numbers go into the interval C types.
        {TDW_SQL_REAL, TDW_C_INTERVAL_DAY, false},
        {TDW_SQL_DOUBLE, TDW_C_INTERVAL_SECOND, false},
        {TDW_SQL_FLOAT, TDW_C_INTERVAL_YEAR_TO_MONTH, false},
        {TDW_SQL_BIT, TDW_C_INTERVAL_MONTH, false},
        {TDW_SQL_DECIMAL, TDW_C_INTERVAL_DAY, true},
        {TDW_SQL_SINTEGER, TDW_C_INTERVAL_SECOND, true},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.Filled, nullptr != m_factory.GetSqlToCCreator(row.Source, row.Target))
            << "source " << row.Source << " target " << row.Target;
    }
}

TEST_F(SqlToCConverterTableTest, EveryCellHoldsTheCreatorOfItsClass)
{
    // Computed once, since the sharing map is the same for each cell in the loop.
    const std::map<Cell, Cell> shared = SharedClasses(m_cells);
    std::set<SqlToCConverterCreator> creators;
    for (const Cell& cell : m_cells)
    {
        const SqlToCConverterCreator creator = m_factory.GetSqlToCCreator(cell.first, cell.second);
        creators.insert(creator);
        if (IsCharacterFamilyCell(cell))
        {
            // Handled before the class lookup, because ExpectedClass knows nothing of the chooser
            // and would answer with a class name for these cells.
            EXPECT_EQ(&CreateSqlToCCharacterConverter, creator)
                << "source " << cell.first << " target " << cell.second;
            continue;
        }
        const Cell expected = ExpectedClass(shared, cell);
        // Null means that the rules lead to a pair without a declared class, which is an error in
        // the expected names and not in the table. Stopping here keeps the two kinds of failure
        // apart.
        ASSERT_NE(nullptr, CreatorNamedAfter(expected));
        EXPECT_EQ(CreatorNamedAfter(expected), creator)
            << "source " << cell.first << " target " << cell.second << ": expected class " << expected.first
            << ", " << expected.second;
    }
    // 458 classes and the character family's chooser.
    EXPECT_EQ(441u, creators.size());
}

// A class serves its listed cells and no others, and is named after the first
// of them; a few cells by hand, against the rules as stated.
TEST_F(SqlToCConverterTableTest, SharedClassesByExample)
{
    // The expected creators are written as template names, bypassing SharedClasses, ExpectedClass
    // and the generated creator list. An error in those helpers that happens to agree with the
    // table would still be noticed in these rows.
    const struct
    {
        TDWType Source;
        TDWType Target;
        SqlToCConverterCreator Expected;
    } rows[] = {
        {TDW_SQL_LONGVARCHAR, TDW_C_LONG, &SqlToCConverter<TDW_SQL_CHAR, TDW_C_SLONG>::Create},
        {TDW_SQL_WLONGVARCHAR, TDW_C_GUID, &SqlToCConverter<TDW_SQL_WCHAR, TDW_C_GUID>::Create},
        {TDW_SQL_DECIMAL, TDW_C_SHORT, &SqlToCConverter<TDW_SQL_NUMERIC, TDW_C_SSHORT>::Create},
        {TDW_SQL_DOUBLE, TDW_C_FLOAT, &SqlToCConverter<TDW_SQL_FLOAT, TDW_C_FLOAT>::Create},
        {TDW_SQL_DOUBLE, TDW_C_DOUBLE, &SqlToCConverter<TDW_SQL_SBIGINT, TDW_C_SBIGINT>::Create},
        {TDW_SQL_STINYINT, TDW_C_TINYINT, &SqlToCConverter<TDW_SQL_STINYINT, TDW_C_TINYINT>::Create},
        {TDW_SQL_STINYINT, TDW_C_STINYINT, &SqlToCConverter<TDW_SQL_BIT, TDW_C_BIT>::Create},
        {TDW_SQL_UTINYINT, TDW_C_STINYINT, &SqlToCConverter<TDW_SQL_UTINYINT, TDW_C_STINYINT>::Create},
        {TDW_SQL_UINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND,
         &SqlToCConverter<TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR>::Create},
        {TDW_SQL_DECIMAL, TDW_C_INTERVAL_YEAR_TO_MONTH,
         &SqlToCConverter<TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR>::Create},
        {TDW_SQL_INTERVAL_YEAR, TDW_C_TINYINT,
         &SqlToCConverter<TDW_SQL_INTERVAL_DAY, TDW_C_STINYINT>::Create},
        {TDW_SQL_INTERVAL_MONTH, TDW_C_WCHAR, &SqlToCConverter<TDW_SQL_INTERVAL_DAY, TDW_C_WCHAR>::Create},
        {TDW_SQL_INTERVAL_SECOND, TDW_C_CHAR, &SqlToCConverter<TDW_SQL_INTERVAL_SECOND, TDW_C_CHAR>::Create},
        {TDW_SQL_INTERVAL_MINUTE, TDW_C_INTERVAL_HOUR,
         &SqlToCConverter<TDW_SQL_INTERVAL_MINUTE, TDW_C_INTERVAL_HOUR>::Create},
        {TDW_SQL_GUID, TDW_C_BINARY, &SqlToCConverter<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_C_BINARY>::Create},
        {TDW_SQL_LONGVARBINARY, TDW_C_WCHAR, &SqlToCConverter<TDW_SQL_BINARY, TDW_C_WCHAR>::Create},
        {TDW_SQL_WVARCHAR, TDW_C_CHAR, &CreateSqlToCCharacterConverter},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.Expected, m_factory.GetSqlToCCreator(row.Source, row.Target))
            << "source " << row.Source << " target " << row.Target;
    }
}

// The process-wide encodings as a test sets them, restored afterwards.
class SqlToCCharacterChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the test body changes them. TearDown also runs after a failed assertion, so
        // later tests in the process do not inherit the last row's encodings.
        m_ansi = orvel_wstring::GetAnsiEncoding();
        m_driverManager = orvel_wstring::GetDriverManagerEncoding();
    }
    void TearDown() override
    {
        orvel_wstring::InitializeAnsiEncoding(m_ansi);
        orvel_wstring::SetDriverManagerEncoding(m_driverManager);
    }

private:
    // Unset until SetUp stores the values found at the start of the test.
    EncodingType m_ansi = ENC_UNSET;
    EncodingType m_driverManager = ENC_UNSET;
};

TEST_F(SqlToCCharacterChooserTest, CopiesByCodeUnitWhenTheEncodingsMatchElseTranscodes)
{
    // The ANSI encoding decides for SQL_C_CHAR and the driver manager's for SQL_C_WCHAR. If the
    // result equals the source encoding, the variant follows from the unit size: Width1 for UTF-8
    // and Latin-1, Width2 for UTF-16, Width4 for UTF-32. In the SQL_LONGVARCHAR row the source
    // matches the driver manager's UTF-8, but the target is narrow Latin-1, so the text is
    // transcoded.
    const struct
    {
        int16_t SqlType;
        EncodingType SourceEncoding;
        int16_t CType;
        EncodingType Ansi;
        EncodingType DriverManager;
        SqlToCVariant Variant;
        // What the chooser must return beside the variant. It is checked for the copying variants
        // as well, where it equals the source encoding.
        EncodingType TargetEncoding;
    } rows[] = {
        {SQL_CHAR, ENC_UTF8, SQL_C_CHAR, ENC_UTF8, ENC_UTF16_LE, Width1, ENC_UTF8},
        {SQL_VARCHAR, ENC_LATIN1, SQL_C_CHAR, ENC_LATIN1, ENC_UTF16_LE, Width1, ENC_LATIN1},
        {SQL_CHAR, ENC_UTF16_LE, SQL_C_CHAR, ENC_UTF16_LE, ENC_UTF16_LE, Width2, ENC_UTF16_LE},
        {SQL_WCHAR, ENC_UTF16_LE, SQL_C_WCHAR, ENC_UTF8, ENC_UTF16_LE, Width2, ENC_UTF16_LE},
        {SQL_WVARCHAR, ENC_UTF16_BE, SQL_C_WCHAR, ENC_UTF8, ENC_UTF16_BE, Width2, ENC_UTF16_BE},
        {SQL_WLONGVARCHAR, ENC_UTF32_LE, SQL_C_WCHAR, ENC_UTF8, ENC_UTF32_LE, Width4, ENC_UTF32_LE},
        {SQL_WCHAR, ENC_UTF16_LE, SQL_C_WCHAR, ENC_UTF8, ENC_UTF32_LE, Transcoding, ENC_UTF32_LE},
        {SQL_CHAR, ENC_UTF8, SQL_C_WCHAR, ENC_UTF8, ENC_UTF16_LE, Transcoding, ENC_UTF16_LE},
        {SQL_WCHAR, ENC_UTF16_LE, SQL_C_CHAR, ENC_UTF8, ENC_UTF16_LE, Transcoding, ENC_UTF8},
        {SQL_LONGVARCHAR, ENC_UTF8, SQL_C_CHAR, ENC_LATIN1, ENC_UTF8, Transcoding, ENC_LATIN1},
        // The C default type: wide text beside a wide source, ANSI text beside
        // a narrow one, whatever the target metadata's own encoding says.
        {SQL_WCHAR, ENC_UTF16_LE, SQL_C_DEFAULT, ENC_UTF8, ENC_UTF16_LE, Width2, ENC_UTF16_LE},
        {SQL_CHAR, ENC_UTF8, SQL_C_DEFAULT, ENC_UTF8, ENC_UTF16_LE, Width1, ENC_UTF8},
        {SQL_VARCHAR, ENC_UTF8, SQL_C_DEFAULT, ENC_LATIN1, ENC_UTF8, Transcoding, ENC_LATIN1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "SQL type " << row.SqlType << ", C type " << row.CType
                                          << ", source encoding " << row.SourceEncoding);
        // Both process-wide encodings are set before the metadata objects are made, so these and
        // the choice are based on the values of the row.
        orvel_wstring::InitializeAnsiEncoding(row.Ansi);
        orvel_wstring::SetDriverManagerEncoding(row.DriverManager);
        AutoPtr<SqlTypeMetadata> source =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(row.SqlType, false, 0);
        // Replaces the encoding the factory gave the metadata, which lets a row combine a source
        // type with an encoding of its own, such as SQL_CHAR with UTF-16.
        source->m_encoding = row.SourceEncoding;
        AutoPtr<SqlCTypeMetadata> target =
            SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(row.CType);

        // The choice is tested directly, without making a converter or converting a value;
        // EveryCellHoldsTheCreatorOfItsClass checks that the character cells hold the creator
        // function.
        const SqlToCCharacterChoice choice = ChooseSqlToCCharacterVariant(*source, *target);
        EXPECT_EQ(row.Variant, choice.Variant);
        EXPECT_EQ(row.TargetEncoding, choice.TargetEncoding);
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
