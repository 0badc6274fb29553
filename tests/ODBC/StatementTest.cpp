/*
 * Drives an ODBC statement through its SQL entry points against a test data store and checks the
 * return codes, SQLSTATEs, statement state numbers, descriptor contents and what reached the data
 * store. The fixture holds one driver, connection and statement; tests prepare or execute text
 * through it, then read the diagnostics before the next call replaces them. Static counters and
 * hooks of the test query executor let a test see whether the data store ran, or act in the middle
 * of a call, usually by cancelling from a second thread. Hooks are process-wide and capture locals
 * by reference, so they are reset right after the call they serve. A counting replacement of the
 * runtime's exception allocator and a second fixture with tracing turned off cover the fast paths.
 */
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/AppDescriptor.h"
#include "ODBC/Environment.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/QueryHandler.h"
#include "Support/CallDeadline.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/TestDataStore/TestQueryExecutor.h"
#include "tests/DSI/TestDataStore/TestStatement.h"
#include "tests/ODBC/StatementTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// Data-store connection keys of two information values.
constexpr int32_t MAX_COLUMNS_IN_SELECT_KEY = 72;

// The wide entry points take non-const text, hence the cast; nothing may write through the result.
// A temporary made from a literal lives until the end of the full expression, so the pointer may
// go straight into a call but should not be kept.
SQLWCHAR* Text(const std::u16string& text)
{
    return const_cast<SQLWCHAR*>(W(text));
}

// Copies up to the first zero unit, so the buffer must be terminated; the tests zero or terminate
// their buffers before a call fills them. The cast relies on a 16-bit SQLWCHAR.
std::u16string ToU16(const SQLWCHAR* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Adds access to the data store's side of the statement, plus two bind helpers. Both helpers bind
// the same value and indicator, so columns or parameters bound through them share one buffer:
// enough for tests that look at descriptors, not for tests that compare several values.
class StatementTest : public StatementFixture
{
protected:
    // The cast is unchecked and holds as long as the fixture's store creates TestStatement
    // objects.
    DSI::Test::TestStatement& DataStore()
    {
        return *static_cast<DSI::Test::TestStatement*>(Stmt().GetDataStoreStatement());
    }
    // Set on the store, not on the statement, and read anew by later binds, so a test can change
    // the limit between two of them. Zero stands for no limit.
    void SetMaxColumnsInSelect(uint16_t maximum)
    {
        Store().SetProperty(MAX_COLUMNS_IN_SELECT_KEY,
                            Support::AttributeData::MakeNewUInt16AttributeData(maximum));
    }
    // The buffer length passed is that of the 4-byte integer, whatever C type is asked for.
    SQLRETURN BindColumn(SQLUSMALLINT column, SQLSMALLINT cType = SQL_C_SLONG)
    {
        return Stmt().SQLBindCol(column, cType, &m_value, sizeof(m_value), &m_indicator);
    }
    // Which descriptor fields columnSize and digits end up in depends on the SQL type: length for
    // a character type, precision and scale for a decimal one.
    SQLRETURN BindParameter(SQLUSMALLINT parameter, SQLSMALLINT cType, SQLSMALLINT sqlType,
                            SQLULEN columnSize = 0, SQLSMALLINT digits = 0)
    {
        return Stmt().SQLBindParameter(parameter, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                                       &m_value, sizeof(m_value), &m_indicator);
    }

    // A member and not a local, because a binding keeps the address: executing reads parameters
    // from it and fetching writes columns to it long after the helper has returned.
    SQLINTEGER m_value = 0;
    // Zero is neither the null mark nor a data-at-execution mark, so a parameter bound with it
    // counts as an ordinary value.
    SQLLEN m_indicator = 0;
};

// ---- cursor names ----

TEST_F(StatementTest, DefaultCursorNameCarriesTheHandleAndReachesTheDataStore)
{
    // The default name is the prefix followed by the handle in decimal: handle 12 would give
    // SQL_CUR12.
    const std::u16string expected =
        u"SQL_CUR" + Support::orvel_wstring(std::to_string(Stmt().GetHandle()).c_str()).ToStdWString();
    // Room enough for the longest default name: 7 prefix characters, up to 20 digits of a 64-bit
    // handle and the terminator make 28.
    SQLWCHAR name[32] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetCursorNameW(name, 32, &length));
    EXPECT_EQ(expected, ToU16(name));
    EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size()), length);
    // No name was set in this test, so the data store must have been given the default one by the
    // driver itself.
    EXPECT_EQ(expected, DataStore().m_cursorName.ToStdWString());

    // A short buffer keeps whole characters and reports the full length.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Stmt().SQLGetCursorNameW(name, 4, &length));
    // Four units hold three characters and the terminator.
    EXPECT_EQ(u"SQL", ToU16(name));
    EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size()), length);
    EXPECT_EQ(u"01004", StmtState());
}

TEST_F(StatementTest, ReservedCursorNamePrefixesAreRefusedCaseSensitively)
{
    // The first two names begin with a reserved prefix, SQL_CUR or SQLCUR. The third differs from
    // it only in case, and the fourth has it elsewhere than at the start, so both are accepted.
    const struct
    {
        std::u16string m_name;
        SQLRETURN m_result;
        std::u16string m_state;
    } cases[] = {
        {u"SQL_CURX", SQL_ERROR, u"34000"},
        {u"SQLCURSOR", SQL_ERROR, u"34000"},
        {u"sql_curx", SQL_SUCCESS, u""},
        {u"MY_SQL_CUR", SQL_SUCCESS, u""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(Support::orvel_wstring(row.m_name.c_str()).ToUtf8String());
        EXPECT_EQ(row.m_result, Stmt().SQLSetCursorNameW(Text(row.m_name), SQL_NTS));
        EXPECT_EQ(row.m_state, StmtState());
    }
    // Each accepted name replaces the one before, so the last row of the table is what the
    // statement and the data store must hold.
    EXPECT_EQ(u"MY_SQL_CUR", Stmt().GetCursorName().ToStdWString());
    EXPECT_EQ(u"MY_SQL_CUR", DataStore().m_cursorName.ToStdWString());
    // Another statement of the connection cannot take the same name.
    Statement& other = Allocate();
    EXPECT_EQ(SQL_ERROR, other.SQLSetCursorNameW(Text(u"MY_SQL_CUR"), SQL_NTS));
}

// ---- SQLBindCol ----

TEST_F(StatementTest, BindColumnArgumentChecks)
{
    // Column 0 is the bookmark column in ODBC; binding it is answered as an optional feature, not
    // as a bad index.
    EXPECT_EQ(SQL_ERROR, BindColumn(0));
    EXPECT_EQ(u"HYC00", StmtState());
    // 200 is no C type. SQLBindCol answers it with HYC00, where SQLBindParameter gives HY003 for
    // the same number.
    EXPECT_EQ(SQL_ERROR, BindColumn(1, 200));
    EXPECT_EQ(u"HYC00", StmtState());
    // A refused bind must leave no record behind: checks come before the descriptor is changed.
    EXPECT_EQ(0, Stmt().GetARD().GetCount());
}

TEST_F(StatementTest, BindColumnLimitComesFromTheSelectLimitOrTheResult)
{
    // No query and no limit: any column.
    SetMaxColumnsInSelect(0);
    EXPECT_EQ(SQL_SUCCESS, BindColumn(1000));
    // The count is the highest bound column number, not the number of bindings: a single bind of
    // column 1000 gives 1000.
    EXPECT_EQ(1000, Stmt().GetARD().GetCount());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFreeStmt(SQL_UNBIND));
    EXPECT_EQ(0, Stmt().GetARD().GetCount());

    SetMaxColumnsInSelect(10);
    EXPECT_EQ(SQL_SUCCESS, BindColumn(10));
    // With no query prepared, the select limit is the bound: 10 passes and 11 does not.
    EXPECT_EQ(SQL_ERROR, BindColumn(11));
    EXPECT_EQ(u"07009", StmtState());

    // A row count has no columns.
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"UPDATE items SET name = 'x'"));
    // The limit is still 10, so column 1 would pass on that ground; the prepared update, which
    // yields no columns, is what refuses it.
    EXPECT_EQ(SQL_ERROR, BindColumn(1));
    EXPECT_EQ(u"07009", StmtState());

    // A result set of five columns.
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"SELECT * FROM items"));
    EXPECT_EQ(SQL_SUCCESS, BindColumn(5));
    // Once a result is known its own column count decides: 6 is within the select limit of 10 but
    // beyond the five columns. Taking the limit away, as done next, changes nothing.
    EXPECT_EQ(SQL_ERROR, BindColumn(6));
    SetMaxColumnsInSelect(0);
    EXPECT_EQ(SQL_ERROR, BindColumn(6));
    EXPECT_EQ(u"07009", StmtState());
}

