#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterClasses.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkTextConverters.h"

namespace Orvel {
namespace Support {
namespace {

using namespace SqlToCCells;

// The row table's C_LONG cells of CHAR, NUMERIC and DECIMAL have no block
// converter (no C type description carries C_LONG; SQL_C_LONG arrives as
// C_SLONG).
constexpr bool IsBulkCell(const FilledCell& cell)
{
    const int32_t source = cell.Index / TDW_TYPE_COUNT;
    const int32_t target = cell.Index % TDW_TYPE_COUNT;
    return !((TDW_C_LONG == target) &&
             ((TDW_SQL_CHAR == source) || (TDW_SQL_NUMERIC == source) || (TDW_SQL_DECIMAL == source)));
}

template <bool IS_TEXT, TDWType SOURCE, TDWType TARGET> struct BulkCreatorOf
{
    static constexpr SqlToCBulkConverterCreator Value = &SqlToCBulkConverterOf<SOURCE, TARGET>::Create;
};

template <TDWType SOURCE, TDWType TARGET> struct BulkCreatorOf<true, SOURCE, TARGET>
{
    static constexpr SqlToCBulkConverterCreator Value = &CreateSqlToCBulkTextConverter;
};

template <std::size_t... I>
constexpr std::array<SqlToCBulkConverterCreator, FILLED_CELL_COUNT> ListBulkCreators(std::index_sequence<I...>)
{
    return {{(IsBulkCell(FILLED_CELLS[I])
                  ? BulkCreatorOf<FILLED_CELLS[I].IsCharacterFamily, FILLED_CELLS[I].Class.Source,
                                  FILLED_CELLS[I].Class.Target>::Value
                  : nullptr)...}};
}

constexpr std::array<SqlToCBulkConverterCreator, FILLED_CELL_COUNT> BULK_CREATORS =
    ListBulkCreators(std::make_index_sequence<FILLED_CELL_COUNT>());

// Per cell of the 80-wide table, one more than the position of its creator
// in BULK_CREATORS; 0 for a cell the row table does not fill. Built at compile
// time, so that no connection fills or holds a table of its own.
constexpr std::array<uint16_t, BULK_TABLE_WIDTH * BULK_TABLE_WIDTH> IndexBulkCells()
{
    std::array<uint16_t, BULK_TABLE_WIDTH * BULK_TABLE_WIDTH> index{};
    for (int32_t i = 0; i < FILLED_CELL_COUNT; ++i)
    {
        const int32_t source = FILLED_CELLS[i].Index / TDW_TYPE_COUNT;
        const int32_t target = FILLED_CELLS[i].Index % TDW_TYPE_COUNT;
        index[static_cast<std::size_t>(source * BULK_TABLE_WIDTH + target)] = static_cast<uint16_t>(i + 1);
    }
    return index;
}

constexpr std::array<uint16_t, BULK_TABLE_WIDTH * BULK_TABLE_WIDTH> BULK_CELL_INDEX = IndexBulkCells();

} // namespace

SqlToCBulkConverterCreator FindSqlToCBulkCreator(int32_t sqlTypeId, int32_t cTypeId) noexcept
{
    if ((sqlTypeId < 0) || (BULK_TABLE_WIDTH <= sqlTypeId) || (cTypeId < 0) || (BULK_TABLE_WIDTH <= cTypeId))
    {
        return nullptr;
    }
    const uint16_t position = BULK_CELL_INDEX[static_cast<std::size_t>(sqlTypeId * BULK_TABLE_WIDTH + cTypeId)];
    return (0 == position) ? nullptr : BULK_CREATORS[position - 1];
}

} // namespace Support
} // namespace Orvel
