// An equi-join of 1,000,000 by 10,000 rows (BIGINT key and payload on each
// side), inner and LEFT OUTER, through the execution tree's indexed joins
// (the inner side copied into an indexed temporary table and sought once
// per outer row) against SQLite running the same join over the same rows in
// an in-memory database. Half of the outer keys find a row. Both read every
// column of every joined row; the figures are CPU seconds of the query.
//
// Usage: ETJoinBench [outer rows] [inner rows]

#include <sqlite3.h>
#include <sqlext.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

using namespace Orvel;
using namespace Orvel::SQLEngine;

namespace {

// The key comes first and the payload second; the engine and SQLite are both fed from the same two
// vectors.
typedef std::vector<std::pair<int64_t, int64_t>> Rows;

// CPU time of the whole process, summed over its threads. Only the difference between two calls
// means anything.
double CpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A relation over rows of two BIGINT columns held in memory.
class RowsRelation : public ETRelationalExpr
{
public:
    // Keeps a reference and copies nothing, so the vector must outlive the relation and must not
    // change while the join runs.
    explicit RowsRelation(const Rows& rows) : m_rows(rows) {}

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override { RaiseInvalidArgument("GetChild", "ETJoinBench.cpp", __LINE__); }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"RowsRelation"); }
    // Does nothing; the overload with an argument is the one that marks the relation open and
    // rewinds it.
    void Open() override {}
    void Open(uint32_t) override
    {
        m_isOpen = true;
        m_position = 0;
    }
    void Close() override { m_isOpen = false; }
    bool IsOpen() const override { return m_isOpen; }
    void Reset() override { m_position = 0; }
    uint16_t GetColumnCount() override { return 2; }
    int64_t GetRowCount() override { return static_cast<int64_t>(m_rows.size()); }
    bool IsBookmarkable() override { return false; }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        // m_position is one past the current row: after the first move it is 1 and the row read is
        // m_rows[0]. A successful move must therefore come before any read.
        const std::pair<int64_t, int64_t>& row = m_rows[m_position - 1];
        const int64_t value = (0 == column) ? row.first : row.second;
        request.GetData()->SetNull(false);
        // Writes 8 bytes straight into the request's buffer, so the request must have been made
        // for a BIGINT.
        std::memcpy(request.GetData()->GetBuffer(), &value, sizeof(value));
        return false;
    }

protected:
    bool DoMove(const ETMoveRequest&) override
    {
        // At the end the position stays at the row count, so further moves keep returning false
        // until Reset or Open.
        if (m_position >= m_rows.size())
        {
            return false;
        }
        ++m_position;
        return true;
    }

private:
    const Rows& m_rows;
    // The number of rows moved to so far; 0 stands before the first row.
    size_t m_position = 0;
    bool m_isOpen = false;
};

DSI::IColumn* BigintColumn()
{
    return new DSI::DSIColumn(Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BIGINT,
                                                                                                       false, 0),
                              Support::AutoPtr<DSI::DSIColumnMetadata>(
                                  new DSI::DSIColumnMetadata(DSI::GetDefaultCollation())));
}

// The row count and checksum are compared between the engine and SQLite; the seconds give the
// printed ratio.
struct Result
{
    size_t m_rows = 0;
    int64_t m_checksum = 0;
    double m_seconds = 0;
};

