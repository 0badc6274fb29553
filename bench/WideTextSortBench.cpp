// ORDER BY and DISTINCT through the engine's sorted temporary table over rows
// whose text columns are described as the Cassandra data store describes
// them: VARCHAR of the default StringColumnLength (4000), values of a few
// dozen bytes. Rows held at the columns' declared width (the former layout,
// run at up to 100,000 rows) against rows held by their values' real size,
// against SQLite's ORDER BY and SELECT DISTINCT on the same rows in an
// in-memory database, and rows by their real size with a memory limit of a
// tenth of the data, in a table read forward only ("spilled") or in one that
// allows every move ("spill-2", as the execution tree's ORDER BY), both read
// forward. Each variant runs in a process of its own; CPU is user plus system
// time of the query (fill, sort and read), and "written" the bytes the process
// wrote (its swap files).
//
// Usage: WideTextSortBench [rows]

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include "bench/ProcessBench.h"

using namespace Orvel;
using ProcessBench::Check;
using ProcessBench::CpuSeconds;
using ProcessBench::InChild;
using ProcessBench::MakeColumn;
using ProcessBench::PeakResidentMiB;

namespace {

// As the execution tree's sort: 64 KiB blocks, 256 resident blocks, the
// default memory limit.
constexpr uint64_t BLOCK_SIZE = 65536;
constexpr uint64_t RESIDENT_LIMIT = 256;
constexpr uint64_t MEMORY_LIMIT = DSI::MemoryManager::DEFAULT_LIMIT;
constexpr uint32_t STRING_COLUMN_LENGTH = 4000;
constexpr size_t CITIES = 100;

struct Row
{
    int64_t m_id;
    std::string m_name;
    std::string m_city;
};

std::vector<Row> MakeRows(size_t count)
{
    std::mt19937_64 random(20261214);
    std::vector<Row> rows(count);
    for (size_t i = 0; i < count; ++i)
    {
        Row& row = rows[i];
        row.m_id = static_cast<int64_t>(i);
        row.m_name.resize(8 + random() % 17);
        for (char& c : row.m_name)
        {
            c = static_cast<char>('a' + random() % 26);
        }
        row.m_city = "city-" + std::to_string(random() % CITIES);
    }
    return rows;
}

// Bytes the process has passed to write().
double WrittenMiB()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long value = 0;
    while (io >> key >> value)
    {
        if ("wchar:" == key)
        {
            return value / 1048576.0;
        }
    }
    return 0.0;
}

// ORDER BY name (id, name, city) or DISTINCT city (city).
void RunEngine(const char* variant, bool isPacked, bool isDistinct, uint64_t limit, size_t count,
               bool isScrollable = false)
{
    const std::vector<Row> rows = MakeRows(count);
    DSI::MemoryManager manager(limit, DSI::MemoryManager::DEFAULT_THRESHOLD_PERCENT);
    DSI::DSIResultSetColumns columns;
    if (!isDistinct)
    {
        columns.AddColumn(MakeColumn(-5, 0));
        columns.AddColumn(MakeColumn(12, STRING_COLUMN_LENGTH));
    }
    columns.AddColumn(MakeColumn(12, STRING_COLUMN_LENGTH));
    const uint16_t key = isDistinct ? 0 : 1;
    std::atomic<bool> cancel{false};
    SQLEngine::ETSortedTemporaryTable table({{key, true}},
                                           new SQLEngine::ETTemporaryTableInfo(&columns, nullptr, false, &manager),
                                           nullptr, BLOCK_SIZE, RESIDENT_LIMIT, &cancel, nullptr, 1, &manager,
                                           isPacked);
    table.SetMoveMode(isDistinct     ? SQLEngine::ETSortedTemporaryTable::MOVE_MODE_DISTINCT
                      : isScrollable ? SQLEngine::ETSortedTemporaryTable::MOVE_MODE_FULL
                                     : SQLEngine::ETSortedTemporaryTable::MOVE_MODE_SORTED);
    Support::SqlDataFactory* factory = Support::SqlDataFactory::GetInstance();
    std::vector<Support::AutoPtr<Support::SqlData>> holders;
    for (uint16_t i = 0; i < columns.GetColumnCount(); ++i)
    {
        holders.push_back(factory->MakeNewSqlData(columns.GetColumn(i)->GetMetadata()));
    }
    const auto setText = [](Support::SqlData& data, const std::string& text) {
        data.SetNull(false);
        data.SetLength(static_cast<uint32_t>(text.size()));
        std::memcpy(data.GetBuffer(), text.data(), text.size());
    };
    const double writtenBefore = WrittenMiB();
    const double start = CpuSeconds();
    for (const Row& row : rows)
    {
        table.AppendRow(true);
        if (isDistinct)
        {
            setText(*holders[0], row.m_city);
            table.WriteData(0, holders[0].Get(), 0);
            continue;
        }
        std::memcpy(holders[0]->GetBuffer(), &row.m_id, sizeof(row.m_id));
        table.WriteData(0, holders[0].Get(), 0);
        setText(*holders[1], row.m_name);
        table.WriteData(1, holders[1].Get(), 0);
        setText(*holders[2], row.m_city);
        table.WriteData(2, holders[2].Get(), 0);
    }
    const double fill = CpuSeconds() - start;
    table.Sort();
    size_t read = 0;
    uint64_t sink = 0;
    while (table.Move(SQLEngine::TemporaryTable::DIRECTION_NEXT, 0))
    {
        for (uint16_t i = 0; i < columns.GetColumnCount(); ++i)
        {
            table.RetrieveData(i, holders[i].Get(), 0, -1);
            sink += holders[i]->GetLength();
        }
        ++read;
    }
    const double cpu = CpuSeconds() - start;
    std::printf("%-8s %-8s cpu %7.3f s (fill %.3f)  rows %7zu  written %8.1f MiB  peak memory %7.1f MiB  "
                "rss %5ld MiB  block %llu B  (%llu)\n",
                variant, isDistinct ? "distinct" : "order by", cpu, fill, read,
                WrittenMiB() - writtenBefore, manager.GetPeakUsed() / 1048576.0, PeakResidentMiB(),
                static_cast<unsigned long long>(table.GetStore().GetLayout().m_blockSize),
                static_cast<unsigned long long>(sink % 10));
}

