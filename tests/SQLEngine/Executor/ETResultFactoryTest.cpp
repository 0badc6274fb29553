#include "SQLEngine/Executor/ETResultFactory.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtParameterValue.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "SQLEngine/Executor/ETResultFactoryHelper.h"
#include "SQLEngine/Executor/ETRowCountResultFactory.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/TestDataStore/TestResultRows.h"
#include "tests/SQLEngine/DSIExt/TestParameterValue.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::ErrorException;
using Support::orvel_wstring;
using Support::SharedPtr;

std::string Int32Bytes(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// An input value of parameter 1..n as the ODBC layer hands it over.
TestParameterValue Input(uint16_t number, int32_t value)
{
    TestParameterValue input(number, SQL_INTEGER, Int32Bytes(value));
    input.m_parameterType = AEParameter::PARAM_INPUT;
    return input;
}

// "KEY STATE [first parameter]" of a failure (no state for HY000).
std::string Failure(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const ErrorException& error)
    {
        std::string text = error.GetMessageKey().ToUtf8String();
        if (Support::DIAG_07002 == error.GetDiagState())
        {
            text += " 07002";
        }
        else if (Support::DIAG_HY105 == error.GetDiagState())
        {
            text += " HY105";
        }
        else if (Support::DIAG_HYC00 == error.GetDiagState())
        {
            text += " HYC00";
        }
        else if (Support::DIAG_HY000 != error.GetDiagState())
        {
            text += " other state";
        }
        const std::vector<orvel_wstring>& parameters = error.GetMessageParameters();
        return text + " [" + (parameters.empty() ? std::string() : parameters[0].ToUtf8String()) + "]";
    }
    return "no failure";
}

// The rows of every result of a list, one list of rows per result.
std::vector<std::vector<std::string>> ReadAll(DSI::IResults& results, const std::vector<uint16_t>& columns)
{
    std::vector<std::vector<std::string>> all;
    results.Reset();
    for (DSI::IResult* result = results.GetCurrentResult(); nullptr != result;
         result = results.MoveToNextResult() ? results.GetCurrentResult() : nullptr)
    {
        result->SetCursorType(0);
        all.push_back(DSI::Test::FetchRows(*result, columns));
        result->CloseCursor();
    }
    return all;
}

// A statement that reports its first parameter's value as its row count and
// records the values each execution saw ("N" for NULL, "D" for DEFAULT). Its
// rows are written when it closes, as a table writes its last batch.
class RecordingStatement : public ETRowCountStatement
{
public:
    RecordingStatement(std::vector<SharedPtr<ETParameterData>> data, std::vector<std::string>& seen)
        : m_data(std::move(data)), m_seen(seen)
    {}
    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_DELETE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override { RaiseInvalidArgument("GetChild", "test", __LINE__); }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"RecordingStatement"); }
    int64_t GetRowCount() override { return m_rowCount; }
    void Open(uint64_t) override
    {
        m_pendingRows = 0;
        m_writtenRows = 0;
        SetOpenForExecution(true);
    }
    void Close() override
    {
        SetOpenForExecution(false);
        if (m_isCloseRefused)
        {
            m_pendingRows = 0;
            throw Support::ErrorException(Support::DIAG_HY008, Support::COMPONENT_ID_ODBC,
                                          orvel_wstring(u"NotSent"));
        }
        m_writtenRows += m_pendingRows;
        m_pendingRows = 0;
    }
    int64_t GetWrittenRowCount() override { return m_writtenRows; }
    // Rows go out only as they are written.
    int64_t GetSentRowCount() override { return m_writtenRows; }
    // Close writes none of the pending rows and fails.
    bool m_isCloseRefused = false;
    int64_t Execute() override
    {
        std::string values;
        m_rowCount = 1;
        for (const SharedPtr<ETParameterData>& data : m_data)
        {
            int32_t value = 0;
            if (data->IsDefault() || data->IsNull())
            {
                values += data->IsDefault() ? "D" : "N";
                continue;
            }
            std::memcpy(&value, data->GetInputBytes().data(), sizeof(value));
            values += (values.empty() ? "" : ",") + std::to_string(value);
            m_rowCount = (&data == &m_data.front()) ? value : m_rowCount;
        }
        m_seen.push_back(values);
        m_pendingRows += std::max<int64_t>(m_rowCount, 0);
        return m_rowCount;
    }

private:
    std::vector<SharedPtr<ETParameterData>> m_data;
    std::vector<std::string>& m_seen;
    int64_t m_rowCount = 1;
    int64_t m_pendingRows = 0;
    int64_t m_writtenRows = 0;
};

