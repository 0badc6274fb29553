#pragma once

#include <string>

namespace Orvel {
namespace SQLEngine {
namespace Test {

// The tree log text of an AE tree ("AETree.log": one node a line, four blanks
// a level) in one line, for tests of rewrites:
//   Query(Project(Select(Cross(t, u), (t.a = u.a AND t.c > 1))))
// Tables show their correlation or table name, columns "table.column",
// literals their text (character ones quoted), one-element value lists their
// element; a projection shows its operand only. Other nodes show their name
// without "AE" and, in parentheses, their children.
std::string TreeShape(const std::string& logText);

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