TEST_F(StatementTest, BindColumnWithNullBufferUnbinds)
{
    SetMaxColumnsInSelect(0);
    // Never bound: nothing changes.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(2, SQL_C_SLONG, nullptr, 0, nullptr));
    // Unbinding must not create a record on the way, or the count would now be 2.
    EXPECT_EQ(0, Stmt().GetARD().GetCount());
    ASSERT_EQ(SQL_SUCCESS, BindColumn(1));
    ASSERT_EQ(SQL_SUCCESS, BindColumn(3));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(3, SQL_C_SLONG, nullptr, 0, nullptr));
    // Column 2 was never bound, so the count falls from 3 past it to 1, the highest column still
    // bound.
    EXPECT_EQ(1, Stmt().GetARD().GetCount());
}

// ---- SQLBindParameter ----

TEST_F(StatementTest, BindParameterArgumentChecks)
{
    // The rows follow the order of the checks' subjects: an unknown C type, an unknown SQL type, a
    // C constant that is no SQL type, two known types with no conversion between them, then two
    // pairs that bind. The empty state on success also shows that the error records of the row
    // before were cleared.
    const struct
    {
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLRETURN m_result;
        std::u16string m_state;
    } cases[] = {
        {200, SQL_INTEGER, SQL_ERROR, u"HY003"},
        {SQL_C_SLONG, 200, SQL_ERROR, u"HY004"},
        {SQL_C_SLONG, SQL_C_DEFAULT, SQL_ERROR, u"HY004"},
        {SQL_C_TYPE_DATE, SQL_INTEGER, SQL_ERROR, u"07006"},
        {SQL_C_CHAR, SQL_INTEGER, SQL_SUCCESS, u""},
        {SQL_C_DEFAULT, SQL_INTEGER, SQL_SUCCESS, u""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.m_cType) + " -> " + std::to_string(row.m_sqlType));
        EXPECT_EQ(row.m_result, BindParameter(1, row.m_cType, row.m_sqlType));
        EXPECT_EQ(row.m_state, StmtState());
    }
    // Parameters have no bookmark, so 0 is a bad index here, unlike column 0 in SQLBindCol.
    EXPECT_EQ(SQL_ERROR, BindParameter(0, SQL_C_SLONG, SQL_INTEGER));
    EXPECT_EQ(u"07009", StmtState());
}

TEST_F(StatementTest, BindParameterFillsTheApplicationAndImplementationRecords)
{
    // Preparing describes the parameters anew: bind after it.
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"UPDATE items SET name = ?"));
    // Parameters 1 and 2 share an SQL type and differ in the signedness of the C type; 3 to 5
    // differ in what size and digits mean. Five are bound though the text has one marker: binding
    // does not stop at the markers of the prepared text.
    ASSERT_EQ(SQL_SUCCESS, BindParameter(1, SQL_C_UTINYINT, SQL_INTEGER));
    ASSERT_EQ(SQL_SUCCESS, BindParameter(2, SQL_C_STINYINT, SQL_INTEGER));
    ASSERT_EQ(SQL_SUCCESS, BindParameter(3, SQL_C_CHAR, SQL_DECIMAL, 12, 3));
    ASSERT_EQ(SQL_SUCCESS, BindParameter(4, SQL_C_CHAR, SQL_VARCHAR, 40));
    ASSERT_EQ(SQL_SUCCESS, BindParameter(5, SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 23, 3));
    ImplParamDescriptor& ipd = Stmt().GetIPD();
    // Serves fields held as 16-bit values; SQL_DESC_LENGTH is as wide as SQLULEN and is therefore
    // read separately below.
    auto field16 = [&](int16_t record, int16_t field) {
        int16_t value = 0;
        ipd.GetField(nullptr, record, field, &value, 0, nullptr, false);
        return value;
    };
    // Signedness comes from the C type, as the SQL type is SQL_INTEGER for both records.
    EXPECT_EQ(SQL_TRUE, field16(1, SQL_DESC_UNSIGNED));
    EXPECT_EQ(SQL_FALSE, field16(2, SQL_DESC_UNSIGNED));
    // For DECIMAL(12, 3) the size becomes the precision and the digits the scale. For the
    // timestamp the digits become the precision, 3 fractional digits, while its size of 23 is a
    // display length.
    EXPECT_EQ(12, field16(3, SQL_DESC_PRECISION));
    EXPECT_EQ(3, field16(3, SQL_DESC_SCALE));
    EXPECT_EQ(3, field16(5, SQL_DESC_PRECISION));
    SQLULEN length = 0;
    ipd.GetField(nullptr, 4, SQL_DESC_LENGTH, &length, 0, nullptr, false);
    EXPECT_EQ(40u, length);
    EXPECT_EQ(SQL_PARAM_INPUT, field16(4, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(5, Stmt().GetAPD().GetCount());
    EXPECT_EQ(5, ipd.GetCount());

    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    // Starts at a value that is no valid answer, so a call that leaves it unwritten is noticed.
    SQLSMALLINT digits = -1;
    // SQLDescribeParam does the reverse mapping: digits come from the scale for a decimal, from
    // the precision for a timestamp, and are 0 for an integer.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLDescribeParam(3, &type, &size, &digits, nullptr));
    EXPECT_EQ(SQL_DECIMAL, type);
    EXPECT_EQ(3, digits);
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLDescribeParam(5, &type, &size, &digits, nullptr));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, type);
    EXPECT_EQ(3, digits);
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLDescribeParam(1, &type, &size, &digits, nullptr));
    EXPECT_EQ(0, digits);
    // Below the first parameter, one past the last, and a number that would turn negative (-25536)
    // if it were narrowed to a signed 16-bit record number before the range check.
    for (SQLUSMALLINT parameter : {0, 6, 40000})
    {
        EXPECT_EQ(SQL_ERROR, Stmt().SQLDescribeParam(parameter, &type, &size, &digits, nullptr));
        EXPECT_EQ(u"07009", StmtState());
    }
    // SQL_C_TINYINT is signed, as SQL_C_STINYINT is: -3 stays -3.
    ASSERT_EQ(SQL_SUCCESS, BindParameter(1, SQL_C_TINYINT, SQL_INTEGER));
    EXPECT_EQ(SQL_FALSE, field16(1, SQL_DESC_UNSIGNED));

    // SQL_RESET_PARAMS empties the application's parameter descriptor, so the bindings must be
    // made again before the next execution.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFreeStmt(SQL_RESET_PARAMS));
    EXPECT_EQ(0, Stmt().GetAPD().GetCount());
}

TEST_F(StatementTest, ExecutionNeedsEveryParameterBoundInSequence)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"SELECT * FROM items WHERE id = ? AND name = ?"));
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLNumParams(&count));
    EXPECT_EQ(2, count);
    // Only the first of the two markers is bound, and execution must notice the gap before it
    // calls the data store.
    ASSERT_EQ(SQL_SUCCESS, BindParameter(1, SQL_C_SLONG, SQL_INTEGER));
    // The counter is static and keeps counting across tests, so it is compared with a value taken
    // here and not with a fixed number.
    const int64_t executed = DSI::Test::TestQueryExecutor::s_executeCount;
    EXPECT_EQ(SQL_ERROR, Execute());
    EXPECT_EQ(u"07002", StmtState());
    // State numbers match the S numbers of the ODBC state tables: 1 allocated, 3 prepared with a
    // result set, 6 positioned by SQLFetch, 8 waiting for data. The failed execution leaves the
    // statement prepared.
    EXPECT_EQ(3, StateOf());
    EXPECT_EQ(executed, DSI::Test::TestQueryExecutor::s_executeCount);
}

TEST_F(StatementTest, DescribeParameterOfAnApproximateTypeGivesItsPrecision)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"UPDATE items SET name = ?"));
    ASSERT_EQ(SQL_SUCCESS, BindParameter(1, SQL_C_DOUBLE, SQL_DOUBLE, 15));
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLDescribeParam(1, &type, &size, &digits, nullptr));
    EXPECT_EQ(SQL_DOUBLE, type);
    int16_t precision = 0;
    Stmt().GetIPD().GetField(nullptr, 1, SQL_DESC_PRECISION, &precision, 0, nullptr, false);
    // Compared with the precision the descriptor holds rather than with the 15 passed to the bind,
    // so the test fixes where the size comes from and not what the driver makes of the number.
    EXPECT_EQ(static_cast<SQLULEN>(precision), size);
    EXPECT_EQ(0, digits);
}