// The row-count factory over a stand-in tree: data-modification statements
// are not materialized by the engine yet, and the factory's own rules (when
// a tree is kept, how values reach it, how row counts add up) do not depend
// on what the tree does.
class RecordingRowCountFactory : public ETRowCountResultFactory
{
public:
    using ETRowCountResultFactory::ETRowCountResultFactory;

    AutoPtr<ETStatement> Materialize(AEStatement* statement) override
    {
        ++m_materializations;
        std::vector<SharedPtr<ETParameterData>> data;
        AETreeWalker walker(statement);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_PARAMETER == node->GetNodeType())
            {
                data.push_back(statement->GetParameterData(node->GetAsValueExpr()->GetAsParameter()));
            }
        }
        m_statement = new RecordingStatement(std::move(data), m_seen);
        return AutoPtr<ETStatement>(m_statement);
    }

    int32_t m_materializations = 0;
    // The tree last made.
    RecordingStatement* m_statement = nullptr;
    std::vector<std::string> m_seen;
};

// The latest result of a procedure; the earlier ones stay alive for the
// results that still read them.
class LatestResults : public DSI::IResults
{
public:
    DSI::IResult* GetCurrentResult() override
    {
        return ((0 == m_position) && !m_all.empty()) ? m_all.back() : nullptr;
    }
    uint64_t GetResultCount() override { return m_all.empty() ? 0 : 1; }
    bool MoveToNextResult() override
    {
        m_position = 1;
        return false;
    }
    void Reset() override { m_position = 0; }

    Support::AutoVector<DSI::IResult> m_all;
    uint64_t m_position = 0;
};

// p(INTEGER [, INTEGER, OUT INTEGER]): returns the rows of t whose a is at
// most its first argument, or that argument as its row count.
class CountingProcedure : public DSIExtProcedure
{
public:
    CountingProcedure(bool returnsRows, uint16_t parameterCount) : m_returnsRows(returnsRows)
    {
        for (uint16_t position = 0; position < parameterCount; ++position)
        {
            m_parameters.emplace_back((2 == position) ? AEParameter::PARAM_OUTPUT : AEParameter::PARAM_INPUT,
                                      position, SQL_INTEGER);
        }
        m_parameters.front().m_hasDefaultValue = true;
        Produce(0);
    }
    std::vector<DSIExtProcedureParameter>* GetParameters() override { return &m_parameters; }
    void GetProcedureName(orvel_wstring& name) override { name = u"p"; }
    DSI::IResults* GetResults() override { return &m_results; }
    bool HasReturnValue() override { return false; }
    void Execute(std::vector<DSIExtParameterValue>& values) override
    {
        ETDataRequest& request = values.at(0).GetDataRequest();
        request.GetData()->SetNull(false);
        values.at(0).GetSource()->RetrieveData(request);
        int32_t value = 0;
        std::memcpy(&value, request.GetData()->GetBuffer(), sizeof(value));
        m_seen.push_back(value);
        Produce(value);
    }

    std::vector<int32_t> m_seen;

private:
    void Produce(int32_t value)
    {
        if (!m_returnsRows)
        {
            m_results.m_all.push_back(new DSI::DSIRowCountResult(value));
            return;
        }
        TestTableDefinition rows;
        rows.m_columns = {{u"a", SQL_INTEGER, 0, 1}};
        m_texts.push_back({});
        for (int32_t i = 1; i <= value; ++i)
        {
            m_texts.back().push_back(std::to_string(i));
        }
        for (const std::string& text : m_texts.back())
        {
            rows.m_rows.push_back({text.c_str()});
        }
        m_results.m_all.push_back(new TestTable(rows));
    }

    bool m_returnsRows;
    std::vector<DSIExtProcedureParameter> m_parameters;
    std::list<std::vector<std::string>> m_texts;
    LatestResults m_results;
};