// Builds the join tree by hand, reads it to the end and tears it down. The outer relation feeds
// the join directly, while the inner one is wrapped in an ETIndexedResult, which the join seeks by
// key.
Result RunEngine(const Rows& outerRows, const Rows& innerRows, bool isLeft)
{
    Support::AutoPtr<Support::SqlTypeMetadata> bigint =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BIGINT, false, 0);
    // The clock starts before the tree is built, so copying and indexing the inner rows counts
    // towards the engine's time.
    const double start = CpuSeconds();
    // Both relations are held as raw pointers at first, because the column references below need
    // them as well as the nodes that take ownership of them.
    RowsRelation* outer = new RowsRelation(outerRows);
    RowsRelation* inner = new RowsRelation(innerRows);
    std::unique_ptr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
    columns->AddColumn(BigintColumn());
    columns->AddColumn(BigintColumn());
    // The key is read from the original inner relation, to index its rows; the probe is read from
    // the outer relation, to seek in that index.
    Support::SharedPtr<ETColumnRef> key(new ETColumnRef(inner, 0));
    Support::SharedPtr<ETColumnRef> probe(new ETColumnRef(outer, 0));
    ETIndexedResult* indexed = new ETIndexedResult(Support::AutoPtr<ETRelationalExpr>(inner), std::move(columns),
                                                   nullptr, isLeft);
    // Receives raw pointers, so key and bigint must live as long as the tree. The collation is
    // null because the key is a BIGINT.
    indexed->SetKeyInfo({key.Get()}, {bigint.Get()}, {nullptr});
    Support::SharedPtr<DSI::ICollation> collation = DSI::GetDefaultCollation();
    // The right side refers to indexed and not to inner: during the join the inner values come
    // from the indexed copy, while inner itself was only its source.
    Support::AutoPtr<ETBooleanExpr> condition(ETComparisonFactory::MakeNewComparison(
        SE_COMP_EQ, bigint.Get(), collation, Support::SharedPtr<ETValueExpr>(new ETColumnRef(outer, 0)),
        Support::SharedPtr<ETValueExpr>(new ETColumnRef(indexed, 0)), nullptr, false));
    std::unique_ptr<ETRelationalExpr> join;
    // Both joins take the same arguments. The condition is moved in either branch, which is sound
    // because only one of them runs.
    if (isLeft)
    {
        join.reset(new ETIndexedLeftOuterJoin(Support::AutoPtr<ETRelationalExpr>(outer),
                                              Support::AutoPtr<ETRelationalExpr>(indexed), std::move(condition),
                                              {probe.Get()}, {bigint.Get()}, ITemporaryIndex::SEEK_EQUAL));
    }
    else
    {
        join.reset(new ETIndexedInnerJoin(Support::AutoPtr<ETRelationalExpr>(outer),
                                          Support::AutoPtr<ETRelationalExpr>(indexed), std::move(condition),
                                          {probe.Get()}, {bigint.Get()}, ITemporaryIndex::SEEK_EQUAL));
    }
    join->Open(0u);
    // One request serves all four columns, as each of them is a BIGINT.
    ETDataRequest request(bigint.Get(), true);
    ETMoveRequest next;
    Result result;
    while (join->Move(next))
    {
        ++result.m_rows;
        // Two columns from each side, the same four that the SELECT in RunSqlite lists.
        for (uint16_t column = 0; column < 4; ++column)
        {
            // Cleared before each read, so that a NULL from an outer row without a match does not
            // carry over to the next column or row.
            request.GetData()->SetNull(false);
            join->RetrieveData(column, request);
            if (!request.GetData()->IsNull())
            {
                int64_t value = 0;
                std::memcpy(&value, request.GetData()->GetBuffer(), sizeof(value));
                // A sum does not depend on the order of the rows, so the two engines may return
                // them in different orders and still agree.
                result.m_checksum += value;
            }
        }
    }
    join->Close();
    // Destroying the tree before the clock is read includes its cleanup in the time, as RunSqlite
    // does with its finalize. It also ends the tree while key, probe and bigint still exist.
    join.reset();
    result.m_seconds = CpuSeconds() - start;
    return result;
}

// SQLITE_DONE and SQLITE_ROW are the successful results of a step, so they pass along with
// SQLITE_OK. Call it directly after the operation, since sqlite3_errmsg describes the connection's
// latest call.
void Check(int code, sqlite3* database)
{
    if ((SQLITE_OK != code) && (SQLITE_DONE != code) && (SQLITE_ROW != code))
    {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(database));
        std::exit(1);
    }
}

// Creates the table without an index, so any index SQLite makes for the join is made within the
// timed query, as the engine's is.
void Load(sqlite3* database, const char* table, const Rows& rows)
{
    Check(sqlite3_exec(database, (std::string("CREATE TABLE ") + table + "(k INTEGER, v INTEGER)").c_str(), nullptr,
                       nullptr, nullptr),
          database);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(database, (std::string("INSERT INTO ") + table + " VALUES(?, ?)").c_str(), -1, &insert,
                             nullptr),
          database);
    // A single transaction around all the inserts avoids a commit for every row.
    Check(sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr), database);
    for (const std::pair<int64_t, int64_t>& row : rows)
    {
        // Bind positions count from 1, whereas the result columns read in RunSqlite count from 0.
        sqlite3_bind_int64(insert, 1, row.first);
        sqlite3_bind_int64(insert, 2, row.second);
        Check(sqlite3_step(insert), database);
        // A statement must be reset after a step before new values can be bound to it.
        sqlite3_reset(insert);
    }
    Check(sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr), database);
    sqlite3_finalize(insert);
}