void RunSqlite(bool isDistinct, size_t count)
{
    const std::vector<Row> rows = MakeRows(count);
    sqlite3* db = nullptr;
    Check(sqlite3_open(":memory:", &db), db);
    Check(sqlite3_exec(db, "CREATE TABLE t(id INTEGER, name TEXT, city TEXT); BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr), db);
    for (const Row& row : rows)
    {
        sqlite3_bind_int64(insert, 1, row.m_id);
        sqlite3_bind_text(insert, 2, row.m_name.data(), static_cast<int>(row.m_name.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, row.m_city.data(), static_cast<int>(row.m_city.size()), SQLITE_STATIC);
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* query = nullptr;
    const char* const text = isDistinct ? "SELECT DISTINCT city FROM t" : "SELECT id, name, city FROM t ORDER BY name";
    Check(sqlite3_prepare_v2(db, text, -1, &query, nullptr), db);
    const double start = CpuSeconds();
    size_t read = 0;
    uint64_t sink = 0;
    const int columns = sqlite3_column_count(query);
    while (SQLITE_ROW == sqlite3_step(query))
    {
        for (int i = 0; i < columns; ++i)
        {
            sink += static_cast<uint64_t>(sqlite3_column_bytes(query, i));
        }
        ++read;
    }
    const double cpu = CpuSeconds() - start;
    sqlite3_finalize(query);
    sqlite3_close(db);
    std::printf("%-8s %-8s cpu %7.3f s  rows %7zu  rss %5ld MiB  (%llu)\n", "sqlite",
                isDistinct ? "distinct" : "order by", cpu, read, PeakResidentMiB(),
                static_cast<unsigned long long>(sink % 10));
}

} // namespace

int main(int argc, char** argv)
{
    const size_t count = (argc > 1) ? static_cast<size_t>(std::strtoull(argv[1], nullptr, 10)) : 100000;
    uint64_t dataBytes = 0;
    for (const Row& row : MakeRows(count))
    {
        dataBytes += sizeof(row.m_id) + row.m_name.size() + row.m_city.size();
    }
    std::printf("%zu rows of (BIGINT, VARCHAR(%u), VARCHAR(%u)), values of 8 to 24 bytes: %.1f MiB of data; "
                "engine CPU includes filling the table; \"spilled\" has a memory limit of a tenth of the data\n",
                count, STRING_COLUMN_LENGTH, STRING_COLUMN_LENGTH, dataBytes / 1048576.0);
    for (bool isDistinct : {false, true})
    {
        InChild([&] { RunSqlite(isDistinct, count); });
        InChild([&] { RunEngine("packed", true, isDistinct, MEMORY_LIMIT, count); });
        if (!isDistinct)
        {
            InChild([&] {
                try
                {
                    RunEngine("spilled", true, isDistinct, dataBytes / 10, count);
                }
                catch (...)
                {
                    std::printf("spilled  order by refused: the limit is below a sort's first blocks\n");
                }
            });
            InChild([&] {
                try
                {
                    RunEngine("spill-2", true, isDistinct, dataBytes / 10, count, true);
                }
                catch (...)
                {
                    std::printf("spill-2  order by refused: the limit is below a sort's first blocks\n");
                }
            });
        }
        // The declared width writes about 30 KB per row: not past 100,000 rows.
        if (count <= 100000)
        {
            InChild([&] { RunEngine("declared", false, isDistinct, MEMORY_LIMIT, count); });
        }
    }
    return 0;
}
