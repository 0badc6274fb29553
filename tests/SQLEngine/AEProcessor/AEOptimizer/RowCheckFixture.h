#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/AETreeEvaluator.h"
#include "tests/SQLEngine/AEProcessor/AERewriteTestFixture.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// Rewrites of query trees whose rows are held against SQLite: the builder
// rig's tables t, u and w get the same rows here (for the evaluator) and in
// an in-memory SQLite database, with NULLs and rows without partners on
// either side of a join.
class RowCheckFixture : public AERewriteTestFixture
{
protected:
    void SetUp() override
    {
        AERewriteTestFixture::SetUp();
        m_oracle.Execute("CREATE TABLE t (a INTEGER, b VARCHAR(20), c DOUBLE);"
                         "CREATE TABLE u (a INTEGER, d VARCHAR(10));"
                         "CREATE TABLE w (x INTEGER, y INTEGER);");
        for (const auto& table : s_tables)
        {
            for (const auto& row : table.second)
            {
                std::string values;
                for (const std::string& cell : row)
                {
                    values += (values.empty() ? "" : ", ") + SqlText(cell);
                }
                m_oracle.Execute("INSERT INTO " + table.first + " VALUES (" + values + ")");
            }
        }
    }

    using Rows = std::vector<std::vector<std::string>>;

    // The rows of the tree as it stands.
    Rows TreeRows() { return m_evaluator.SortedRows(m_root); }

    // SQLite's rows of the statement, sorted.
    Rows SqliteRows(const char16_t* sql)
    {
        return m_oracle.QuerySorted(Support::orvel_wstring(sql).ToUtf8String());
    }

    // Builds the statement, checks its rows, rewrites it, checks the rows
    // again and gives the rewritten tree's shape.
    template <typename Rewrite> std::string RewriteKeepingRows(const char16_t* sql, Rewrite rewrite)
    {
        Tree(sql);
        RewriteBuiltKeepingRows(sql, rewrite);
        return Shape();
    }

    // The same for the tree Tree built from the SQL text, without the shape.
    template <typename Rewrite> void RewriteBuiltKeepingRows(const char16_t* sql, Rewrite rewrite)
    {
        const Rows expected = SqliteRows(sql);
        EXPECT_EQ(expected, TreeRows()) << "as built";
        rewrite(m_root->GetAsStatement());
        EXPECT_EQ(expected, TreeRows()) << "rewritten: " << Shape();
    }

    static std::string SqlText(const std::string& cell)
    {
        char* end = nullptr;
        std::strtod(cell.c_str(), &end);
        return (("NULL" == cell) || ('\0' == *end)) ? cell : "'" + cell + "'";
    }

    // The rows of t, u and w, NULL as "NULL".
    static inline const std::map<std::string, Rows> s_tables = {
        {"t", {{"1", "x", "1.5"}, {"2", "y", "2.5"}, {"3", "NULL", "3.5"}, {"NULL", "x", "0.5"}, {"4", "z", "NULL"}}},
        {"u", {{"1", "x"}, {"1", "y"}, {"3", "NULL"}, {"5", "x"}, {"NULL", "z"}}},
        {"w", {{"1", "1"}, {"3", "2"}, {"5", "5"}, {"NULL", "3"}, {"2", "NULL"}}},
    };

    static AETreeEvaluator MakeEvaluator()
    {
        AETreeEvaluator evaluator;
        for (const auto& table : s_tables)
        {
            for (const auto& cells : table.second)
            {
                AETreeEvaluator::Row row;
                for (const std::string& cell : cells)
                {
                    row.push_back(("NULL" == cell) ? AETreeEvaluator::Cell() : AETreeEvaluator::Cell(cell));
                }
                evaluator.m_tables[table.first].push_back(row);
            }
        }
        return evaluator;
    }

    SqliteOracle m_oracle;
    AETreeEvaluator m_evaluator = MakeEvaluator();
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