Result RunSqlite(sqlite3* database, bool isLeft)
{
    const std::string sql = std::string("SELECT o.k, o.v, i.k, i.v FROM o ") + (isLeft ? "LEFT OUTER" : "INNER") +
                            " JOIN i ON o.k = i.k";
    // Taken before the prepare, so planning the query is timed too.
    const double start = CpuSeconds();
    sqlite3_stmt* query = nullptr;
    Check(sqlite3_prepare_v2(database, sql.c_str(), -1, &query, nullptr), database);
    Result result;
    int code = SQLITE_ROW;
    while (SQLITE_ROW == (code = sqlite3_step(query)))
    {
        ++result.m_rows;
        for (int column = 0; column < 4; ++column)
        {
            // NULLs add nothing, just as in RunEngine; otherwise the checksums of the outer join
            // could not be compared.
            if (SQLITE_NULL != sqlite3_column_type(query, column))
            {
                result.m_checksum += sqlite3_column_int64(query, column);
            }
        }
    }
    // The loop ends on any code but SQLITE_ROW; this tells the normal end, SQLITE_DONE, from an
    // error, which exits.
    Check(code, database);
    sqlite3_finalize(query);
    result.m_seconds = CpuSeconds() - start;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const size_t outerCount = (argc > 1) ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const size_t innerCount = (argc > 2) ? std::strtoul(argv[2], nullptr, 10) : 10000;
    // A fixed seed repeats the same random sequence on each run, so that runs with equal row
    // counts can be compared.
    std::mt19937_64 random(20261213);
    Rows inner(innerCount);
    for (size_t i = 0; i < innerCount; ++i)
    {
        // Each key from 0 to innerCount - 1 occurs once, so an outer row matches at most one inner
        // row.
        inner[i] = {static_cast<int64_t>(i), static_cast<int64_t>(random() % 1000000)};
    }
    // Shuffled so that the inner rows do not arrive already sorted by key.
    std::shuffle(inner.begin(), inner.end(), random);
    Rows outer(outerCount);
    for (std::pair<int64_t, int64_t>& row : outer)
    {
        // Keys are drawn from twice the inner range. With 10,000 inner rows they run from 0 to
        // 19,999 and only those below 10,000 match, so about 500,000 of 1,000,000 outer rows join;
        // LEFT OUTER returns all 1,000,000.
        row = {static_cast<int64_t>(random() % (2 * innerCount)), static_cast<int64_t>(random() % 1000000)};
    }

    sqlite3* database = nullptr;
    if (SQLITE_OK != sqlite3_open(":memory:", &database))
    {
        return 1;
    }
    // Loading happens before any clock starts, so SQLite's time covers the query alone.
    Load(database, "o", outer);
    Load(database, "i", inner);

    std::printf("%zu x %zu rows, SQLite %s\n", outerCount, innerCount, sqlite3_libversion());
    int failures = 0;
    for (bool isLeft : {false, true})
    {
        const Result engine = RunEngine(outer, inner, isLeft);
        const Result reference = RunSqlite(database, isLeft);
        // A faster time counts only for the same answer, so both the row count and the checksum
        // must agree.
        const bool isSame = (engine.m_rows == reference.m_rows) && (engine.m_checksum == reference.m_checksum);
        failures += isSame ? 0 : 1;
        std::printf("%-16s engine %8.3f s  sqlite %8.3f s  ratio %5.2f  rows %zu%s\n",
                    isLeft ? "LEFT OUTER JOIN" : "INNER JOIN", engine.m_seconds, reference.m_seconds,
                    engine.m_seconds / reference.m_seconds, engine.m_rows, isSame ? "" : "  RESULTS DIFFER");
    }
    sqlite3_close(database);
    // The exit status is the number of joins whose results differed: 0 when both agree, at most 2.
    return failures;
}
