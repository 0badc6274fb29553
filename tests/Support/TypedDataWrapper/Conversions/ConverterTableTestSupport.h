/*
 * Turns compact text rows of source and target type names into sets of table cells, so a test can
 * compare converter tables with a written matrix. Text is split into blocks, sides and words, and
 * the words are looked up in one shared, read-only dictionary. The resulting cells go either into
 * a plain expected set or into a map that ties each cell to the creators of its class, and the
 * expectation helpers then compare these with each other or with a real table. Bad words,
 * malformed blocks and duplicates are reported as non-fatal test failures, and parsing goes on
 * with what remains.
 */
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
// Every class the tests name must be seen with its body, or the test unit
// would instantiate an unbuilt twin of it.
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterFamilies.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {
namespace ConverterTableTest {

// Order and duplicates are kept, so a type named twice in a row is still visible to the duplicate
// checks on cells.
typedef std::vector<TDWType> Types;
// The source comes first and the target second. The pair's built-in ordering is what lets a cell
// be a set element or a map key.
typedef std::pair<TDWType, TDWType> Cell;

// The creators of one class, one per table that may hold it.
struct ClassCreators
{
    // Stays null for a class that only converts from C types, so check it before calling.
    SqlToSqlConverterCreator FromSql = nullptr;
    CToSqlConverterCreator FromC = nullptr;
};

// For a class that serves both tables, so both creators are set.
template <TDWType SOURCE, TDWType TARGET> ClassCreators SqlClass()
{
    ClassCreators creators;
    // This right-hand side and the next one look the same, but the type of the member assigned to
    // selects which Create is taken: the one for SQL source metadata here, the one for C source
    // metadata below.
    creators.FromSql = &SqlToSqlConverter<SOURCE, TARGET>::Create;
    creators.FromC = &SqlToSqlConverter<SOURCE, TARGET>::Create;
    return creators;
}

// For a class that is reached from C types alone; FromSql keeps its null default.
template <TDWType SOURCE, TDWType TARGET> ClassCreators CClass()
{
    ClassCreators creators;
    creators.FromC = &CToSqlConverter<SOURCE, TARGET>::Create;
    return creators;
}

// A class and the pairs it serves, written "S1, S2 -> T1, T2; S3 -> T3"
// with type names (SQL ones without their SQL_ prefix) and group words.
struct ClassRow
{
    ClassCreators Class;
    // Not owned, so the text must outlive the row. It is parsed again on each use and is also
    // quoted in the message about a cell with two classes.
    const char* Pairs;
};

// The classes of the SQL-to-SQL table with the pairs each serves.
const std::vector<ClassRow>& SqlToSqlClassRows();

// Maps each word allowed in a row to the types it stands for. Lookup is exact, including case and
// inner spaces, so "year-month intervals" is found and "year-month interval" is not.
inline const std::map<std::string, Types>& NamedTypes()
{
    // Built once, on the first call, and constant afterwards, so references and iterators into it
    // stay valid between calls.
    static const std::map<std::string, Types> names = [] {
        const Types character = {TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR};
        const Types wideCharacter = {TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR};
        // INTERVAL_SECOND is in neither this group nor the multi-field one; a row that serves it
        // must name it or use "day-time intervals".
        const Types wholeUnit = {TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE,
                                 TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR};
        const Types multiField = {TDW_SQL_INTERVAL_DAY_TO_HOUR,    TDW_SQL_INTERVAL_DAY_TO_MINUTE,
                                  TDW_SQL_INTERVAL_DAY_TO_SECOND,  TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
                                  TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
                                  TDW_SQL_INTERVAL_YEAR_TO_MONTH};
        // Some groups overlap: INTERVAL_MONTH is in both "whole-unit interval" and "year-month
        // intervals". Naming both on one side of a block yields the same cell twice, which the
        // duplicate checks report.
        std::map<std::string, Types> map = {
            {"character", character},
            {"wide character", wideCharacter},
            {"binary", {TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY}},
            {"exact", {TDW_SQL_NUMERIC, TDW_SQL_DECIMAL}},
            {"integer",
             {TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, TDW_SQL_SINTEGER,
              TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT}},
            {"approximate", {TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE}},
            {"date/time", {TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP}},
            {"whole-unit interval", wholeUnit},
            {"multi-field interval", multiField},
            {"year-month intervals",
             {TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH}},
            {"day-time intervals",
             {TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_SECOND,
              TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND,
              TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND,
              TDW_SQL_INTERVAL_MINUTE_TO_SECOND}},
            {"integer C types",
             {TDW_C_STINYINT, TDW_C_UTINYINT, TDW_C_TINYINT, TDW_C_SBIGINT, TDW_C_UBIGINT, TDW_C_SSHORT,
              TDW_C_USHORT, TDW_C_SHORT, TDW_C_SLONG, TDW_C_ULONG, TDW_C_LONG}},
            {"approximate C types", {TDW_C_FLOAT, TDW_C_DOUBLE}},
            {"date/time C types", {TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP}},
            {"year-month C intervals",
             {TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR_TO_MONTH}},
            {"day-time C intervals",
             {TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_HOUR, TDW_C_INTERVAL_MINUTE, TDW_C_INTERVAL_SECOND,
              TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_SECOND,
              TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND}},
            {"C multi-field interval",
             {TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_SECOND,
              TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND,
              TDW_C_INTERVAL_YEAR_TO_MONTH}},
        };
        // C types keep a C_ prefix here to stay apart from the SQL names. C integer,
        // floating-point and date/time types have no single name and can be reached only through
        // their groups.
        const std::pair<const char*, TDWType> single[] = {
            {"CHAR", TDW_SQL_CHAR},
            {"VARCHAR", TDW_SQL_VARCHAR},
            {"LONGVARCHAR", TDW_SQL_LONGVARCHAR},
            {"WCHAR", TDW_SQL_WCHAR},
            {"WVARCHAR", TDW_SQL_WVARCHAR},
            {"WLONGVARCHAR", TDW_SQL_WLONGVARCHAR},
            {"BIT", TDW_SQL_BIT},
            {"BINARY", TDW_SQL_BINARY},
            {"VARBINARY", TDW_SQL_VARBINARY},
            {"LONGVARBINARY", TDW_SQL_LONGVARBINARY},
            {"NUMERIC", TDW_SQL_NUMERIC},
            {"DECIMAL", TDW_SQL_DECIMAL},
            {"STINYINT", TDW_SQL_STINYINT},
            {"UTINYINT", TDW_SQL_UTINYINT},
            {"SSMALLINT", TDW_SQL_SSMALLINT},
            {"USMALLINT", TDW_SQL_USMALLINT},
            {"SINTEGER", TDW_SQL_SINTEGER},
            {"UINTEGER", TDW_SQL_UINTEGER},
            {"SBIGINT", TDW_SQL_SBIGINT},
            {"UBIGINT", TDW_SQL_UBIGINT},
            {"REAL", TDW_SQL_REAL},
            {"FLOAT", TDW_SQL_FLOAT},
            {"DOUBLE", TDW_SQL_DOUBLE},
            {"TYPE_DATE", TDW_SQL_TYPE_DATE},
            {"TYPE_TIME", TDW_SQL_TYPE_TIME},
            {"TYPE_TIMESTAMP", TDW_SQL_TYPE_TIMESTAMP},
            {"INTERVAL_DAY", TDW_SQL_INTERVAL_DAY},
            {"INTERVAL_DAY_TO_HOUR", TDW_SQL_INTERVAL_DAY_TO_HOUR},
            {"INTERVAL_DAY_TO_MINUTE", TDW_SQL_INTERVAL_DAY_TO_MINUTE},
            {"INTERVAL_DAY_TO_SECOND", TDW_SQL_INTERVAL_DAY_TO_SECOND},
            {"INTERVAL_HOUR", TDW_SQL_INTERVAL_HOUR},
            {"INTERVAL_HOUR_TO_MINUTE", TDW_SQL_INTERVAL_HOUR_TO_MINUTE},
            {"INTERVAL_HOUR_TO_SECOND", TDW_SQL_INTERVAL_HOUR_TO_SECOND},
            {"INTERVAL_MINUTE", TDW_SQL_INTERVAL_MINUTE},
            {"INTERVAL_MINUTE_TO_SECOND", TDW_SQL_INTERVAL_MINUTE_TO_SECOND},
            {"INTERVAL_MONTH", TDW_SQL_INTERVAL_MONTH},
            {"INTERVAL_SECOND", TDW_SQL_INTERVAL_SECOND},
            {"INTERVAL_YEAR", TDW_SQL_INTERVAL_YEAR},
            {"INTERVAL_YEAR_TO_MONTH", TDW_SQL_INTERVAL_YEAR_TO_MONTH},
            {"GUID", TDW_SQL_GUID},
            {"C_CHAR", TDW_C_CHAR},
            {"C_WCHAR", TDW_C_WCHAR},
            {"C_BIT", TDW_C_BIT},
            {"C_BINARY", TDW_C_BINARY},
            {"C_NUMERIC", TDW_C_NUMERIC},
            {"C_GUID", TDW_C_GUID},
            {"C_INTERVAL_DAY", TDW_C_INTERVAL_DAY},
            {"C_INTERVAL_DAY_TO_HOUR", TDW_C_INTERVAL_DAY_TO_HOUR},
            {"C_INTERVAL_DAY_TO_MINUTE", TDW_C_INTERVAL_DAY_TO_MINUTE},
            {"C_INTERVAL_DAY_TO_SECOND", TDW_C_INTERVAL_DAY_TO_SECOND},
            {"C_INTERVAL_HOUR", TDW_C_INTERVAL_HOUR},
            {"C_INTERVAL_HOUR_TO_MINUTE", TDW_C_INTERVAL_HOUR_TO_MINUTE},
            {"C_INTERVAL_HOUR_TO_SECOND", TDW_C_INTERVAL_HOUR_TO_SECOND},
            {"C_INTERVAL_MINUTE", TDW_C_INTERVAL_MINUTE},
            {"C_INTERVAL_MINUTE_TO_SECOND", TDW_C_INTERVAL_MINUTE_TO_SECOND},
            {"C_INTERVAL_MONTH", TDW_C_INTERVAL_MONTH},
            {"C_INTERVAL_SECOND", TDW_C_INTERVAL_SECOND},
            {"C_INTERVAL_YEAR", TDW_C_INTERVAL_YEAR},
            {"C_INTERVAL_YEAR_TO_MONTH", TDW_C_INTERVAL_YEAR_TO_MONTH},
        };
        for (const auto& entry : single)
        {
            // Assignment would silently replace a group with the same key. The single names
            // contain no lower-case letters and every group word does, so the two kinds cannot
            // collide.
            map[entry.first] = {entry.second};
        }
        return map;
    }();
    return names;
}

// Strips spaces only; tabs and line breaks stay and would make a word unknown.
inline std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    // Text that is empty or all spaces gives an empty string. For "  BIT " first is 2 and last is
    // 4, so three characters are taken.
    return (std::string::npos == first) ? std::string() : text.substr(first, last - first + 1);
}

// N separators give N + 1 trimmed parts, and empty parts are kept: "BIT," split at "," gives "BIT"
// and "". The separator must not be empty, or start would never advance and the loop would not
// end.
inline std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t found = text.find(separator, start);
        // With no separator left, found is npos and the count becomes huge; substr cuts it at the
        // end of the text, which yields the last part.
        parts.push_back(Trim(text.substr(start, found - start)));
        if (std::string::npos == found)
        {
            return parts;
        }
        start = found + separator.size();
    }
}

