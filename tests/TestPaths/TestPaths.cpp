/*
 * Turns path macros into function-local static strings, built on first call, so that the returned
 * references stay valid until program exit.
 */
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace Test {

const std::string& SourceDirectory()
{
    static const std::string directory = ORVEL_TEST_SOURCE_DIR;
    return directory;
}

std::string SourcePath(const std::string& fromRoot)
{
    return SourceDirectory() + "/" + fromRoot;
}

const std::string& LibraryDirectory()
{
    // Adjacent literals join at compile time, so the macro must expand to a string literal.
    static const std::string directory = ORVEL_TEST_LIBRARY_DIR "/";
    return directory;
}

const std::string& CassandraDriverPath()
{
    static const std::string path = ORVEL_TEST_CASSANDRA_DRIVER;
    return path;
}

const std::string& TestDriverPath()
{
    static const std::string path = ORVEL_TEST_TEST_DRIVER;
    return path;
}

} // namespace Test
} // namespace Orvel
