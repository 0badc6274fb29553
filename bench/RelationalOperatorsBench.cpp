// The execution tree's sort, grouping and DISTINCT over 1,000,000 rows of
// (BIGINT, DOUBLE, VARCHAR(20)) and a grouping key, against SQLite running the
// same query over the same rows in an in-memory database. The trees are built
// by hand over an in-memory relation, as the materializer would build them:
//   ORDER BY x            ETSort
//   GROUP BY g (COUNT(*), SUM(i), AVG(d))
//                         ETAggregation over ETDistinctMove over ETSort
//   SELECT DISTINCT g     ETDistinctMove over ETSort (all columns, one row per key)
// Each variant runs in a process of its own, so that its CPU time and peak
// resident size are its own; the engine's variants also run with a memory
// limit of a tenth of the data, so that the sort spills, and the memory
// manager's high-water mark is compared with that limit.
//
// Usage: RelationalOperatorsBench [rows [run]]  (run: 0 to 5, one query only)

#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/IDriverPropertySource.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "bench/ProcessBench.h"

using namespace Orvel;
using ProcessBench::Check;
using ProcessBench::InChild;
using ProcessBench::MakeColumn;
using ProcessBench::PeakResidentMiB;
using namespace Orvel::SQLEngine;

namespace {

// One input row shared by the engine and SQLite runs. The engine reads its fields by column index
// through RowsRelation (0 group, 1 integer, 2 real, 3 text), so MakeColumns must keep the same
// order.
struct Row
{
    int64_t m_group;
    int64_t m_integer;
    double m_real;
    std::string m_text;
};

// Bytes of one row as the sort stores it, with its offset-table entry:
// 16 + 16 + 16 + 88 + 8.
constexpr uint64_t STORED_ROW_BYTES = 144;

// Builds the test data from a fixed seed, so every process that passes the same count and groups
// gets identical rows. The values depend on the order of the draws; moving or adding one changes
// all later rows. The groups argument must not be zero, since it is used as a divisor.
std::vector<Row> MakeRows(size_t count, int64_t groups)
{
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> reals(-1e6, 1e6);
    std::vector<Row> rows(count);
    for (Row& row : rows)
    {
        // Values stay below 1e9, so SUM(i) over 1,000,000 rows stays below 1e15, which fits in 64
        // bits and is also exact in a double.
        row.m_integer = static_cast<int64_t>(random() % 1000000000);
        row.m_group = static_cast<int64_t>(random() % static_cast<uint64_t>(groups));
        row.m_real = reals(random);
        // Gives 1 to 20 characters, so no text is empty and none exceeds the VARCHAR(20) column.
        const size_t length = 1 + random() % 20;
        row.m_text.resize(length);
        for (char& c : row.m_text)
        {
            c = static_cast<char>('a' + random() % 26);
        }
    }
    return rows;
}

// Counts the CPU time of all threads of the process. Time spent blocked, for example waiting for
// disk, is not included, so a spilled run is charged for its work and not for its waits.
double CpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The columns (g BIGINT, i BIGINT, d DOUBLE, s VARCHAR(20)), or the first n.
std::unique_ptr<DSI::IColumns> MakeColumns(uint16_t count = 4)
{
    // The type codes of g, i, d and s in that order. The count argument may be at most 4, the
    // length of this array, and only type 12 gets a length.
    const int16_t types[] = {-5, -5, 8, 12};
    std::unique_ptr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
    for (uint16_t i = 0; i < count; ++i)
    {
        columns->AddColumn(MakeColumn(types[i], (12 == types[i]) ? 20 : 0));
    }
    return std::unique_ptr<DSI::IColumns>(columns.release());
}

// The rows as a relation read forward only, its first columns visible.
class RowsRelation : public ETRelationalExpr
{
public:
    // Keeps a reference to the rows, not a copy, so the vector must outlive the relation. With a
    // columnCount below 4 the trailing fields are hidden from the column metadata, though
    // RetrieveData could still serve them.
    RowsRelation(const std::vector<Row>& rows, uint16_t columnCount)
        : m_rows(rows), m_columns(MakeColumns(columnCount))
    {}

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override
    {
        RaiseInvalidArgument("GetChild", "RelationalOperatorsBench", __LINE__);
    }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"RowsRelation"); }
    void Open() override {}
    // Puts the position before the first row, as Reset does; a Move is needed before any data can
    // be read.
    void Open(uint32_t) override { m_position = -1; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void Reset() override { m_position = -1; }
    DSI::IColumn* GetColumn(uint16_t column) override { return m_columns->GetColumn(column); }
    DSI::IColumns* GetColumns() override { return m_columns.get(); }
    uint16_t GetColumnCount() override { return m_columns->GetColumnCount(); }
    int64_t GetRowCount() override { return static_cast<int64_t>(m_rows.size()); }
    bool IsBookmarkable() override { return true; }
    uint32_t GetBookmarkSize() override { return 8; }
    // A bookmark is the 8-byte row index itself, so GetBookmarkSize, this copy and the one in
    // GotoBookmark must agree on the size.
    void GetBookmark(unsigned char* bookmark) override { std::memcpy(bookmark, &m_position, 8); }
    bool GotoBookmark(const unsigned char* bookmark) override
    {
        std::memcpy(&m_position, bookmark, 8);
        return true;
    }
    // Writes the current row's field into the request. It needs a position set by a successful
    // move or a bookmark, because the initial -1 is not a valid index.
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        const Row& row = m_rows[static_cast<size_t>(m_position)];
        // Requests are reused from row to row, so the null flag is cleared before each value is
        // written.
        request.GetData()->SetNull(false);
        switch (column)
        {
        case 0:
            return request.WriteValue(&row.m_group, sizeof(row.m_group));
        case 1:
            return request.WriteValue(&row.m_integer, sizeof(row.m_integer));
        case 2:
            return request.WriteValue(&row.m_real, sizeof(row.m_real));
        default:
            return request.WriteValue(row.m_text.data(), static_cast<uint32_t>(row.m_text.size()));
        }
    }