TEST_F(StatementTest, DataAtExecutionStopsBeforeTheDataStoreExecutes)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"UPDATE items SET name = ?"));
    ASSERT_EQ(SQL_SUCCESS, BindDataAtExecution());
    const int64_t executed = DSI::Test::TestQueryExecutor::s_executeCount;
    // The parameter's value is still to come, so the call stops in front of the data store and the
    // counter must not move.
    EXPECT_EQ(SQL_NEED_DATA, Execute());
    EXPECT_EQ(executed, DSI::Test::TestQueryExecutor::s_executeCount);
    SQLPOINTER token = nullptr;
    // The first SQLParamData names the parameter that needs data and still returns SQL_NEED_DATA;
    // SQLPutData is valid only after it.
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&token));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLPutData(const_cast<char*>("abc"), SQL_NTS));
    // No further parameter waits, so this call carries out the execution and returns its result:
    // the counter goes up by one here.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLParamData(&token));
    EXPECT_EQ(executed + 1, DSI::Test::TestQueryExecutor::s_executeCount);
    SQLLEN rowCount = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLRowCount(&rowCount));
    EXPECT_EQ(2, rowCount);
    // Executing again starts a new sequence.
    EXPECT_EQ(SQL_NEED_DATA, Execute());
    // The test ends with the new sequence open, which is state 8.
    EXPECT_EQ(8, StateOf());
}

TEST_F(StatementTest, ParameterArrayStatusesAndProcessedCount)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"UPDATE items SET name = ?"));
    SQLINTEGER values[5] = {1, 2, 3, 4, 5};
    // 99 is none of the expected answers here, so elements the driver does not write would show
    // up. The same goes for the processed count.
    SQLUSMALLINT statuses[5] = {99, 99, 99, 99, 99};
    SQLULEN processed = 99;
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(5), 0));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAM_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    // Bound after the prepare, which describes the parameters anew. The address is that of the
    // first element; the set size of 5 makes the driver walk the array from there.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, values,
                                                   sizeof(values[0]), nullptr));
    EXPECT_EQ(SQL_SUCCESS, Execute());
    // The processed count covers the whole set of 5 even though no single status was reported.
    EXPECT_EQ(5u, processed);
    // The test data store reports no set: each stays unused.
    for (SQLUSMALLINT status : statuses)
    {
        EXPECT_EQ(SQL_PARAM_UNUSED, status);
    }
}

TEST_F(StatementTest, PrepareWhenNoTransactionCanBeginKeepsTheState)
{
    EnableTransactions();
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"SELECT * FROM items"));
    // Ends the transaction begun by the first prepare. With it still open, the next prepare would
    // not need to begin one and the armed failure would not be met.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    QueryHandler* handler = Stmt().GetQueryHandler();
    const int32_t state = StateOf();
    Store().FailNextBegin();
    // Beginning the transaction comes before the old query is given up, so a failure there leaves
    // both the state number and the very same handler object in place.
    EXPECT_EQ(SQL_ERROR, Prepare(u"UPDATE items SET name = 'x'"));
    EXPECT_EQ(state, StateOf());
    EXPECT_EQ(handler, Stmt().GetQueryHandler());
}

// ---- results ----

TEST_F(StatementTest, RowCountsOfExecutions)
{
    // Three kinds of count: rows changed, no rows changed (SQL_NO_DATA for an ODBC 3 application),
    // and a count the data store does not know, reported as -1 with plain success.
    const struct
    {
        std::u16string m_text;
        SQLRETURN m_result;
        SQLLEN m_rowCount;
    } cases[] = {
        {u"UPDATE items SET name = 'x'", SQL_SUCCESS, 2},
        {u"DELETE FROM empty", SQL_NO_DATA, 0},
        {u"DELETE FROM unknown", SQL_SUCCESS, -1},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(Support::orvel_wstring(row.m_text.c_str()).ToUtf8String());
        EXPECT_EQ(row.m_result, ExecDirect(row.m_text));
        SQLLEN rowCount = 99;
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLRowCount(&rowCount));
        EXPECT_EQ(row.m_rowCount, rowCount);
        SQLLEN diagnosticsCount = 99;
        // Record number 0 addresses the diagnostics header. Its row count must agree with
        // SQLRowCount, and that call in between must not have reset it.
        Stmt().GetDiagnostics().SQLGetDiagField(0, SQL_DIAG_ROW_COUNT, &diagnosticsCount, 0, nullptr);
        EXPECT_EQ(row.m_rowCount, diagnosticsCount);
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFreeStmt(SQL_CLOSE));
    }
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel

namespace {

// Exceptions made in this process, counted where every throw allocates one.
std::atomic<int> s_exceptionsMade(0);

} // namespace

// Being defined in the test program, this takes the place of the C++ runtime's own function of
// that name for throws in the process. It counts and then forwards to the runtime's definition, so
// exceptions work as before. It must not throw itself, as that would call it again.
extern "C" void* __cxa_allocate_exception(size_t size) noexcept
{
    typedef void* (*Allocate)(size_t);
    // RTLD_NEXT finds the next definition after this one, which needs the runtime to be loaded as
    // a shared library. The static makes the lookup happen once, under the language's thread-safe
    // initialisation.
    static const Allocate allocate = reinterpret_cast<Allocate>(dlsym(RTLD_NEXT, "__cxa_allocate_exception"));
    // Relaxed order is enough: the counter is a plain total and publishes no other data.
    s_exceptionsMade.fetch_add(1, std::memory_order_relaxed);
    return allocate(size);
}

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// Applications ask these after every statement that returns no rows (pyodbc
// after each INSERT): the answers, errors included, are made without raising.
TEST_F(StatementTest, StatementWithoutResultIsAnsweredWithoutRaising)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"UPDATE items SET name = 'x'"));
    // A baseline, because earlier tests and the prepare may have raised. The counter sees the
    // whole process, so no other thread may throw between this line and the comparison.
    int made = s_exceptionsMade.load();
    // The statement is prepared but yields no columns, which gives 07005. After an execution, the
    // same call further down gives 24000 instead, since a cursor is then what is lacking.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLDescribeColW(1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(made, s_exceptionsMade.load());
    EXPECT_EQ(u"07005", StmtState());

    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"UPDATE items SET name = 'x'"));
    made = s_exceptionsMade.load();
    SQLSMALLINT count = 99;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLNumResultCols(&count));
    EXPECT_EQ(0, count);
    SQLLEN rowCount = 99;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLRowCount(&rowCount));
    EXPECT_EQ(2, rowCount);
    EXPECT_EQ(SQL_ERROR, Stmt().SQLDescribeColW(1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(made, s_exceptionsMade.load());
    EXPECT_EQ(u"24000", StmtState());
}

TEST_F(StatementTest, ColumnsAreDescribedFromTheImplementationRowDescriptor)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"SELECT * FROM items"));
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLNumResultCols(&count));
    // The column count is known from the prepare alone; nothing has been executed yet.
    EXPECT_EQ(5, count);

    const struct
    {
        SQLUSMALLINT m_column;
        std::u16string m_name;
        SQLSMALLINT m_type;
        SQLULEN m_size;
        SQLSMALLINT m_digits;
        SQLSMALLINT m_nullable;
    } cases[] = {
        {1, u"ID", SQL_INTEGER, 10, 0, SQL_NO_NULLS},
        {2, u"NAME", SQL_WVARCHAR, 20, 0, SQL_NULLABLE},
        {3, u"PRICE", SQL_DECIMAL, 10, 2, SQL_NULLABLE},
        // An approximate column's size is its precision.
        {4, u"RATIO", SQL_DOUBLE, 53, 0, SQL_NULLABLE},
        {5, u"CREATED", SQL_TYPE_TIMESTAMP, 23, 3, SQL_NULLABLE},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.m_column);
        SQLWCHAR name[32] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        // Both start at -1, so that the expected zeros and SQL_NO_NULLS prove that the driver
        // wrote them.
        SQLSMALLINT digits = -1;
        SQLSMALLINT nullable = -1;
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLDescribeColW(row.m_column, name, 32, &nameLength, &type, &size,
                                                      &digits, &nullable));
        EXPECT_EQ(row.m_name, ToU16(name));
        EXPECT_EQ(static_cast<SQLSMALLINT>(row.m_name.size()), nameLength);
        EXPECT_EQ(row.m_type, type);
        EXPECT_EQ(row.m_size, size);
        EXPECT_EQ(row.m_digits, digits);
        EXPECT_EQ(row.m_nullable, nullable);
    }
    // Three units hold two characters and the terminator, so PRICE comes back as PR with the full
    // length of 5. Outputs passed as null are skipped.
    SQLWCHAR shortName[3] = {};
    SQLSMALLINT nameLength = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              Stmt().SQLDescribeColW(3, shortName, 3, &nameLength, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"PR", ToU16(shortName));
    EXPECT_EQ(5, nameLength);
    // One past the last column, then the bookmark column: both are bad indexes here, while
    // SQLBindCol answers column 0 with HYC00.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLDescribeColW(6, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"07009", StmtState());
    EXPECT_EQ(SQL_ERROR, Stmt().SQLDescribeColW(0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"07009", StmtState());
}

