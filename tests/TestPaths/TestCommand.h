#pragma once

#include <string>

namespace Orvel {
namespace Test {

// Runs a shell command (the private registration is in the environment);
// answers its standard output and error, and its exit status where asked
// (-1 when it did not exit normally).
std::string RunCommand(const std::string& command, int* exitStatus = nullptr);

} // namespace Test
} // namespace Orvel
