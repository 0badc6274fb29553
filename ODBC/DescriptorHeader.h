#pragma once

#include <cstdint>

namespace Orvel {
namespace ODBC {

// The header fields every descriptor kind keeps. Which of them a kind
// exposes is the kind's business; this only stores and reads them.
class DescriptorHeader
{
public:
    explicit DescriptorHeader(int16_t allocType) : m_allocType(allocType) {}

    // Stores a header field: ARRAY_SIZE and BIND_TYPE read 64 bits from the
    // value, COUNT 16 bits; the three pointer fields store the value pointer
    // itself. ALLOC_TYPE throws ODBCInternalException
    // "CannotSetDescAllocType", other identifiers "InvalidDescFieldIdent".
    void SetField(int16_t fieldId, const void* value);
    // Writes a header field (8 bytes for pointers and 64-bit fields, 2 for
    // COUNT and ALLOC_TYPE) and its length; null outputs are skipped. Other
    // identifiers throw ODBCInternalException "InvalidDescFieldIdent".
    void GetField(int16_t fieldId, void* value, int32_t* length) const;

    // Rows and parameter sets are counted and addressed in 32 bits further
    // on: an array size above 2^31 - 1 could never be bound, and raises
    // ErrorException HY024 "InvalidAttrVal".
    static void CheckArraySize(uint64_t arraySize);

    int16_t m_allocType;
    void* m_arrayStatusPtr = nullptr;
    // Never negative when it sizes a record vector: the writers refuse that.
    int16_t m_count = 0;
    uint64_t m_arraySize = 1;
    void* m_bindOffsetPtr = nullptr;
    uint64_t m_bindType = 0;
    void* m_rowsProcessedPtr = nullptr;
};

} // namespace ODBC
} // namespace Orvel