TEST_F(StatementTest, ColumnAttributesFromTheImplementationRowDescriptor)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"SELECT * FROM items"));
    SQLLEN number = 0;
    SQLSMALLINT length = 0;
    // The octet length of an exact numeric column is its display size.
    SQLLEN displaySize = 0;
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLColAttributeW(3, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLColAttributeW(3, SQL_DESC_OCTET_LENGTH, nullptr, 0, &length, &number));
    EXPECT_EQ(displaySize, number);
    // The string length output is written for a numeric field too, with the size of the number: 8
    // bytes for a 64-bit SQLLEN.
    EXPECT_EQ(8, length);
    // The length of an approximate column is its precision.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLColAttributeW(4, SQL_DESC_LENGTH, nullptr, 0, nullptr, &number));
    EXPECT_EQ(53, number);
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLColAttributeW(1, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &number));
    EXPECT_EQ(SQL_INTEGER, number);
    // SQL_DESC_COUNT belongs to the result as a whole, so column 0 is accepted with it.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLColAttributeW(0, SQL_DESC_COUNT, nullptr, 0, nullptr, &number));
    EXPECT_EQ(5, number);
    SQLWCHAR label[16] = {};
    // This call measures in bytes, both ways: the buffer is passed as 32 bytes and NAME comes back
    // as 4 characters of 2 bytes, 8. SQLDescribeColW counts characters instead.
    EXPECT_EQ(SQL_SUCCESS,
              Stmt().SQLColAttributeW(2, SQL_DESC_LABEL, label, sizeof(label), &length, nullptr));
    EXPECT_EQ(u"NAME", ToU16(label));
    EXPECT_EQ(8, length);

    // These are real descriptor fields, but not ones a column attribute call may ask for, so the
    // field is refused although the column exists.
    for (SQLUSMALLINT field :
         {SQL_DESC_ALLOC_TYPE, SQL_DESC_ARRAY_STATUS_PTR, SQL_DESC_DATETIME_INTERVAL_CODE})
    {
        EXPECT_EQ(SQL_ERROR, Stmt().SQLColAttributeW(1, field, nullptr, 0, nullptr, &number));
        EXPECT_EQ(u"HY091", StmtState());
    }
    EXPECT_EQ(SQL_ERROR, Stmt().SQLColAttributeW(1, SQL_DESC_DATA_PTR, nullptr, 0, nullptr, &number));
    EXPECT_EQ(u"HY091", StmtState());
    EXPECT_EQ(SQL_ERROR, Stmt().SQLColAttributeW(9, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &number));
    EXPECT_EQ(u"07009", StmtState());
}

TEST_F(StatementTest, FetchFillsBoundColumnsAndGetDataReadsTheRest)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
    SQLINTEGER id = 0;
    SQLLEN idIndicator = 0;
    // The bind comes after the execution and still takes effect, as bindings are looked up at each
    // fetch.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(1, SQL_C_SLONG, &id, sizeof(id), &idIndicator));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    EXPECT_EQ(1, id);
    SQLULEN rowNumber = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &rowNumber, 0, nullptr));
    EXPECT_EQ(1u, rowNumber);
    // In two pieces: the first one cut, then the rest.
    SQLWCHAR name[4] = {};
    SQLLEN nameIndicator = 0;
    // The buffer has 8 bytes: three characters and the terminator. The value apple is therefore
    // cut to app, and the driver must remember the position for the next read of the same column.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Stmt().SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &nameIndicator));
    EXPECT_EQ(u"app", ToU16(name));
    // The whole length in bytes, or "no total" from a piece-wise read.
    EXPECT_TRUE((10 == nameIndicator) || (SQL_NO_TOTAL == nameIndicator)) << nameIndicator;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &nameIndicator));
    EXPECT_EQ(u"le", ToU16(name));
    // The column's data is used up: no data and no record.
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &nameIndicator));
    // Running out of data is an answer and not an error, so nothing may be left in the
    // diagnostics.
    EXPECT_EQ(0, Stmt().GetDiagnostics().GetRecordCount());

    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    EXPECT_EQ(2, id);
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &nameIndicator));
    // The second row's name is null: the call succeeds and tells it through the indicator alone.
    EXPECT_EQ(SQL_NULL_DATA, nameIndicator);
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLFetch());
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLFetch());
    // Running off the end keeps the cursor open in the fetched state, and fetching again repeats
    // the answer. There is no current row any more, so the row number is refused with 24000.
    EXPECT_EQ(6, StateOf());
    EXPECT_EQ(SQL_ERROR, Stmt().SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &rowNumber, 0, nullptr));
    EXPECT_EQ(u"24000", StmtState());
}

TEST_F(StatementTest, RowsetSizeReachesTheDataStoreOncePerChange)
{
    // The data store's rowset-size property.
    const int32_t rowsetSizeKey = 6;
    // Column-wise binding places row n at ids[n], which is why the bind passes the size of one
    // element.
    SQLINTEGER ids[3] = {};
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(1, SQL_C_SLONG, ids, sizeof(ids[0]), nullptr));
    // Counts how often the data store was given each property. The execution above may already
    // have set this one, so the test measures the increase.
    const int32_t before = DataStore().m_propertySets[rowsetSizeKey];
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    // The rowset has room for 3 but the table has 2 rows: a short rowset is a success, and the
    // count tells how many elements are valid.
    EXPECT_EQ(2u, fetched);
    EXPECT_EQ(1, ids[0]);
    EXPECT_EQ(2, ids[1]);
    // The size is passed on once for the change, and the second fetch must not send it again.
    EXPECT_EQ(before + 1, DataStore().m_propertySets[rowsetSizeKey]);
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLFetch());
    EXPECT_EQ(before + 1, DataStore().m_propertySets[rowsetSizeKey]);
}

TEST_F(StatementTest, EmptyResultMovesToTheFetchedStateWithNoData)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM empty"));
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLFetch());
    EXPECT_EQ(6, StateOf());
    // Starts at a value that is neither the expected 0 nor the -1 of an unknown count.
    SQLLEN rowCount = -5;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLRowCount(&rowCount));
    EXPECT_EQ(0, rowCount);
}

TEST_F(StatementTest, OnlyForwardOnlyCursorsOpen)
{
    // The driver does not refuse the static cursor; it puts a forward-only one in its place and
    // warns. Reading the attribute back shows the type in force.
    ASSERT_EQ(
        SQL_SUCCESS_WITH_INFO,
        Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    SQLULEN type = 99;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLGetStmtAttrW(SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_CURSOR_FORWARD_ONLY), type);
}

// An ODBC 2.x application sees an update of no row as success, and a cancel
// with nothing running closes the cursor.
TEST_F(StatementTest, OdbcTwoApplications)
{
    // A second environment of the same Driver, declared ODBC 2.x.
    SQLHANDLE environmentHandle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, m_driver.CreateEnvironment(&environmentHandle));
    Environment* environment = m_driver.GetEnvironment(reinterpret_cast<uintptr_t>(environmentHandle));
    // The version must be set before a connection is allocated from the environment.
    ASSERT_EQ(SQL_SUCCESS, environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION,
                                                      reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0));
    SQLHANDLE connectionHandle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, environment->SQLAllocHandle(SQL_HANDLE_DBC, environmentHandle, &connectionHandle));
    Connection& connection = *m_driver.GetConnection(reinterpret_cast<uintptr_t>(connectionHandle));
    ASSERT_EQ(SQL_SUCCESS, connection.SQLDriverConnectW(nullptr, W(u"DRIVER={Test};Host=h"), SQL_NTS, nullptr,
                                                        0, nullptr, SQL_DRIVER_NOPROMPT));
    SQLHANDLE statementHandle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, connection.SQLAllocHandle(SQL_HANDLE_STMT, &statementHandle));
    Statement& statement = *m_driver.GetStatement(reinterpret_cast<uintptr_t>(statementHandle));

    // The same statement returns SQL_NO_DATA for an ODBC 3 application.
    EXPECT_EQ(SQL_SUCCESS, connection.SQLExecDirectW(statement, W(u"DELETE FROM empty"), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, statement.SQLPrepareW(Text(u"SELECT * FROM items"), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, connection.SQLExecute(statement));
    ASSERT_EQ(SQL_SUCCESS, statement.SQLFetch());
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, statement.SQLCancel());
    char16_t state[6] = {};
    statement.GetDiagnostics().SQLGetDiagRec(1, state, nullptr, nullptr, 0, nullptr);
    // The ODBC 2.x form of 01S05.
    EXPECT_EQ(u"01S05", std::u16string(state));
    // The text was prepared, so closing the cursor takes the statement back to prepared. The
    // statement of the next test, run with SQLExecDirect, falls back to state 1 instead.
    EXPECT_EQ(3, StateOf(statement));
    EXPECT_FALSE(statement.HasCursor());
    ASSERT_EQ(SQL_SUCCESS, connection.SQLDisconnect());
}

