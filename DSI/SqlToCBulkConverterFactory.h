#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {
class IBulkConversionListener;
} // namespace Support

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

    // Converts the rows of a block (the data store's layout) into target
    // elements of elementLength bytes, stride bytes apart, and writes each
    // row's source length (the smallest signed 64-bit value for NULL) into
    // sourceLengths, lengthStride bytes apart; advances the listener's row
    // counter once per row and posts its results there. Returns the rows
    // converted.
    virtual int64_t Convert(const void* block, void* target, int64_t elementLength, int64_t stride,
                            int64_t* sourceLengths, int64_t lengthStride,
                            Support::IBulkConversionListener* listener) = 0;
};

} // namespace DSI
} // namespace Orvel
