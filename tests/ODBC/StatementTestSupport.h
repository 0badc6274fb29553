/*
 * Gives statement tests a ready connection and statement, and short calls to drive and inspect
 * them. The constructor connects and allocates one statement, and the helpers act on that one
 * unless they take a statement as an argument. A test typically moves the statement with Prepare,
 * Execute or ExecDirect, then reads its state number and diagnostics.
 */
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Statement.h"
#include "ODBC/StatementStateAllocated.h"
#include "ODBC/StatementStateCursor.h"
#include "ODBC/StatementStateExecuted.h"
#include "ODBC/StatementStateNeedData.h"
#include "ODBC/StatementStatePrepared.h"
#include "tests/ODBC/ConnectionTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {

// A connected connection of the test data store with one statement
// allocated the way the application allocates it.
class StatementHarness : public ConnectionHarness
{
public:
    StatementHarness()
    {
        // EXPECT rather than ASSERT, because the fatal googletest macros return from the function
        // and so cannot be used in a constructor.
        EXPECT_EQ(SQL_SUCCESS, Connect());
        m_statement = &Allocate();
    }

    // Leaves m_statement alone, so a test that allocates a second statement must keep the returned
    // reference.
    Statement& Allocate()
    {
        SQLHANDLE handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS, m_connection->SQLAllocHandle(SQL_HANDLE_STMT, &handle));
        return *m_driver.GetStatement(reinterpret_cast<uintptr_t>(handle));
    }

    Statement& Stmt() { return *m_statement; }

    // 1 to 10: the statement's state.
    int32_t StateOf(Statement& statement)
    {
        StatementState* state = &statement.GetState();
        if (dynamic_cast<StatementState1*>(state))
            return 1;
        if (dynamic_cast<StatementState2*>(state))
            return 2;
        if (dynamic_cast<StatementState3*>(state))
            return 3;
        if (dynamic_cast<StatementState4*>(state))
            return 4;
        if (dynamic_cast<StatementState5*>(state))
            return 5;
        if (dynamic_cast<StatementState6*>(state))
            return 6;
        if (dynamic_cast<StatementState7*>(state))
            return 7;
        if (dynamic_cast<StatementState8*>(state))
            return 8;
        if (dynamic_cast<StatementState9*>(state))
            return 9;
        if (dynamic_cast<StatementState10*>(state))
            return 10;
        // No state class matched; 0 lies outside the valid numbers, so a comparison with an
        // expected state fails.
        return 0;
    }
    int32_t StateOf() { return StateOf(*m_statement); }

    SQLRETURN ExecDirect(const std::u16string& text)
    {
        return Conn().SQLExecDirectW(Stmt(), W(text), SQL_NTS);
    }
    SQLRETURN Prepare(const std::u16string& text)
    {
        return Stmt().SQLPrepareW(const_cast<SQLWCHAR*>(W(text)), SQL_NTS);
    }
    SQLRETURN Execute() { return Conn().SQLExecute(Stmt()); }

    // The SQLSTATE of a record of the statement; empty when there is none.
    std::u16string StmtState(int16_t record = 1)
    {
        // Five SQLSTATE characters and the terminator; the zero fill makes the result empty if
        // nothing is written.
        char16_t state[6] = {};
        m_statement->GetDiagnostics().SQLGetDiagRec(record, state, nullptr, nullptr, 0, nullptr);
        return state;
    }

    std::u16string StmtMessage(int16_t record = 1)
    {
        char16_t message[512] = {};
        m_statement->GetDiagnostics().SQLGetDiagRec(record, nullptr, nullptr, message, 512, nullptr);
        return message;
    }

    // Binds parameter 1 as a character value sent at execution.
    SQLRETURN BindDataAtExecution(SQLUSMALLINT parameter = 1)
    {
        m_dataAtExecution = SQL_DATA_AT_EXEC;
        // The parameter number doubles as the value pointer, the token that SQLParamData hands
        // back to tell which parameter wants data.
        return m_statement->SQLBindParameter(parameter, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                             reinterpret_cast<SQLPOINTER>(parameter), 0, &m_dataAtExecution);
    }

    Statement* m_statement = nullptr;
    // A member, not a local, because the binding keeps this address and the length is read at
    // execution.
    SQLLEN m_dataAtExecution = SQL_DATA_AT_EXEC;
};

class StatementFixture : public ::testing::Test, public StatementHarness
{};

} // namespace Test
} // namespace ODBC
} // namespace Orvel
