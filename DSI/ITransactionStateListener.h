#pragma once

namespace Orvel {
namespace DSI {

// Told of the transactions a data store starts and ends (the ODBC layer's
// connection implements it).
class ITransactionStateListener
{
public:
    virtual ~ITransactionStateListener() {}

    virtual void OnBeginTransaction() = 0;
    // flag travels with the end to the statements, which decide by it and
    // the data store's cursor behaviour whether their cursors stay open.
    virtual void OnCommit(bool flag) = 0;
    virtual void OnRollback(bool flag) = 0;
};

} // namespace DSI
} // namespace Orvel
