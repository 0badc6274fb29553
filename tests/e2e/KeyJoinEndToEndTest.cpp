// Joins in SQL mode on a table's key whose other side is fixed by a key: the
// equality carries a constant or parameter over to the key, which goes to
// Cassandra as a key lookup, and a side of few rows has the other looked up
// by key for each of them (the node's audit log shows the CQL sent); the
// rows match SQLite's on the same rows.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/CassandraAuditLog.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/MirroredRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

class KeyJoinEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    KeyJoinEndToEndTest() : KeyspaceEndToEndTest(AUDITED_KEYSPACE) {}

    // The rows of the statement run with one integer parameter.
    TextRows ParameterQuery(const std::string& text, SQLINTEGER value)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS)))
            << StatementDiagnostics();
        const SQLRETURN bound =
            SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, 0, 0);
        EXPECT_TRUE(SQL_SUCCEEDED(bound));
        const SQLRETURN result = SQLExecute(m_statement);
        EXPECT_TRUE(SQL_SUCCEEDED(result)) << StatementDiagnostics();
        TextRows rows = SQL_SUCCEEDED(result) ? FetchText() : TextRows();
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return rows;
    }

    // A table's SELECTs: lookups of a key (the condition given), early reads
    // (of its first 2,049 rows, sent as the join opens) and other reads.
    struct Reads
    {
        int m_lookups = 0;
        int m_earlyReads = 0;
        int m_reads = 0;
        // The reads of a table read once: the whole read, else the early
        // read that held it all.
        int Served() const { return (0 == m_reads) ? std::min(m_earlyReads, 1) : m_reads; }
    };
    static Reads CountReads(const std::vector<std::string>& operations, const std::string& lookup)
    {
        Reads reads;
        for (const std::string& operation : operations)
        {
            const bool isLookup = (std::string::npos != operation.find(lookup));
            const bool isEarly = !isLookup && (std::string::npos != operation.find(" LIMIT 2049"));
            reads.m_lookups += isLookup ? 1 : 0;
            reads.m_earlyReads += isEarly ? 1 : 0;
            reads.m_reads += (isLookup || isEarly) ? 0 : 1;
        }
        return reads;
    }
    static std::string Joined(const std::vector<std::string>& operations)
    {
        std::string joined;
        for (const std::string& operation : operations)
        {
            joined += "\n  " + operation;
        }
        return joined;
    }
};

TEST_F(KeyJoinEndToEndTest, ConstantOfOneSideReachesTheOtherSidesKeyAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("kj_dims", "(k int PRIMARY KEY, label text, f int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kj_facts", "(id int PRIMARY KEY, r int, big bigint)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE kj_dims (k INTEGER, label TEXT, f INTEGER)");
    oracle.Execute("CREATE TABLE kj_facts (id INTEGER, r INTEGER, big INTEGER)");
    // Facts of even keys only: an odd key of dims has no partner.
    std::vector<std::string> inserts;
    for (int k = 0; k < 40; ++k)
    {
        inserts.push_back("INSERT INTO kj_dims (k, label, f) VALUES (" + std::to_string(k) + ", 'd" +
                          std::to_string(k) + "', " + std::to_string((k * 7) % 40) + ")");
    }
    for (int id = 0; id < 2000; id += 2)
    {
        inserts.push_back("INSERT INTO kj_facts (id, r, big) VALUES (" + std::to_string(id) + ", " +
                          std::to_string(id * 3 % 101) + ", " + std::to_string(id) + ")");
    }
    for (const std::string& batch : WriteToSqliteAndBatch(oracle, inserts, m_keyspace))
    {
        ASSERT_NO_FATAL_FAILURE(Run(batch));
    }

    struct Shape
    {
        std::string m_sql;
        // The table that must be read by its key, and the key value sent.
        std::string m_sought;
        std::string m_key;
    };
    const std::vector<Shape> shapes = {
        {"SELECT d.k, d.label, f.r FROM kj_dims d JOIN kj_facts f ON f.id = d.k WHERE d.k = 8", "kj_facts",
         "8"},
        {"SELECT d.k, d.label, f.r FROM kj_facts f JOIN kj_dims d ON d.k = f.id WHERE f.id = 12", "kj_dims",
         "12"},
        // Through a third table, with the constant written first.
        {"SELECT d.k, f.r, e.label FROM kj_dims d JOIN kj_facts f ON f.id = d.k JOIN kj_dims e ON e.k = f.id "
         "WHERE 16 = d.k",
         "kj_facts", "16"},
        // A key without partner: no row.
        {"SELECT d.k, f.r FROM kj_dims d JOIN kj_facts f ON f.id = d.k WHERE d.k = 7", "kj_facts", "7"},
        // Outer joins keep their NULL-extended rows.
        {"SELECT d.k, f.r FROM kj_dims d LEFT JOIN kj_facts f ON f.id = d.k WHERE d.k = 7", "", ""},
        {"SELECT d.k, f.r FROM kj_dims d LEFT JOIN kj_facts f ON f.id = d.k WHERE d.k IN (7, 8)", "", ""},
        // A bigint against an int compares as bigint: nothing carries over.
        {"SELECT d.k, f.id FROM kj_dims d JOIN kj_facts f ON f.big = d.k WHERE d.k = 10", "", ""},
        // Under OR nothing carries over.
        {"SELECT d.k, f.r FROM kj_dims d JOIN kj_facts f ON f.id = d.k WHERE d.k = 8 OR d.k = 10", "", ""},
    };

    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const Shape& shape : shapes)
    {
        const std::string sql = QualifiedTables(shape.m_sql, m_keyspace, "kj_");
        audit.Mark();
        EXPECT_EQ(oracle.QuerySorted(shape.m_sql), Sorted(Query(sql))) << shape.m_sql;
        if (shape.m_sought.empty())
        {
            continue;
        }
        const std::vector<std::string> operations = audit.OperationsSinceMark(shape.m_sought);
        ASSERT_FALSE(operations.empty()) << shape.m_sql << ": nothing audited";
        for (const std::string& operation : operations)
        {
            EXPECT_NE(std::string::npos, operation.find("= " + shape.m_key + " )"))
                << shape.m_sql << ": not a key lookup: " << operation;
        }
    }

    // A parameter carries over as a constant does.
    const std::string byParameter =
        "SELECT d.k, d.label, f.r FROM kj_dims d JOIN kj_facts f ON f.id = d.k WHERE d.k = ?";
    for (const SQLINTEGER key : {8, 9, 30})
    {
        audit.Mark();
        const std::string oracleText =
            "SELECT d.k, d.label, f.r FROM kj_dims d JOIN kj_facts f ON f.id = d.k WHERE d.k = " +
            std::to_string(key);
        EXPECT_EQ(oracle.QuerySorted(oracleText),
                  Sorted(ParameterQuery(QualifiedTables(byParameter, m_keyspace, "kj_"), key)))
            << key;
        for (const std::string& operation : audit.OperationsSinceMark("kj_facts"))
        {
            EXPECT_NE(std::string::npos, operation.find("= " + std::to_string(key) + " )"))
                << key << ": not a key lookup: " << operation;
        }
    }
}