protected:
    // Ignores the request and steps one row forward whatever was asked. With 3 rows the position
    // goes -1, 0, 1, 2; the fourth call finds 2 + 1 >= 3 and returns false, leaving the position
    // on the last row. An empty vector fails on the first call.
    bool DoMove(const ETMoveRequest&) override
    {
        if (m_position + 1 >= static_cast<int64_t>(m_rows.size()))
        {
            return false;
        }
        ++m_position;
        return true;
    }

private:
    const std::vector<Row>& m_rows;
    std::unique_ptr<DSI::IColumns> m_columns;
    int64_t m_position = -1;
};

// The memory manager's limit and strategy, read when the process first asks
// for the manager.
class LimitSource : public DSI::IDriverPropertySource
{
public:
    explicit LimitSource(uint32_t limit)
        : m_limit(Support::AttributeData::MakeNewUInt32AttributeData(limit)),
          m_percent(Support::AttributeData::MakeNewUInt16AttributeData(100))
    {}

    // Returns pointers that this object still owns, so it must live as long as its values may be
    // read. Properties other than the limit and the threshold percentage yield null.
    const Support::AttributeData* FindProperty(int32_t propertyId) override
    {
        switch (propertyId)
        {
        case DSI::MemoryManager::PROPERTY_MEMORY_LIMIT:
            return m_limit.Get();
        case DSI::MemoryManager::PROPERTY_THRESHOLD_PERCENT:
            return m_percent.Get();
        default:
            return nullptr;
        }
    }

private:
    Support::AutoPtr<Support::AttributeData> m_limit;
    Support::AutoPtr<Support::AttributeData> m_percent;
};