class ETResultFactoryTest : public SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        TestTableDefinition table;
        table.m_name = u"t";
        table.m_columns = {{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_VARCHAR, 10, 1}};
        table.m_rows = {{"1", "one"}, {"2", "two"}, {"3", nullptr}};
        m_engine->m_tables = {table};
        // A writable data source.
        m_connection->SetProperty(40,
                                  Support::AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"N")));
    }
    void TearDown() override
    {
        m_executor.Reset();
        SqlEngineTestFixture::TearDown();
    }

    DSIExtQueryExecutor* Prepare(const char16_t* sql)
    {
        m_executor.Reset();
        m_executor = m_engine->Prepare(orvel_wstring(sql));
        return dynamic_cast<DSIExtQueryExecutor*>(m_executor.Get());
    }
    DSIExtQueryExecutor* GetExecutor() { return static_cast<DSIExtQueryExecutor*>(m_executor.Get()); }
    AEStatement* GetStatement() { return GetExecutor()->GetStatements()->GetStatement(0); }
    AutoPtr<ETResultFactory> MakeFactory()
    {
        return MakeResultFactory(GetStatement(), GetExecutor()->GetExecutorContext());
    }
    // Over a statement prepared without result factories.
    AutoPtr<RecordingRowCountFactory> MakeRowCountFactory(const char16_t* sql, bool isCumulative)
    {
        m_engine->m_makesResultFactories = false;
        Prepare(sql);
        m_engine->m_makesResultFactories = true;
        return AutoPtr<RecordingRowCountFactory>(new RecordingRowCountFactory(
            GetStatement(), GetExecutor()->GetExecutorContext(), isCumulative, false));
    }

    // Runs the sets (one value of parameter 1 each) as one execution and
    // answers the row counts the results present.
    std::vector<int64_t> RunSets(ETResultFactory& factory, const std::vector<int32_t>& values,
                                 bool isChanged = false)
    {
        factory.StartExecution(values.size(), isChanged);
        for (int32_t value : values)
        {
            TestParameterValue input = Input(1, value);
            factory.ExecuteCurrentParameterSet({&input}, {}, nullptr);
        }
        AutoPtr<DSI::IResults> results = factory.GetResults();
        std::vector<int64_t> counts;
        results->Reset();
        for (DSI::IResult* result = results->GetCurrentResult(); nullptr != result;
             result = results->MoveToNextResult() ? results->GetCurrentResult() : nullptr)
        {
            counts.push_back(result->GetRowCount());
        }
        return counts;
    }

    // Registers p for the next statements.
    CountingProcedure* AddProcedure(bool returnsRows, uint16_t parameterCount = 1)
    {
        TestProcedureEntry entry;
        entry.m_name = u"p";
        CountingProcedure* procedure = new CountingProcedure(returnsRows, parameterCount);
        entry.m_procedure = SharedPtr<DSIExtProcedure>(procedure);
        m_engine->m_procedures = {entry};
        return procedure;
    }

    AutoPtr<DSI::IQueryExecutor> m_executor;
};

