#include "CassandraODBC/DataEngine/WriteBatchSize.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

// Measured against the sizes the node reports for batches: a row of one
// partition costs about 54 bytes beside its cells, a cell 16 beside its
// value, a list element about 37 (its path is a time UUID), less its four
// length bytes counted with the value.
constexpr uint64_t ROW_BYTES = 64;
constexpr uint64_t CELL_BYTES = 16;
constexpr uint64_t ELEMENT_BYTES = 36;

} // namespace

uint64_t BoundWriteSize(const CassStatement* statement, const std::vector<BoundKind>& kinds)
{
    uint64_t bytes = ROW_BYTES;
    for (size_t index = 0; index < kinds.size(); ++index)
    {
        const cass_byte_t* value = nullptr;
        cass_int32_t size = -2;
        const bool isBound = (CASS_OK == cass_statement_get_bound_bytes(statement, index, &value, &size)) &&
                             (size >= 0);
        bytes += (BoundKind::KEY == kinds[index]) ? 0 : CELL_BYTES;
        if (!isBound)
        {
            continue;
        }
        bytes += static_cast<uint64_t>(size);
        if ((BoundKind::COLLECTION == kinds[index]) && (size >= 4))
        {
            const uint32_t count = (static_cast<uint32_t>(value[0]) << 24) | (static_cast<uint32_t>(value[1]) << 16) |
                                   (static_cast<uint32_t>(value[2]) << 8) | static_cast<uint32_t>(value[3]);
            bytes += ELEMENT_BYTES * count;
        }
    }
    return bytes;
}

BoundKind KindOfColumn(bool isKey, int32_t valueType) noexcept
{
    if (isKey)
    {
        return BoundKind::KEY;
    }
    const bool isCollection = (CASS_VALUE_TYPE_LIST == valueType) || (CASS_VALUE_TYPE_SET == valueType) ||
                              (CASS_VALUE_TYPE_MAP == valueType);
    return isCollection ? BoundKind::COLLECTION : BoundKind::CELL;
}

} // namespace CassandraODBC
} // namespace Orvel