// A table joined on its partition key to a side that reads few rows (its own
// key fixed) is looked up by key for each of those rows, with one prepared
// SELECT; a side that reads many rows leaves it to be read once.
TEST_F(KeyJoinEndToEndTest, InnerTableIsLookedUpByKeyForEachOfFewOuterRowsAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("kl_dims", "(k int PRIMARY KEY, label text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kl_events", "(p int, c int, d int, PRIMARY KEY (p, c))"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE kl_dims (k INTEGER, label TEXT)");
    oracle.Execute("CREATE TABLE kl_events (p INTEGER, c INTEGER, d INTEGER)");
    std::vector<std::string> inserts;
    for (int k = 0; k < 300; k += 3)
    {
        inserts.push_back("INSERT INTO kl_dims (k, label) VALUES (" + std::to_string(k) + ", 'd" +
                          std::to_string(k) + "')");
    }
    // Partition 1: keys found, missing and NULL; partition 2: many rows.
    for (const auto& event : {std::make_pair(1, std::string("3")), std::make_pair(2, std::string("4")),
                              std::make_pair(3, std::string("NULL")), std::make_pair(4, std::string("3")),
                              std::make_pair(5, std::string("297"))})
    {
        inserts.push_back("INSERT INTO kl_events (p, c, d) VALUES (1, " + std::to_string(event.first) + ", " +
                          event.second + ")");
    }
    for (int c = 0; c < 200; ++c)
    {
        inserts.push_back("INSERT INTO kl_events (p, c, d) VALUES (2, " + std::to_string(c) + ", " +
                          std::to_string(c % 150) + ")");
    }
    for (const std::string& batch : WriteToSqliteAndBatch(oracle, inserts, m_keyspace))
    {
        ASSERT_NO_FATAL_FAILURE(Run(batch));
    }

    struct Shape
    {
        std::string m_sql;
        // Whether kl_dims is only looked up by key (else read once, after
        // a few lookups at most).
        bool m_isLookedUp;
    };
    const std::vector<Shape> shapes = {
        {"SELECT e.c, d.k, d.label FROM kl_events e JOIN kl_dims d ON d.k = e.d WHERE e.p = 1", true},
        {"SELECT e.c, d.k, d.label FROM kl_events e LEFT JOIN kl_dims d ON d.k = e.d WHERE e.p = 1", true},
        {"SELECT e.c, d.label FROM kl_dims d RIGHT JOIN kl_events e ON e.d = d.k AND d.label <> 'd3' "
         "WHERE e.p = 1",
         true},
        // 200 outer rows: the lookups give way to one read.
        {"SELECT COUNT(*), MAX(d.label) FROM kl_events e, kl_dims d WHERE e.p = 2 AND d.k = e.d", false},
        // A key computed from the outer row.
        {"SELECT e.c, d.label FROM kl_events e JOIN kl_dims d ON d.k = e.d * 3 WHERE e.p = 1", true},
        // The outer side reads the whole table: the inner one is read once.
        {"SELECT COUNT(*) FROM kl_events e JOIN kl_dims d ON d.k = e.d", false},
    };

    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const Shape& shape : shapes)
    {
        const std::string sql = QualifiedTables(shape.m_sql, m_keyspace, "kl_");
        audit.Mark();
        EXPECT_EQ(oracle.QuerySorted(shape.m_sql), Sorted(Query(sql))) << shape.m_sql;
        const std::vector<std::string> operations = audit.OperationsSinceMark("kl_dims");
        ASSERT_FALSE(operations.empty()) << shape.m_sql << ": nothing audited";
        // Beside the lookups, at most the early read, dropped; otherwise one
        // read (the early one, as the table is small). An early read dropped
        // may be audited after the next statement's start.
        const Reads reads = CountReads(operations, "\"k\" = ?");
        EXPECT_EQ(shape.m_isLookedUp ? 0 : 1, shape.m_isLookedUp ? reads.m_reads : reads.Served())
            << shape.m_sql << Joined(operations);
    }

    // An outer key fixed by a parameter, the statement prepared once and
    // executed for each value: the 200 rows of partition 2 read kl_dims once,
    // the others look it up (each execution starts afresh).
    const std::string byParameter =
        "SELECT e.c, d.k, d.label FROM kl_events e LEFT JOIN kl_dims d ON d.k = e.d WHERE e.p = ?";
    for (const SQLINTEGER partition : {1, 2, 3})
    {
        audit.Mark();
        const std::string oracleText =
            byParameter.substr(0, byParameter.size() - 1) + std::to_string(partition);
        EXPECT_EQ(oracle.QuerySorted(oracleText),
                  Sorted(ParameterQuery(QualifiedTables(byParameter, m_keyspace, "kl_"), partition)))
            << partition;
        const std::vector<std::string> operations = audit.OperationsSinceMark("kl_dims");
        const Reads reads = CountReads(operations, "\"k\" = ?");
        EXPECT_EQ((2 == partition) ? 1 : 0, (2 == partition) ? reads.Served() : reads.m_reads)
            << partition << Joined(operations);
    }
}

