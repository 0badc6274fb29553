/*
 * Runs SQL on a private in-memory SQLite database and returns the rows as text. The constructor
 * opens the database and the destructor closes it, so tables made through Execute last as long as
 * the object. Failures are recorded with ADD_FAILURE, which marks the test as failed but lets it
 * run on.
 */
#include "SqliteOracle.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace Orvel {
namespace SQLEngine {
namespace Test {

SqliteOracle::SqliteOracle()
{
    if (SQLITE_OK != sqlite3_open(":memory:", &m_database))
    {
        ADD_FAILURE() << "sqlite3_open: " << sqlite3_errmsg(m_database);
    }
}

SqliteOracle::~SqliteOracle()
{
    // SQLite refuses to close a connection that still has open statements, so Query finalizes its
    // own before it returns.
    sqlite3_close(m_database);
}

void SqliteOracle::Execute(const std::string& sql)
{
    char* error = nullptr;
    if (SQLITE_OK != sqlite3_exec(m_database, sql.c_str(), nullptr, nullptr, &error))
    {
        ADD_FAILURE() << "SQLite refused \"" << sql << "\": " << (error ? error : "");
    }
    // SQLite allocates the message, so it is freed here; freeing null does nothing.
    sqlite3_free(error);
}

SqliteOracle::Rows SqliteOracle::Query(const std::string& sql)
{
    Rows rows;
    sqlite3_stmt* statement = nullptr;
    if (SQLITE_OK != sqlite3_prepare_v2(m_database, sql.c_str(), -1, &statement, nullptr))
    {
        ADD_FAILURE() << "SQLite refused \"" << sql << "\": " << sqlite3_errmsg(m_database);
        // A failed prepare leaves statement null, so there is nothing to finalize.
        return rows;
    }
    const int columns = sqlite3_column_count(statement);
    int step;
    while (SQLITE_ROW == (step = sqlite3_step(statement)))
    {
        std::vector<std::string> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
        {
            // SQLite owns this text and may drop it at the next step, so it is copied into the
            // row. A null pointer stands for SQL NULL.
            const unsigned char* text = sqlite3_column_text(statement, i);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error; rows read before it are still returned.
    if (SQLITE_DONE != step)
    {
        ADD_FAILURE() << "SQLite failed \"" << sql << "\": " << sqlite3_errmsg(m_database);
    }
    sqlite3_finalize(statement);
    return rows;
}

SqliteOracle::Rows SqliteOracle::QuerySorted(const std::string& sql)
{
    Rows rows = Query(sql);
    // Cells compare as text, so "10" sorts before "9"; expected rows must follow the same order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