// The types of a list of names and group words; an unknown word fails.
inline Types TypesOf(const std::string& list)
{
    Types types;
    for (const std::string& word : Split(list, ","))
    {
        auto found = NamedTypes().find(word);
        if (NamedTypes().end() == found)
        {
            // The failure doesn't stop the test, and the other words still count. An empty word,
            // as left by a trailing comma, also ends up here.
            ADD_FAILURE() << "unknown type word '" << word << "'";
            continue;
        }
        // Duplicates are not removed, so that a repeated type shows up later as a repeated cell.
        types.insert(types.end(), found->second.begin(), found->second.end());
    }
    return types;
}

// The cells of "S1, S2 -> T1, T2; S3 -> T3".
inline std::vector<Cell> CellsOf(const std::string& pairs)
{
    // Each block gives the cross product of its sides: "CHAR, BIT -> REAL, GUID; DATE_X" would
    // need an arrow in its second block, while "CHAR, BIT -> REAL, GUID" alone gives four cells,
    // CHAR to REAL first and BIT to GUID last.
    std::vector<Cell> cells;
    for (const std::string& block : Split(pairs, ";"))
    {
        const std::vector<std::string> sides = Split(block, "->");
        // A block without an arrow has one side and a chained "A -> B -> C" has three; both are
        // skipped. A trailing ";" leaves an empty block, which fails here too.
        if (2 != sides.size())
        {
            ADD_FAILURE() << "no single '->' in '" << block << "'";
            continue;
        }
        for (TDWType source : TypesOf(sides[0]))
        {
            // The target list is parsed again for each source type, so one unknown target word is
            // reported once per source.
            for (TDWType target : TypesOf(sides[1]))
            {
                cells.push_back(Cell(source, target));
            }
        }
    }
    return cells;
}

