/*
 * Answers ODBC calls according to the state of the connection: a call comes with the Connection it
 * acts on, and the state object selected for that call runs or refuses it. The objects declare no
 * data members, so whatever must last between calls lives in the Connection or Statement passed
 * in. Below the common base, one branch gathers what C2 and C3 share and another what C4, C5 and
 * C6 share, the last two through one more layer. A concrete state that lacks an override silently
 * takes the nearest one above it, unless the method is still pure there.
 */
#pragma once

#include <cstdint>
#include <vector>

#include <sql.h>

#include "Support/TypedDataWrapper/Variant.h"

namespace Orvel {
namespace ODBC {

// Both types occur only as references here, so forward declarations are enough.
class Connection;
class Statement;

// The connection states of the ODBC state-transition tables: C2 allocated,
// C3 need data (a browse is under way), C4 connected, C5 connected with
// statements, C6 connected with a transaction in progress. One object of
// each concrete state serves every connection of the process; a connection
// never stores its state but asks Connection::GetCurrentState at each call,
// so a transition is whatever the changed flags select next.
//
// Operations raise and never post (the connection posts what they raise).
// Those returning void leave the result to the connection's diagnostics.
class ConnectionState
{
public:
    ConnectionState() = default;
    virtual ~ConnectionState() {}

    // A state is told apart by its type alone and one object serves all connections, so a copy
    // would have no use.
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    // C5 and C6 run this version. C2 and C3 take the one in ConnectionStateAllocated, and C4 has
    // its own.
    virtual SQLRETURN SQLAllocHandle(Connection& connection, SQLSMALLINT handleType, SQLHANDLE* outputHandle);
    // Pure, like the other two connect calls, because no single answer fits: C2 starts a connect,
    // C3 is in the middle of one, and C4 to C6 refuse.
    virtual SQLRETURN SQLBrowseConnectW(Connection& connection, const SQLWCHAR* input,
                                        SQLSMALLINT inputLength, SQLWCHAR* output, SQLSMALLINT bufferLength,
                                        SQLSMALLINT* outputLength) = 0;
    // No state below overrides this, so a change here reaches all five.
    virtual SQLRETURN SQLCancelHandle(Connection& connection);
    virtual SQLRETURN SQLConnectW(Connection& connection, const SQLWCHAR* serverName,
                                  SQLSMALLINT serverNameLength, const SQLWCHAR* userName,
                                  SQLSMALLINT userNameLength, const SQLWCHAR* authentication,
                                  SQLSMALLINT authenticationLength) = 0;
    // Stays pure down to the concrete classes, so each of the five has to say what disconnecting
    // means for it.
    virtual SQLRETURN SQLDisconnect(Connection& connection) = 0;
    virtual SQLRETURN SQLDriverConnectW(Connection& connection, SQLHWND window, const SQLWCHAR* input,
                                        SQLSMALLINT inputLength, SQLWCHAR* output, SQLSMALLINT bufferLength,
                                        SQLSMALLINT* outputLength, SQLUSMALLINT completion) = 0;
    // Only C6 overrides this. C2 to C5 share the base answer, which must therefore hold both with
    // and without an open connection.
    virtual SQLRETURN SQLEndTran(Connection& connection, SQLSMALLINT handleType, SQLSMALLINT completionType);
    virtual SQLRETURN SQLExecute(Connection& connection, Statement& statement);
    virtual SQLRETURN SQLExecDirectW(Connection& connection, Statement& statement, const SQLWCHAR* text,
                                     SQLINTEGER textLength);
    // Used by C5 and C6, the states that can have statements to free; C2 to C4 override it.
    virtual void SQLFreeHandle(Connection& connection, SQLSMALLINT handleType, SQLHANDLE handle);
    virtual SQLRETURN SQLGetFunctions(Connection& connection, SQLUSMALLINT functionId,
                                      SQLUSMALLINT* supported);
    // One version for every state, so it is also reached on a connection that has not been made
    // yet.
    virtual void SQLGetInfoW(Connection& connection, SQLUSMALLINT infoType, SQLPOINTER value,
                             SQLSMALLINT bufferLength, SQLSMALLINT* stringLength);
    virtual void SQLNativeSqlW(Connection& connection, const SQLWCHAR* input, SQLINTEGER inputLength,
                               SQLWCHAR* output, SQLINTEGER bufferLength, SQLINTEGER* outputLength);
    // Used in C4 to C6; C2 and C3 bring their own versions.
    virtual void SQLGetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                   SQLINTEGER bufferLength, SQLINTEGER* stringLength);
    // Each of the five concrete states overrides this, so a rule about setting attributes has to
    // be checked in all of them, not just here.
    virtual void SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                   SQLINTEGER stringLength);
    // One entry for all catalog functions: catalogFunction selects which one, and arguments
    // carries its parameters. Supporting another function therefore needs no new virtual method
    // and no new override in each state.
    virtual SQLRETURN ExecuteCatalogFunction(Connection& connection, Statement& statement,
                                             int32_t catalogFunction,
                                             const std::vector<Support::Variant>& arguments) = 0;

protected:
    // The execute pass-through of C5 and C6: a transaction is begun first in
    // manual-commit mode, and an end the data store reported meanwhile is
    // handed to the statements after.
    SQLRETURN PassExecute(Connection& connection, Statement& statement, const char* className,
                          const SQLWCHAR* text, SQLINTEGER textLength, bool isDirect);
    // C2 to C4 have no statements to free; descriptors go as in every state.
    void FreeWithoutStatements(Connection& connection, const char* className, SQLSMALLINT handleType,
                               SQLHANDLE handle);
    // C4 and C5: everything but the packet size.
    void SetAttributeWhileConnected(Connection& connection, const char* className, SQLINTEGER attribute,
                                    SQLPOINTER value, SQLINTEGER stringLength);
};

