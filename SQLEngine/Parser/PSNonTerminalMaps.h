#pragma once

#include <map>

#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The process-wide maps from a non-terminal type to its enumerator name
// ("PS_NT_SELECT_STATEMENT") and to its SQL text ("SELECT"). A type's entries
// are added, under a lock, at its first lookup; the maps as a whole are
// completed at their first use, and once complete only read.
class PSNonTerminalMaps
{
public:
    // Completes both maps unless they are; cheap once they are.
    static void Initialize();

    // The name or text of a type (its entry, added when absent), null for a
    // type in neither map (123, 131 and values outside 0 to 138).
    static const Support::orvel_wstring* FindName(PSNonTerminalType type);
    static const Support::orvel_wstring* FindText(PSNonTerminalType type);

    static const std::map<PSNonTerminalType, Support::orvel_wstring>& GetNameMap();
    static const std::map<PSNonTerminalType, Support::orvel_wstring>& GetTextMap();
};

} // namespace SQLEngine
} // namespace Orvel
