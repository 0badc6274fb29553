// Prepare CPU of typical statements: parser, builder and optimizer over the
// in-memory test data engine, next to SQLite's sqlite3_prepare_v2 of the same
// texts over tables of the same shape (in memory). Goal: each statement's
// prepare at most twice SQLite's.

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEOrvelOptimizer.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/DSIExt/DSIExtPassdownInformation.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/TestDataStore/TestDriver.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace {

using namespace Orvel;
using namespace Orvel::SQLEngine;
using Orvel::Support::AttributeData;
using Orvel::Support::AutoPtr;
using Orvel::Support::orvel_wstring;

const char* const STATEMENTS[] = {
    // A keyed lookup.
    "SELECT a, b, c FROM t WHERE a = 1",
    // A filtered scan with a projection.
    "SELECT b, c FROM t WHERE c > 1.5 AND b LIKE 'x%'",
    // A two-table join with a filter on each side.
    "SELECT t.b, u.d FROM t JOIN u ON t.a = u.a WHERE t.c > 1 AND u.d = 'x'",
    // GROUP BY with HAVING and ORDER BY.
    "SELECT a, COUNT(*) FROM t GROUP BY a HAVING COUNT(*) > 1 ORDER BY a",
    // A sub-query with IN.
    "SELECT a, b FROM t WHERE a IN (SELECT a FROM u WHERE d = 'x')",
};

Test::TestTableDefinition Table(const char16_t* name, std::vector<Test::TestColumn> columns)
{
    Test::TestTableDefinition table;
    table.m_catalog = orvel_wstring(u"ks");
    table.m_name = orvel_wstring(name);
    table.m_columns = std::move(columns);
    return table;
}

// The data-store layer on the test data store and a statement whose data
// engine holds t (a INTEGER, b VARCHAR(20), c DOUBLE) and u (a INTEGER,
// d VARCHAR(10)).
class Engine
{
public:
    Engine()
    {
        DSI::Test::InstallTestDataStore();
        DSI::DSIDriverSingleton::Initialize(false);
        m_environment = DSI::DSIDriverSingleton::GetDriver()->CreateEnvironment();
        m_environment->SetProperty(DSI::DSI_ENV_CLIENT_KIND, AttributeData::MakeNewInt32AttributeData(0));
        m_environment->SetProperty(DSI::DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(3));
        m_connection = m_environment->CreateConnection();
        m_statement = m_connection->CreateStatement();
        m_engine.Reset(new Test::TestSqlDataEngine(m_statement.Get()));
        Text(9, u"Y");
        Text(10, u".");
        Text(22, u"ks");
        Text(99, u"");
        m_connection->SetProperty(17, AttributeData::MakeNewInt32AttributeData(0));
        m_connection->SetProperty(57, AttributeData::MakeNewUInt16AttributeData(4));
        m_engine->m_tables = {
            Table(u"t", {{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_VARCHAR, 20, 1}, {u"c", SQL_DOUBLE, 0, 1}}),
            Table(u"u", {{u"a", SQL_INTEGER, 0, 1}, {u"d", SQL_VARCHAR, 10, 1}}),
        };
    }

    ~Engine()
    {
        m_engine.Reset();
        m_statement.Reset();
        m_connection.Reset();
        m_environment.Reset();
        DSI::DSIDriverSingleton::Shutdown();
    }

    // Parses and builds the statement, then optimizes a copy of its tree as
    // an execution does.
    // Not inlined, so that an instruction profile can count it per call.
    __attribute__((noinline)) void Prepare(const orvel_wstring& sql) { Optimize(m_engine->Prepare(sql).Get()); }

    AutoPtr<DSI::IQueryExecutor> Build(const orvel_wstring& sql) { return m_engine->Prepare(sql); }

    void Optimize(DSI::IQueryExecutor* executor)
    {
        AEStatement* statement = static_cast<DSIExtQueryExecutor*>(executor)->GetStatements()->GetStatement(0);
        AutoPtr<AENode> copy(statement->Clone());
        AEOrvelOptimizer optimizer(nullptr, &m_passdownInformation, m_engine->GetContext(), 1);
        optimizer.Optimize(copy->GetAsStatement());
        benchmark::DoNotOptimize(copy.Get());
    }

private:
    void Text(int32_t id, const char16_t* value)
    {
        m_connection->SetProperty(id, AttributeData::MakeNewWStringAttributeData(orvel_wstring(value)));
    }

    AutoPtr<DSI::IEnvironment> m_environment;
    AutoPtr<DSI::IConnection> m_connection;
    AutoPtr<DSI::IStatement> m_statement;
    AutoPtr<Test::TestSqlDataEngine> m_engine;
    DSIExtPassdownInformation m_passdownInformation;
};

void Check(int code, sqlite3* database)
{
    if (SQLITE_OK != code)
    {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(database));
        std::abort();
    }
}

void BM_EnginePrepare(benchmark::State& state)
{
    Engine engine;
    const orvel_wstring sql = orvel_wstring::FromUtf8(STATEMENTS[state.range(0)]);
    for (auto _ : state)
    {
        engine.Prepare(sql);
    }
    state.SetLabel(STATEMENTS[state.range(0)]);
}

// The two parts of the engine's prepare apart: parse and build, and the
// optimization of a copy.
void BM_EngineBuild(benchmark::State& state)
{
    Engine engine;
    const orvel_wstring sql = orvel_wstring::FromUtf8(STATEMENTS[state.range(0)]);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(engine.Build(sql).Get());
    }
}

void BM_EngineOptimize(benchmark::State& state)
{
    Engine engine;
    AutoPtr<DSI::IQueryExecutor> executor = engine.Build(orvel_wstring::FromUtf8(STATEMENTS[state.range(0)]));
    for (auto _ : state)
    {
        engine.Optimize(executor.Get());
    }
}

void BM_SqlitePrepare(benchmark::State& state)
{
    sqlite3* database = nullptr;
    Check(sqlite3_open(":memory:", &database), database);
    Check(sqlite3_exec(database,
                       "CREATE TABLE t (a INTEGER, b VARCHAR(20), c DOUBLE);"
                       "CREATE TABLE u (a INTEGER, d VARCHAR(10));",
                       nullptr, nullptr, nullptr),
          database);
    const char* sql = STATEMENTS[state.range(0)];
    for (auto _ : state)
    {
        sqlite3_stmt* statement = nullptr;
        Check(sqlite3_prepare_v2(database, sql, -1, &statement, nullptr), database);
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    state.SetLabel(sql);
}

BENCHMARK(BM_EnginePrepare)->DenseRange(0, 4);
BENCHMARK(BM_EngineBuild)->DenseRange(0, 4);
BENCHMARK(BM_EngineOptimize)->DenseRange(0, 4);
BENCHMARK(BM_SqlitePrepare)->DenseRange(0, 4);

} // namespace

BENCHMARK_MAIN();