// A small table joined on its partition key to a side of many rows is read
// once, by a read of its first rows (LIMIT 2049) sent beside the outer side's
// read, and never looked up; under a side of few rows the early read is
// dropped and the table looked up. A table past the early read's rows is
// joined as ever once it is dropped.
TEST_F(KeyJoinEndToEndTest, SmallInnerTableIsReadBesideTheOuterSideAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("ke_small", "(k int PRIMARY KEY, label text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("ke_mid", "(k int PRIMARY KEY, label text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("ke_events", "(p int, c int, d int, PRIMARY KEY (p, c))"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE ke_small (k INTEGER, label TEXT)");
    oracle.Execute("CREATE TABLE ke_mid (k INTEGER, label TEXT)");
    oracle.Execute("CREATE TABLE ke_events (p INTEGER, c INTEGER, d INTEGER)");
    std::vector<std::string> inserts;
    for (int k = 0; k < 3000; ++k)
    {
        const std::string values = " (k, label) VALUES (" + std::to_string(k) + ", 'l" + std::to_string(k) + "')";
        if (k < 60)
        {
            inserts.push_back("INSERT INTO ke_small" + values);
        }
        inserts.push_back("INSERT INTO ke_mid" + values);
    }
    // Partition 1: 5 rows; partition 2: 300 rows, keys found and missing.
    for (int c = 0; c < 5; ++c)
    {
        inserts.push_back("INSERT INTO ke_events (p, c, d) VALUES (1, " + std::to_string(c) + ", " +
                          std::to_string(c * 7) + ")");
    }
    for (int c = 0; c < 300; ++c)
    {
        inserts.push_back("INSERT INTO ke_events (p, c, d) VALUES (2, " + std::to_string(c) + ", " +
                          std::to_string((c * 37) % 80) + ")");
    }
    for (const std::string& batch : WriteToSqliteAndBatch(oracle, inserts, m_keyspace))
    {
        ASSERT_NO_FATAL_FAILURE(Run(batch));
    }

    struct Shape
    {
        std::string m_sql;
        std::string m_inner;
        // Whether the inner table is read once by the early read alone (else
        // looked up, or read as ever, beside an early read dropped).
        bool m_isReadEarly;
    };
    const std::vector<Shape> shapes = {
        {"SELECT e.c, s.label FROM ke_events e JOIN ke_small s ON s.k = e.d WHERE e.p = 2", "ke_small", true},
        {"SELECT e.c, s.label FROM ke_events e LEFT JOIN ke_small s ON s.k = e.d WHERE e.p = 2", "ke_small",
         true},
        {"SELECT COUNT(*), MAX(s.label) FROM ke_events e, ke_small s WHERE e.p = 2 AND s.k = e.d", "ke_small",
         true},
        {"SELECT e.c, s.label FROM ke_events e JOIN ke_small s ON s.k = e.d WHERE e.p = 1", "ke_small", false},
        {"SELECT e.c, m.label FROM ke_events e JOIN ke_mid m ON m.k = e.d WHERE e.p = 2", "ke_mid", false},
        {"SELECT e.c, m.label FROM ke_events e LEFT JOIN ke_mid m ON m.k = e.d * 10 WHERE e.p = 2", "ke_mid",
         false},
    };

    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const Shape& shape : shapes)
    {
        const std::string sql = QualifiedTables(shape.m_sql, m_keyspace, "ke_");
        audit.Mark();
        EXPECT_EQ(oracle.QuerySorted(shape.m_sql), Sorted(Query(sql))) << shape.m_sql;
        const std::vector<std::string> operations = audit.OperationsSinceMark(shape.m_inner);
        ASSERT_FALSE(operations.empty()) << shape.m_sql << ": nothing audited";
        const Reads reads = CountReads(operations, "\"k\" = ?");
        EXPECT_EQ(1, reads.m_earlyReads) << shape.m_sql << Joined(operations);
        // The early read serves whole or not at all: its rows need no token.
        for (const std::string& operation : operations)
        {
            EXPECT_TRUE((std::string::npos == operation.find(" LIMIT 2049")) ||
                        (std::string::npos == operation.find("token(")))
                << shape.m_sql << Joined(operations);
        }
        if (shape.m_isReadEarly)
        {
            EXPECT_EQ(1u, operations.size()) << shape.m_sql << Joined(operations);
        }
    }
}

// Whether a table joined on its partition key is looked up by key follows
// the rows the other side reads at run time: a few are looked up one by one
// whatever the side's shape (a scan, an engine filter, IN, text and uuid
// keys, a chain of joins); past a few, the table is read once and the rest
// join in memory. A key condition of a LEFT JOIN's ON reaches the
// NULL-supplying table.
TEST_F(KeyJoinEndToEndTest, LookupsFollowTheOuterRowsReadAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("ka_dims", "(k int PRIMARY KEY, label text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("ka_big", "(id int PRIMARY KEY, v int, w int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("ka_events", "(p int, c int, d int, PRIMARY KEY (p, c))"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("ka_tref", "(id text PRIMARY KEY, ref text, u uuid)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("ka_tfacts", "(id text PRIMARY KEY, x int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("ka_ufacts", "(id uuid PRIMARY KEY, x int)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE ka_dims (k INTEGER, label TEXT)");
    oracle.Execute("CREATE TABLE ka_big (id INTEGER, v INTEGER, w INTEGER)");
    oracle.Execute("CREATE TABLE ka_events (p INTEGER, c INTEGER, d INTEGER)");
    oracle.Execute("CREATE TABLE ka_tref (id TEXT, ref TEXT, u TEXT)");
    oracle.Execute("CREATE TABLE ka_tfacts (id TEXT, x INTEGER)");
    oracle.Execute("CREATE TABLE ka_ufacts (id TEXT, x INTEGER)");
    std::vector<std::string> inserts;
    for (int k = 0; k < 10; ++k)
    {
        inserts.push_back("INSERT INTO ka_dims (k, label) VALUES (" + std::to_string(k) + ", 'd" +
                          std::to_string(k) + "')");
    }
    for (int id = 0; id < 3000; ++id)
    {
        inserts.push_back("INSERT INTO ka_big (id, v, w) VALUES (" + std::to_string(id) + ", " +
                          std::to_string(id * 7 % 3000) + ", " + std::to_string(id % 5) + ")");
    }
    // A wide partition whose rows name keys found, missing (10, 11) and NULL.
    for (int c = 0; c < 400; ++c)
    {
        inserts.push_back("INSERT INTO ka_events (p, c, d) VALUES (1, " + std::to_string(c) + ", " +
                          ((c % 13 == 12) ? std::string("NULL") : std::to_string(c % 13)) + ")");
    }
    for (int n = 0; n < 6; ++n)
    {
        const std::string uuid = "0000000" + std::to_string(n) + "-1111-2222-3333-444444444444";
        inserts.push_back("INSERT INTO ka_tref (id, ref, u) VALUES ('a" + std::to_string(n) + "', 'f" +
                          std::to_string(n % 4) + "', " + uuid + ")");
        inserts.push_back("INSERT INTO ka_tfacts (id, x) VALUES ('f" + std::to_string(n) + "', " +
                          std::to_string(n * 10) + ")");
        inserts.push_back("INSERT INTO ka_ufacts (id, x) VALUES (" + uuid + ", " + std::to_string(n * 100) + ")");
    }
    for (std::string& insert : inserts)
    {
        // SQLite keeps a uuid as its text.
        const size_t uuid = insert.find("-1111-2222-3333-444444444444");
        if (std::string::npos != uuid)
        {
            std::string written = insert;
            written.insert(uuid + 28, "'");
            written.insert(uuid - 8, "'");
            oracle.Execute(written);
        }
    }
    std::vector<std::string> plain;
    for (const std::string& insert : inserts)
    {
        if (std::string::npos == insert.find("-1111-2222-3333-444444444444"))
        {
            plain.push_back(insert);
        }
        else
        {
            ASSERT_NO_FATAL_FAILURE(Run(QualifiedTables(insert, m_keyspace, "ka_")));
        }
    }
    for (const std::string& batch : WriteToSqliteAndBatch(oracle, plain, m_keyspace))
    {
        ASSERT_NO_FATAL_FAILURE(Run(batch));
    }

    enum Strategy
    {
        // Every SELECT of the table a lookup of one key.
        LOOKUPS_ONLY,
        // A few lookups, then one read of the whole table.
        FEW_LOOKUPS_THEN_ONE_READ,
        // Every SELECT of the table names the key value.
        KEY_SENT,
        // The rows only.
        ANY,
    };
    struct Shape
    {
        std::string m_sql;
        std::string m_table;
        Strategy m_strategy;
        std::string m_key;
        // SQLite's form, when not the same text.
        std::string m_oracleSql = {};
    };
    const std::vector<Shape> shapes = {
        // 400 outer rows of one partition against a 10-row table.
        {"SELECT COUNT(*), MAX(d.label) FROM ka_events e JOIN ka_dims d ON d.k = e.d WHERE e.p = 1", "ka_dims",
         FEW_LOOKUPS_THEN_ONE_READ, ""},
        {"SELECT e.c, d.label FROM ka_events e LEFT JOIN ka_dims d ON d.k = e.d WHERE e.p = 1", "ka_dims",
         FEW_LOOKUPS_THEN_ONE_READ, ""},
        {"SELECT e.c, d.label FROM ka_dims d RIGHT JOIN ka_events e ON e.d = d.k WHERE e.p = 1", "ka_dims",
         FEW_LOOKUPS_THEN_ONE_READ, ""},
        // A limit of at most 1,000 outer rows keeps the lookups.
        {"SELECT x.c, d.label FROM (SELECT TOP 100 c, d FROM ka_events WHERE p = 1) x JOIN ka_dims d "
         "ON d.k = x.d",
         "ka_dims", LOOKUPS_ONLY, "",
         "SELECT x.c, d.label FROM (SELECT c, d FROM ka_events WHERE p = 1 ORDER BY c LIMIT 100) x JOIN ka_dims d "
         "ON d.k = x.d"},
        // Two limited operands, each of few rows, give many: 4,000 outer rows.
        {"SELECT COUNT(*), SUM(b.w) FROM (SELECT TOP 400 c FROM ka_events WHERE p = 1) x CROSS JOIN "
         "(SELECT TOP 10 k FROM ka_dims) y JOIN ka_big b ON b.id = x.c + y.k",
         "ka_big", FEW_LOOKUPS_THEN_ONE_READ, "",
         "SELECT COUNT(*), SUM(b.w) FROM (SELECT c FROM ka_events WHERE p = 1) x CROSS JOIN "
         "(SELECT k FROM ka_dims) y JOIN ka_big b ON b.id = x.c + y.k"},
        // Two outer rows left by a condition the engine evaluates.
        {"SELECT d.k, b.w FROM ka_dims d JOIN ka_big b ON b.id = d.k * 100 WHERE d.label LIKE '%3' OR "
         "d.label LIKE '%4'",
         "ka_big", LOOKUPS_ONLY, ""},
        {"SELECT d.k, b.w FROM ka_dims d JOIN ka_big b ON b.id = d.k + 2000 WHERE d.k IN (7, 8)", "ka_big",
         LOOKUPS_ONLY, ""},
        // A whole table of ten rows.
        {"SELECT COUNT(*), SUM(b.w) FROM ka_dims d JOIN ka_big b ON b.id = d.k * 3", "ka_big", LOOKUPS_ONLY,
         ""},
        {"SELECT d.k, b.v FROM ka_dims d LEFT JOIN ka_big b ON b.id = d.k + 2995", "ka_big", LOOKUPS_ONLY, ""},
        // A chain: the second join's key comes from the row the first one
        // looked up.
        {"SELECT x.id, f.x, b.w FROM ka_tref x JOIN ka_tfacts f ON f.id = x.ref JOIN ka_big b ON b.id = f.x "
         "WHERE x.id = 'a3'",
         "ka_big", LOOKUPS_ONLY, ""},
        // Text and uuid keys.
        {"SELECT x.id, f.x FROM ka_tref x JOIN ka_tfacts f ON f.id = x.ref WHERE x.id = 'a3'", "ka_tfacts",
         LOOKUPS_ONLY, ""},
        {"SELECT x.id, f.x FROM ka_tref x LEFT JOIN ka_tfacts f ON f.id = x.ref WHERE x.id IN ('a1', 'a5')",
         "ka_tfacts", LOOKUPS_ONLY, ""},
        {"SELECT x.id, f.x FROM ka_tref x JOIN ka_ufacts f ON f.id = x.u WHERE x.id = 'a3'", "ka_ufacts",
         LOOKUPS_ONLY, ""},
        // A LEFT JOIN's ON condition of the NULL-supplying table alone.
        {"SELECT d.k, b.w FROM ka_dims d LEFT JOIN ka_big b ON b.v = d.k AND b.id = 429", "ka_big", KEY_SENT,
         "429"},
        {"SELECT d.k, b.w FROM ka_big b RIGHT JOIN ka_dims d ON b.v = d.k AND b.id = 2430", "ka_big", KEY_SENT,
         "2430"},
        // One that may raise stays in the ON, after the others: the row of
        // id 7 never pairs.
        {"SELECT d.k, b.id FROM ka_dims d LEFT JOIN ka_big b ON b.v = d.k AND (b.id - 7) / (b.id - 7) = 1", "ka_big",
         ANY, ""},
    };

    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const Shape& shape : shapes)
    {
        audit.Mark();
        EXPECT_EQ(oracle.QuerySorted(shape.m_oracleSql.empty() ? shape.m_sql : shape.m_oracleSql),
                  Sorted(Query(QualifiedTables(shape.m_sql, m_keyspace, "ka_"))))
            << shape.m_sql;
        const std::vector<std::string> operations = audit.OperationsSinceMark(shape.m_table);
        ASSERT_FALSE(operations.empty()) << shape.m_sql << ": nothing audited";
        int lookups = 0;
        int reads = 0;
        // The early read sent as the join opens, dropped or serving (one
        // dropped may be audited after the next statement's start).
        int earlyReads = 0;
        for (const std::string& operation : operations)
        {
            lookups += (std::string::npos != operation.find("\"id\" = ?") ||
                        std::string::npos != operation.find("\"k\" = ?"))
                           ? 1
                           : 0;
            const bool isEarly = (std::string::npos != operation.find(" LIMIT 2049"));
            earlyReads += isEarly ? 1 : 0;
            reads += ((std::string::npos == operation.find(" WHERE ")) && !isEarly) ? 1 : 0;
            if (KEY_SENT == shape.m_strategy)
            {
                EXPECT_NE(std::string::npos, operation.find("= " + shape.m_key)) << shape.m_sql << ": "
                                                                                     << operation;
            }
        }
        switch (shape.m_strategy)
        {
        case LOOKUPS_ONLY:
            EXPECT_EQ(0, reads) << shape.m_sql << Joined(operations);
            EXPECT_LT(0, lookups) << shape.m_sql << Joined(operations);
            break;
        case FEW_LOOKUPS_THEN_ONE_READ:
            // The early read serves a table of fewer rows than it asks for.
            EXPECT_EQ(1, (0 == reads) ? std::min(earlyReads, 1) : reads) << shape.m_sql << Joined(operations);
            EXPECT_GE(120, lookups) << shape.m_sql << Joined(operations);
            break;
        default:
            break;
        }
    }
}

// Outer values no Cassandra partition key can hold match no row, as in
// SQLite, and are never sent: an empty text of a one-column key, a key past
// 65,535 bytes (a composite key's components with their framing), text that
// is not ASCII against an ascii key, a uuid that is no time uuid against a
// timeuuid key. An empty component of a composite key is a key, and a text
// ending in NUL is a key other than the text without it.
TEST_F(KeyJoinEndToEndTest, OuterValuesNoKeyCanHoldMatchNoRowAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("kh_ref", "(id int PRIMARY KEY, t text, a text, n int, u uuid)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kh_text", "(k text PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kh_ascii", "(k ascii PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kh_pair", "(k text, n int, v int, PRIMARY KEY ((k, n)))"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kh_time", "(k timeuuid PRIMARY KEY, v int)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE kh_ref (id INTEGER, t TEXT, a TEXT, n INTEGER, u TEXT)");
    oracle.Execute("CREATE TABLE kh_text (k TEXT, v INTEGER)");
    oracle.Execute("CREATE TABLE kh_ascii (k TEXT, v INTEGER)");
    oracle.Execute("CREATE TABLE kh_pair (k TEXT, n INTEGER, v INTEGER)");
    oracle.Execute("CREATE TABLE kh_time (k TEXT, v INTEGER)");
    const std::string longest(65535, 'x');
    const std::string tooLong(70000, 'y');
    const std::string justOver(65536, 'z');
    const std::string timeUuid = "50554d6e-29bb-11e5-b345-feff819cdc9f";
    // (id, t, a, n, u)
    const std::vector<std::vector<std::string>> outer = {
        {"1", "''", "''", "1", "'50554d6e-29bb-11e5-b345-feff819cdc9f'"},
        {"2", "'ok'", "'ok'", "2", "'00000000-1111-4222-8333-444444444444'"},
        {"3", "'" + tooLong + "'", "'" + tooLong + "'", "1", "NULL"},
        {"4", "'" + justOver + "'", "'caf\xc3\xa9'", "1", "NULL"},
        {"5", "'" + longest + "'", "'e'", "1", "NULL"},
        {"6", "'caf\xc3\xa9'", "'\xc3\xa9'", "7", "NULL"},
        {"7", "NULL", "NULL", "NULL", "NULL"},
    };
    std::vector<std::string> inserts;
    for (const std::vector<std::string>& row : outer)
    {
        inserts.push_back("INSERT INTO kh_ref (id, t, a, n, u) VALUES (" + row[0] + ", " + row[1] + ", " + row[2] +
                          ", " + row[3] + ", " + row[4] + ")");
    }
    inserts.push_back("INSERT INTO kh_text (k, v) VALUES ('ok', 10)");
    inserts.push_back("INSERT INTO kh_text (k, v) VALUES ('" + longest + "', 11)");
    inserts.push_back("INSERT INTO kh_text (k, v) VALUES ('caf\xc3\xa9', 12)");
    inserts.push_back("INSERT INTO kh_ascii (k, v) VALUES ('ok', 20)");
    inserts.push_back("INSERT INTO kh_ascii (k, v) VALUES ('e', 21)");
    inserts.push_back("INSERT INTO kh_pair (k, n, v) VALUES ('', 1, 30)");
    inserts.push_back("INSERT INTO kh_pair (k, n, v) VALUES ('ok', 2, 31)");
    inserts.push_back("INSERT INTO kh_pair (k, n, v) VALUES ('caf\xc3\xa9', 7, 32)");
    inserts.push_back("INSERT INTO kh_time (k, v) VALUES (" + timeUuid + ", 40)");
    for (const std::string& insert : inserts)
    {
        // Cassandra keeps a uuid as its own type, SQLite as its text.
        const bool isTime = std::string::npos != insert.find("kh_time");
        oracle.Execute(isTime ? "INSERT INTO kh_time (k, v) VALUES ('" + timeUuid + "', 40)" : insert);
        std::string written = QualifiedTables(insert, m_keyspace, "kh_");
        for (const std::string& uuid : {timeUuid, std::string("00000000-1111-4222-8333-444444444444")})
        {
            const size_t at = written.find("'" + uuid + "'");
            if (std::string::npos != at)
            {
                written.replace(at, uuid.size() + 2, uuid);
            }
        }
        ASSERT_NO_FATAL_FAILURE(Run(written));
    }
    // 'ok' and a NUL: a key of its own, not 'ok'.
    oracle.Execute("INSERT INTO kh_ref (id, t, a, n, u) VALUES (8, 'ok' || char(0), 'ok' || char(0), 2, NULL)");
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_keyspace +
                                ".kh_ref (id, t, a, n, u) VALUES (8, blobAsText(0x6f6b00), blobAsText(0x6f6b00), 2, "
                                "NULL)"));

    const std::vector<std::string> queries = {
        "SELECT r.id, x.v FROM kh_ref r JOIN kh_text x ON x.k = r.t",
        "SELECT r.id, x.v FROM kh_ref r LEFT JOIN kh_text x ON x.k = r.t",
        "SELECT r.id, x.v FROM kh_text x RIGHT JOIN kh_ref r ON r.t = x.k",
        "SELECT r.id, x.v FROM kh_ref r JOIN kh_ascii x ON x.k = r.a",
        "SELECT r.id, x.v FROM kh_ref r LEFT JOIN kh_ascii x ON x.k = r.a",
        "SELECT r.id, x.v FROM kh_ref r JOIN kh_ascii x ON x.k = r.t",
        "SELECT r.id, x.v FROM kh_ref r JOIN kh_pair x ON x.k = r.t AND x.n = r.n",
        "SELECT r.id, x.v FROM kh_ref r LEFT JOIN kh_pair x ON x.k = r.a AND x.n = r.n",
        "SELECT r.id, x.v FROM kh_ref r LEFT JOIN kh_time x ON x.k = r.u",
        "SELECT COUNT(*) FROM kh_ref r JOIN kh_text x ON x.k = r.t JOIN kh_ascii y ON y.k = r.a",
        "SELECT r.id, x.v FROM kh_ref r JOIN (SELECT k, v FROM kh_text) x ON x.k = r.t",
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const std::string& query : queries)
    {
        EXPECT_EQ(oracle.QuerySorted(query), Sorted(Query(QualifiedTables(query, m_keyspace, "kh_")))) << query;
    }
}

// Outer doubles no integer key holds (NaN, past the type's range either
// way, the infinities) match no row, as in SQLite (where NaN is NULL);
// before, the conversion of each raised 22003 from the lookup.
TEST_F(KeyJoinEndToEndTest, OuterDoublesNoIntegerKeyHoldsMatchNoRowAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("kd_ref", "(id int PRIMARY KEY, d double)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kd_int", "(k int PRIMARY KEY, v int)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE kd_ref (id INTEGER, d REAL)");
    oracle.Execute("CREATE TABLE kd_int (k INTEGER, v INTEGER)");
    // (id, Cassandra's value, SQLite's)
    const std::vector<std::vector<std::string>> outer = {
        {"1", "NaN", "NULL"},       {"2", "1e300", "1e300"},         {"3", "-1e300", "-1e300"},
        {"4", "2.0", "2.0"},        {"5", "Infinity", "9e999"},      {"6", "-Infinity", "-9e999"},
        {"7", "4294967298.0", "4294967298.0"},
    };
    for (const std::vector<std::string>& row : outer)
    {
        oracle.Execute("INSERT INTO kd_ref (id, d) VALUES (" + row[0] + ", " + row[2] + ")");
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + m_keyspace + ".kd_ref (id, d) VALUES (" + row[0] + ", " + row[1] + ")"));
    }
    for (const char* row : {"(2, 20)", "(0, 0)", "(-2147483648, 1)"})
    {
        oracle.Execute(std::string("INSERT INTO kd_int (k, v) VALUES ") + row);
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_keyspace + ".kd_int (k, v) VALUES " + row));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const std::string query : {"SELECT r.id, x.v FROM kd_ref r JOIN kd_int x ON x.k = r.d",
                                     "SELECT r.id, x.v FROM kd_ref r LEFT JOIN kd_int x ON x.k = r.d"})
    {
        EXPECT_EQ(oracle.QuerySorted(query), Sorted(Query(QualifiedTables(query, m_keyspace, "kd_")))) << query;
    }
}

// Keys no partition holds ('' alone, a key past 65,535 bytes, non-ASCII text
// for an ascii key, a number past an integer key's range) match no row in
// every shape that gives the partition key by values: one equality, IN, OR,
// a literal or a parameter, SELECT, UPDATE and DELETE; the other keys of a
// list are still found. Before, one equality sent the key (42000 "Key may
// not be empty") and IN, OR and the writes by them read the whole table. No
// statement reads the table whole: each key is looked up.
TEST_F(KeyJoinEndToEndTest, KeysNoPartitionHoldsFindNothingInEveryShape)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("kn_text", "(k text PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kn_ascii", "(k ascii PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kn_int", "(k int PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kn_big", "(k bigint PRIMARY KEY, v int)"));
    // Of two columns, the key may hold '' in one of them.
    ASSERT_NO_FATAL_FAILURE(CreateTable("kn_pair", "(a int, b text, v int, PRIMARY KEY ((a, b)))"));
    for (const char* row : {"kn_text (k, v) VALUES ('a', 1)", "kn_text (k, v) VALUES ('b', 2)",
                            "kn_ascii (k, v) VALUES ('a', 1)", "kn_int (k, v) VALUES (1, 1)",
                            "kn_int (k, v) VALUES (2, 2)", "kn_int (k, v) VALUES (3, 3)",
                            "kn_big (k, v) VALUES (9223372036854775807, 1)", "kn_pair (a, b, v) VALUES (1, '', 5)",
                            "kn_pair (a, b, v) VALUES (1, 'x', 6)"})
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_keyspace + "." + row));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string tooLong(70000, 'y');
    const std::string cafe = "caf\xc3\xa9";
    struct Shape
    {
        std::string m_sql;
        // Bound as SQL_VARCHAR text, in order.
        std::vector<std::string> m_parameters;
        // A SELECT's rows, or an UPDATE's or DELETE's row count.
        TextRows m_rows;
        SQLLEN m_count;
    };
    const std::vector<Shape> shapes = {
        {"SELECT v FROM kn_text WHERE k = ''", {}, {}, 0},
        {"SELECT v FROM kn_text WHERE k = ?", {""}, {}, 0},
        {"SELECT v FROM kn_text WHERE k = '" + tooLong + "'", {}, {}, 0},
        {"SELECT v FROM kn_text WHERE k = ?", {tooLong}, {}, 0},
        {"SELECT v FROM kn_text WHERE k IN ('', 'a')", {}, {{"1"}}, 0},
        {"SELECT v FROM kn_text WHERE k IN (?, ?)", {"", "a"}, {{"1"}}, 0},
        {"SELECT v FROM kn_text WHERE k IN ('" + tooLong + "', 'b')", {}, {{"2"}}, 0},
        {"SELECT v FROM kn_text WHERE k = '' OR k = 'b'", {}, {{"2"}}, 0},
        {"SELECT v FROM kn_ascii WHERE k = '" + cafe + "'", {}, {}, 0},
        {"SELECT v FROM kn_ascii WHERE k IN (?, ?)", {cafe, "a"}, {{"1"}}, 0},
        {"SELECT v FROM kn_int WHERE k = 1e20", {}, {}, 0},
        {"SELECT v FROM kn_int WHERE k IN (3e9)", {}, {}, 0},
        {"SELECT v FROM kn_int WHERE k IN (3e9, 2, 100000000000000000000)", {}, {{"2"}}, 0},
        {"SELECT v FROM kn_int WHERE k = 1 OR k = 3", {}, {{"1"}, {"3"}}, 0},
        {"SELECT v FROM kn_big WHERE k = 1e20", {}, {}, 0},
        {"SELECT v FROM kn_big WHERE k IN (9223372036854775808, 9223372036854775807.5, 9223372036854775807)", {},
         {{"1"}}, 0},
        {"SELECT v FROM kn_pair WHERE a = 1 AND b = ''", {}, {{"5"}}, 0},
        {"SELECT v FROM kn_pair WHERE a = 1 AND b IN ('', 'x', 'z')", {}, {{"5"}, {"6"}}, 0},
        {"SELECT v FROM kn_pair WHERE a = 1 AND b IN ('" + tooLong + "', 'x')", {}, {{"6"}}, 0},
        {"UPDATE kn_text SET v = 9 WHERE k = ''", {}, {}, 0},
        {"UPDATE kn_text SET v = 9 WHERE k = ?", {""}, {}, 0},
        {"DELETE FROM kn_text WHERE k = ''", {}, {}, 0},
        {"DELETE FROM kn_text WHERE k = ?", {tooLong}, {}, 0},
        {"UPDATE kn_text SET v = 9 WHERE k = '" + tooLong + "'", {}, {}, 0},
        {"DELETE FROM kn_text WHERE k IN ('', 'zz')", {}, {}, 0},
        {"UPDATE kn_ascii SET v = 9 WHERE k = ?", {cafe}, {}, 0},
        {"UPDATE kn_int SET v = 9 WHERE k = 1e20", {}, {}, 0},
        {"UPDATE kn_int SET v = v + 10 WHERE k IN (1, 2, 3e9)", {}, {}, 2},
        {"UPDATE kn_text SET v = v + 10 WHERE k IN (?, ?)", {"", "a"}, {}, 1},
        {"DELETE FROM kn_int WHERE k = 2 OR k = 3", {}, {}, 2},
    };
    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    audit.Mark();
    for (const Shape& shape : shapes)
    {
        const std::string sql = QualifiedTables(shape.m_sql, m_keyspace, "kn_");
        const std::string name = shape.m_sql.substr(0, 80);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS))) << StatementDiagnostics();
        std::vector<SQLLEN> lengths(shape.m_parameters.size());
        for (size_t i = 0; i < shape.m_parameters.size(); ++i)
        {
            lengths[i] = static_cast<SQLLEN>(shape.m_parameters[i].size());
            ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(
                m_statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                std::max<SQLULEN>(shape.m_parameters[i].size(), 1), 0,
                const_cast<char*>(shape.m_parameters[i].data()), lengths[i], &lengths[i])));
        }
        const SQLRETURN result = SQLExecute(m_statement);
        EXPECT_TRUE(SQL_SUCCEEDED(result) || ((SQL_NO_DATA == result) && (0 == shape.m_count)))
            << name << "\n" << StatementDiagnostics();
        if (0 == shape.m_sql.rfind("SELECT", 0))
        {
            EXPECT_EQ(shape.m_rows, SQL_SUCCEEDED(result) ? Sorted(FetchText()) : TextRows()) << name;
        }
        else
        {
            SQLLEN count = -1;
            EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count)) << name;
            EXPECT_EQ(shape.m_count, count) << name;
        }
    }
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    for (const char* table : {"kn_text", "kn_ascii", "kn_int", "kn_pair"})
    {
        int lookups = 0;
        for (const std::string& operation : audit.OperationsSinceMark(table))
        {
            const bool isRead = 0 == operation.rfind("SELECT", 0);
            EXPECT_FALSE(isRead && (std::string::npos == operation.find(" WHERE ")))
                << table << " read whole: " << operation;
            lookups += isRead ? 1 : 0;
        }
        EXPECT_LT(0, lookups) << table;
    }
    // The writes by keys held changed their rows alone.
    EXPECT_EQ(TextRows({{"1", "11"}}), Sorted(Query("SELECT k, v FROM " + m_keyspace + ".kn_int")));
    EXPECT_EQ(TextRows({{"a", "11"}, {"b", "2"}}), Sorted(Query("SELECT k, v FROM " + m_keyspace + ".kn_text")));
    EXPECT_EQ(TextRows({{"a", "1"}}), Sorted(Query("SELECT k, v FROM " + m_keyspace + ".kn_ascii")));
}