// Reads every row of the open relation, every column in the types given.
size_t ReadAll(ETRelationalExpr& relation, const std::vector<int16_t>& types, int64_t& sink)
{
    std::vector<std::unique_ptr<ETDataRequest>> requests;
    for (int16_t type : types)
    {
        // One request per column is set up before the loop and reused for every row, so no request
        // is allocated while rows are read.
        requests.emplace_back(new ETDataRequest());
        requests.back()->SetType(type);
        if (12 == type)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> text =
                Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(12, false, 0);
            // The length matches the VARCHAR(20) declared in MakeColumns.
            text->SetLengthOrIntervalPrecision(20);
            requests.back()->SetMetadata(text.Get(), true);
        }
        requests.back()->SetMaxSize(-1);
    }
    size_t rows = 0;
    while (relation.Move(ETMoveRequest()))
    {
        for (uint16_t i = 0; i < requests.size(); ++i)
        {
            relation.RetrieveData(i, *requests[i]);
            sink += requests[i]->GetData()->GetLength();
        }
        ++rows;
    }
    return rows;
}

// The order of the values matters: RunEngine derives the sort column from the first three and
// tests for them with <= ORDER_BY_TEXT, and RunSqlite uses the value as an index into its query
// texts.
enum Query
{
    ORDER_BY_INTEGER,
    ORDER_BY_REAL,
    ORDER_BY_TEXT,
    GROUP_BY,
    DISTINCT,
};

const char* Describe(Query query)
{
    switch (query)
    {
    case ORDER_BY_INTEGER:
        return "ORDER BY i";
    case ORDER_BY_REAL:
        return "ORDER BY d";
    case ORDER_BY_TEXT:
        return "ORDER BY s";
    case GROUP_BY:
        return "GROUP BY g";
    default:
        return "DISTINCT g";
    }
}

