#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// The class of a parse node.
enum PSParseNodeType : int32_t
{
    PS_DT_NONTERMINAL = 0,
    PS_DT_IDENTIFIER = 1,
    PS_DT_NULL = 2,
    PS_DT_FLAG = 3,
    PS_DT_SCALARORAGGRFN = 4,
    PS_DT_LITERAL = 5,
    PS_DT_PARAMETER = 6,
    PS_DT_INTERVAL_LITERAL = 7,
    PS_DT_INTERVAL_DATATYPE = 8,
};

} // namespace SQLEngine
} // namespace Orvel