// The refusals of C2 (and C3): no statements, no descriptors.
class ConnectionStateAllocated : public ConnectionState
{
public:
    // C2 and C3 inherit the overrides of this class unchanged; a difference between the two has to
    // be declared in the state itself.
    SQLRETURN SQLAllocHandle(Connection& connection, SQLSMALLINT handleType,
                             SQLHANDLE* outputHandle) override;
    SQLRETURN SQLExecute(Connection& connection, Statement& statement) override;
    SQLRETURN SQLExecDirectW(Connection& connection, Statement& statement, const SQLWCHAR* text,
                             SQLINTEGER textLength) override;
    // This is the C2 and C3 side of the case FreeWithoutStatements describes, and ConnectionState4
    // has the other. That helper sits in ConnectionState because it is the nearest base the two
    // branches share.
    void SQLFreeHandle(Connection& connection, SQLSMALLINT handleType, SQLHANDLE handle) override;
    SQLRETURN SQLGetFunctions(Connection& connection, SQLUSMALLINT functionId,
                              SQLUSMALLINT* supported) override;
    void SQLNativeSqlW(Connection& connection, const SQLWCHAR* input, SQLINTEGER inputLength,
                       SQLWCHAR* output, SQLINTEGER bufferLength, SQLINTEGER* outputLength) override;
    // Settles one of the five pure methods of the base. The connect calls and SQLDisconnect stay
    // pure, so this class cannot be instantiated.
    SQLRETURN ExecuteCatalogFunction(Connection& connection, Statement& statement, int32_t catalogFunction,
                                     const std::vector<Support::Variant>& arguments) override;
};

// The refusals of states where the connection is made or being made.
class ConnectionStateConnected : public ConnectionState
{
public:
    // The three connect calls are settled here for C4, C5 and C6 at once, as none of those states
    // declares them again.
    SQLRETURN SQLConnectW(Connection& connection, const SQLWCHAR* serverName, SQLSMALLINT serverNameLength,
                          const SQLWCHAR* userName, SQLSMALLINT userNameLength,
                          const SQLWCHAR* authentication, SQLSMALLINT authenticationLength) override;
    SQLRETURN SQLDriverConnectW(Connection& connection, SQLHWND window, const SQLWCHAR* input,
                                SQLSMALLINT inputLength, SQLWCHAR* output, SQLSMALLINT bufferLength,
                                SQLSMALLINT* outputLength, SQLUSMALLINT completion) override;
    SQLRETURN SQLBrowseConnectW(Connection& connection, const SQLWCHAR* input, SQLSMALLINT inputLength,
                                SQLWCHAR* output, SQLSMALLINT bufferLength,
                                SQLSMALLINT* outputLength) override;
    // In force for C4 alone, since ConnectionStateStatement overrides it for C5 and C6.
    SQLRETURN ExecuteCatalogFunction(Connection& connection, Statement& statement, int32_t catalogFunction,
                                     const std::vector<Support::Variant>& arguments) override;
};

// Catalog functions of C5 and C6.
class ConnectionStateStatement : public ConnectionStateConnected
{
public:
    // C5 and C6 execute alike, which is what PassExecute is for. Its isDirect flag separates the
    // two forms, because SQLExecute has no text to hand over.
    SQLRETURN SQLExecute(Connection& connection, Statement& statement) override;
    SQLRETURN SQLExecDirectW(Connection& connection, Statement& statement, const SQLWCHAR* text,
                             SQLINTEGER textLength) override;
    SQLRETURN ExecuteCatalogFunction(Connection& connection, Statement& statement, int32_t catalogFunction,
                                     const std::vector<Support::Variant>& arguments) override;

protected:
    // Code shared by C5 and C6 does not know which of them it runs as, while the protected helpers
    // of ConnectionState take a class name; this supplies it. The returned pointer must stay valid
    // after the call, as one to a string literal does.
    virtual const char* GetName() const = 0;
};