// The cells of a list of block lines; a cell listed twice fails.
inline std::set<Cell> CellSetOf(const std::vector<std::string>& blocks)
{
    std::set<Cell> cells;
    for (const std::string& block : blocks)
    {
        for (const Cell& cell : CellsOf(block))
        {
            // The insertion happens inside the expectation, so this line must stay even if the
            // check is dropped. Its second result is false when the cell was already present.
            EXPECT_TRUE(cells.insert(cell).second)
                << "cell " << cell.first << ", " << cell.second << " twice";
        }
    }
    return cells;
}

// Adds the classes of ROWS to CLASSES; a cell given two classes fails.
inline void AddClasses(const std::vector<ClassRow>& rows, std::map<Cell, ClassCreators>& classes)
{
    for (const ClassRow& row : rows)
    {
        for (const Cell& cell : CellsOf(row.Pairs))
        {
            // The first class keeps the cell, and the message quotes the later row. As the map is
            // passed in, clashes with rows added by an earlier call are found as well.
            EXPECT_TRUE(classes.insert(std::make_pair(cell, row.Class)).second)
                << "cell " << cell.first << ", " << cell.second << " has two classes (" << row.Pairs << ")";
        }
    }
}

inline std::string Describe(const Cell& cell)
{
    std::ostringstream text;
    text << "source " << cell.first << " target " << cell.second;
    return text.str();
}

