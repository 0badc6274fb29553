#pragma once

#include "SQLEngine/Executor/ETree/Value/ETLiteral.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

// The execution literal of an AE literal's text, parsed once into its type's
// value: character text as it stands, the numbers, datetimes, intervals (with
// the type's leading and fractional precision) and GUIDs as fixed values,
// binary text (0x and digits) as its bytes. None for another type (bit) or
// other binary text.
// Text the type's parser refuses raises that parser's error.
Support::AutoPtr<ETLiteral> MakeLiteralNode(const Support::orvel_wstring& text,
                                            const Support::SqlTypeMetadata& metadata);

} // namespace SQLEngine
} // namespace Orvel
