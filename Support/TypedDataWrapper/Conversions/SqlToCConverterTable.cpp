/*
 * Fills the SQL-to-C converter table from an array of creator functions built at compile time. A
 * cell marked as character family gets one shared creator, which picks a copying or transcoding
 * class at run time from the two metadata objects; any other cell points straight at the Create of
 * its own SqlToCConverter class. The creator array and the cell index are both derived from
 * FILLED_CELLS, so a cell's position there ties the two together.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace {

using namespace SqlToCCells;

template <bool IS_CHARACTER_FAMILY, TDWType SOURCE, TDWType TARGET> struct CreatorOf
{
    static constexpr SqlToCConverterCreator Value = &SqlToCConverter<SOURCE, TARGET>::Create;
};

// Ignores SOURCE and TARGET: the character cells share one function pointer, and naming them here
// instantiates no class of their own.
template <TDWType SOURCE, TDWType TARGET> struct CreatorOf<true, SOURCE, TARGET>
{
    static constexpr SqlToCConverterCreator Value = &CreateSqlToCCharacterConverter;
};

template <std::size_t... I>
constexpr std::array<SqlToCConverterCreator, FILLED_CELL_COUNT> ListCreators(std::index_sequence<I...>)
{
    return {{CreatorOf<FILLED_CELLS[I].IsCharacterFamily, FILLED_CELLS[I].Class.Source,
                       FILLED_CELLS[I].Class.Target>::Value...}};
}

// The creator of each filled cell, in the order of FILLED_CELLS.
constexpr std::array<SqlToCConverterCreator, FILLED_CELL_COUNT> CREATORS =
    ListCreators(std::make_index_sequence<FILLED_CELL_COUNT>());

constexpr CreatorCellIndex CELL_INDEX = IndexCreatorCells(FILLED_CELLS);

} // namespace

void SqlConverterFactory::InitSqlToCTable(SqlToCCreatorTable& table)
{
    // The table is given a pointer into CREATORS, which has static storage and so outlives any
    // table.
    table = SqlToCCreatorTable(CELL_INDEX, CREATORS.data());
}

SqlToCCharacterChoice ChooseSqlToCCharacterVariant(const SqlTypeMetadata& source,
                                                   const SqlCTypeMetadata& target)
{
    const bool isWideText =
        target.m_isWideCharacter || ((TDW_C_DEFAULT == target.GetTDWType()) && source.m_isWideCharacter);
    SqlToCCharacterChoice choice;
    choice.TargetEncoding =
        isWideText ? orvel_wstring::GetDriverManagerEncoding() : orvel_wstring::GetAnsiEncoding();
    // The choice rests on the source's actual encoding: a C default target beside a narrow source
    // that is not in the ANSI encoding is transcoded.
    if (choice.TargetEncoding != source.m_encoding)
    {
        choice.Variant = Transcoding;
        return choice;
    }
    switch (EncodingRegistry::GetCodeUnitWidth(source.m_encoding))
    {
    case 2:
        choice.Variant = Width2;
        break;
    case 4:
        choice.Variant = Width4;
        break;
    default:
        choice.Variant = Width1;
        break;
    }
    return choice;
}

AutoPtr<ISqlToCConverter> CreateSqlToCCharacterConverter(const SqlTypeMetadata& source,
                                                         const SqlCTypeMetadata& target)
{
    const SqlToCCharacterChoice choice = ChooseSqlToCCharacterVariant(source, target);
    // The class holds the encoding chosen here, which for a C default target
    // beside a narrow source is the ANSI encoding, not the target metadata's.
    SqlToCConverterSettings settings = MakeSqlToCConverterSettings(source, target);
    settings.TargetEncoding = choice.TargetEncoding;
    switch (choice.Variant)
    {
    case Width1:
        return SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width1>::CreateWithSettings(settings);
    case Width2:
        return SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width2>::CreateWithSettings(settings);
    case Width4:
        return SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width4>::CreateWithSettings(settings);
    // Transcoding lands here, and the default label gives every path a return value.
    default:
        return SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>::CreateWithSettings(settings);
    }
}

} // namespace Support
} // namespace Orvel
