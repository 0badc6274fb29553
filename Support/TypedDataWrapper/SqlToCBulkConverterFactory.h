#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace DSI {
class IConnection;
} // namespace DSI

namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

// A cell's creator: a block converter class's static Create.
typedef AutoPtr<SqlToCBulkConverter> (*SqlToCBulkConverterCreator)(DSI::IConnection* connection,
                                                                   const SqlTypeMetadata& source,
                                                                   const SqlCTypeMetadata& target);

// The cells of the block converters' table: [SQL type id][C type id], ids
// 0 to 79; only SQL rows 39 to 79 and C columns 0 to 37 are ever filled.
constexpr int32_t BULK_TABLE_WIDTH = 80;

// The creator of a filled cell (the 884 cells of the SQL-to-C converters but
// the C_LONG cells of CHAR, VARCHAR, NUMERIC and DECIMAL); null for any other
// pair, ids outside the table included. The table is a constant.
SqlToCBulkConverterCreator FindSqlToCBulkCreator(int32_t sqlTypeId, int32_t cTypeId) noexcept;

// Makes the block converter of a (SQL type, C type) pair. A connection owns
// one, made on first request. Each filled cell holds the creator of its
// class, which converts each value as the row converter of the same class
// does, apart from the capacity, length slot and target rules of the block
// path (SqlToCBulkTraits).
class SqlToCBulkConverterFactory
{
public:
    // The connection is only handed on to the creators; it may be null.
    explicit SqlToCBulkConverterFactory(DSI::IConnection* connection) noexcept;
    virtual ~SqlToCBulkConverterFactory() {}

    SqlToCBulkConverterFactory(const SqlToCBulkConverterFactory&) = delete;
    SqlToCBulkConverterFactory& operator=(const SqlToCBulkConverterFactory&) = delete;

    // The converter of the pair, owned by the caller; empty when the cell is
    // empty. A C default target stands for the SQL type's default C type
    // (the creator still gets the target description as passed).
    virtual AutoPtr<SqlToCBulkConverter> CreateConverter(const SqlTypeMetadata& source,
                                                         const SqlCTypeMetadata& target);

    // Whether the table has a cell for the pair (ids as TDWType values).
    static bool HasCell(int32_t sqlTypeId, int32_t cTypeId) noexcept;

    DSI::IConnection* GetConnection() const noexcept { return m_connection; }

private:
    DSI::IConnection* m_connection;
};

} // namespace Support
} // namespace Orvel
