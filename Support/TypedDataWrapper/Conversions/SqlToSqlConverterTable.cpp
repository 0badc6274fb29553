/*
 * Builds the SQL-to-SQL creator table at compile time from SqlToSqlTableRules: the filled cells
 * are counted, listed with their classes, turned into creator pointers and indexed, and the
 * factory's table is then set from the result.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterTable.h"

#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterCreators.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterFamilies.h"

namespace Orvel {
namespace Support {
namespace {

constexpr int32_t FILLED_CELL_COUNT = CountTableCells<SqlToSqlTableRules>();
// Text sources fill 6 x 40 cells, numbers 14 x 36, binary 3 x 9, intervals 3 x 22 and 10 x 29,
// date, time and timestamp 11 + 11 + 12, GUID 7. A rule that adds or drops a pair must change this
// total.
static_assert(1168 == FILLED_CELL_COUNT, "the SQL-to-SQL table has 1,168 cells");

constexpr std::array<TableCell, FILLED_CELL_COUNT> FILLED_CELLS =
    ListTableCells<SqlToSqlTableRules, FILLED_CELL_COUNT>();

template <TableCellKind KIND, TDWType SOURCE, TDWType TARGET> struct CreatorOf
{
    static_assert(TableCellKind::SqlToSqlClass == KIND, "the SQL-to-SQL table names SQL-to-SQL classes");
    static constexpr SqlToSqlConverterCreator Value = &SqlToSqlConverter<SOURCE, TARGET>::Create;
};

// The ids are ignored, because the encodings that decide the class are known only at run time.
template <TDWType SOURCE, TDWType TARGET>
struct CreatorOf<TableCellKind::SqlCharToSqlCharChooser, SOURCE, TARGET>
{
    static constexpr SqlToSqlConverterCreator Value = &CreateSqlCharToSqlCharConverter;
};

constexpr std::array<SqlToSqlConverterCreator, FILLED_CELL_COUNT> CREATORS =
    ListCellCreators<SqlToSqlConverterCreator, CreatorOf, FILLED_CELLS>(
        std::make_index_sequence<FILLED_CELL_COUNT>());

// Must be built from the same FILLED_CELLS as CREATORS, whose entries are found by position in
// that list.
constexpr CreatorCellIndex CELL_INDEX = IndexCreatorCells(FILLED_CELLS);

} // namespace

void SqlConverterFactory::InitSqlToSqlTable(SqlToSqlCreatorTable& table)
{
    table = SqlToSqlCreatorTable(CELL_INDEX, CREATORS.data());
}

} // namespace Support
} // namespace Orvel