// Each cell of a 79 x 79 table is filled exactly when CELLS holds it;
// IS_FILLED(source, target) reads the table.
template <typename IS_FILLED> void ExpectFilledExactly(const std::set<Cell>& cells, IS_FILLED isFilled)
{
    // Walks the whole square rather than just the expected cells, so a filled cell that nobody
    // listed is found too.
    for (int32_t source = 0; source < TDW_TYPE_COUNT; ++source)
    {
        for (int32_t target = 0; target < TDW_TYPE_COUNT; ++target)
        {
            const Cell cell(static_cast<TDWType>(source), static_cast<TDWType>(target));
            // Compares two yes/no answers, so missing and surplus entries both fail. The check is
            // non-fatal, and one run names every wrong cell.
            EXPECT_EQ(0 != cells.count(cell), isFilled(source, target)) << Describe(cell);
        }
    }
}

// The class lists serve exactly the cells of the matrix.
inline void ExpectServedExactly(const std::map<Cell, ClassCreators>& classes, const std::set<Cell>& cells)
{
    // Only the keys matter here; which creators a cell has is not checked.
    std::set<Cell> served;
    for (const auto& entry : classes)
    {
        served.insert(entry.first);
    }
    // Set equality catches both a matrix cell without a class and a class that serves a cell
    // outside the matrix.
    EXPECT_EQ(cells, served);
}

} // namespace ConverterTableTest
} // namespace Support
} // namespace Orvel
