#pragma once

#include <string>

namespace Orvel {
namespace Test {

// Where the tests find the tree and the build's products. Only this library's
// one source knows the absolute paths, so that every other object of the tests
// is the same in any checkout and comes from the compiler cache.

// The repository root, without a trailing "/".
const std::string& SourceDirectory();

// A file of the tree, by its path from the root ("tests/Support/data.tsv").
std::string SourcePath(const std::string& fromRoot);

// The build's library folder (the driver and the message files), with a
// trailing "/".
const std::string& LibraryDirectory();

// The driver library loaded by the Driver Manager.
const std::string& CassandraDriverPath();

// The test data store's driver library.
const std::string& TestDriverPath();

} // namespace Test
} // namespace Orvel
