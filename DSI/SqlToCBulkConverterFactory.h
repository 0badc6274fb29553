#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {

class IConnection;
class ISqlToCBulkConverter;

// Makes the block converters that fill whole bound columns per call. No
// block converter exists yet: every request answers none, so callers take
// the row-by-row path.
class SqlToCBulkConverterFactory
{
public:
    explicit SqlToCBulkConverterFactory(IConnection* connection) : m_connection(connection) {}
    virtual ~SqlToCBulkConverterFactory() {}

    SqlToCBulkConverterFactory(const SqlToCBulkConverterFactory&) = delete;
    SqlToCBulkConverterFactory& operator=(const SqlToCBulkConverterFactory&) = delete;

    // A converter from the SQL type to the C type, or null when there is none.
    virtual Support::AutoPtr<ISqlToCBulkConverter> CreateConverter(int16_t sqlType, int16_t cType);

    IConnection* GetConnection() const noexcept { return m_connection; }

private:
    IConnection* m_connection;
};

// A converter of one bound column; made by the factory above.
class ISqlToCBulkConverter
{
public:
    virtual ~ISqlToCBulkConverter() {}
};

} // namespace DSI
} // namespace Orvel