// Builds and runs the engine's tree; prints CPU time and memory figures.
void RunEngine(const char* variant, Query query, size_t count, int64_t groups, uint32_t limit)
{
    // Static, so that it remains valid for the process-wide manager that reads it. It is
    // initialized once per process: a second call would keep the first limit, which is why each
    // variant needs a process of its own.
    static LimitSource s_source(limit);
    // Must come before GetInstance, since the limit is read when the manager is first requested.
    DSI::MemoryManager::SetPropertySource(&s_source);
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    // The rows are made before the clock starts, so generating them is not in the CPU figure. They
    // do count towards the resident size.
    const std::vector<Row> rows = MakeRows(count, groups);
    std::atomic<bool> cancel{false};
    const double start = CpuSeconds();
    int64_t sink = 0;
    size_t read = 0;
    // Declared outside the branches because the aggregation receives its raw pointer; this way it
    // outlives the aggregation.
    Support::AutoPtr<AEValueList> described(new AEValueList());
    if (query <= ORDER_BY_TEXT)
    {
        // Skips column 0, the group: ORDER_BY_INTEGER (0) sorts by column 1, ORDER_BY_TEXT (2) by
        // column 3.
        const uint16_t key = static_cast<uint16_t>(1 + query);
        ETSort sort(Support::AutoPtr<ETRelationalExpr>(new RowsRelation(rows, 4)), MakeColumns(),
                    {{key, true}}, &cancel, nullptr);
        sort.Open(0u);
        read = ReadAll(sort, {-5, -5, 8, 12}, sink);
    }
    else if (GROUP_BY == query)
    {
        // SELECT g, COUNT(*), SUM(i), AVG(d) FROM t GROUP BY g: the input is
        // already the projection of the grouping key and the arguments.
        Support::AutoPtr<ETRelationalExpr> sort(
            new ETSort(Support::AutoPtr<ETRelationalExpr>(new RowsRelation(rows, 3)), MakeColumns(3),
                       {{0, true}}, &cancel, nullptr));
        // A raw pointer is kept because the column references below and the listener need this
        // node after its ownership has gone to the aggregation. It is usable only while the
        // aggregation lives.
        ETDistinctMove* runs = new ETDistinctMove(std::move(sort), MakeColumns(1), {0}, nullptr);
        Support::AutoPtr<Support::SqlTypeMetadata> bigint =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(-5, false, 0);
        Support::AutoPtr<Support::SqlTypeMetadata> real =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(8, false, 0);
        Support::AutoPtr<ETValueList> values(new ETValueList());
        // The elements become the output columns in this order: key, count, sum, average. The type
        // list passed to ReadAll below must follow it.
        values->AddElement(Support::SharedPtr<ETValueExpr>(new ETColumnRef(runs, 0)));
        values->AddElement(Support::SharedPtr<ETValueExpr>(new ETCountStarAggrFn()));
        values->AddElement(Support::SharedPtr<ETValueExpr>(new ETSumAggrFn<double, int64_t>(
            Support::SharedPtr<ETValueExpr>(new ETColumnRef(runs, 1)), bigint.Get())));
        values->AddElement(Support::SharedPtr<ETValueExpr>(new ETAvgAggrFn<double, double>(
            Support::SharedPtr<ETValueExpr>(new ETColumnRef(runs, 2)), real.Get())));
        ETAggregation aggregation(Support::AutoPtr<ETRelationalExpr>(runs), std::move(values),
                                  described.Get(), &cancel, true);
        // The listener belongs to the aggregation, so the two nodes can be connected only once it
        // has been constructed, and this is done before Open, ahead of the first row.
        runs->SetRowListener(aggregation.GetRowListener());
        aggregation.Open(0u);
        read = ReadAll(aggregation, {-5, -5, 8, 8}, sink);
    }
    else
    {
        // Held as ETSort, not as the base type, so that SetDroppingDuplicates can be called before
        // Detach hands the node to the distinct move.
        Support::AutoPtr<ETSort> sort(
            new ETSort(Support::AutoPtr<ETRelationalExpr>(new RowsRelation(rows, 1)), MakeColumns(1), {},
                       &cancel, nullptr));
        // As the materializer builds DISTINCT: the sort keeps one row per key.
        sort->SetDroppingDuplicates(true);
        ETDistinctMove distinct(Support::AutoPtr<ETRelationalExpr>(sort.Detach()), MakeColumns(1), {0},
                                nullptr);
        distinct.Open(0u);
        read = ReadAll(distinct, {-5}, sink);
    }
    // The trees went out of scope with their branches, so the time covers building, opening,
    // reading and destroying them.
    const double seconds = CpuSeconds() - start;
    // The charge for one 64 KiB block including the manager's overhead. It turns the distance
    // between peak and limit into blocks: +2.0 means the peak was two block charges above the
    // limit. The subtraction is done in double so that a peak below the limit prints as negative.
    const double blockCharge = 65536.0 + DSI::MemoryManager::BLOCK_OVERHEAD;
    std::printf(
        "engine %-9s %-10s cpu %.3f s  rows %zu  peak %.1f MiB  limit %.1f MiB  peak-limit %+.1f blocks  "
        "rss %ld MiB  (%lld)\n",
        variant, Describe(query), seconds, read, manager->GetPeakUsed() / 1048576.0, limit / 1048576.0,
        (static_cast<double>(manager->GetPeakUsed()) - limit) / blockCharge, PeakResidentMiB(),
        static_cast<long long>(sink % 10));
}

