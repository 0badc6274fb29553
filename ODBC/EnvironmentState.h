#pragma once

#include <memory>

#include <sql.h>

namespace Orvel {
namespace ODBC {

class Environment;

// What a state operation asks of its environment: the next state (none
// keeps the current one) and the result.
class EnvironmentState;
struct EnvironmentStateResult
{
    std::unique_ptr<EnvironmentState> m_nextState;
    SQLRETURN m_result = SQL_SUCCESS;
};

// The state of an environment: E1 (EnvironmentState1Allocated) before its
// first connection, E2 (EnvironmentState2Connection) while it has any. Each
// is made afresh at a transition. Operations raise and never post.
class EnvironmentState
{
public:
    explicit EnvironmentState(Environment& environment) : m_environment(environment) {}
    virtual ~EnvironmentState() {}

    EnvironmentState(const EnvironmentState&) = delete;
    EnvironmentState& operator=(const EnvironmentState&) = delete;

    virtual EnvironmentStateResult SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle,
                                                  SQLHANDLE* outputHandle) = 0;
    virtual EnvironmentStateResult SQLEndTran(SQLSMALLINT completionType) = 0;
    virtual EnvironmentStateResult SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle) = 0;
    virtual void SQLSetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) = 0;
    // The same in every state.
    void SQLGetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                       SQLINTEGER* stringLength);

protected:
    // Builds, registers and appends a connection; the handle goes to outputHandle.
    void AllocateConnection(const char* stateName, SQLSMALLINT handleType, SQLHANDLE* outputHandle);

    Environment& m_environment;
};

class EnvironmentState1Allocated : public EnvironmentState
{
public:
    using EnvironmentState::EnvironmentState;

    EnvironmentStateResult SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle,
                                          SQLHANDLE* outputHandle) override;
    // Nothing to end: SQL_ERROR without a record.
    EnvironmentStateResult SQLEndTran(SQLSMALLINT completionType) override;
    EnvironmentStateResult SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle) override;
    void SQLSetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) override;
};

class EnvironmentState2Connection : public EnvironmentState
{
public:
    using EnvironmentState::EnvironmentState;

    EnvironmentStateResult SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle,
                                          SQLHANDLE* outputHandle) override;
    EnvironmentStateResult SQLEndTran(SQLSMALLINT completionType) override;
    // Back to E1 when the last connection goes.
    EnvironmentStateResult SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle) override;
    // Attributes cannot change once a connection exists (HY010).
    void SQLSetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) override;
};

} // namespace ODBC
} // namespace Orvel
