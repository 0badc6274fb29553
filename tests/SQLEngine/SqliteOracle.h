#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace Orvel {
namespace SQLEngine {
namespace Test {

// An in-memory SQLite database: the reference that engine results are held
// against where both define the result. Cells come back as SQLite's text
// forms, NULL as "NULL"; a statement SQLite refuses fails the running test.
class SqliteOracle
{
public:
    using Rows = std::vector<std::vector<std::string>>;

    SqliteOracle();
    ~SqliteOracle();

    SqliteOracle(const SqliteOracle&) = delete;
    SqliteOracle& operator=(const SqliteOracle&) = delete;

    // Runs one or more statements that return no rows (DDL, INSERT ...).
    void Execute(const std::string& sql);

    // The rows of a query in the order SQLite returns them.
    Rows Query(const std::string& sql);

    // The rows sorted, for results whose order SQL leaves open.
    Rows QuerySorted(const std::string& sql);

    sqlite3* GetHandle() const { return m_database; }

private:
    sqlite3* m_database = nullptr;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
