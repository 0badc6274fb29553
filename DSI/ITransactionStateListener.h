#pragma once

namespace Orvel {
namespace DSI {

// Told of the transactions a data store starts and ends (the ODBC layer's
// connection implements it).
class ITransactionStateListener
{
public:
    virtual ~ITransactionStateListener() {}

    virtual void NotifyBeginTransaction() = 0;
    virtual void NotifyCommit() = 0;
    virtual void NotifyRollback() = 0;
};

} // namespace DSI
} // namespace Orvel