TEST_F(ETResultFactoryTest, QueryIsDescribedAtPrepareAndRunsAnewAtEveryExecution)
{
    DSIExtQueryExecutor* executor = Prepare(u"SELECT a, b FROM t WHERE a > 1");
    ASSERT_NE(nullptr, executor);
    DSI::IResult* prepared = executor->GetResults()->GetCurrentResult();
    ASSERT_NE(nullptr, prepared);
    EXPECT_EQ(DSI::RESULT_TYPE_RESULT_SET, prepared->GetResultType());
    EXPECT_EQ(2u, prepared->GetSelectColumns()->GetColumnCount());
    EXPECT_FALSE(prepared->HasRowCount());
    EXPECT_FALSE(prepared->Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_THROW(prepared->RetrieveData(0, nullptr, 0, -1), SEInvalidOperationException);

    const int32_t opened = m_engine->m_openCount;
    for (int32_t run = 1; run <= 2; ++run)
    {
        executor->Execute(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ((std::vector<std::vector<std::string>>{{"2|two", "3|NULL"}}),
                  ReadAll(*executor->GetResults(), {0, 1}));
        // Each execution reads the table through an object of its own.
        EXPECT_EQ(opened + run, m_engine->m_openCount);
    }
}

// A query's cells are read without the call's cancel scope only when no
// read can run engine work or reach the data store: a select-list sub-query
// (correlated or not) steps its own rows inside the read, a DISTINCT
// aggregate sorts its values on its first read, and a long value a sort
// keeps by its source's bookmark is read again from the source. A sort, a
// grouping or DISTINCT otherwise does its work on moves and reads its own
// rows; a sub-query under the sort runs as the sort is filled.
TEST_F(ETResultFactoryTest, OnlyAResultWhoseReadsRunNoSubQueryCopiesCells)
{
    TestTableDefinition longTable;
    longTable.m_name = u"lt";
    longTable.m_columns = {{u"a", SQL_INTEGER, 0, 1}, {u"c", SQL_LONGVARCHAR, 100000, 1}};
    longTable.m_rows = {{"1", "one"}, {"2", "two"}};
    m_engine->m_tables.push_back(longTable);
    const struct
    {
        const char16_t* m_text;
        bool m_isCopying;
    } cases[] = {
        {u"SELECT a, b FROM t", true},
        {u"SELECT b FROM t WHERE a > 1", true},
        {u"SELECT a * 2 + 1, CASE WHEN a IN (1, 2) THEN b ELSE 'x' END, UPPER(b) FROM t", true},
        {u"SELECT a, (SELECT MAX(a) FROM t) FROM t", false},
        {u"SELECT a, (SELECT u.b FROM t u WHERE u.a = t.a) FROM t", false},
        {u"SELECT a + (SELECT MIN(a) FROM t) FROM t", false},
        {u"SELECT CASE WHEN EXISTS (SELECT * FROM t u WHERE u.a > t.a) THEN 1 ELSE 0 END FROM t", false},
        {u"SELECT CASE WHEN a IN (SELECT a FROM t u WHERE u.b = 'two') THEN 1 ELSE 0 END FROM t", false},
        // Sorts, groupings and DISTINCT.
        {u"SELECT a, b FROM t ORDER BY b DESC", true},
        {u"SELECT a + 1, UPPER(b) FROM t WHERE a > 1 ORDER BY 1", true},
        {u"SELECT a, (SELECT MAX(a) FROM t) FROM t ORDER BY a", true},
        {u"SELECT a, COUNT(*), SUM(a), MAX(b), AVG(a) FROM t GROUP BY a", true},
        {u"SELECT b, COUNT(a) FROM t GROUP BY b ORDER BY 2", true},
        {u"SELECT COUNT(*), MIN(b) FROM t", true},
        {u"SELECT DISTINCT a, b FROM t", true},
        {u"SELECT DISTINCT b FROM t ORDER BY b", true},
        {u"SELECT a FROM t UNION SELECT a + 1 FROM t", true},
        {u"SELECT a, COUNT(DISTINCT b) FROM t GROUP BY a", false},
        {u"SELECT a, (SELECT MAX(a) FROM t) FROM t GROUP BY a", false},
        {u"SELECT a, (SELECT MAX(u.a) FROM t u WHERE u.a < t.a) FROM t GROUP BY a", false},
        // Long values: kept whole by a sort over a table without bookmarks,
        // read again from a source that has them.
        {u"SELECT a, c FROM lt ORDER BY a DESC", true},
        {u"SELECT a, c FROM (SELECT TOP 2 a, c FROM lt ORDER BY a DESC) s ORDER BY a", false},
        // Unions, derived tables and joins read the current rows of their
        // sides.
        {u"SELECT a FROM t UNION ALL SELECT a + 1 FROM t", true},
        {u"SELECT s.b FROM (SELECT a, b FROM t WHERE a > 1) s", true},
        {u"SELECT s.m FROM (SELECT a, (SELECT MAX(a) FROM t) m FROM t) s", false},
        {u"SELECT a FROM t UNION ALL SELECT (SELECT MAX(a) FROM t) FROM t", false},
        {u"SELECT t.a, u.b FROM t JOIN t u ON t.a = u.a", true},
        {u"SELECT t.a, u.b FROM t LEFT JOIN t u ON t.a < u.a ORDER BY 1", true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(orvel_wstring(each.m_text).ToUtf8String());
        DSIExtQueryExecutor* executor = Prepare(each.m_text);
        ASSERT_NE(nullptr, executor);
        executor->Execute(nullptr, nullptr, nullptr, nullptr);
        DSI::IResult* result = executor->GetResults()->GetCurrentResult();
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(each.m_isCopying, result->CopiesCellsOnly());
        // The answer holds while the rows are read.
        result->SetCursorType(0);
        EXPECT_FALSE(DSI::Test::FetchRows(*result, {0}).empty());
        EXPECT_EQ(each.m_isCopying, result->CopiesCellsOnly());
        result->CloseCursor();
    }
}

TEST_F(ETResultFactoryTest, EveryParameterSetOfAQueryGetsItsOwnResultSet)
{
    Prepare(u"SELECT b FROM t WHERE a = ?");
    AutoPtr<ETResultFactory> factory = MakeFactory();
    TestParameterValue value = Input(1, 1);
    // Out of order: no execution started, no tree made yet.
    EXPECT_THROW(factory->ExecuteCurrentParameterSet({&value}, {}, nullptr), SEInvalidOperationException);
    EXPECT_THROW(factory->GetResults(), SEInvalidOperationException);
    EXPECT_THROW(factory->GetETreeLog(), SEInvalidOperationException);
    EXPECT_THROW(factory->StartExecution(0, false), SEInvalidArgumentException);

    factory->StartExecution(3, false);
    for (int32_t key : {3, 1, 2})
    {
        TestParameterValue input = Input(1, key);
        factory->ExecuteCurrentParameterSet({&input}, {}, nullptr);
    }
    // More sets than announced.
    EXPECT_THROW(factory->ExecuteCurrentParameterSet({&value}, {}, nullptr), SEInvalidOperationException);
    EXPECT_NE(std::string::npos, factory->GetETreeLog().ToUtf8String().find("ETQuery"));
    AutoPtr<DSI::IResults> results = factory->GetResults();
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"NULL"}, {"one"}, {"two"}}), ReadAll(*results, {0}));
    EXPECT_THROW(factory->GetResults(), SEInvalidOperationException);

    // The next execution binds its own values; the earlier results stay.
    factory->StartExecution(1, false);
    TestParameterValue next = Input(1, 2);
    factory->ExecuteCurrentParameterSet({&next}, {}, nullptr);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"two"}}), ReadAll(*factory->GetResults(), {0}));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"NULL"}, {"one"}, {"two"}}), ReadAll(*results, {0}));
}

