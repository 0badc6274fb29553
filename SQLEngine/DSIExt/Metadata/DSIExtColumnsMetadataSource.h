#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace DSI {
class IColumn;
class IColumns;
} // namespace DSI

namespace SQLEngine {

class DSIExtSqlDataEngine;

// SQLColumns: the columns of every table the metadata helper names that
// passes the restrictions, read from the table opened through the data
// engine. A table that is not found or not supported (the data engine's
// IsTableNotFoundError) is left out without a diagnostic; other errors of
// opening propagate.
class DSIExtColumnsMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // SEInvalidArgumentException without a metadata helper or data engine.
    DSIExtColumnsMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                Support::AutoPtr<DSIExtMetadataHelper> metadataHelper,
                                DSIExtSqlDataEngine* dataEngine);
    ~DSIExtColumnsMetadataSource() override;

    // Releases the open table.
    void CloseCursor() override;
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    bool Move(int32_t direction, int64_t offset) override;

    // DATA_TYPE, TYPE_NAME, COLUMN_SIZE, BUFFER_LENGTH and DECIMAL_DIGITS of
    // a column, as SQLColumns gives them (SQLSpecialColumns shares them).
    static bool WriteTypeCell(DSI::DSIMetadataColumnTag columnTag, DSI::IColumn* column, Support::SqlData* data,
                              int64_t offset, int64_t maxSize);

    // The octet length of character or binary data of the size (characters
    // or bytes): the most bytes it takes in its default C type. At most the
    // 32-bit maximum.
    static int64_t GetOctetLength(const Support::SqlTypeMetadata* metadata, uint64_t size);
    // BUFFER_LENGTH: the octet length for character and binary data, the
    // type's octet length for any other.
    static int64_t GetBufferLength(const Support::SqlTypeMetadata* metadata, uint64_t size);

    // NULLABLE of a nullability: 0 no NULLs, 1 nullable, 2 for any other
    // (unknown).
    static int32_t GetNullableCode(int32_t nullable);
    // IS_NULLABLE of a NULLABLE code: "YES", "NO", or the empty string when
    // unknown.
    static bool WriteIsNullable(int32_t nullableCode, Support::SqlData* data, int64_t offset, int64_t maxSize);

private:
    DSI::IColumn* GetCurrentColumn();

    Support::SharedPtr<DSIExtResultSet> m_table;
    DSI::IColumns* m_columns = nullptr;
    int32_t m_columnIndex = -1;
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Orvel
