/*
 * Drives a statement through the numbered ODBC statement states and checks what calls return,
 * which SQLSTATE they leave and which state they end in. Enter() brings a fresh StatementHarness
 * into a named state by making real calls, Calls() maps a name to one call with fixed arguments,
 * and RunTransitions() joins the two for each row of a table. Names ending in p or d mark a second
 * way into the same numbered state, because the way in decides where the statement falls back to
 * later. Two further tests work on the harness without these tables: one follows the connection's
 * count of open cursors, the other the end of a transaction.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/ODBC/StatementTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// Brings a fresh statement into a state: "S1", "S2" (prepared update), "S3"
// (prepared query), "S4" (update executed directly), "S4p" (prepared update
// executed), "S5" (query executed directly), "S5p" (prepared query
// executed), "S6" (after a fetch), "S7" (after an extended fetch).
void Enter(StatementHarness& test, const std::string& state)
{
    // The blocks are steps and not alternatives: one name can match several, and they run from top
    // to bottom. "S10" is prepared, bound and executed, then asks for its parameter, then sends
    // data. A name that matches no block leaves the statement as it was built, which is how "S1"
    // works, so a new state name needs a block here.
    if ("S2" == state || "S4p" == state)
    {
        ASSERT_EQ(SQL_SUCCESS, test.Prepare(u"UPDATE items SET name = 'x'"));
    }
    if ("S3" == state || "S5p" == state)
    {
        ASSERT_EQ(SQL_SUCCESS, test.Prepare(u"SELECT * FROM items"));
    }
    // Has to follow the two prepare blocks, since it executes whatever they prepared: the update
    // for "S4p", the query for "S5p".
    if ("S4p" == state || "S5p" == state)
    {
        ASSERT_EQ(SQL_SUCCESS, test.Execute());
    }
    // Nothing is prepared on this path, so closing later leads back to state 1, where "S4p" goes
    // back to 2.
    if ("S4" == state)
    {
        ASSERT_EQ(SQL_SUCCESS, test.ExecDirect(u"UPDATE items SET name = 'x'"));
    }
    // "S6" and "S7" start out like "S5"; the fetches at the end of the function carry them
    // further.
    if ("S5" == state || "S6" == state || "S7" == state)
    {
        ASSERT_EQ(SQL_SUCCESS, test.ExecDirect(u"SELECT * FROM items"));
    }
    // The parameter is bound as data-at-execution before the statement runs, so Execute() stops
    // with SQL_NEED_DATA instead of finishing. That pause is S8.
    if ("S8" == state || "S9" == state || "S10" == state)
    {
        ASSERT_EQ(SQL_SUCCESS, test.Prepare(u"UPDATE items SET name = ?"));
        ASSERT_EQ(SQL_SUCCESS, test.BindDataAtExecution());
        ASSERT_EQ(SQL_NEED_DATA, test.Execute());
    }
    // The direct variant runs a query where the prepared one runs an update. Once the data is
    // complete, "S10d" therefore ends in state 5 with a cursor, and "S10" in state 4.
    if ("S8d" == state || "S9d" == state || "S10d" == state)
    {
        ASSERT_EQ(SQL_SUCCESS, test.BindDataAtExecution());
        ASSERT_EQ(SQL_NEED_DATA, test.ExecDirect(u"SELECT * FROM items WHERE id = ?"));
    }
    if ("S9" == state || "S10" == state || "S9d" == state || "S10d" == state)
    {
        // SQLParamData names the parameter that wants data by returning the pointer it was bound
        // with. Here that is the value 1, a marker to compare and not an address to read.
        SQLPOINTER token = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, test.Stmt().SQLParamData(&token));
        ASSERT_EQ(reinterpret_cast<SQLPOINTER>(1), token);
    }
    if ("S10" == state || "S10d" == state)
    {
        // One piece is enough to reach S10. SQL_NTS lets the length come from the terminator, and
        // the cast is needed because SQLPutData takes a pointer to non-const data.
        ASSERT_EQ(SQL_SUCCESS, test.Stmt().SQLPutData(const_cast<char*>("abc"), SQL_NTS));
    }
    if ("S6" == state)
    {
        ASSERT_EQ(SQL_SUCCESS, test.Stmt().SQLFetch());
    }
    // S7 is kept apart from S6 because the two kinds of fetch can't be mixed on one cursor: each
    // state refuses the other's fetch with HY010.
    if ("S7" == state)
    {
        SQLULEN count = 0;
        ASSERT_EQ(SQL_SUCCESS, test.Stmt().SQLExtendedFetch(SQL_FETCH_NEXT, 0, &count, nullptr));
    }
}

// The harness is an argument and not a capture, so one stored call can serve the new harness that
// each table row builds.
typedef std::function<SQLRETURN(StatementHarness&)> StatementCall;

// Builds the map on the first call and returns the same object afterwards.
const std::map<std::string, StatementCall>& Calls()
{
    // These outputs are static because the stored calls outlive the run of this function that
    // created them, and a lambda can use a static without capturing it. The entries share them and
    // overwrite each other's values, so a test should not rely on their contents. count takes
    // several kinds of SQLSMALLINT output: a column count, a name length, a parameter type.
    static SQLWCHAR name[64];
    static SQLLEN number;
    static SQLSMALLINT count;
    // The SQL text selects the outcome. Statements on items succeed, the delete on empty and the
    // CREATE TABLE give SQL_NO_DATA, and nowhere and broken fail with HY000; nowhere fails at
    // prepare time too. Two entries pass values that ODBC doesn't define: 4 is no SQLFreeStmt
    // option, and 7 is neither SQL_COMMIT nor SQL_ROLLBACK.
    static const std::map<std::string, StatementCall> s_calls = {
        {"ExecDirectQuery", [](StatementHarness& t) { return t.ExecDirect(u"SELECT * FROM items"); }},
        {"ExecDirectUpdate",
         [](StatementHarness& t) { return t.ExecDirect(u"UPDATE items SET name = 'x'"); }},
        {"ExecDirectNoRows", [](StatementHarness& t) { return t.ExecDirect(u"DELETE FROM empty"); }},
        {"ExecDirectNoResult", [](StatementHarness& t) { return t.ExecDirect(u"CREATE TABLE t (id int)"); }},
        {"ExecDirectUnknown", [](StatementHarness& t) { return t.ExecDirect(u"SELECT * FROM nowhere"); }},
        {"ExecDirectBroken", [](StatementHarness& t) { return t.ExecDirect(u"SELECT * FROM broken"); }},
        {"Execute", [](StatementHarness& t) { return t.Execute(); }},
        {"PrepareQuery", [](StatementHarness& t) { return t.Prepare(u"SELECT * FROM items"); }},
        {"PrepareUpdate", [](StatementHarness& t) { return t.Prepare(u"UPDATE items SET name = 'x'"); }},
        {"PrepareUnknown", [](StatementHarness& t) { return t.Prepare(u"SELECT * FROM nowhere"); }},
        {"Fetch", [](StatementHarness& t) { return t.Stmt().SQLFetch(); }},
        {"FetchScroll", [](StatementHarness& t) { return t.Stmt().SQLFetchScroll(SQL_FETCH_NEXT, 0); }},
        {"ExtendedFetch",
         [](StatementHarness& t) { return t.Stmt().SQLExtendedFetch(SQL_FETCH_NEXT, 0, nullptr, nullptr); }},
        {"GetData",
         [](StatementHarness& t) { return t.Stmt().SQLGetData(1, SQL_C_SBIGINT, &number, 0, nullptr); }},
        {"RowCount", [](StatementHarness& t) { return t.Stmt().SQLRowCount(&number); }},
        {"NumResultCols", [](StatementHarness& t) { return t.Stmt().SQLNumResultCols(&count); }},
        {"NumParams", [](StatementHarness& t) { return t.Stmt().SQLNumParams(&count); }},
        {"DescribeCol",
         [](StatementHarness& t) {
             return t.Stmt().SQLDescribeColW(1, name, 64, &count, nullptr, nullptr, nullptr, nullptr);
         }},
        {"ColAttrCount",
         [](StatementHarness& t) {
             // The column count belongs to the whole result and not to one column, so it can be
             // read even without a result set: from S2 this succeeds, while the name of column 1
             // gives 07005. A numeric attribute arrives through the last pointer, so the text
             // outputs stay null.
             return t.Stmt().SQLColAttributeW(0, SQL_DESC_COUNT, nullptr, 0, nullptr, &number);
         }},
        {"ColAttrName",
         [](StatementHarness& t) {
             // The buffer length is in bytes here, hence sizeof(name). SQLDescribeColW and
             // SQLGetCursorNameW count characters and get 64 for the same buffer.
             return t.Stmt().SQLColAttributeW(1, SQL_DESC_NAME, name, sizeof(name), &count, nullptr);
         }},
        {"DescribeParam",
         [](StatementHarness& t) { return t.Stmt().SQLDescribeParam(1, &count, nullptr, nullptr, nullptr); }},
        {"ParamData",
         [](StatementHarness& t) {
             SQLPOINTER token = nullptr;
             return t.Stmt().SQLParamData(&token);
         }},
        {"PutData",
         [](StatementHarness& t) { return t.Stmt().SQLPutData(const_cast<char*>("xy"), SQL_NTS); }},
        {"PutTooMuch",
         [](StatementHarness& t) {
             // These 25 characters are more than the bound parameter accepts, unlike the two of
             // "PutData". The resulting 22001 also ends the execution: the statement falls back to
             // 2 or 1 and doesn't stay in S9.
             return t.Stmt().SQLPutData(const_cast<char*>("0123456789012345678901234"), SQL_NTS);
         }},
        {"Cancel", [](StatementHarness& t) { return t.Stmt().SQLCancel(); }},
        {"SetPos",
         [](StatementHarness& t) { return t.Stmt().SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE); }},
        {"MoreResults", [](StatementHarness& t) { return t.Stmt().SQLMoreResults(); }},
        {"CloseCursor", [](StatementHarness& t) { return t.Stmt().SQLCloseCursor(); }},
        {"FreeClose", [](StatementHarness& t) { return t.Stmt().SQLFreeStmt(SQL_CLOSE); }},
        {"FreeUnbind", [](StatementHarness& t) { return t.Stmt().SQLFreeStmt(SQL_UNBIND); }},
        {"FreeBadOption", [](StatementHarness& t) { return t.Stmt().SQLFreeStmt(4); }},
        {"SetCursorType",
         [](StatementHarness& t) {
             // An integer attribute travels in the pointer argument itself, hence the cast. The
             // value is a valid one, as the S1 row shows, so the HY011 from S2, S3 and S9 is due
             // to the state.
             return t.Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE,
                                             reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
         }},
        {"SetConcurrency",
         [](StatementHarness& t) {
             // Refused with HY011 once a statement is prepared, and with 24000 after it was
             // executed.
             return t.Stmt().SQLSetStmtAttrW(SQL_ATTR_CONCURRENCY,
                                             reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
         }},
        {"SetQueryTimeout",
         [](StatementHarness& t) {
             // Unlike the cursor type and the concurrency, the timeout can still be changed on a
             // prepared statement; S9 refuses it with HY010.
             return t.Stmt().SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
         }},
        {"GetRowNumber",
         [](StatementHarness& t) {
             // Needs a current row: S5 has a cursor but no fetched row and gives 24000, while S6
             // succeeds.
             return t.Stmt().SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &number, 0, nullptr);
         }},
        {"GetCursorName", [](StatementHarness& t) { return t.Stmt().SQLGetCursorNameW(name, 64, &count); }},
        {"SetCursorName",
         [](StatementHarness& t) {
             return t.Stmt().SQLSetCursorNameW(const_cast<SQLWCHAR*>(W(u"C1")), SQL_NTS);
         }},
        {"Commit", [](StatementHarness& t) { return t.Stmt().EndTransaction(SQL_COMMIT, false); }},
        {"BadCompletion", [](StatementHarness& t) { return t.Stmt().EndTransaction(7, false); }},
        {"Tables",
         [](StatementHarness& t) {
             // Runs through the connection, with the statement receiving the result. It opens a
             // cursor as a query does, so it leads to state 5 and is refused with 24000 while
             // another cursor is open.
             return t.Conn().ExecuteCatalogFunction(t.Stmt(), 0,
                                                    {Support::Variant(u"%"), Support::Variant(u"%"),
                                                     Support::Variant(u"%"), Support::Variant(u"")});
         }},
    };
    return s_calls;
}

// One table row. {"S5p", "CloseCursor", SQL_SUCCESS, u"", 3} says that closing the cursor of an
// executed prepared query succeeds and leaves the statement prepared, in state 3.
struct TransitionCase
{
    // A name that Enter() handles, with its p or d suffix where the way in matters.
    const char* m_from;
    // A key of Calls(); a name not found there stops the test.
    const char* m_function;
    SQLRETURN m_result;
    // Compared on every row, successful calls included.
    std::u16string m_sqlState;
    // The bare state number without a suffix: "S4" and "S4p" both count as 4.
    int32_t m_to;
};

void RunTransitions(const std::vector<TransitionCase>& cases)
{
    for (const TransitionCase& row : cases)
    {
        SCOPED_TRACE(std::string(row.m_from) + " " + row.m_function);
        // A new harness per row keeps rows independent, so they can be added or reordered freely.
        StatementHarness test;
        Enter(test, row.m_from);
        // A failed ASSERT inside Enter() returns only from Enter(). Without this check the row
        // would go on from the wrong state and report misleading mismatches.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // The iterator is compared with end() from a second Calls(), which is valid only because
        // both calls return the same map.
        const auto call = Calls().find(row.m_function);
        ASSERT_NE(Calls().end(), call);
        // The call under test runs inside this check. The SQLSTATE and the state are read
        // afterwards, so they describe what this call left behind.
        EXPECT_EQ(row.m_result, call->second(test));
        // A mismatch also prints the statement's message in UTF-8, which tells which error came
        // instead.
        EXPECT_EQ(row.m_sqlState, test.StmtState())
            << Support::orvel_wstring(test.StmtMessage().c_str()).ToUtf8String();
        EXPECT_EQ(row.m_to, test.StateOf());
    }
}

// The states before execution, and S4, for every statement function.
TEST(StatementStateTest, TransitionsBeforeAndWithoutCursor)
{
    // A failed prepare or direct execution ends in state 1 even from S2, so the earlier prepared
    // statement is lost. A call refused because of the state leaves the state alone. Leaving S4
    // through FreeClose or MoreResults gives 1 after direct execution and 2 after a prepared one.
    // Fetching shows how the error depends on progress: HY010 before execution, 24000 after an
    // execution that produced no cursor.
    RunTransitions({
        {"S1", "ExecDirectUpdate", SQL_SUCCESS, u"", 4},
        {"S1", "ExecDirectNoRows", SQL_NO_DATA, u"", 4},
        {"S1", "ExecDirectNoResult", SQL_NO_DATA, u"", 4},
        {"S1", "ExecDirectUnknown", SQL_ERROR, u"HY000", 1},
        {"S1", "ExecDirectBroken", SQL_ERROR, u"HY000", 1},
        {"S1", "Execute", SQL_ERROR, u"HY010", 1},
        {"S1", "PrepareQuery", SQL_SUCCESS, u"", 3},
        {"S1", "PrepareUpdate", SQL_SUCCESS, u"", 2},
        {"S1", "PrepareUnknown", SQL_ERROR, u"HY000", 1},
        {"S1", "Fetch", SQL_ERROR, u"HY010", 1},
        {"S1", "FetchScroll", SQL_ERROR, u"HY010", 1},
        {"S1", "ExtendedFetch", SQL_ERROR, u"HY010", 1},
        {"S1", "GetData", SQL_ERROR, u"HY010", 1},
        {"S1", "RowCount", SQL_ERROR, u"HY010", 1},
        {"S1", "NumResultCols", SQL_ERROR, u"HY010", 1},
        {"S1", "NumParams", SQL_ERROR, u"HY010", 1},
        {"S1", "DescribeCol", SQL_ERROR, u"HY010", 1},
        {"S1", "ColAttrCount", SQL_ERROR, u"HY010", 1},
        {"S1", "DescribeParam", SQL_ERROR, u"HY010", 1},
        {"S1", "ParamData", SQL_ERROR, u"HY010", 1},
        {"S1", "PutData", SQL_ERROR, u"HY010", 1},
        {"S1", "SetPos", SQL_ERROR, u"HY010", 1},
        {"S1", "MoreResults", SQL_NO_DATA, u"", 1},
        {"S1", "CloseCursor", SQL_ERROR, u"24000", 1},
        {"S1", "FreeClose", SQL_SUCCESS, u"", 1},
        {"S1", "FreeUnbind", SQL_SUCCESS, u"", 1},
        {"S1", "FreeBadOption", SQL_ERROR, u"HY092", 1},
        {"S1", "SetCursorType", SQL_SUCCESS, u"", 1},
        {"S1", "GetRowNumber", SQL_ERROR, u"24000", 1},
        {"S1", "GetCursorName", SQL_SUCCESS, u"", 1},
        {"S1", "SetCursorName", SQL_SUCCESS, u"", 1},
        {"S1", "Commit", SQL_SUCCESS, u"", 1},

        {"S2", "Execute", SQL_SUCCESS, u"", 4},
        {"S2", "ExecDirectUpdate", SQL_SUCCESS, u"", 4},
        {"S2", "ExecDirectBroken", SQL_ERROR, u"HY000", 1},
        {"S2", "PrepareQuery", SQL_SUCCESS, u"", 3},
        {"S2", "PrepareUnknown", SQL_ERROR, u"HY000", 1},
        {"S2", "ColAttrCount", SQL_SUCCESS, u"", 2},
        {"S2", "ColAttrName", SQL_ERROR, u"07005", 2},
        {"S2", "DescribeCol", SQL_ERROR, u"07005", 2},
        {"S2", "NumResultCols", SQL_SUCCESS, u"", 2},
        {"S2", "NumParams", SQL_SUCCESS, u"", 2},
        {"S2", "SetCursorType", SQL_ERROR, u"HY011", 2},
        {"S2", "SetConcurrency", SQL_ERROR, u"HY011", 2},
        {"S2", "SetQueryTimeout", SQL_SUCCESS, u"", 2},
        {"S2", "GetRowNumber", SQL_ERROR, u"24000", 2},
        {"S2", "MoreResults", SQL_NO_DATA, u"", 2},
        {"S2", "Fetch", SQL_ERROR, u"HY010", 2},
        {"S2", "RowCount", SQL_ERROR, u"HY010", 2},
        {"S2", "CloseCursor", SQL_ERROR, u"24000", 2},
        {"S2", "BadCompletion", SQL_ERROR, u"HY000", 2},

        {"S3", "DescribeCol", SQL_SUCCESS, u"", 3},
        {"S3", "ColAttrName", SQL_SUCCESS, u"", 3},
        {"S3", "SetCursorType", SQL_ERROR, u"HY011", 3},
        {"S3", "GetData", SQL_ERROR, u"HY010", 3},
        {"S3", "PrepareUpdate", SQL_SUCCESS, u"", 2},

        {"S4", "RowCount", SQL_SUCCESS, u"", 4},
        {"S4", "ColAttrCount", SQL_SUCCESS, u"", 4},
        {"S4", "ColAttrName", SQL_ERROR, u"07005", 4},
        {"S4", "DescribeCol", SQL_ERROR, u"24000", 4},
        {"S4", "Fetch", SQL_ERROR, u"24000", 4},
        {"S4", "ExtendedFetch", SQL_ERROR, u"24000", 4},
        {"S4", "GetData", SQL_ERROR, u"24000", 4},
        {"S4", "SetPos", SQL_ERROR, u"24000", 4},
        {"S4", "SetCursorName", SQL_ERROR, u"24000", 4},
        {"S4", "SetConcurrency", SQL_ERROR, u"24000", 4},
        {"S4", "GetRowNumber", SQL_ERROR, u"24000", 4},
        {"S4", "Execute", SQL_ERROR, u"HY010", 4},
        {"S4", "CloseCursor", SQL_ERROR, u"24000", 4},
        {"S4", "DescribeParam", SQL_ERROR, u"HY010", 4},
        {"S4", "FreeClose", SQL_SUCCESS, u"", 1},
        {"S4", "MoreResults", SQL_NO_DATA, u"", 1},
        {"S4", "ExecDirectBroken", SQL_ERROR, u"HY000", 1},
        {"S4", "ExecDirectUpdate", SQL_SUCCESS, u"", 4},
        {"S4", "PrepareUpdate", SQL_SUCCESS, u"", 2},
        {"S4", "PrepareUnknown", SQL_ERROR, u"HY000", 1},
        {"S4p", "Execute", SQL_SUCCESS, u"", 4},
        {"S4p", "FreeClose", SQL_SUCCESS, u"", 2},
        // A prepared statement describes its parameters after it ran too
        // (the statement has none: the index is out of range).
        {"S4p", "DescribeParam", SQL_ERROR, u"07009", 4},
        {"S4p", "MoreResults", SQL_NO_DATA, u"", 2},
    });
}

// The cursor states, and the ways into them.
TEST(StatementStateTest, TransitionsWithACursor)
{
    // An open cursor blocks new work: a direct update, a prepare or Tables gives 24000 from S5,
    // though S4 allows them. Execute tells the two ways into state 5 apart, with HY010 when
    // nothing is prepared and 24000 from "S5p". Closing the cursor or running out of results leads
    // to 1 or 3 by the same distinction. GetData and SetPos need a fetched row, so they fail in S5
    // and succeed in S6.
    RunTransitions({
        {"S1", "ExecDirectQuery", SQL_SUCCESS, u"", 5},
        {"S1", "Tables", SQL_SUCCESS, u"", 5},
        {"S2", "ExecDirectQuery", SQL_SUCCESS, u"", 5},
        {"S2", "Tables", SQL_SUCCESS, u"", 5},
        {"S3", "Execute", SQL_SUCCESS, u"", 5},
        {"S4", "ExecDirectQuery", SQL_SUCCESS, u"", 5},
        {"S4", "Tables", SQL_SUCCESS, u"", 5},

        {"S5", "Fetch", SQL_SUCCESS, u"", 6},
        {"S5", "FetchScroll", SQL_SUCCESS, u"", 6},
        {"S5", "ExtendedFetch", SQL_SUCCESS, u"", 7},
        {"S5", "GetData", SQL_ERROR, u"24000", 5},
        {"S5", "GetRowNumber", SQL_ERROR, u"24000", 5},
        {"S5", "SetPos", SQL_ERROR, u"24000", 5},
        {"S5", "DescribeCol", SQL_SUCCESS, u"", 5},
        {"S5", "ColAttrName", SQL_SUCCESS, u"", 5},
        {"S5", "NumResultCols", SQL_SUCCESS, u"", 5},
        {"S5", "RowCount", SQL_SUCCESS, u"", 5},
        {"S5", "ExecDirectUpdate", SQL_ERROR, u"24000", 5},
        {"S5", "PrepareUpdate", SQL_ERROR, u"24000", 5},
        {"S5", "Execute", SQL_ERROR, u"HY010", 5},
        {"S5p", "Execute", SQL_ERROR, u"24000", 5},
        {"S5", "Tables", SQL_ERROR, u"24000", 5},
        {"S5", "SetCursorName", SQL_ERROR, u"24000", 5},
        {"S5", "SetConcurrency", SQL_ERROR, u"24000", 5},
        {"S5", "DescribeParam", SQL_ERROR, u"HY010", 5},
        {"S5p", "DescribeParam", SQL_ERROR, u"07009", 5},
        {"S5", "ParamData", SQL_ERROR, u"HY010", 5},
        {"S5", "CloseCursor", SQL_SUCCESS, u"", 1},
        {"S5p", "CloseCursor", SQL_SUCCESS, u"", 3},
        {"S5", "FreeClose", SQL_SUCCESS, u"", 1},
        {"S5p", "FreeClose", SQL_SUCCESS, u"", 3},
        {"S5", "FreeUnbind", SQL_SUCCESS, u"", 5},
        {"S5", "MoreResults", SQL_NO_DATA, u"", 1},
        {"S5p", "MoreResults", SQL_NO_DATA, u"", 3},
        {"S5", "BadCompletion", SQL_ERROR, u"HY000", 5},

        {"S6", "Fetch", SQL_SUCCESS, u"", 6},
        {"S6", "ExtendedFetch", SQL_ERROR, u"HY010", 6},
        {"S6", "GetData", SQL_SUCCESS, u"", 6},
        {"S6", "GetRowNumber", SQL_SUCCESS, u"", 6},
        {"S6", "SetPos", SQL_SUCCESS, u"", 6},
        {"S6", "CloseCursor", SQL_SUCCESS, u"", 1},
        {"S7", "ExtendedFetch", SQL_SUCCESS, u"", 7},
        {"S7", "Fetch", SQL_ERROR, u"HY010", 7},
        {"S7", "FetchScroll", SQL_ERROR, u"HY010", 7},
        {"S7", "GetData", SQL_SUCCESS, u"", 7},
    });
}

// The data-at-execution states: S8 to S10 after a prepared update (return
// state S2) or a direct query (return state S1).
TEST(StatementStateTest, TransitionsOfDataAtExecution)
{
    // The path is S8, then S9 once SQLParamData has named the parameter, then S10 once data has
    // arrived. S9 refuses a second SQLParamData because no data was sent yet; in S10 the same call
    // completes the execution. Cancel abandons it from each of the three states and returns to 2
    // or 1. In S9 most other calls give HY010, but the cursor type keeps its own HY011.
    RunTransitions({
        {"S8", "ParamData", SQL_NEED_DATA, u"", 9},
        {"S8", "PutData", SQL_ERROR, u"HY010", 8},
        {"S8", "GetCursorName", SQL_SUCCESS, u"", 8},
        {"S8", "Cancel", SQL_SUCCESS, u"", 2},
        {"S8d", "Cancel", SQL_SUCCESS, u"", 1},
        {"S9", "ParamData", SQL_ERROR, u"HY010", 9},
        {"S9", "PutData", SQL_SUCCESS, u"", 10},
        {"S9", "GetRowNumber", SQL_ERROR, u"HY010", 9},
        {"S9", "NumParams", SQL_ERROR, u"HY010", 9},
        {"S9", "SetCursorType", SQL_ERROR, u"HY011", 9},
        {"S9", "SetQueryTimeout", SQL_ERROR, u"HY010", 9},
        {"S9", "Commit", SQL_ERROR, u"HY010", 9},
        {"S9", "Execute", SQL_ERROR, u"HY010", 9},
        {"S9", "Tables", SQL_ERROR, u"HY010", 9},
        {"S9", "DescribeParam", SQL_ERROR, u"HY010", 9},
        {"S9", "Cancel", SQL_SUCCESS, u"", 2},
        {"S9d", "Cancel", SQL_SUCCESS, u"", 1},
        {"S9", "PutTooMuch", SQL_ERROR, u"22001", 2},
        {"S9d", "PutTooMuch", SQL_ERROR, u"22001", 1},
        {"S10", "PutData", SQL_SUCCESS, u"", 10},
        {"S10", "ParamData", SQL_SUCCESS, u"", 4},
        {"S10d", "ParamData", SQL_SUCCESS, u"", 5},
        {"S10", "Cancel", SQL_SUCCESS, u"", 2},
    });
}

// Entering and leaving the cursor states moves the connection's count of
// statements with a cursor by one, whatever the path.
TEST(StatementStateTest, CursorCountFollowsTheCursorStates)
{
    StatementHarness test;
    EXPECT_EQ(0u, test.Conn().GetActiveStatementCount());
    ASSERT_EQ(SQL_SUCCESS, test.ExecDirect(u"SELECT * FROM items"));
    EXPECT_TRUE(test.Stmt().HasCursor());
    EXPECT_EQ(1u, test.Conn().GetActiveStatementCount());
    // Fetching goes from state 5 to 6. Both have a cursor, so the count must not rise a second
    // time.
    ASSERT_EQ(SQL_SUCCESS, test.Stmt().SQLFetch());
    EXPECT_EQ(1u, test.Conn().GetActiveStatementCount());
    ASSERT_EQ(SQL_SUCCESS, test.Stmt().SQLCloseCursor());
    EXPECT_FALSE(test.Stmt().HasCursor());
    EXPECT_EQ(0u, test.Conn().GetActiveStatementCount());
    // A result set then a row count.
    ASSERT_EQ(SQL_SUCCESS, test.ExecDirect(u"SELECT * FROM items; UPDATE items SET name = 'x'"));
    // The batch stops at its first result, the SELECT, so a cursor is open although an update
    // follows.
    EXPECT_EQ(1u, test.Conn().GetActiveStatementCount());
    // Moving on to the row count closes the cursor without any SQLCloseCursor, and the
    // connection's count has to follow.
    EXPECT_EQ(SQL_SUCCESS, test.Stmt().SQLMoreResults());
    EXPECT_EQ(4, test.StateOf());
    EXPECT_EQ(0u, test.Conn().GetActiveStatementCount());
    SQLLEN rowCount = 0;
    EXPECT_EQ(SQL_SUCCESS, test.Stmt().SQLRowCount(&rowCount));
    // The update's own row count, read only after SQLMoreResults made it the current result.
    EXPECT_EQ(2, rowCount);
    // A row count then a result set.
    ASSERT_EQ(SQL_SUCCESS, test.ExecDirect(u"UPDATE items SET name = 'x'; SELECT * FROM items"));
    // The batch was run straight from state 4, which is allowed because a row count leaves no
    // cursor to close. This step goes the other way, from 4 to 5, and must add the cursor.
    EXPECT_EQ(SQL_SUCCESS, test.Stmt().SQLMoreResults());
    EXPECT_EQ(5, test.StateOf());
    EXPECT_EQ(1u, test.Conn().GetActiveStatementCount());
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, test.Stmt().SQLNumResultCols(&columns));
    // The columns now belong to the second result, since the update has none.
    EXPECT_EQ(5, columns);
    // Freeing the statement takes its cursor off the count.
    ASSERT_EQ(SQL_SUCCESS, test.Conn().SQLFreeHandle(SQL_HANDLE_STMT,
                                                     reinterpret_cast<SQLHANDLE>(test.Stmt().GetHandle())));
    // The cursor was still open when the handle was freed, so only the freeing can have lowered
    // the count. The statement is gone by now, which is why only the connection is asked.
    EXPECT_EQ(0u, test.Conn().GetActiveStatementCount());
}

// The end of a transaction follows the connection's cursor behaviour.
TEST(StatementStateTest, EndOfTransactionFollowsTheCursorBehaviour)
{
    // Data-store keys of the commit and rollback behaviours.
    const int32_t commitBehaviourKey = 37;
    // SQL_CB_DELETE drops the prepared statement too, so it ends in 1. SQL_CB_CLOSE gives up the
    // result but keeps what was prepared: "S4p" falls to 2 and "S5p" to 3, while the direct "S4"
    // falls to 1. SQL_CB_PRESERVE leaves the state as it was.
    const struct
    {
        const char* m_from;
        uint16_t m_behaviour;
        // Passed on to EndTransaction(). With SQL_CB_CLOSE it keeps the statement executed: S4
        // stays at 4, and S6 loses its cursor but stops at 4 instead of 1. With SQL_CB_DELETE it
        // changes nothing, as S4 still ends in 1.
        bool m_flag;
        int32_t m_to;
    } cases[] = {
        {"S2", SQL_CB_DELETE, false, 1}, {"S2", SQL_CB_CLOSE, false, 2},    {"S3", SQL_CB_PRESERVE, false, 3},
        {"S4p", SQL_CB_CLOSE, false, 2}, {"S4", SQL_CB_CLOSE, false, 1},    {"S4", SQL_CB_CLOSE, true, 4},
        {"S4", SQL_CB_DELETE, true, 1},  {"S6", SQL_CB_PRESERVE, false, 6}, {"S6", SQL_CB_CLOSE, false, 1},
        {"S6", SQL_CB_CLOSE, true, 4},   {"S6", SQL_CB_DELETE, false, 1},   {"S5p", SQL_CB_CLOSE, false, 3},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::string(row.m_from) + " " + std::to_string(row.m_behaviour) +
                     (row.m_flag ? " kept" : ""));
        StatementHarness test;
        // Only the commit behaviour is set, so the row has to end its transaction with SQL_COMMIT.
        // The value goes into this row's own store and doesn't reach the next row.
        test.Store().SetProperty(commitBehaviourKey,
                                 Support::AttributeData::MakeNewUInt16AttributeData(row.m_behaviour));
        Enter(test, row.m_from);
        EXPECT_EQ(SQL_SUCCESS, test.Stmt().EndTransaction(SQL_COMMIT, row.m_flag));
        EXPECT_EQ(row.m_to, test.StateOf());
        // Comparing two truth values checks both directions: state 1 must have no query handler,
        // and a statement that stays prepared or executed must still have one.
        EXPECT_EQ(row.m_to == 1, nullptr == test.Stmt().GetQueryHandler());
    }
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