// unixODBC moves its own state to "no cursor" on such a cancel, whatever the
// application's version: the driver's state follows, without the warning.
TEST_F(StatementTest, CancelOfAnIdleCursorOfAnOdbcThreeApplicationClosesIt)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
    // A directly executed statement has no prepared query to return to, so it is back in the
    // allocated state, and the next execution needs no SQLFreeStmt first.
    EXPECT_EQ(1, StateOf());
    EXPECT_FALSE(Stmt().HasCursor());
    EXPECT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
}

// ---- application descriptors ----

TEST_F(StatementTest, ExplicitApplicationDescriptorsReplaceAndFallBackToTheImplicitOnes)
{
    SQLHANDLE explicitHandle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_DESC, &explicitHandle));
    // Taken before the explicit descriptor is set, to compare with after it has been freed.
    const uintptr_t implicitArd = Stmt().GetImplicitARD().GetHandle();
    const uintptr_t implicitApd = Stmt().GetImplicitAPD().GetHandle();
    SQLHANDLE current = nullptr;

    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, explicitHandle, 0));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLGetStmtAttrW(SQL_ATTR_APP_ROW_DESC, &current, 0, nullptr));
    EXPECT_EQ(explicitHandle, current);
    // Without a query the select limit would decide whether column 2 binds, so it is lifted first.
    SetMaxColumnsInSelect(0);
    ASSERT_EQ(SQL_SUCCESS, BindColumn(2));
    EXPECT_EQ(2, Stmt().GetARD().GetCount());
    // The bind went to the explicit descriptor alone; the implicit one keeps its own, empty set of
    // bindings.
    EXPECT_EQ(0, Stmt().GetImplicitARD().GetCount());

    // The same descriptor may serve as APD too.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_PARAM_DESC, explicitHandle, 0));
    EXPECT_EQ(&Stmt().GetARD(), &Stmt().GetAPD());

    // Freeing it makes the implicit ones current again.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_DESC, explicitHandle));
    // The descriptor is freed through the connection, so the statement has to be told. If it kept
    // the pointer in either slot, the next use would reach a destroyed object.
    EXPECT_EQ(implicitArd, Stmt().GetARD().GetHandle());
    EXPECT_EQ(implicitApd, Stmt().GetAPD().GetHandle());
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLGetStmtAttrW(SQL_ATTR_APP_PARAM_DESC, &current, 0, nullptr));
    EXPECT_EQ(reinterpret_cast<SQLHANDLE>(implicitApd), current);
}

TEST_F(StatementTest, DescriptorServingBothSlotsIsFollowedUntilItGoes)
{
    SQLHANDLE explicitHandle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_DESC, &explicitHandle));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, explicitHandle, 0));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_PARAM_DESC, explicitHandle, 0));
    // The ARD goes back to the implicit one; the APD still uses the explicit.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, nullptr, 0));
    // One slot has let go while the other still uses the descriptor. The statement must go on
    // following it until both have released it; otherwise the free below would leave the APD
    // pointing to a destroyed object.
    EXPECT_EQ(&Stmt().GetImplicitARD(), &Stmt().GetARD());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(explicitHandle), Stmt().GetAPD().GetHandle());
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_DESC, explicitHandle));
    EXPECT_EQ(&Stmt().GetImplicitAPD(), &Stmt().GetAPD());
}

TEST_F(StatementTest, ApplicationDescriptorHandleChecks)
{
    Statement& other = Allocate();
    // HY017 marks a descriptor made by the driver that may not be used this way; HY024 marks a
    // value that is no application descriptor at all. The implementation row descriptor slot
    // cannot be set, not even to the descriptor already in it.
    const struct
    {
        SQLINTEGER m_attribute;
        uintptr_t m_handle;
        SQLRETURN m_result;
        std::u16string m_state;
    } cases[] = {
        // Another statement's implicit descriptor, or the wrong kind.
        {SQL_ATTR_APP_ROW_DESC, other.GetImplicitARD().GetHandle(), SQL_ERROR, u"HY017"},
        {SQL_ATTR_APP_ROW_DESC, Stmt().GetImplicitAPD().GetHandle(), SQL_ERROR, u"HY017"},
        // The statement's own implicit descriptor, or none: the implicit one.
        {SQL_ATTR_APP_ROW_DESC, Stmt().GetImplicitARD().GetHandle(), SQL_SUCCESS, u""},
        {SQL_ATTR_APP_PARAM_DESC, 0, SQL_SUCCESS, u""},
        // An implementation descriptor is no application descriptor.
        {SQL_ATTR_APP_PARAM_DESC, Stmt().GetIPD().GetHandle(), SQL_ERROR, u"HY024"},
        {SQL_ATTR_IMP_ROW_DESC, Stmt().GetIRD().GetHandle(), SQL_ERROR, u"HY017"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.m_handle);
        EXPECT_EQ(row.m_result,
                  Stmt().SQLSetStmtAttrW(row.m_attribute, reinterpret_cast<SQLPOINTER>(row.m_handle), 0));
        EXPECT_EQ(row.m_state, StmtState());
    }
    // Neither the refused handles nor the accepted ones may have moved the statement off its own
    // implicit descriptors.
    EXPECT_EQ(&Stmt().GetImplicitARD(), &Stmt().GetARD());
    EXPECT_EQ(&Stmt().GetImplicitAPD(), &Stmt().GetAPD());
}

TEST_F(StatementTest, ExplicitDescriptorOfAnotherConnectionIsRefused)
{
    StatementHarness second;
    SQLHANDLE foreign = nullptr;
    // The two harnesses have Drivers of their own: register the foreign
    // descriptor where this statement looks.
    ASSERT_EQ(SQL_SUCCESS, second.Conn().SQLAllocHandle(SQL_HANDLE_DESC, &foreign));
    Descriptor* descriptor = second.m_driver.GetAppDescriptor(reinterpret_cast<uintptr_t>(foreign));
    ASSERT_NE(nullptr, descriptor);
    // With this the lookup by handle succeeds, so the refusal below comes from the descriptor's
    // connection and not from an unknown handle.
    m_driver.RegisterAppDescriptor(reinterpret_cast<uintptr_t>(foreign), descriptor);
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, foreign, 0));
    EXPECT_EQ(u"HY024", StmtState());
    // Must happen before the second harness goes out of scope and destroys the descriptor, or this
    // driver would keep a pointer to it.
    m_driver.UnregisterAppDescriptor(reinterpret_cast<uintptr_t>(foreign));
}

TEST_F(StatementTest, DroppingADescriptorThatIsNotCurrentIsAnInternalError)
{
    SQLHANDLE explicitHandle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_DESC, &explicitHandle));
    Descriptor* descriptor = m_driver.GetAppDescriptor(reinterpret_cast<uintptr_t>(explicitHandle));
    ASSERT_NE(nullptr, descriptor);
    try
    {
        // The descriptor is known to the driver but fills neither slot of the statement. Dropping
        // it means the bookkeeping is wrong, so it raises instead of being ignored.
        Stmt().DropAppDescriptor(*descriptor);
        ADD_FAILURE() << "no error";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ(u"ExplAppDescNotFound", exception.GetMessageKey().ToStdWString());
    }
    // The implicit descriptors are what a drop falls back to, so they cannot be dropped
    // themselves.
    EXPECT_THROW(Stmt().DropAppDescriptor(Stmt().GetImplicitARD()), Support::ErrorException);
}

// ---- cancel ----

TEST_F(StatementTest, CancelOnAnIdleStatementClearsAndIsClearedByTheNextCall)
{
    // Leaves an HY010 record for the cancel to clear.
    ASSERT_EQ(SQL_ERROR, Stmt().SQLFetch());
    ASSERT_EQ(u"HY010", StmtState());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
    EXPECT_EQ(u"", StmtState());
    EXPECT_EQ(1, StateOf());
    // Nothing was running, so the data store hears nothing of the cancel.
    EXPECT_EQ(0, DataStore().m_cancelCount);
    const int32_t cleared = DataStore().m_clearCancelCount;
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_ERROR, Stmt().SQLNumResultCols(&count));
    // The first call after the cancel lowers the flag in the data store, even though the call
    // itself fails for want of a query. The second finds nothing to lower, so the count stays.
    EXPECT_EQ(cleared + 1, DataStore().m_clearCancelCount);
    EXPECT_EQ(SQL_ERROR, Stmt().SQLNumResultCols(&count));
    EXPECT_EQ(cleared + 1, DataStore().m_clearCancelCount);
}