TEST_F(ETResultFactoryTest, EveryNodeOfAMarkerGetsItsValue)
{
    // BETWEEN puts the one marker into both of its comparisons.
    Prepare(u"SELECT a FROM t WHERE ? BETWEEN a AND 2");
    AutoPtr<ETResultFactory> factory = MakeFactory();
    factory->StartExecution(1, false);
    TestParameterValue input = Input(1, 2);
    factory->ExecuteCurrentParameterSet({&input}, {}, nullptr);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1", "2"}}), ReadAll(*factory->GetResults(), {0}));
}

// A set operation's column made of parameters takes the types bound at each
// execution, and so does what the enclosing query computes with it: text
// where the derived table's column is added to is the number it writes,
// whatever scale the first execution bound.
TEST_F(ETResultFactoryTest, ASetOperationOfParametersTakesTheBoundTypes)
{
    const auto text = [](uint16_t number, const std::string& value) {
        TestParameterValue input(number, SQL_VARCHAR, value);
        input.m_parameterType = AEParameter::PARAM_INPUT;
        input.SetLength(static_cast<uint32_t>(value.size()));
        return input;
    };
    const struct
    {
        const char16_t* m_sql;
        std::vector<std::vector<std::string>> m_values; // each execution's texts
        std::vector<std::string> m_rows;                // each execution's rows
    } cases[] = {
        {u"SELECT CAST(x + 1 AS VARCHAR(80)) FROM (SELECT ? AS x FROM t WHERE a = 1 UNION ALL SELECT ? FROM "
         u"t "
         u"WHERE a = 1) q",
         {{"2.5", "0.25"}, {"0.125", "7"}},
         {"3.5,1.25", "1.125,8"}},
        {u"SELECT CAST(x AS VARCHAR(80)) FROM (SELECT ? AS x FROM t WHERE a = 1 UNION ALL SELECT a FROM t "
         u"WHERE a = 2) q",
         {{"2.5"}, {"1.125"}},
         {"2.5,2", "1.125,2"}},
        {u"SELECT ? FROM t WHERE a = 1 UNION ALL SELECT b FROM t WHERE a = 2", {{"2.5"}}, {"2.5,two"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(orvel_wstring(each.m_sql).ToUtf8String());
        Prepare(each.m_sql);
        AutoPtr<ETResultFactory> factory = MakeFactory();
        for (size_t run = 0; run < each.m_values.size(); ++run)
        {
            std::vector<TestParameterValue> inputs;
            for (size_t i = 0; i < each.m_values[run].size(); ++i)
            {
                inputs.push_back(text(static_cast<uint16_t>(i + 1), each.m_values[run][i]));
            }
            std::vector<DSI::IParameterSource*> sources;
            for (TestParameterValue& input : inputs)
            {
                sources.push_back(&input);
            }
            factory->StartExecution(1, false);
            try
            {
                factory->ExecuteCurrentParameterSet(sources, {}, nullptr);
                const std::vector<std::vector<std::string>> read = ReadAll(*factory->GetResults(), {0});
                std::string rows;
                for (const std::string& row : read.at(0))
                {
                    rows += (rows.empty() ? "" : ",") + row;
                }
                EXPECT_EQ(each.m_rows[run], rows) << run;
            }
            catch (const ErrorException& error)
            {
                ADD_FAILURE() << run << ": " << Failure([&] { throw error; });
            }
        }
    }
    // Bound types without a common one refuse that execution alone.
    Prepare(u"SELECT ? FROM t WHERE a = 1 UNION ALL SELECT ? FROM t WHERE a = 2");
    AutoPtr<ETResultFactory> factory = MakeFactory();
    TestParameterValue number = Input(1, 7);
    TestParameterValue word = text(2, "x");
    factory->StartExecution(1, false);
    EXPECT_EQ(0u, Failure([&] {
                      factory->ExecuteCurrentParameterSet({&number, &word}, {}, nullptr);
                  }).rfind("IncompatibleBinaryOperandTypes", 0));
    TestParameterValue first = text(1, "y");
    factory->StartExecution(1, false);
    factory->ExecuteCurrentParameterSet({&first, &word}, {}, nullptr);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"y", "x"}}), ReadAll(*factory->GetResults(), {0}));
}