// C2: allocated, not connected. Runs the three connect sequences.
class ConnectionState2 : public ConnectionStateAllocated
{
public:
    // Can lead out of C2 in two ways: if more settings are wanted the answer is SQL_NEED_DATA and
    // the next call finds C3, and if the connect completes the next call finds a connected state.
    SQLRETURN SQLBrowseConnectW(Connection& connection, const SQLWCHAR* input, SQLSMALLINT inputLength,
                                SQLWCHAR* output, SQLSMALLINT bufferLength,
                                SQLSMALLINT* outputLength) override;
    SQLRETURN SQLConnectW(Connection& connection, const SQLWCHAR* serverName, SQLSMALLINT serverNameLength,
                          const SQLWCHAR* userName, SQLSMALLINT userNameLength,
                          const SQLWCHAR* authentication, SQLSMALLINT authenticationLength) override;
    // Nothing is connected yet, but ConnectionStateAllocated leaves this pure, so C2 needs an
    // answer of its own.
    SQLRETURN SQLDisconnect(Connection& connection) override;
    SQLRETURN SQLDriverConnectW(Connection& connection, SQLHWND window, const SQLWCHAR* input,
                                SQLSMALLINT inputLength, SQLWCHAR* output, SQLSMALLINT bufferLength,
                                SQLSMALLINT* outputLength, SQLUSMALLINT completion) override;
    void SQLGetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                           SQLINTEGER bufferLength, SQLINTEGER* stringLength) override;
    // The packet size, which SetAttributeWhileConnected leaves out, has to be chosen before the
    // connection is made, so it belongs to this stage.
    void SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                           SQLINTEGER stringLength) override;
};

// C3: a browse connect answered SQL_NEED_DATA.
class ConnectionState3 : public ConnectionStateAllocated
{
public:
    // Continues the browse: by the ODBC protocol the application calls again with the values it
    // was asked for, until no more are needed. The state remains C3 as long as the answer is
    // SQL_NEED_DATA.
    SQLRETURN SQLBrowseConnectW(Connection& connection, const SQLWCHAR* input, SQLSMALLINT inputLength,
                                SQLWCHAR* output, SQLSMALLINT bufferLength,
                                SQLSMALLINT* outputLength) override;
    // A browse is already under way, so this and SQLDriverConnectW cannot share the versions of
    // C2, which start a connect from nothing.
    SQLRETURN SQLConnectW(Connection& connection, const SQLWCHAR* serverName, SQLSMALLINT serverNameLength,
                          const SQLWCHAR* userName, SQLSMALLINT userNameLength,
                          const SQLWCHAR* authentication, SQLSMALLINT authenticationLength) override;
    // In ODBC, disconnecting is how an application abandons a browse, so the call has a meaning
    // here that it lacks in C2.
    SQLRETURN SQLDisconnect(Connection& connection) override;
    SQLRETURN SQLDriverConnectW(Connection& connection, SQLHWND window, const SQLWCHAR* input,
                                SQLSMALLINT inputLength, SQLWCHAR* output, SQLSMALLINT bufferLength,
                                SQLSMALLINT* outputLength, SQLUSMALLINT completion) override;
    void SQLGetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                           SQLINTEGER bufferLength, SQLINTEGER* stringLength) override;
    void SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                           SQLINTEGER stringLength) override;
};

// C4: connected, no statements.
class ConnectionState4 : public ConnectionStateConnected
{
public:
    // The first statement allocated ends C4, since this state means there are none; later calls
    // are then answered by another state.
    SQLRETURN SQLAllocHandle(Connection& connection, SQLSMALLINT handleType,
                             SQLHANDLE* outputHandle) override;
    SQLRETURN SQLDisconnect(Connection& connection) override;
    SQLRETURN SQLExecute(Connection& connection, Statement& statement) override;
    SQLRETURN SQLExecDirectW(Connection& connection, Statement& statement, const SQLWCHAR* text,
                             SQLINTEGER textLength) override;
    void SQLFreeHandle(Connection& connection, SQLSMALLINT handleType, SQLHANDLE handle) override;
    void SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                           SQLINTEGER stringLength) override;
};

// C5: connected with statements, no transaction.
class ConnectionState5 : public ConnectionStateStatement
{
public:
    // C5 and C6 part here, because only C6 can have a transaction to consider.
    // ConnectionStateStatement therefore leaves the method pure.
    SQLRETURN SQLDisconnect(Connection& connection) override;
    void SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                           SQLINTEGER stringLength) override;

protected:
    // The literal repeats the class name by hand, so it has to follow a rename.
    const char* GetName() const override { return "ConnectionState5"; }
};

// C6: a transaction is in progress (or, in auto-commit mode, a cursor open).
class ConnectionState6 : public ConnectionStateStatement
{
public:
    // Being in C6 does not tell which of its two cases holds, so code that depends on a real
    // transaction has to ask the connection.
    SQLRETURN SQLDisconnect(Connection& connection) override;
    SQLRETURN SQLEndTran(Connection& connection, SQLSMALLINT handleType, SQLSMALLINT completionType) override;
    // C6 is outside what SetAttributeWhileConnected covers, so a rule added to that helper for C4
    // and C5 has to be considered here separately.
    void SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                           SQLINTEGER stringLength) override;

protected:
    const char* GetName() const override { return "ConnectionState6"; }
};

} // namespace ODBC
} // namespace Orvel