TEST_F(StatementTest, CancelConcurrentWithPreparingStopsBeforeTheDataStoreExecutes)
{
    Statement& statement = Stmt();
    // The hook runs inside SQLExecDirect, on this thread. Joining the canceller before returning
    // makes the order certain: the cancel is complete before preparing ends. It also shows that
    // SQLCancel does not wait for the running call, since that would block both threads for good.
    DSI::Test::TestQueryExecutor::s_onPrepare = [&statement] {
        SQLRETURN cancelResult = SQL_ERROR;
        std::thread canceller([&] { cancelResult = statement.SQLCancel(); });
        canceller.join();
        EXPECT_EQ(SQL_SUCCESS, cancelResult);
    };
    const int64_t executed = DSI::Test::TestQueryExecutor::s_executeCount;
    const SQLRETURN result = ExecDirect(u"UPDATE items SET name = 'x'");
    DSI::Test::TestQueryExecutor::s_onPrepare = nullptr;
    EXPECT_EQ(SQL_ERROR, result);
    EXPECT_EQ(u"HY008", StmtState());
    EXPECT_EQ(executed, DSI::Test::TestQueryExecutor::s_executeCount);
    EXPECT_EQ(1, StateOf());
    // The cancelled call takes its half-made query with it, so the statement is as if nothing had
    // been prepared.
    EXPECT_EQ(nullptr, Stmt().GetQueryHandler());
    EXPECT_EQ(1, DataStore().m_cancelCount);
    // The next call starts afresh.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect(u"UPDATE items SET name = 'x'"));
}

TEST_F(StatementTest, CancelConcurrentWithExecutionReachesTheDataStoreAndKeepsTheCallsDiagnostics)
{
    Statement& statement = Stmt();
    DSI::Test::TestQueryExecutor::s_onExecute = [&statement] {
        // Posted while the call runs, so that a cancel which wrongly cleared the diagnostics, as
        // an idle one does, would be noticed.
        statement.GetDiagnostics().PostWarning(Support::DIAG_01000, Support::COMPONENT_ID_ODBC,
                                               Support::orvel_wstring(u"GenErr"), -1, -1);
        // The running call's warning stays, and shows in the cancel's answer.
        std::thread canceller([&] { EXPECT_EQ(SQL_SUCCESS_WITH_INFO, statement.SQLCancel()); });
        canceller.join();
    };
    const SQLRETURN result = ExecDirect(u"UPDATE items SET name = 'x'");
    DSI::Test::TestQueryExecutor::s_onExecute = nullptr;
    EXPECT_EQ(SQL_ERROR, result);
    // The error comes ahead of the warning although it was posted later: records are ranked, and a
    // caller that reads only the first one sees HY008.
    EXPECT_EQ(u"HY008", StmtState(1));
    EXPECT_EQ(u"01000", StmtState(2));
    EXPECT_EQ(1, StateOf());
}

// A cancel that comes while SQLGetData ends its work (too late for the work
// to see) still ends the call: HY008 and the cursor closed, as unixODBC took
// it at the cancel. The next call starts with every flag lowered, the data
// store's executor's too.
TEST_F(StatementTest, CancelDuringACursorCallThatCompletesEndsItAndNotTheNextCall)
{
    Statement& statement = Stmt();
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
    ASSERT_EQ(SQL_SUCCESS, statement.SQLFetch());
    // Runs while SQLGetData fetches the cell. The hook does not check for the cancel itself, so
    // the driver has to notice it when the read returns.
    DSI::Test::TestQueryExecutor::s_onRetrieveData = [&statement] {
        std::thread canceller([&] { EXPECT_EQ(SQL_SUCCESS, statement.SQLCancel()); });
        canceller.join();
    };
    SQLINTEGER id = 0;
    const SQLRETURN read = statement.SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), nullptr);
    DSI::Test::TestQueryExecutor::s_onRetrieveData = nullptr;
    EXPECT_EQ(SQL_ERROR, read);
    EXPECT_EQ(u"HY008", StmtState(1));
    EXPECT_EQ(1, DataStore().m_cancelCount);
    EXPECT_EQ(1, StateOf());
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
    // The reference form of the cast raises if the executor is of another type, so a wrong
    // assumption cannot pass silently.
    auto& executor = dynamic_cast<DSI::Test::TestQueryExecutor&>(
        statement.GetQueryHandler()->GetQueryExecutor().GetDataStoreExecutor());
    EXPECT_FALSE(executor.IsCancelRequested());
    EXPECT_EQ(SQL_SUCCESS, statement.SQLFetch());
    EXPECT_EQ(SQL_SUCCESS, statement.SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), nullptr));
}

// Cancels from another thread while the statement binds, executes, fetches
// and closes over and over: every call ends with its own outcome (a cancel
// shows only as HY008), and the statement stays usable.
TEST_F(StatementTest, ConcurrentCancelsDuringAStatementsWork)
{
    Statement& statement = Stmt();
    // Atomic because the canceller reads it while this thread writes it.
    std::atomic<bool> isDone(false);
    std::thread canceller([&] {
        while (!isDone)
        {
            EXPECT_NE(SQL_ERROR, statement.SQLCancel());
        }
    });
    SetMaxColumnsInSelect(0);
    for (int round = 0; round < 200; ++round)
    {
        EXPECT_EQ(SQL_SUCCESS, BindColumn(1));
        const SQLRETURN executed = ExecDirect(u"SELECT * FROM items");
        if (SQL_ERROR == executed)
        {
            // A cancel that comes after the call ended clears its records:
            // the cancel is then the statement's latest call.
            const std::u16string state = StmtState();
            EXPECT_TRUE((u"HY008" == state) || state.empty())
                << Support::orvel_wstring(StmtMessage().c_str()).ToUtf8String();
            // A failed execution leaves no cursor, so there is nothing to fetch or close in this
            // round.
            continue;
        }
        SQLRETURN fetched = SQL_SUCCESS;
        // Ends on SQL_NO_DATA or on an error; both are expected, depending on when a cancel
        // arrives.
        while ((SQL_SUCCESS == fetched) || (SQL_SUCCESS_WITH_INFO == fetched))
        {
            fetched = statement.SQLFetch();
        }
        // A cancel in a fetch ends it; one between two fetches closes the
        // cursor, and the next fetch says why.
        if (SQL_ERROR == fetched)
        {
            const std::u16string state = StmtState();
            EXPECT_TRUE((u"HY008" == state) || state.empty())
                << Support::orvel_wstring(StmtMessage().c_str()).ToUtf8String();
        }
        // Must succeed whether the cursor is still open or a cancel has already closed it.
        EXPECT_EQ(SQL_SUCCESS, statement.SQLFreeStmt(SQL_CLOSE));
    }
    // Has to be set before the join, or the canceller would go on for ever.
    isDone = true;
    canceller.join();
    EXPECT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
}

// Cancels that end data-at-execution sequences (and so release the query)
// while the statement's own thread keeps starting new ones: neither side
// waits for the other in the wrong order.
TEST_F(StatementTest, ConcurrentCancelsEndingDataAtExecutionSequences)
{
    Statement& statement = Stmt();
    // Bound once before the thread starts; the binding outlasts the executions and cancels that
    // follow.
    ASSERT_EQ(SQL_SUCCESS, BindDataAtExecution());
    std::atomic<bool> isDone(false);
    std::thread canceller([&] {
        while (!isDone)
        {
            EXPECT_NE(SQL_ERROR, statement.SQLCancel());
        }
    });
    int32_t started = 0;
    for (int round = 0; round < 300; ++round)
    {
        const SQLRETURN result = ExecDirect(u"SELECT * FROM items WHERE id = ?");
        // Counts the rounds that really opened a sequence. Other results are not failures here, as
        // the outcome depends on the canceller's timing.
        started += (SQL_NEED_DATA == result) ? 1 : 0;
        SQLSMALLINT count = 0;
        // The result does not matter: the call adds another entry of the statement's own thread
        // that can meet a cancel.
        statement.SQLNumResultCols(&count);
    }
    isDone = true;
    canceller.join();
    // Guards against an empty test: without one opened sequence, the cancels had nothing to end.
    EXPECT_LT(0, started);
    // The last round may have left a sequence open. This cancel ends it, so that the state is
    // known again.
    EXPECT_EQ(SQL_SUCCESS, statement.SQLCancel());
    EXPECT_EQ(1, StateOf());
    EXPECT_EQ(SQL_NEED_DATA, ExecDirect(u"SELECT * FROM items WHERE id = ?"));
}

// ---- construction ----

