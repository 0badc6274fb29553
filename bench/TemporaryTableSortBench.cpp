// Sorting 1,000,000 rows of (BIGINT, DOUBLE, VARCHAR(20)) by each column
// through the engine's sorted temporary table: with room to stay in memory
// (against std::stable_sort of the same rows) and with a memory limit of a
// tenth of the data, so that it spills to swap files (against SQLite's ORDER
// BY in an in-memory database). Each variant runs in a process of its own,
// so that its peak resident size is its own; the memory manager's high-water
// mark is compared with its limit.
//
// Usage: TemporaryTableSortBench [rows]

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "bench/ProcessBench.h"

using namespace Orvel;
using ProcessBench::Check;
using ProcessBench::InChild;
using ProcessBench::MakeColumn;
using ProcessBench::PeakResidentMiB;

namespace {

// The unsorted input. Field order matches columns 0, 1 and 2 of the tables, which is also how the
// column argument of the Run functions picks the sort key.
struct Row
{
    int64_t m_integer;
    double m_real;
    std::string m_text;
};

// The execution tree's sort: 64 KiB blocks, 256 resident blocks.
constexpr uint64_t BLOCK_SIZE = 65536;
// At BLOCK_SIZE this amounts to 16 MiB of resident blocks.
constexpr uint64_t RESIDENT_LIMIT = 256;
// Bytes of one stored row with its offset-table entry: 16 + 16 + 88 + 8.
constexpr uint64_t STORED_ROW_BYTES = 128;

// A fixed seed gives each process the same rows for the same count, so the variants sort equal
// data.
std::vector<Row> MakeRows(size_t count)
{
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> reals(-1e9, 1e9);
    std::vector<Row> rows(count);
    for (Row& row : rows)
    {
        // Uses all 64 bits, so about half of the keys are negative and duplicates are very
        // unlikely.
        row.m_integer = static_cast<int64_t>(random());
        row.m_real = reals(random);
        const size_t length = 1 + random() % 20;
        row.m_text.resize(length);
        for (char& c : row.m_text)
        {
            c = static_cast<char>('a' + random() % 26);
        }
    }
    return rows;
}

// Wall-clock time from a clock that never runs backwards. Unlike CPU time it includes waiting,
// such as for swap file access.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fills, sorts and reads the table; prints the times and the memory figures.
void RunSortedTable(const char* variant, uint16_t column, uint64_t limit, size_t count)
{
    const std::vector<Row> rows = MakeRows(count);
    // A manager local to this run, passed to both the table info and the table. It is declared
    // before the table so that it is destroyed after it.
    DSI::MemoryManager manager(limit, 100, DSI::MEMORY_STRATEGY_UNCAPPED);
    DSI::DSIResultSetColumns columns;
    columns.AddColumn(MakeColumn(-5, 0));
    columns.AddColumn(MakeColumn(8, 0));
    columns.AddColumn(MakeColumn(12, 20));
    std::atomic<bool> cancel{false};
    SQLEngine::ETSortedTemporaryTable table({{column, true}},
                                           new SQLEngine::ETTemporaryTableInfo(&columns, nullptr, false, &manager),
                                           nullptr, BLOCK_SIZE, RESIDENT_LIMIT, &cancel, nullptr, 1, &manager);
    table.SetMoveMode(SQLEngine::ETSortedTemporaryTable::MOVE_MODE_SORTED);
    Support::SqlDataFactory* factory = Support::SqlDataFactory::GetInstance();
    // One holder per column serves every row, first for writing and later for reading, so a
    // holder's content is valid only until the next row.
    Support::AutoPtr<Support::SqlData> integer = factory->MakeNewSqlData(columns.GetColumn(0)->GetMetadata());
    Support::AutoPtr<Support::SqlData> real = factory->MakeNewSqlData(columns.GetColumn(1)->GetMetadata());
    Support::AutoPtr<Support::SqlData> text = factory->MakeNewSqlData(columns.GetColumn(2)->GetMetadata());

    auto start = std::chrono::steady_clock::now();
    for (const Row& row : rows)
    {
        // The row has to be appended first; the WriteData calls that follow fill its columns one
        // by one.
        table.AppendRow(true);
        std::memcpy(integer->GetBuffer(), &row.m_integer, sizeof(row.m_integer));
        table.WriteData(0, integer.Get(), 0);
        std::memcpy(real->GetBuffer(), &row.m_real, sizeof(row.m_real));
        table.WriteData(1, real.Get(), 0);
        // The holder still has the previous row's length, so it is set for each row. At most 20
        // bytes are copied, the declared length of the column.
        text->SetLength(static_cast<uint32_t>(row.m_text.size()));
        std::memcpy(text->GetBuffer(), row.m_text.data(), row.m_text.size());
        table.WriteData(2, text.Get(), 0);
    }
    const double fill = Seconds(start);
    start = std::chrono::steady_clock::now();
    // Runs after the last row is written and before the first Move, and is timed apart from both.
    table.Sort();
    const double sort = Seconds(start);
    start = std::chrono::steady_clock::now();
    size_t read = 0;
    // The smallest possible value, so that the first row always passes the order check.
    int64_t previous = INT64_MIN;
    bool isOrdered = true;
    while (table.Move(SQLEngine::TemporaryTable::DIRECTION_NEXT, 0))
    {
        table.RetrieveData(0, integer.Get(), 0, -1);
        table.RetrieveData(1, real.Get(), 0, -1);
        table.RetrieveData(2, text.Get(), 0, -1);
        // Only the integer column is checked. For columns 1 and 2 the flag keeps its initial true,
        // so the absence of the NOT ORDERED mark says nothing about them.
        if (0 == column)
        {
            int64_t value = 0;
            std::memcpy(&value, integer->GetBuffer(), sizeof(value));
            // Equal neighbours are accepted, and once a pair is out of order the flag stays false
            // for the rest of the rows.
            isOrdered = isOrdered && (previous <= value);
            previous = value;
        }
        ++read;
    }
    const double readTime = Seconds(start);
    // Takes the block size from the table's own layout instead of BLOCK_SIZE, so the distance from
    // the limit is expressed in the blocks this table really uses.
    const uint64_t blockCharge = table.GetStore().GetLayout().m_blockSize + DSI::MemoryManager::BLOCK_OVERHEAD;
    std::printf("%-9s column %u  fill %.3f s  sort %.3f s  read %.3f s  sort+read %.3f s  rows %zu%s  "
                "peak %.1f MiB  limit %.1f MiB  peak-limit %+.1f blocks  rss %ld MiB\n",
                variant, column, fill, sort, readTime, sort + readTime, read, isOrdered ? "" : " (NOT ORDERED)",
                manager.GetPeakUsed() / 1048576.0, limit / 1048576.0,
                (static_cast<double>(manager.GetPeakUsed()) - static_cast<double>(limit)) / blockCharge,
                PeakResidentMiB());
}

// The baseline without the engine: it moves whole Row objects inside the vector and stops the
// clock when they are sorted, with no fill or read phase. Its time therefore compares best with
// the table's sort figure.
void RunStableSort(uint16_t column, size_t count)
{
    std::vector<Row> rows = MakeRows(count);
    const auto start = std::chrono::steady_clock::now();
    switch (column)
    {
        case 0:
            std::stable_sort(rows.begin(), rows.end(),
                             [](const Row& l, const Row& r) { return l.m_integer < r.m_integer; });
            break;
        case 1:
            std::stable_sort(rows.begin(), rows.end(), [](const Row& l, const Row& r) { return l.m_real < r.m_real; });
            break;
        default:
            std::stable_sort(rows.begin(), rows.end(), [](const Row& l, const Row& r) { return l.m_text < r.m_text; });
            break;
    }
    std::printf("stable   column %u  sort %.3f s  rss %ld MiB\n", column, Seconds(start), PeakResidentMiB());
}

void RunSqlite(uint16_t column, size_t count)
{
    const std::vector<Row> rows = MakeRows(count);
    sqlite3* db = nullptr;
    Check(sqlite3_open(":memory:", &db), db);
    Check(sqlite3_exec(db, "CREATE TABLE t(i INTEGER, d REAL, s TEXT); BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr), db);
    for (const Row& row : rows)
    {
        sqlite3_bind_int64(insert, 1, row.m_integer);
        sqlite3_bind_double(insert, 2, row.m_real);
        // The text is bound without a copy; the string stays valid because rows outlives the
        // statement.
        sqlite3_bind_text(insert, 3, row.m_text.data(), static_cast<int>(row.m_text.size()), SQLITE_STATIC);
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Indexed by the sort column, 0 to 2, in the order of the table's columns.
    const char* const queries[] = {"SELECT i, d, s FROM t ORDER BY i", "SELECT i, d, s FROM t ORDER BY d",
                                   "SELECT i, d, s FROM t ORDER BY s"};
    sqlite3_stmt* query = nullptr;
    Check(sqlite3_prepare_v2(db, queries[column], -1, &query, nullptr), db);
    // Starts after loading and preparing. Ordering and reading happen in the same loop and cannot
    // be timed apart, so the matching engine figure is sort+read.
    const auto start = std::chrono::steady_clock::now();
    size_t read = 0;
    int64_t sink = 0;
    while (SQLITE_ROW == sqlite3_step(query))
    {
        sink += sqlite3_column_int64(query, 0);
        sink += static_cast<int64_t>(sqlite3_column_double(query, 1));
        sink += sqlite3_column_bytes(query, 2);
        ++read;
    }
    const double seconds = Seconds(start);
    // Must precede the close, which fails while a statement is still open.
    sqlite3_finalize(query);
    sqlite3_close(db);
    std::printf("sqlite   column %u  order by %.3f s  rows %zu  rss %ld MiB  (%lld)\n", column, seconds, read,
                PeakResidentMiB(), static_cast<long long>(sink % 10));
}

} // namespace

int main(int argc, char** argv)
{
    const size_t count = (argc > 1) ? static_cast<size_t>(std::strtoull(argv[1], nullptr, 10)) : 1000000;
    // For 1,000,000 rows this is 12,800,000 bytes, about 12.2 MiB. That is room for some 195
    // blocks of BLOCK_SIZE, fewer than the 256 of RESIDENT_LIMIT.
    const uint64_t spilledLimit = count * STORED_ROW_BYTES / 10;
    // Four times the data, 512,000,000 bytes for 1,000,000 rows. The limit is 64 bits wide here,
    // so it needs no cap.
    const uint64_t roomyLimit = count * STORED_ROW_BYTES * 4;
    std::printf("%zu rows of (BIGINT, DOUBLE, VARCHAR(20)); stored data %.1f MiB; blocks of %llu bytes\n", count,
                count * STORED_ROW_BYTES / 1048576.0, static_cast<unsigned long long>(BLOCK_SIZE));
    // Each column is sorted by all four variants, each in its own child process, so a peak from
    // one cannot show up in the figures of the next.
    for (uint16_t column = 0; column < 3; ++column)
    {
        InChild([&] { RunStableSort(column, count); });
        InChild([&] { RunSortedTable("in-memory", column, roomyLimit, count); });
        InChild([&] { RunSqlite(column, count); });
        InChild([&] { RunSortedTable("spilled", column, spilledLimit, count); });
    }
    return 0;
}
