/*
 * Gives the connection tests a connection over the test data store and a statement whose behaviour
 * they can script. ScriptedStatement answers executions, cursor closes and transaction ends from
 * plain fields and records what it was asked, while keeping the connection's active statement
 * count in step with its cursor. ConnectionHarness wraps the connect, attribute and diagnostic
 * calls of the inherited connection and puts scripted statements where the connection and the
 * driver both find them.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Connection.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/Statement.h"
#include "Support/Security/ICredentials.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/TestDataStore/TestConnection.h"
#include "tests/ODBC/TestHandles.h"

namespace Orvel {
namespace ODBC {
namespace Test {

// The pointer lives only as long as text. A temporary lasts until the end of the full expression,
// so W(u"...") may be passed straight to a call but not stored.
inline const SQLWCHAR* W(const std::u16string& text)
{
    return reinterpret_cast<const SQLWCHAR*>(text.c_str());
}

// A statement whose execution, cursor and transaction ends a test scripts
// and records, standing in for the statement's states.
class ScriptedStatement : public Statement
{
public:
    // Takes a handle number but does not register it; AddScripted does that.
    ScriptedStatement(Driver& driver, Connection& connection) : Statement(driver.GetNextHandle(), connection)
    {}

    bool HasCursor() override { return m_hasCursor; }
    SQLRETURN SQLExecute() override
    {
        ++m_executeCount;
        // The second condition keeps a repeated execute on an open cursor from counting the
        // statement as active twice.
        if (m_opensCursor && !m_hasCursor)
        {
            m_hasCursor = true;
            GetParentConnection().ChangeActiveStatementCount(1);
        }
        // Runs after the cursor is opened and before the call returns, so the hook sees the
        // connection as it is in mid-execution.
        if (m_onExecute)
        {
            m_onExecute();
        }
        return m_result;
    }
    // Direct and catalog executions go through SQLExecute too, so they share its counter, hook,
    // cursor and result.
    SQLRETURN SQLExecDirectW(const SQLWCHAR*, SQLINTEGER) override { return SQLExecute(); }
    SQLRETURN ExecuteCatalogFunction(int32_t, const std::vector<Support::Variant>&) override
    {
        return SQLExecute();
    }
    SQLRETURN EndTransaction(uint16_t completionType, bool flag) override
    {
        // SQL_COMMIT (0) with the flag set is recorded as 1, SQL_ROLLBACK (1) without it as 10.
        m_ends.push_back(completionType * 10 + (flag ? 1 : 0));
        return SQL_SUCCESS;
    }
    SQLRETURN SQLCloseCursor() override
    {
        // Counts each close call, even without a cursor; the connection's active count drops only
        // if one was open.
        ++m_closeCount;
        if (m_hasCursor)
        {
            m_hasCursor = false;
            GetParentConnection().ChangeActiveStatementCount(-1);
        }
        return SQL_SUCCESS;
    }
    SQLRETURN SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) override
    {
        // Reads the pointer itself as a number, so only integer attributes are recorded
        // meaningfully.
        m_attributes.push_back(attribute * 10 + static_cast<int32_t>(reinterpret_cast<uintptr_t>(value)));
        return SQL_SUCCESS;
    }

    // Whether a cursor is open now; m_opensCursor says whether the next execute opens one.
    bool m_hasCursor = false;
    bool m_opensCursor = false;
    SQLRETURN m_result = SQL_SUCCESS;
    std::function<void()> m_onExecute;
    int32_t m_executeCount = 0;
    int32_t m_closeCount = 0;
    // completion type * 10 + flag, per end of transaction.
    std::vector<int32_t> m_ends;
    // attribute * 10 + value, per attribute set.
    std::vector<int32_t> m_attributes;
};

// A connection of the test data store with the calls the tests repeat.
class ConnectionHarness : public TestHandles
{
public:
    Connection& Conn() { return *m_connection; }
    DSI::Test::TestConnection& Store()
    {
        return *static_cast<DSI::Test::TestConnection*>(m_connection->GetDataStoreConnection());
    }

    // 2 to 6: the connection state the flags select now.
    int32_t CurrentState()
    {
        // States are compared by address, which works because the driver returns the same object
        // for a number each time. 0 means that none of the five matched.
        ConnectionState& state = m_connection->GetCurrentState();
        for (int32_t n = 2; n <= 6; ++n)
        {
            if (&m_driver.GetConnectionState(n) == &state)
            {
                return n;
            }
        }
        return 0;
    }

    SQLRETURN DriverConnect(const std::u16string& text, SQLUSMALLINT completion = SQL_DRIVER_NOPROMPT,
                            std::u16string* output = nullptr, SQLSMALLINT bufferLength = 256,
                            SQLSMALLINT* outputLength = nullptr)
    {
        // At least one zeroed unit, so a bufferLength of 0 can be tested and the text copied out
        // below still ends; the call itself gets bufferLength unchanged.
        std::vector<SQLWCHAR> buffer(std::max<SQLSMALLINT>(bufferLength, 1), 0);
        const SQLRETURN result = m_connection->SQLDriverConnectW(
            nullptr, W(text), SQL_NTS, (nullptr == output) ? nullptr : buffer.data(), bufferLength,
            outputLength, completion);
        // Copied whatever the result, so a test can also look at the text of a truncated or failed
        // connect.
        if (nullptr != output)
        {
            *output = std::u16string(reinterpret_cast<const char16_t*>(buffer.data()));
        }
        return result;
    }

    SQLRETURN BrowseConnect(const std::u16string& text, std::u16string* output = nullptr,
                            SQLSMALLINT bufferLength = 256, SQLSMALLINT* outputLength = nullptr)
    {
        std::vector<SQLWCHAR> buffer(std::max<SQLSMALLINT>(bufferLength, 1), 0);
        // The result is handed back as it is, because browsing may take several calls, with
        // SQL_NEED_DATA in between.
        const SQLRETURN result = m_connection->SQLBrowseConnectW(
            W(text), SQL_NTS, (nullptr == output) ? nullptr : buffer.data(), bufferLength, outputLength);
        if (nullptr != output)
        {
            *output = std::u16string(reinterpret_cast<const char16_t*>(buffer.data()));
        }
        return result;
    }

    // Names no DSN; tests that need one call DriverConnect with their own string.
    SQLRETURN Connect() { return DriverConnect(u"DRIVER={Test};Host=h"); }

    // A scripted statement in the connection's list and the Driver's table.
    ScriptedStatement& AddScripted()
    {
        // The connection becomes the owner, the driver's table only finds the statement by handle.
        // The returned reference ends when the connection drops its statements, on disconnect or
        // destruction.
        ScriptedStatement* statement = new ScriptedStatement(m_driver, *m_connection);
        m_driver.RegisterStatement(statement->GetHandle(), statement);
        m_connection->AddStatement(std::unique_ptr<Statement>(statement));
        return *statement;
    }

    void EnableTransactions()
    {
        // Call this before Connect() when the connect itself should find transactions.
        Store().SetProperty(136, Support::AttributeData::MakeNewUInt16AttributeData(SQL_TC_ALL));
    }

    SQLRETURN SetAttribute(SQLINTEGER attribute, uintptr_t value)
    {
        // The number travels in the pointer argument, so this suits integer attributes, not text
        // ones.
        return m_connection->SQLSetConnectAttr(attribute, reinterpret_cast<SQLPOINTER>(value),
                                               SQL_IS_UINTEGER);
    }

    // The SQLSTATE of a record of the connection; empty when there is none.
    std::u16string State(int16_t record = 1)
    {
        // Five characters of SQLSTATE and a terminator.
        char16_t state[6] = {};
        m_connection->GetDiagnostics().SQLGetDiagRec(record, state, nullptr, nullptr, 0, nullptr);
        return state;
    }

    std::u16string Message(int16_t record = 1)
    {
        // Room for 511 characters and a terminator.
        char16_t message[512] = {};
        m_connection->GetDiagnostics().SQLGetDiagRec(record, nullptr, nullptr, message, 512, nullptr);
        return message;
    }
};

class ConnectionFixture : public ::testing::Test, public ConnectionHarness
{};

} // namespace Test
} // namespace ODBC
} // namespace Orvel
