#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// A token's place in the statement: the columns count bytes of the UTF-8
// text over the whole statement, the lines stay 1. The field names are those
// the generated parser expects of its location type.
struct PSTokenLocation
{
    int32_t first_line = 1;
    int32_t first_column = 1;
    int32_t last_line = 1;
    int32_t last_column = 1;
};

} // namespace SQLEngine
} // namespace Orvel
