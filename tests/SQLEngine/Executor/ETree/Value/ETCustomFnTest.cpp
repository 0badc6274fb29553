/*
 * Runs scalar functions supplied by a data store, both through whole SQL queries and by building
 * the function node directly. The fixture's engine looks functions up by name and receives the
 * fixture's own objects, so a test can read their run counter after a query. For a value the
 * function is first executed, which stores its result in the object, and the result is then
 * fetched from there. The direct tests cover the argument check, the log name and the child
 * access.
 */
#include "SQLEngine/Executor/ETree/Value/ETCustomFn.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/DSI/TestDataStore/TestResultRows.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// TWICE(INTEGER) → INTEGER, NULL for NULL; counts its runs.
class TwiceFn : public DSIExtCustomScalarFn
{
public:
    // The list holds plain pointers to metadata owned by m_input. Members are initialised in the
    // order of their declaration, so m_input has to stay declared before m_inputs.
    TwiceFn()
        : m_input(
              Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0)),
          m_output(
              Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0)),
          m_inputs{m_input.Get()}
    {}
    void GetName(orvel_wstring& name) override { name = u"TWICE"; }
    const std::vector<SqlTypeMetadata*>& GetInputMetadata() override { return m_inputs; }
    SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
    bool UpdateMetadata(const std::vector<SqlTypeMetadata*>&, bool) override { return false; }
    // Pulls the argument from its source into the request's holder and keeps the doubled number
    // and the null state for RetrieveData. The counter goes up before the read, so it also counts
    // a run whose argument fails.
    void Execute(std::vector<DSIExtInputParameterValue>& inputs) override
    {
        ++m_runs;
        ETDataRequest& request = inputs.at(0).GetDataRequest();
        // Cleared first so that a null state already in the holder cannot be mistaken for that of
        // this argument.
        request.GetData()->SetNull(false);
        inputs.at(0).GetSource()->RetrieveData(request);
        m_isNull = request.GetData()->IsNull();
        // The bytes are copied and doubled for a NULL too; the number then means nothing, and
        // m_isNull decides what the reader gets.
        std::memcpy(&m_result, request.GetData()->GetBuffer(), sizeof(m_result));
        m_result *= 2;
    }
    // Delivers what the last Execute stored, so it must come after it. Offset and size can be
    // ignored because the integer is always written in one go, hence the return value false.
    bool RetrieveData(Support::SqlData* data, int64_t, int64_t) override
    {
        data->SetNull(m_isNull);
        std::memcpy(data->GetBuffer(), &m_result, sizeof(m_result));
        return false;
    }

    AutoPtr<SqlTypeMetadata> m_input;
    AutoPtr<SqlTypeMetadata> m_output;
    std::vector<SqlTypeMetadata*> m_inputs;
    int32_t m_result = 0;
    bool m_isNull = false;
    int32_t m_runs = 0;
};

// A function the data store names and types but cannot run.
class UnrunnableFn : public TwiceFn
{
public:
    void GetName(orvel_wstring& name) override { name = u"LATER"; }
    void Execute(std::vector<DSIExtInputParameterValue>& inputs) override
    {
        // Calls the default of the interface directly and skips the doubling, so the function
        // behaves as one whose data store never wrote an Execute.
        DSIExtCustomScalarFn::Execute(inputs);
    }
};

// The table t has one integer column with the rows 1, NULL and 21, which covers a NULL between two
// values.
class ETCustomFnTest : public SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        TestTableDefinition table;
        table.m_name = u"t";
        table.m_columns = {{u"a", SQL_INTEGER, 0, 1}};
        table.m_rows = {{"1"}, {nullptr}, {"21"}};
        m_engine->m_tables = {table};
        // The engine calls this for a function name. A name that is neither of the two gets an
        // empty pointer, meaning that the data store has no such function.
        m_engine->m_customScalarFnMaker = [this](const orvel_wstring& name, uint64_t) {
            if (name.IsEqual(orvel_wstring(u"TWICE"), false))
            {
                return SharedPtr<DSIExtCustomScalarFn>(m_twice.Get());
            }
            if (name.IsEqual(orvel_wstring(u"LATER"), false))
            {
                return SharedPtr<DSIExtCustomScalarFn>(m_later.Get());
            }
            return SharedPtr<DSIExtCustomScalarFn>();
        };
    }
    void TearDown() override
    {
        // The executor came from the engine, so it is released before the base class takes the
        // engine down.
        m_executor.Reset();
        SqlEngineTestFixture::TearDown();
    }

    // Prepares and executes the statement and returns the first column of all rows as text. The
    // executor is kept in the fixture because the result is reached through a plain pointer
    // obtained from it.
    std::vector<std::string> Run(const char16_t* sql)
    {
        m_executor = m_engine->Prepare(orvel_wstring(sql));
        m_executor->Execute(nullptr, nullptr, nullptr, nullptr);
        DSI::IResult* result = m_executor->GetResults()->GetCurrentResult();
        result->SetCursorType(0);
        return DSI::Test::FetchRows(*result, {0});
    }

    SharedPtr<TwiceFn> m_twice{new TwiceFn()};
    SharedPtr<UnrunnableFn> m_later{new UnrunnableFn()};
    AutoPtr<DSI::IQueryExecutor> m_executor;
};

TEST_F(ETCustomFnTest, RunsTheDataStoreFunctionOncePerValue)
{
    EXPECT_EQ((std::vector<std::string>{"2", "NULL", "42"}), Run(u"SELECT TWICE(a) FROM t"));
    // Three rows give three runs: the NULL is handed to the function as well, and no value is
    // computed twice.
    EXPECT_EQ(3, m_twice->m_runs);
}

TEST_F(ETCustomFnTest, FunctionsTheDataStoreCannotRunFailAtTheirFirstValue)
{
    // The exception is caught by hand because its state matters too: HYC00 is the ODBC state for
    // an optional feature that is not implemented.
    try
    {
        Run(u"SELECT LATER(a) FROM t");
        FAIL() << "no failure";
    }
    catch (const Support::ErrorException& error)
    {
        EXPECT_EQ(Support::DIAG_HYC00, error.GetDiagState());
    }
}

TEST_F(ETCustomFnTest, ArgumentsAndLogStringComeFromTheFunction)
{
    // TWICE declares one input, so an empty list does not match and is refused by the constructor,
    // just as a missing function is.
    AutoPtr<ETValueList> arguments(new ETValueList());
    EXPECT_THROW(ETCustomFn(SharedPtr<DSIExtCustomScalarFn>(m_twice.Get()), std::move(arguments)),
                 Support::ErrorException);
    EXPECT_THROW(ETCustomFn(SharedPtr<DSIExtCustomScalarFn>(), AutoPtr<ETValueList>(new ETValueList())),
                 Support::ErrorException);
    // A function without inputs takes an empty list.
    m_twice->m_inputs.clear();
    // With its input list cleared the function declares no inputs, and the same empty list is now
    // accepted.
    ETCustomFn node(SharedPtr<DSIExtCustomScalarFn>(m_twice.Get()), AutoPtr<ETValueList>(new ETValueList()));
    EXPECT_EQ("ETCustomFn: TWICE", node.GetLogString().ToUtf8String());
    EXPECT_EQ(0u, node.GetChildCount());
    EXPECT_THROW(node.GetChild(0), Support::ErrorException);
    EXPECT_EQ(ET_NT_SCALAR_FN, node.GetNodeType());
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
