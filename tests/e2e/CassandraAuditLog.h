#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// The keyspace whose queries the plain test node audits into its log.
constexpr const char* AUDITED_KEYSPACE = "orvel_sql_e2e";

// The CQL texts the node's audit log recorded for AUDITED_KEYSPACE from an
// offset of its log file on.
class AuditLog
{
public:
    AuditLog()
    {
        const char* path = getenv("ORVEL_TEST_CASSANDRA_PLAIN_LOG");
        m_path = (nullptr == path) ? std::string() : std::string(path);
    }

    const std::string& Path() const { return m_path; }

    // The size of the log now: later calls read what follows.
    void Mark()
    {
        std::ifstream file(m_path, std::ios::binary | std::ios::ate);
        m_offset = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    }

    // The operations recorded since Mark(); waits a little for the entry of
    // the last request, which the node may write after it answered.
    std::vector<std::string> OperationsSinceMark(const std::string& table) const
    {
        std::vector<std::string> operations;
        for (int attempt = 0; (attempt < 50) && operations.empty(); ++attempt)
        {
            if (0 != attempt)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            std::ifstream file(m_path, std::ios::binary);
            file.seekg(m_offset);
            std::string line;
            while (std::getline(file, line))
            {
                const size_t operation = line.find("|operation:");
                if ((std::string::npos !=
                     line.find("|ks:" + std::string(AUDITED_KEYSPACE) + "|scope:" + table + "|")) &&
                    (std::string::npos != operation))
                {
                    operations.push_back(line.substr(operation + 11));
                }
            }
        }
        return operations;
    }

    // The SELECTs the table received since Mark().
    int ScansSinceMark(const std::string& table) const
    {
        int scans = 0;
        for (const std::string& operation : OperationsSinceMark(table))
        {
            scans += (0 == operation.rfind("SELECT", 0)) ? 1 : 0;
        }
        return scans;
    }

private:
    std::string m_path;
    std::streamoff m_offset = 0;
};

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
