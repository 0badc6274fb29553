#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {
class IStatement;
} // namespace DSI

namespace ODBC {

class Connection;
class HandleDiagnostics;

// The four descriptors a statement works with: its current application row
// and parameter descriptors and its implementation ones.
enum class StatementDescriptor
{
    ARD,
    APD,
    IRD,
    IPD,
};

// What a statement's attribute store needs of its statement: the data
// store's statement, the diagnostics, the parent connection, the header
// fields and handles of its descriptors, and its asynchronous-execution
// switch. The statement implements it.
class IStatementAttributeOwner
{
public:
    virtual ~IStatementAttributeOwner() {}

    virtual DSI::IStatement* GetDataStoreStatement() = 0;
    virtual HandleDiagnostics& GetDiagnostics() = 0;
    virtual Support::ILogger* GetLog() = 0;
    virtual Connection& GetConnection() = 0;

    // A header field of one of the current descriptors, through the
    // descriptor's own setter and getter (with their checks and text rules).
    virtual void SetDescriptorHeaderField(StatementDescriptor descriptor, int16_t field, uint64_t value,
                                          int32_t length) = 0;
    virtual void GetDescriptorHeaderField(StatementDescriptor descriptor, int16_t field, void* out,
                                          int32_t bufferLength, int32_t* outLength) = 0;

    // The handle value of a current descriptor.
    virtual uintptr_t GetDescriptorHandle(StatementDescriptor descriptor) = 0;
    // Makes the application descriptor of that handle current (0: the
    // statement's implicit one again). An explicit descriptor of another
    // connection is HY024 "ExplAppDescHandleNotFromSameConn"; an implicit one
    // that is not this statement's own of that kind is HY017
    // "ImplicitAppDescHandleNotOrig".
    virtual void SetApplicationDescriptor(StatementDescriptor descriptor, uintptr_t handle) = 0;

    // Under the call lock of the statement's asynchronous call record.
    virtual void SetAsyncEnabled(bool isEnabled) = 0;
};

} // namespace ODBC
} // namespace Orvel