TEST_F(StatementTest, StatementThatCannotBeBuiltIsOutOfMemoryOnTheConnection)
{
    const uint64_t count = Conn().GetStatementCount();
    // Takes the next handle and gives it straight back, to learn which values the failing
    // allocation will use.
    const uintptr_t next = m_driver.GetNextHandle();
    m_driver.ReleaseHandle(next);
    Store().FailNextStatement();
    SQLHANDLE handle = nullptr;
    EXPECT_EQ(SQL_ERROR, Conn().SQLAllocHandle(SQL_HANDLE_STMT, &handle));
    EXPECT_EQ(u"HY001", State());
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(count, Conn().GetStatementCount());
    // Neither the statement nor its descriptors stay registered.
    for (uintptr_t value = next; value < next + 5; ++value)
    {
        // Five values cover the statement and its four descriptors, provided that handles are
        // given out one after the other.
        EXPECT_EQ(nullptr, m_driver.GetStatement(value));
        EXPECT_EQ(nullptr, m_driver.GetDescriptor(value));
        EXPECT_EQ(nullptr, m_driver.GetAppDescriptor(value));
    }
    // The armed failure is used up by one attempt, and the connection is fit for another.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_STMT, &handle));
}

TEST_F(StatementTest, FreshStatementHasItsDescriptorsRegistered)
{
    EXPECT_EQ(&Stmt().GetIRD(), m_driver.GetDescriptor(Stmt().GetIRD().GetHandle()));
    EXPECT_EQ(&Stmt().GetIPD(), m_driver.GetDescriptor(Stmt().GetIPD().GetHandle()));
    EXPECT_EQ(&Stmt().GetImplicitARD(), m_driver.GetAppDescriptor(Stmt().GetImplicitARD().GetHandle()));
    EXPECT_EQ(&Stmt().GetImplicitAPD(), m_driver.GetAppDescriptor(Stmt().GetImplicitAPD().GetHandle()));
    // Column 0 is the bookmark and exists for rows alone, so of the two application descriptors
    // the row one can hold it.
    EXPECT_TRUE(Stmt().GetImplicitARD().IsBookmarkCapable());
    EXPECT_FALSE(Stmt().GetImplicitAPD().IsBookmarkCapable());
    // Both handles are copied first, since the objects they come from are gone after the free.
    const uintptr_t ird = Stmt().GetIRD().GetHandle();
    const uintptr_t handle = Stmt().GetHandle();
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_STMT, reinterpret_cast<SQLHANDLE>(handle)));
    // The fixture must not go on using the statement that was just freed.
    m_statement = nullptr;
    EXPECT_EQ(nullptr, m_driver.GetDescriptor(ird));
    EXPECT_EQ(nullptr, m_driver.GetStatement(handle));
}

// ---- the frame of SQLFetch and SQLGetData ----

// SQLFetch and SQLGetData have a frame of their own for the usual call (entry
// tracing off, the statement's lock biased to the calling thread, nothing to
// clear); any other call takes the frame of every method. The tests run
// without tracing and compare with the traced run where they can.
class StatementFrameTest : public StatementTest
{
protected:
    void SetUp() override
    {
        // Kept for TearDown, which puts the level back after a test has switched tracing either
        // way.
        m_levelBefore = Log().GetLogLevel();
        SetTracing(false);
    }
    void TearDown() override { Log().SetLogLevel(m_levelBefore); }

    Support::ILogger& Log() { return *Store().GetLog(); }
    // Level 6 includes the entry tracing that forces the general frame; level 3 leaves it out.
    void SetTracing(bool isOn) { Log().SetLogLevel(isOn ? 6 : 3); }

    // What a call left: its result, the first record's state, the record
    // count, and the indicator and text it wrote.
    struct Outcome
    {
        SQLRETURN m_result;
        std::u16string m_state;
        int32_t m_records;
        SQLLEN m_indicator;
        std::u16string m_text;
        bool operator==(const Outcome& other) const
        {
            return (m_result == other.m_result) && (m_state == other.m_state) && (m_records == other.m_records) &&
                   (m_indicator == other.m_indicator) && (m_text == other.m_text);
        }
    };
    // The call is evaluated as an argument, so its diagnostics are read here before another call
    // can replace them.
    Outcome Noted(SQLRETURN result, SQLLEN indicator = 0, const std::u16string& text = u"")
    {
        return {result, StmtState(), Stmt().GetDiagnostics().GetRecordCount(), indicator, text};
    }
    // Reads both rows of the items table through the straight reads (the
    // same columns in the same C types row after row), a name in pieces
    // with a cut, past its end, out of order, and past the last row.
    std::vector<Outcome> ReadItems()
    {
        // Six outcomes a row: the fetch, the id, three pieces of the name, the id again. Row r and
        // step s are at index 6 * r + s, so index 8 is the second row's first name piece and 12
        // the third fetch.
        std::vector<Outcome> outcomes;
        EXPECT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
        // One turn more than the table has rows, to record what the calls do past the end.
        for (int row = 0; row < 3; ++row)
        {
            outcomes.push_back(Noted(Stmt().SQLFetch()));
            SQLINTEGER id = -1;
            SQLLEN indicator = -7;
            SQLRETURN result = Stmt().SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), &indicator);
            // Turns the id into one character: 1 becomes "1", and an id left at -1 becomes "/",
            // the character before "0".
            outcomes.push_back(Noted(result, indicator, std::u16string(1, static_cast<char16_t>(u'0' + id))));
            for (int piece = 0; piece < 3; ++piece)
            {
                // The mark stays when the call writes no text, as for a null value, and so shows
                // in the outcome.
                SQLWCHAR name[4] = {u'#', 0};
                indicator = -7;
                result = Stmt().SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &indicator);
                outcomes.push_back(Noted(result, indicator, ToU16(name)));
            }
            // Going back to an earlier column after a later one leaves the order that the straight
            // reads follow.
            result = Stmt().SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), &indicator);
            outcomes.push_back(Noted(result, indicator));
        }
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFreeStmt(SQL_CLOSE));
        return outcomes;
    }

    int32_t m_levelBefore = 0;
};

TEST_F(StatementFrameTest, CallsGiveWhatTheTracedFrameGives)
{
    // Two runs over the same rows, first without tracing and then with it. The steps must agree
    // one by one, whatever the values are.
    const std::vector<Outcome> usual = ReadItems();
    SetTracing(true);
    const std::vector<Outcome> traced = ReadItems();
    // Fatal on a mismatch, because the loop indexes both lists by the same step.
    ASSERT_EQ(traced.size(), usual.size());
    for (size_t step = 0; step < usual.size(); ++step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(traced[step].m_result, usual[step].m_result);
        EXPECT_EQ(traced[step].m_state, usual[step].m_state);
        EXPECT_EQ(traced[step].m_records, usual[step].m_records);
        EXPECT_EQ(traced[step].m_indicator, usual[step].m_indicator);
        EXPECT_EQ(traced[step].m_text, usual[step].m_text);
    }
    // The cut piece warns, and the next call starts with no record.
    EXPECT_EQ((Outcome{SQL_SUCCESS_WITH_INFO, u"01004", 1, usual[2].m_indicator, u"app"}), usual[2]);
    // The indicator gives what was left before this read: 2 characters of 2 bytes. For the cut
    // piece above it is compared with itself, that is, not checked, since a total or "no total"
    // are both allowed there.
    EXPECT_EQ((Outcome{SQL_SUCCESS, u"", 0, 4, u"le"}), usual[3]);
    EXPECT_EQ(SQL_NO_DATA, usual[4].m_result);
    // The second row's null name: success, the null indicator and an untouched buffer.
    EXPECT_EQ((Outcome{SQL_SUCCESS, u"", 0, SQL_NULL_DATA, u"#"}), usual[8]);
    EXPECT_EQ(SQL_NO_DATA, usual[12].m_result);
}

TEST_F(StatementFrameTest, AnIdleCancelIsClearedByTheNextFetchOrRead)
{
    const struct
    {
        const char* m_name;
        // Lets both functions go through the same steps, as each has to lower the cancel flag on
        // its own way in.
        std::function<SQLRETURN(Statement&)> m_call;
    } calls[] = {
        {"SQLFetch", [](Statement& statement) { return statement.SQLFetch(); }},
        {"SQLGetData",
         [](Statement& statement) {
             SQLINTEGER id = 0;
             return statement.SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), nullptr);
         }},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.m_name);
        ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
        // The cursor of an ODBC 3 application closes; a call for it (one
        // unixODBC let in as the cancel arrived) says why.
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
        // The flag must still be up here, so the count is taken after the cancel and before the
        // next call.
        const int32_t cleared = DataStore().m_clearCancelCount;
        EXPECT_EQ(SQL_ERROR, call.m_call(Stmt()));
        EXPECT_EQ(u"HY008", StmtState());
        EXPECT_EQ(cleared + 1, DataStore().m_clearCancelCount);
        // The reason is kept for further calls and given as a single record, while the data
        // store's flag is lowered once.
        EXPECT_EQ(SQL_ERROR, call.m_call(Stmt()));
        EXPECT_EQ(u"HY008", StmtState());
        EXPECT_EQ(1, Stmt().GetDiagnostics().GetRecordCount());
        EXPECT_EQ(cleared + 1, DataStore().m_clearCancelCount);
        // unixODBC may still count that cursor: closing it succeeds, once.
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCloseCursor());
        // Closing the cursor ends the special answer. From here on the statement behaves like one
        // that was not executed.
        EXPECT_EQ(SQL_ERROR, call.m_call(Stmt()));
        EXPECT_EQ(u"HY010", StmtState());
        EXPECT_EQ(SQL_ERROR, Stmt().SQLCloseCursor());
        EXPECT_EQ(u"24000", StmtState());
    }
}

