/*
 * Runs a shell command through a pipe and gathers what it prints into a string, answering empty
 * text and status -1 if the pipe cannot be opened.
 */
#include "tests/TestPaths/TestCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace Orvel {
namespace Test {

std::string RunCommand(const std::string& command, int* exitStatus)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (nullptr == pipe)
    {
        if (nullptr != exitStatus)
        {
            *exitStatus = -1;
        }
        return output;
    }
    char buffer[4096];
    size_t read = 0;
    while (0 < (read = fread(buffer, 1, sizeof(buffer), pipe)))
    {
        output.append(buffer, read);
    }
    // pclose closes the stream, so the output must be read to its end first.
    const int status = pclose(pipe);
    if (nullptr != exitStatus)
    {
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return output;
}

} // namespace Test
} // namespace Orvel