TEST_F(ETResultFactoryTest, ParameterValuesAreCheckedBeforeAnythingRuns)
{
    Prepare(u"SELECT b FROM t WHERE a = ?");
    AutoPtr<ETResultFactory> factory = MakeFactory();
    TestParameterValue beyond = Input(2, 1);
    TestParameterValue first = Input(1, 1);
    TestParameterValue defaulted = Input(1, 1);
    defaulted.m_isDefault = true;
    TestParameterValue output = Input(1, 1);
    output.m_parameterType = AEParameter::PARAM_OUTPUT;
    struct Case
    {
        std::vector<DSI::IParameterSource*> m_inputs;
        std::vector<DSI::IParameterSource*> m_outputs;
        std::string m_failure;
    };
    const std::vector<Case> cases = {
        {{&first, &beyond}, {}, "InvalidNumberParameters 07002 [1]"},
        // DEFAULT where the statement has no default: the position counts
        // from 0.
        {{&defaulted}, {}, "DefaultSpecForNonDefaultParam [0]"},
        {{&output}, {}, "IncompatibleParameterTypes HY105 [1]"},
        // An input without its value.
        {{}, {}, "InvalidArgument [BindParameterValues]"},
    };
    for (const Case& each : cases)
    {
        factory->StartExecution(1, false);
        EXPECT_EQ(each.m_failure, Failure([&] {
                      factory->ExecuteCurrentParameterSet(each.m_inputs, each.m_outputs, nullptr);
                  }));
        EXPECT_EQ(0u, factory->GetResults()->GetResultCount());
    }
}

TEST_F(ETResultFactoryTest, PushedDataTakesThePlaceOfTheBoundValue)
{
    Prepare(u"SELECT b FROM t WHERE a = ?");
    AutoPtr<ETResultFactory> factory = MakeFactory();
    DSIExtPushedParamStore::ParameterPieces pushed;
    pushed[1].emplace_back();
    pushed[1].back().m_sqlType = SQL_INTEGER;
    pushed[1].back().m_length = 4;
    pushed[1].back().m_data.reset(new uint8_t[8]());
    const int32_t key = 2;
    std::memcpy(pushed[1].back().m_data.get(), &key, sizeof(key));
    factory->StartExecution(1, false);
    TestParameterValue input = Input(1, 1);
    factory->ExecuteCurrentParameterSet({&input}, {}, &pushed);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"two"}}), ReadAll(*factory->GetResults(), {0}));
}

TEST_F(ETResultFactoryTest, StatementKindsChooseTheirFactory)
{
    // Row-count statements are described by a row count, queries by their
    // columns.
    EXPECT_EQ(DSI::RESULT_TYPE_ROW_COUNT,
              Prepare(u"DELETE FROM t WHERE a = ?")->GetResults()->GetCurrentResult()->GetResultType());

    DSIExtQueryExecutor* executor = Prepare(u"SELECT a FROM t");
    EXPECT_EQ(DSI::RESULT_TYPE_RESULT_SET, executor->GetResults()->GetCurrentResult()->GetResultType());
    // Statements the engine cannot run are refused when they are prepared.
    ETResultFactoryHelper helper(executor->GetExecutorContext(), false, false);
    EXPECT_EQ("InvalidOperation [VisitAlterTable]", Failure([&] { helper.VisitAlterTable(nullptr); }));
    EXPECT_EQ("InvalidOperation [VisitSetSchema]", Failure([&] { helper.VisitSetSchema(nullptr); }));

    // Batched selects are not offered: preparing fails.
    m_connection->SetProperty(149, Support::AttributeData::MakeNewUInt32AttributeData(2));
    EXPECT_THROW(Prepare(u"SELECT a FROM t"), SEInvalidArgumentException);
}