// A timestamp key past SQL's range (year 10000, which Cassandra holds) is
// no key SQL can ask for: an IN list of other keys, or a key join from
// another timestamp, finds the keys asked for as one key equality does.
// Before, each read the whole table and failed on that row (HY000 "The
// timestamp is out of range").
TEST_F(KeyJoinEndToEndTest, KeySeeksPassRowsSqlCannotReadThatNoSeekAsksFor)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("kt_time", "(k timestamp PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kt_ref", "(id int PRIMARY KEY, ts timestamp)"));
    for (const char* row : {"kt_time (k, v) VALUES ('2024-01-01 00:00:00+0000', 1)",
                            "kt_time (k, v) VALUES (253402300800000, 2)",
                            "kt_time (k, v) VALUES ('2024-01-03 00:00:00+0000', 3)",
                            "kt_ref (id, ts) VALUES (1, '2024-01-01 00:00:00+0000')",
                            "kt_ref (id, ts) VALUES (2, '2024-01-02 00:00:00+0000')"})
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_keyspace + "." + row));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::vector<std::pair<std::string, TextRows>> queries = {
        {"SELECT v FROM kt_time WHERE k = {ts '2024-01-01 00:00:00'}", {{"1"}}},
        {"SELECT v FROM kt_time WHERE k IN ({ts '2024-01-01 00:00:00'}, {ts '2024-01-02 00:00:00'})", {{"1"}}},
        {"SELECT v FROM kt_time WHERE k = {ts '2024-01-03 00:00:00'} OR k = {ts '2024-01-01 00:00:00'}",
         {{"1"}, {"3"}}},
        {"SELECT r.id, x.v FROM kt_ref r JOIN kt_time x ON x.k = r.ts", {{"1", "1"}}},
        {"SELECT r.id, x.v FROM kt_ref r LEFT JOIN kt_time x ON x.k = r.ts", {{"1", "1"}, {"2", "NULL"}}},
    };
    for (const auto& query : queries)
    {
        EXPECT_EQ(query.second, Sorted(Query(QualifiedTables(query.first, m_keyspace, "kt_")))) << query.first;
    }
}

