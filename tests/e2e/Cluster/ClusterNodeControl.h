#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// The items of a comma-separated list (ORVEL_TEST_CASSANDRA_CLUSTER and
// _CLUSTER_NODES); none for NULL.
inline std::vector<std::string> SplitList(const char* text)
{
    std::vector<std::string> items;
    std::string rest = (nullptr == text) ? "" : text;
    while (!rest.empty())
    {
        const size_t comma = rest.find(',');
        items.push_back(rest.substr(0, comma));
        rest = (std::string::npos == comma) ? std::string() : rest.substr(comma + 1);
    }
    return items;
}

// scripts/cassandra ACTION NAME; its exit status (-1 without the script).
inline int ControlNode(const std::string& action, const std::string& name)
{
    const char* script = std::getenv("ORVEL_TEST_CASSANDRA_SCRIPT");
    if ((nullptr == script) || ('\0' == *script))
    {
        return -1;
    }
    return std::system(("'" + std::string(script) + "' " + action + " " + name).c_str());
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
