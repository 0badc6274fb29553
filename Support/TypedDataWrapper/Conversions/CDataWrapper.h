#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

namespace Orvel {
namespace Support {

// One application buffer for one value: its C type, where the bytes go and
// how many fit, and the two outputs of a SQL-to-C conversion besides the
// bytes (the value's length and whether it was NULL). The ODBC layer fills it
// before each conversion; a plain class, used by one thread at a time.
class CDataWrapper
{
public:
    // The metadata comes from the process-wide C type-metadata factory.
    explicit CDataWrapper(int16_t cType);

    CDataWrapper(const CDataWrapper&) = delete;
    CDataWrapper& operator=(const CDataWrapper&) = delete;

    // Clears the per-value fields; keeps the metadata object (back to its
    // defaults) when the C type is the same, else makes a new one.
    // BufferLength is left as it was.
    void Reset(int16_t cType);

    // The value's address: Data + DataOffset; null when there is no buffer.
    void* GetTargetAddress() const noexcept
    {
        return (HasBuffer && nullptr != Data) ? static_cast<char*>(Data) + DataOffset : nullptr;
    }

    AutoPtr<SqlCTypeMetadata> Metadata;
    // Start of the application's buffer (for a bound column, of the bound array).
    void* Data;
    // Bytes available in the target (for a parameter: the value's length).
    int64_t BufferLength;
    // Bytes from Data to this value (row or bind offset).
    int64_t DataOffset;
    // Full length of the converted value in bytes, for the length buffer.
    int64_t OutputLength;
    // Set by a SQL-to-C conversion when the source was NULL.
    bool IsNull;
    // When false a SQL-to-C conversion writes no bytes, only the two outputs.
    bool HasBuffer;
};

} // namespace Support
} // namespace Orvel