TEST_F(ETResultFactoryTest, RowCountTreeIsKeptOnlyWhileItStillFits)
{
    AutoPtr<RecordingRowCountFactory> factory = MakeRowCountFactory(u"DELETE FROM t WHERE a = ?", false);
    EXPECT_EQ((std::vector<int64_t>{3, 0, 5}), RunSets(*factory, {3, 0, 5}));
    EXPECT_EQ(1, factory->m_materializations);
    // The same count again: the tree stays and takes the new values.
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3}), RunSets(*factory, {1, 2, 3}));
    EXPECT_EQ(1, factory->m_materializations);
    EXPECT_EQ((std::vector<std::string>{"3", "0", "5", "1", "2", "3"}), factory->m_seen);
    EXPECT_EQ("RecordingStatement", factory->GetETreeLog().ToUtf8String());
    // Another count, or a changed parameter description, builds anew.
    RunSets(*factory, {4, 4});
    EXPECT_EQ(2, factory->m_materializations);
    RunSets(*factory, {4, 4}, true);
    EXPECT_EQ(3, factory->m_materializations);
    // A single set with parameters: a new tree every execution.
    EXPECT_EQ((std::vector<int64_t>{7}), RunSets(*factory, {7}));
    EXPECT_EQ((std::vector<int64_t>{8}), RunSets(*factory, {8}));
    EXPECT_EQ(5, factory->m_materializations);

    // Out of order.
    factory->StartExecution(1, false);
    TestParameterValue input = Input(1, 1);
    factory->ExecuteCurrentParameterSet({&input}, {}, nullptr);
    EXPECT_THROW(factory->ExecuteCurrentParameterSet({&input}, {}, nullptr), SEInvalidOperationException);
    factory->GetResults();
    EXPECT_THROW(factory->GetResults(), SEInvalidOperationException);
}

TEST_F(ETResultFactoryTest, SettlingAFailureWritesWhatTheSetsBeforeItLeftInTheTree)
{
    // Sets 1 and 2 ran; set 3 failed before it reached the tree (its values
    // could not be converted). Their rows are written as the execution ends,
    // not when the tree closes some time later; the count is of the rows
    // written.
    AutoPtr<RecordingRowCountFactory> factory = MakeRowCountFactory(u"DELETE FROM t WHERE a = ?", true);
    factory->StartExecution(3, false);
    for (int32_t value : {2, 3})
    {
        TestParameterValue input = Input(1, value);
        factory->ExecuteCurrentParameterSet({&input}, {}, nullptr);
    }
    std::vector<Support::ErrorException> writeFailures;
    ETResultFactory::SettledSets settled = factory->SettleFailedExecution(2, writeFailures);
    EXPECT_EQ(2u, settled.m_written);
    EXPECT_EQ(2u, settled.m_sent);
    EXPECT_TRUE(writeFailures.empty());
    AutoPtr<DSI::IResults> results = factory->GetResults();
    results->Reset();
    ASSERT_NE(nullptr, results->GetCurrentResult());
    EXPECT_EQ(5, results->GetCurrentResult()->GetRowCount());

    // A failure inside the tree closed it already: the same answer.
    factory->StartExecution(3, false);
    TestParameterValue input = Input(1, 4);
    factory->ExecuteCurrentParameterSet({&input}, {}, nullptr);
    settled = factory->SettleFailedExecution(1, writeFailures);
    EXPECT_EQ(1u, settled.m_written);
    EXPECT_EQ(1u, settled.m_sent);
    EXPECT_TRUE(writeFailures.empty());
    factory->GetResults();

    // The rows cannot be written: no set was, and why is handed over.
    factory->StartExecution(3, false);
    factory->ExecuteCurrentParameterSet({&input}, {}, nullptr);
    factory->m_statement->m_isCloseRefused = true;
    // Nor was any sent.
    settled = factory->SettleFailedExecution(1, writeFailures);
    EXPECT_EQ(0u, settled.m_written);
    EXPECT_EQ(0u, settled.m_sent);
    ASSERT_EQ(1u, writeFailures.size());
    EXPECT_EQ(orvel_wstring(u"NotSent"), writeFailures[0].GetMessageKey());
    results = factory->GetResults();
    results->Reset();
    EXPECT_EQ(0, results->GetCurrentResult()->GetRowCount());
}

TEST_F(ETResultFactoryTest, RowCountTreeWithoutParametersIsKeptForTheSameCount)
{
    AutoPtr<RecordingRowCountFactory> factory = MakeRowCountFactory(u"DELETE FROM t", false);
    for (int32_t run = 0; run < 2; ++run)
    {
        factory->StartExecution(1, false);
        factory->ExecuteCurrentParameterSet({}, {}, nullptr);
        EXPECT_EQ(1u, factory->GetResults()->GetResultCount());
    }
    EXPECT_EQ(1, factory->m_materializations);
}

