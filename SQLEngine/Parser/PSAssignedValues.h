#pragma once

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class PSParseResult;

// The values an INSERT's VALUES rows or an UPDATE's SET clauses assign, as
// the parse tree holds them.
class PSAssignedValues
{
public:
    // Puts NULL in place of every value the statement assigns to the column
    // (named as the statement names it, else in any case): in each VALUES
    // row under an INSERT's column list, or in the SET clause. True when a
    // value other than NULL was replaced.
    static bool SetNullForColumn(PSParseResult& parsed, const Support::orvel_wstring& column);
    // The same for every assigned value that calls the function (any case).
    static bool SetNullWhereCalled(PSParseResult& parsed, const Support::orvel_wstring& function);
};

} // namespace SQLEngine
} // namespace Orvel
