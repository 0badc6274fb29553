#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace DSI {

// Integer cells of catalog results (type codes, counts, flags), written into
// and read from holders of the integer and bit types by the holder's type.
class DSIMetadataCellValue
{
public:
    // Writes the value in the width of the holder's type and clears its NULL
    // mark. Returns false (nothing more of the cell remains). A value outside
    // the range of the holder's type throws DSIException
    // "MetadataValueOutOfRange" rather than wrap; a holder of another type is
    // left NULL.
    static bool WriteInteger(int64_t value, Support::SqlData* data);

    // Makes the cell NULL; returns false (nothing more of it remains).
    static bool WriteNull(Support::SqlData* data);

    // A size or count for a 32-bit cell: a larger one reads as the largest,
    // never wrapped.
    static int64_t ClampToInt32(uint64_t value);

    // The value of a non-NULL integer or bit holder; 0 for a NULL holder or
    // one of another type.
    static int64_t ReadInteger(const Support::SqlData* data);
};

} // namespace DSI
} // namespace Orvel