// Open: a REAL key compared with a double past a REAL's range raises 22003
// where SQLite finds the other rows: joined on a double column, or tested
// with IN beside a value it holds.
TEST_F(KeyJoinEndToEndTest, DISABLED_RealKeysAgainstDoublesPastTheirRangeFindTheOtherRows)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("kr_real", "(k float PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("kr_ref", "(id int PRIMARY KEY, d double)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_keyspace + ".kr_real (k, v) VALUES (1.5, 1)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_keyspace + ".kr_ref (id, d) VALUES (1, 1.5)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_keyspace + ".kr_ref (id, d) VALUES (2, 1e300)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::vector<std::pair<std::string, TextRows>> queries = {
        {"SELECT r.id, x.v FROM kr_ref r JOIN kr_real x ON x.k = r.d", {{"1", "1"}}},
        {"SELECT v FROM kr_real WHERE k IN (1e300, 1.5)", {{"1"}}},
    };
    for (const auto& query : queries)
    {
        EXPECT_EQ(query.second, Sorted(Query(QualifiedTables(query.first, m_keyspace, "kr_")))) << query.first;
    }
}

// A SELECT given more keys than go out together in lookups leaves them to
// one read of the table: a small table is never sought once per key.
TEST_F(KeyJoinEndToEndTest, ALongKeyListOfASelectReadsTheTableOnce)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("kl_int", "(k int PRIMARY KEY, v int)"));
    for (const char* row : {"(1, 10)", "(2, 20)", "(30, 300)"})
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_keyspace + ".kl_int (k, v) VALUES " + row));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    std::string keys;
    for (int key = 0; key < 40; ++key)
    {
        keys += (keys.empty() ? "" : ", ") + std::to_string(key);
    }
    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    audit.Mark();
    EXPECT_EQ(TextRows({{"10"}, {"20"}, {"300"}}),
              Sorted(Query("SELECT v FROM " + m_keyspace + ".kl_int WHERE k IN (" + keys + ")")));
    int reads = 0;
    for (const std::string& operation : audit.OperationsSinceMark("kl_int"))
    {
        reads += (0 == operation.rfind("SELECT", 0)) ? 1 : 0;
    }
    EXPECT_GE(2, reads) << "the table was sought key by key";
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
