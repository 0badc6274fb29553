#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// A token's place in the statement: the columns count bytes of the UTF-8
// text over the whole statement, the lines stay 1. The field names are those
// the generated parser expects of its location type. Trivial, so that the
// parser's location stack is not filled at every parse: the lexer and the
// parser's initial location set every field.
struct PSTokenLocation
{
    int32_t first_line;
    int32_t first_column;
    int32_t last_line;
    int32_t last_column;
};

} // namespace SQLEngine
} // namespace Orvel
