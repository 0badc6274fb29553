#pragma once

namespace Orvel {
namespace DSI {

// Executes a prepared statement and hands back its results. Only its
// lifetime is fixed so far.
class IQueryExecutor
{
public:
    virtual ~IQueryExecutor() {}
};

} // namespace DSI
} // namespace Orvel