// A SQLCancel from another thread reaches the work a running SQLGetData
// does (engine loops check the call's state): on the usual road, with a
// time-out (whose limit the work sees too), and called within an enclosing
// limit, which the call keeps. The call fails with HY008, its cursor closed,
// and the next execution does not see the cancel.
TEST_F(StatementFrameTest, CancelReachesTheWorkOfARunningGetData)
{
    struct Case
    {
        const char* m_name;
        uintptr_t m_timeout;
        uint64_t m_enclosingLimit;
        uint64_t m_seenSeconds;
    };
    // The last number is the limit the work should see: none, the statement's own time-out of 5
    // seconds, or the 60 seconds of the limit the caller had already set.
    const Case cases[] = {{"usual", 0, 0, 0}, {"time-out", 5, 0, 5}, {"enclosed", 0, 60, 60}};
    Statement& statement = Stmt();
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.m_name);
        // Set in each turn, so that the 5 seconds of the second case do not carry over into the
        // third.
        ASSERT_EQ(SQL_SUCCESS, statement.SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT,
                                                         reinterpret_cast<SQLPOINTER>(each.m_timeout), 0));
        ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
        ASSERT_EQ(SQL_SUCCESS, statement.SQLFetch());
        uint64_t seenSeconds = 99;
        DSI::Test::TestQueryExecutor::s_onRetrieveData = [&statement, &seenSeconds] {
            seenSeconds = Support::CallDeadline::GetSeconds();
            // Nothing has been cancelled yet, so this check must let the work go on. The one after
            // the join is where the work gets to see the cancel.
            Support::CallDeadline::Check();
            std::thread canceller([&] { EXPECT_EQ(SQL_SUCCESS, statement.SQLCancel()); });
            canceller.join();
            Support::CallDeadline::Check();
        };
        SQLINTEGER id = 0;
        SQLRETURN read;
        {
            // The scope covers the read alone and is gone before the checks below, so a limit
            // still set there would be one that SQLGetData left behind.
            const Support::CallDeadline::Scope enclosing(each.m_enclosingLimit);
            read = statement.SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), nullptr);
        }
        DSI::Test::TestQueryExecutor::s_onRetrieveData = nullptr;
        EXPECT_EQ(SQL_ERROR, read);
        EXPECT_EQ(u"HY008", StmtState());
        EXPECT_EQ(each.m_seenSeconds, seenSeconds);
        EXPECT_FALSE(Support::CallDeadline::IsSet());
        // The cursor closed, as unixODBC took it at the cancel.
        EXPECT_EQ(1, StateOf());
        ASSERT_EQ(SQL_SUCCESS, statement.SQLFreeStmt(SQL_CLOSE));
    }
}

// SQLGetData sets the call's cancel scope for a result whose reads may do
// work, and none for one that only copies cells: decided for each result,
// so the next execution or result of the statement is not judged by the
// one before.
TEST_F(StatementFrameTest, GetDataSetsTheCancelScopeOnlyForAResultWhoseReadsMayWork)
{
    struct Step
    {
        const char16_t* m_text; // null: SQLMoreResults
        bool m_isScoped;
    };
    const struct
    {
        const char* m_name;
        std::vector<Step> m_steps;
    } cases[] = {
        {"working result", {{u"SELECT * FROM items", true}}},
        {"copying result", {{u"SELECT * FROM plain", false}}},
        {"working after copying", {{u"SELECT * FROM plain", false}, {u"SELECT * FROM items", true}}},
        {"copying after working", {{u"SELECT * FROM items", true}, {u"SELECT * FROM plain", false}}},
        {"next result works", {{u"SELECT * FROM plain; SELECT * FROM items", false}, {nullptr, true}}},
        {"next result copies", {{u"SELECT * FROM items; SELECT * FROM plain", true}, {nullptr, false}}},
    };
    Statement& statement = Stmt();
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.m_name);
        for (const Step& step : each.m_steps)
        {
            if (nullptr == step.m_text)
            {
                // Moves to the next result of the same execution. Closing the cursor first would
                // discard it.
                ASSERT_EQ(SQL_SUCCESS, statement.SQLMoreResults());
            }
            else
            {
                // Succeeds on the first step too, when no cursor is open yet.
                ASSERT_EQ(SQL_SUCCESS, statement.SQLFreeStmt(SQL_CLOSE));
                ASSERT_EQ(SQL_SUCCESS, ExecDirect(step.m_text));
            }
            ASSERT_EQ(SQL_SUCCESS, statement.SQLFetch());
            std::vector<bool> scoped;
            DSI::Test::TestQueryExecutor::s_onRetrieveData = [&scoped] {
                // Looks at the running thread's slot from inside the read: an occupied slot means
                // that a cancel scope is set.
                scoped.push_back(!Support::CallDeadline::Slot().IsFree());
            };
            // The straight read and the general one.
            SQLINTEGER id = 0;
            SQLWCHAR name[8] = {};
            const SQLRETURN first = statement.SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), nullptr);
            const SQLRETURN second = statement.SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), nullptr);
            DSI::Test::TestQueryExecutor::s_onRetrieveData = nullptr;
            EXPECT_EQ(SQL_SUCCESS, first);
            EXPECT_EQ(SQL_SUCCESS, second);
            // One entry for each of the two reads, so this also proves that both reached the data
            // store, not just that their scopes agree.
            EXPECT_EQ(std::vector<bool>(2, step.m_isScoped), scoped);
        }
        ASSERT_EQ(SQL_SUCCESS, statement.SQLFreeStmt(SQL_CLOSE));
    }
}

TEST_F(StatementFrameTest, ConcurrentUseFromAnotherThreadRevokesTheBias)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    // The lock is biased to this thread: the other thread's call revokes
    // the bias, and from then on both take the lock in turn.
    SQLINTEGER id = 0;
    SQLRETURN result = SQL_ERROR;
    // Another thread's call arrives while the statement is idle, so it must get the lock without
    // waiting for this thread to call again. The join makes its writes to result and id visible
    // here.
    std::thread other([&] { result = Stmt().SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), nullptr); });
    other.join();
    EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_EQ(1, id);
    SQLWCHAR name[8] = {};
    SQLLEN indicator = 0;
    // The position in the row belongs to the statement and not to a thread: this thread reads on
    // in the row the other one began.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &indicator));
    EXPECT_EQ(u"apple", ToU16(name));
    EXPECT_EQ(10, indicator);
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    // A second round, to show that the lock still passes between the threads once the bias is
    // gone.
    std::thread again([&] { result = Stmt().SQLGetData(1, SQL_C_SLONG, &id, sizeof(id), nullptr); });
    again.join();
    EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_EQ(2, id);
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLFetch());
}

TEST_F(StatementTest, DriverFindsTheDiagnosticsOfStatementsAndTheirDescriptors)
{
    // The lookup must return the object's own diagnostics, hence the comparison of addresses.
    // Descriptors of both kinds, implementation and application, are found under the one
    // descriptor handle type.
    EXPECT_EQ(&Stmt().GetDiagnostics(), m_driver.GetDiagnostics(SQL_HANDLE_STMT, Stmt().GetHandle()));
    EXPECT_EQ(&Stmt().GetIRD().GetDiagnostics(), m_driver.GetDiagnostics(SQL_HANDLE_DESC, Stmt().GetIRD().GetHandle()));
    EXPECT_EQ(&Stmt().GetARD().GetDiagnostics(), m_driver.GetDiagnostics(SQL_HANDLE_DESC, Stmt().GetARD().GetHandle()));
    // A statement handle is not a descriptor handle, nor the reverse.
    EXPECT_EQ(nullptr, m_driver.GetDiagnostics(SQL_HANDLE_DESC, Stmt().GetHandle()));
    EXPECT_EQ(nullptr, m_driver.GetDiagnostics(SQL_HANDLE_STMT, Stmt().GetIRD().GetHandle()));
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
