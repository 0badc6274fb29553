#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

namespace Orvel {
namespace DSI {
class IConnection;
} // namespace DSI

namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

// Makes the block converter of a (SQL type, C type) pair. A connection owns
// one, made on first request. A cell converts each value as the row
// converter of the same pair does; the frequent copies and text classes run
// their conversion inline in the row loop, the other cells call the row
// converter once per value.
class SqlToCBulkConverterFactory
{
public:
    // The connection is only handed on; it may be null.
    explicit SqlToCBulkConverterFactory(DSI::IConnection* connection) noexcept : m_connection(connection) {}
    virtual ~SqlToCBulkConverterFactory() {}

    SqlToCBulkConverterFactory(const SqlToCBulkConverterFactory&) = delete;
    SqlToCBulkConverterFactory& operator=(const SqlToCBulkConverterFactory&) = delete;

    // The converter of the pair, owned by the caller; empty when the pair has
    // none. A C default target stands for the SQL type's default C type.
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
