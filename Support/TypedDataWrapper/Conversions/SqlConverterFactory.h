#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {

class CDataWrapper;
class IWarningListener;
class SqlCTypeMetadata;
class SqlData;
class SqlTypeMetadata;

// A creator copies what its converter needs from the two metadata objects
// into a new converter owned by the caller; an empty result means the class
// serving the cell is not built.
typedef AutoPtr<ISqlToCConverter> (*SqlToCConverterCreator)(const SqlTypeMetadata& source,
                                                            const SqlCTypeMetadata& target);
typedef AutoPtr<ISqlToSqlConverter> (*SqlToSqlConverterCreator)(const SqlTypeMetadata& source,
                                                                const SqlTypeMetadata& target);
typedef AutoPtr<ICToSqlConverter> (*CToSqlConverterCreator)(const SqlCTypeMetadata& source,
                                                            const SqlTypeMetadata& target);

// Cells of a table indexed by a pair of type ids: cell (s, t) is at s * 79 + t.
constexpr int32_t CONVERTER_TABLE_SIZE = TDW_TYPE_COUNT * TDW_TYPE_COUNT;

// Per cell, one more than the position of its creator in a list of
// creators; 0 for an empty cell.
typedef std::array<uint16_t, CONVERTER_TABLE_SIZE> CreatorCellIndex;

// The index of a list of filled cells (each with its cell Index), built at
// compile time so that the built-in tables are constants: a process neither
// fills them nor writes their pages.
template <typename CELLS> constexpr CreatorCellIndex IndexCreatorCells(const CELLS& cells)
{
    CreatorCellIndex index{};
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        index[static_cast<std::size_t>(cells[i].Index)] = static_cast<uint16_t>(i + 1);
    }
    return index;
}

// A table of creators indexed by a pair of type ids: built-in cells (an
// index into a constant list of creators) under the cells a derived factory
// sets in its own constructor.
template <typename CREATOR> class CreatorTable
{
public:
    CreatorTable() = default;
    CreatorTable(const CreatorCellIndex& index, const CREATOR* creators) : m_index(&index), m_creators(creators) {}

    // The creator of a cell (0 to 6240); null for an empty one.
    CREATOR Get(int32_t cell) const noexcept
    {
        if (!m_set.empty())
        {
            const auto set = m_set.find(cell);
            if (m_set.end() != set)
            {
                return set->second;
            }
        }
        const uint16_t position = (nullptr == m_index) ? 0 : (*m_index)[static_cast<std::size_t>(cell)];
        return (0 == position) ? nullptr : m_creators[position - 1];
    }

    // Sets a cell over the built-in one; null empties it.
    void Set(int32_t cell, CREATOR creator) { m_set[cell] = creator; }

private:
    const CreatorCellIndex* m_index = nullptr;
    const CREATOR* m_creators = nullptr;
    std::map<int32_t, CREATOR> m_set;
};

typedef CreatorTable<SqlToCConverterCreator> SqlToCCreatorTable;
typedef CreatorTable<SqlToSqlConverterCreator> SqlToSqlCreatorTable;
typedef CreatorTable<CToSqlConverterCreator> CToSqlCreatorTable;

// Chooses and creates the converter for a pair of types: SQL value to
// application buffer, application buffer to SQL value, SQL value to SQL
// value. Three tables of creators indexed by the pair of type ids answer; the
// hooks come first, so that a data store deriving from the factory can supply
// converters of its own. Built once at start-up; read-only afterwards, so
// lookups take no lock.
class SqlConverterFactory
{
public:
    // Fills the SQL-to-C, SQL-to-SQL and C-to-SQL tables in that order.
    SqlConverterFactory();
    virtual ~SqlConverterFactory();

    SqlConverterFactory(const SqlConverterFactory&) = delete;
    SqlConverterFactory& operator=(const SqlConverterFactory&) = delete;

    // Hooks for a data store's custom C types (ODBC C type codes from 0x4000
    // up) and custom converters. The defaults decline (false, empty); an empty
    // converter sends the lookup to the table.
    virtual bool IsCustomCToSqlConversionSupported(int16_t customCType);
    virtual bool IsCustomSqlToCConversionSupported(int32_t sourceSqlTypeId, int16_t customCType);
    virtual AutoPtr<ISqlToCConverter> CreateCustomSqlToCConverter(SqlData& source, CDataWrapper& target,
                                                                  IWarningListener* listener);
    virtual AutoPtr<ICToSqlConverter> CreateCustomCToSqlConverter(CDataWrapper& source, SqlData& target,
                                                                  IWarningListener* listener);
    virtual AutoPtr<ISqlToSqlConverter> CreateCustomSqlToSqlConverter(SqlData& source, SqlData& target,
                                                                      IWarningListener* listener);

    // The converter of the pair, owned by the caller. A C default type is
    // looked up as the default C type of the SQL side, while the creator gets
    // the metadata as passed. A pair without a built converter raises
    // InvalidTypeConversionException "DataConvAlgorithmNotSupported" with the
    // two type names (a C default type named as the default). The listener
    // goes to the hook only.
    AutoPtr<ISqlToCConverter> CreateSqlToCConverter(SqlData& source, CDataWrapper& target,
                                                    IWarningListener* listener);
    AutoPtr<ICToSqlConverter> CreateCToSqlConverter(CDataWrapper& source, SqlData& target,
                                                    IWarningListener* listener);
    AutoPtr<ISqlToSqlConverter> CreateSqlToSqlConverter(SqlData& source, SqlData& target,
                                                        IWarningListener* listener);

    // The cells as they stand, for the ODBC layer's conversion-support tests:
    // null for an empty cell and for ids outside 0..78.
    SqlToCConverterCreator GetSqlToCCreator(int32_t sourceSqlTypeId, int32_t targetCTypeId) const noexcept;
    SqlToSqlConverterCreator GetSqlToSqlCreator(int32_t sourceSqlTypeId,
                                                int32_t targetSqlTypeId) const noexcept;
    CToSqlConverterCreator GetCToSqlCreator(int32_t sourceCTypeId, int32_t targetSqlTypeId) const noexcept;

    // The installed instance; a default one until start-up installs one.
    static SqlConverterFactory* GetInstance();
    // Installs an instance (start-up only, under the start-up lock), deleting
    // the one installed before; null goes back to the default.
    static void SetInstance(AutoPtr<SqlConverterFactory> instance);

protected:
    // Given their built-in cells by the constructor. A derived factory may
    // set cells in its own constructor; nothing changes them once the
    // factory is installed.
    SqlToCCreatorTable m_sqlToCTable;
    SqlToSqlCreatorTable m_sqlToSqlTable;
    CToSqlCreatorTable m_cToSqlTable;

private:
    // The table fillers give each table the cells of the conversions that
    // exist; each lives in a source file of its own.
    static void InitSqlToCTable(SqlToCCreatorTable& table);
    static void InitSqlToSqlTable(SqlToSqlCreatorTable& table);
    static void InitCToSqlTable(CToSqlCreatorTable& table);
};

} // namespace Support
} // namespace Orvel