TEST_F(ETResultFactoryTest, CumulativeRowCountsAddUp)
{
    AutoPtr<RecordingRowCountFactory> factory = MakeRowCountFactory(u"DELETE FROM t WHERE a = ?", true);
    EXPECT_EQ((std::vector<int64_t>{8}), RunSets(*factory, {3, 0, 5}));
    // An unknown count makes the whole unknown.
    EXPECT_EQ((std::vector<int64_t>{-1}), RunSets(*factory, {3, -1, 5}));
}

TEST_F(ETResultFactoryTest, ProcedureWithRowsGivesOneResultSetPerParameterSet)
{
    CountingProcedure* procedure = AddProcedure(true);
    DSIExtQueryExecutor* executor = Prepare(u"{call p(?)}");
    DSI::IResult* prepared = executor->GetResults()->GetCurrentResult();
    ASSERT_NE(nullptr, prepared);
    EXPECT_EQ(DSI::RESULT_TYPE_RESULT_SET, prepared->GetResultType());
    EXPECT_EQ(1u, prepared->GetSelectColumns()->GetColumnCount());

    AutoPtr<ETResultFactory> factory = MakeFactory();
    factory->StartExecution(2, false);
    for (int32_t value : {2, 1})
    {
        TestParameterValue input = Input(1, value);
        factory->ExecuteCurrentParameterSet({&input}, {}, nullptr);
    }
    EXPECT_EQ((std::vector<int32_t>{2, 1}), procedure->m_seen);
    EXPECT_NE(std::string::npos, factory->GetETreeLog().ToUtf8String().find("ETProcedure: p"));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1", "2"}, {"1"}}),
              ReadAll(*factory->GetResults(), {0}));
}

TEST_F(ETResultFactoryTest, ProcedureWithoutRowsGivesRowCounts)
{
    AddProcedure(false);
    DSIExtQueryExecutor* executor = Prepare(u"{call p(?)}");
    EXPECT_EQ(DSI::RESULT_TYPE_ROW_COUNT, executor->GetResults()->GetCurrentResult()->GetResultType());
    AutoPtr<ETResultFactory> factory = MakeFactory();
    EXPECT_EQ((std::vector<int64_t>{3, 0, 5}), RunSets(*factory, {3, 0, 5}));

    // Connection property 95 = 2: one count for all sets.
    m_connection->SetProperty(95, Support::AttributeData::MakeNewUInt32AttributeData(2));
    Prepare(u"{call p(?)}");
    AutoPtr<ETResultFactory> cumulative = MakeFactory();
    EXPECT_EQ((std::vector<int64_t>{8}), RunSets(*cumulative, {3, 0, 5}));
}

TEST_F(ETResultFactoryTest, OutputParametersAreCheckedAgainstTheirPlace)
{
    AddProcedure(false, 3);
    Prepare(u"{call p(?, ?, ?)}");
    AutoPtr<ETResultFactory> factory = MakeFactory();
    TestParameterValue first = Input(1, 1);
    TestParameterValue second = Input(2, 2);
    TestParameterValue defaulted(3, SQL_INTEGER, "", false, true);
    defaulted.m_parameterType = AEParameter::PARAM_OUTPUT;
    TestParameterValue text(3, SQL_VARCHAR, "");
    text.m_parameterType = AEParameter::PARAM_OUTPUT;
    TestParameterValue wrongKind = Input(3, 0);
    factory->StartExecution(1, false);
    // DEFAULT for an output: the position counts from 0.
    EXPECT_EQ("InvalidDefaultParam [2]", Failure([&] {
                  factory->ExecuteCurrentParameterSet({&first, &second}, {&defaulted}, nullptr);
              }));
    EXPECT_EQ("IncompatibleParameterSqlTypes [3]", Failure([&] {
                  factory->ExecuteCurrentParameterSet({&first, &second}, {&text}, nullptr);
              }));
    EXPECT_EQ("IncompatibleParameterTypes HY105 [3]", Failure([&] {
                  factory->ExecuteCurrentParameterSet({&first, &second, &wrongKind}, {}, nullptr);
              }));
}

TEST_F(ETResultFactoryTest, TreeTextOutlivesTheResults)
{
    Prepare(u"SELECT b, a + 1 FROM t WHERE a > 1 ORDER BY b");
    AutoPtr<ETResultFactory> factory = MakeFactory();
    factory->StartExecution(1, false);
    factory->ExecuteCurrentParameterSet({}, {}, nullptr);
    const std::string whileRead = factory->GetETreeLog().ToUtf8String();
    factory->GetResults().Reset();
    EXPECT_EQ(whileRead, factory->GetETreeLog().ToUtf8String());
    EXPECT_NE(std::string::npos, whileRead.find("ETColumnRef"));
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