void RunSqlite(Query query, size_t count, int64_t groups)
{
    const std::vector<Row> rows = MakeRows(count, groups);
    sqlite3* db = nullptr;
    Check(sqlite3_open(":memory:", &db), db);
    // The transaction opened here spans all inserts until COMMIT, so that each row does not commit
    // on its own.
    Check(sqlite3_exec(db, "CREATE TABLE t(g INTEGER, i INTEGER, d REAL, s TEXT); BEGIN", nullptr, nullptr,
                       nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &insert, nullptr), db);
    for (const Row& row : rows)
    {
        sqlite3_bind_int64(insert, 1, row.m_group);
        sqlite3_bind_int64(insert, 2, row.m_integer);
        sqlite3_bind_double(insert, 3, row.m_real);
        // SQLITE_STATIC makes SQLite use the string in place without copying it. That holds
        // because rows is const and outlives the statement.
        sqlite3_bind_text(insert, 4, row.m_text.data(), static_cast<int>(row.m_text.size()), SQLITE_STATIC);
        Check(sqlite3_step(insert), db);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Indexed by Query, so the texts must stay in the order of the enum.
    const char* const texts[] = {"SELECT g, i, d, s FROM t ORDER BY i", "SELECT g, i, d, s FROM t ORDER BY d",
                                 "SELECT g, i, d, s FROM t ORDER BY s",
                                 "SELECT g, COUNT(*), SUM(i), AVG(d) FROM t GROUP BY g",
                                 "SELECT DISTINCT g FROM t"};
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db, texts[query], -1, &statement, nullptr), db);
    // Loading and preparing are already done, so only stepping through the query and reading its
    // columns is timed. With no index on the table, the sorting work falls within these steps.
    const double start = CpuSeconds();
    size_t read = 0;
    int64_t sink = 0;
    const int columns = sqlite3_column_count(statement);
    while (SQLITE_ROW == sqlite3_step(statement))
    {
        for (int i = 0; i < columns; ++i)
        {
            // Adds text lengths but numeric values, whereas the engine's sink adds lengths
            // throughout, so the digits printed by the two are not comparable.
            sink += (SQLITE_TEXT == sqlite3_column_type(statement, i)) ? sqlite3_column_bytes(statement, i)
                                                                       : sqlite3_column_int64(statement, i);
        }
        ++read;
    }
    const double seconds = CpuSeconds() - start;
    // The statement is finalized before the close, because sqlite3_close refuses a connection that
    // still has open statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::printf("sqlite %-9s %-10s cpu %.3f s  rows %zu  rss %ld MiB  (%lld)\n", "", Describe(query), seconds,
                read, PeakResidentMiB(), static_cast<long long>(sink % 10));
}

} // namespace

int main(int argc, char** argv)
{
    const size_t count = (argc > 1) ? static_cast<size_t>(std::strtoull(argv[1], nullptr, 10)) : 1000000;
    const uint64_t data = count * STORED_ROW_BYTES;
    // Four times the data, capped at 3 GiB so that it fits the 32-bit limit. For 1,000,000 rows it
    // is 576,000,000 bytes; the cap takes effect from about 5.6 million rows.
    const uint32_t roomy = static_cast<uint32_t>(std::min<uint64_t>(data * 4, 0xC0000000));
    // For 1,000,000 rows this is 14,400,000 bytes, or 13.7 MiB, against 137.3 MiB of stored data.
    const uint32_t spilled = static_cast<uint32_t>(data / 10);
    std::printf("%zu rows of (g BIGINT, i BIGINT, d DOUBLE, s VARCHAR(20)); stored data %.1f MiB\n", count,
                data / 1048576.0);
    struct Run
    {
        Query m_query;
        int64_t m_groups;
    };
    // The position in this array is the run number accepted on the command line. The group count
    // shapes the g column even for ORDER BY, where it does not affect the sort key.
    const Run runs[] = {{ORDER_BY_INTEGER, 1000}, {ORDER_BY_REAL, 1000}, {ORDER_BY_TEXT, 1000},
                        {GROUP_BY, 1000},         {GROUP_BY, 100000},    {DISTINCT, 100000}};
    const int only = (argc > 2) ? std::atoi(argv[2]) : -1;
    for (const Run& run : runs)
    {
        // The element's address stands in for its index, as the range loop has no counter. A
        // negative value, the default, runs everything.
        if ((only >= 0) && (&run != &runs[only]))
        {
            continue;
        }
        if (run.m_query <= ORDER_BY_TEXT)
        {
            std::printf("-- %s\n", Describe(run.m_query));
        }
        else
        {
            std::printf("-- %s into up to %lld groups\n", Describe(run.m_query),
                        static_cast<long long>(run.m_groups));
        }
        // The three variants make their own rows from the same count, group count and seed, so
        // they work on equal data without passing any between processes.
        InChild([&] { RunSqlite(run.m_query, count, run.m_groups); });
        InChild([&] { RunEngine("in-memory", run.m_query, count, run.m_groups, roomy); });
        InChild([&] { RunEngine("spilled", run.m_query, count, run.m_groups, spilled); });
    }
    return 0;
}
