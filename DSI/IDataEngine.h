#pragma once

namespace Orvel {
namespace DSI {

// A statement's data engine, which prepares and executes queries and answers
// the catalog functions. Only its lifetime is fixed so far.
class IDataEngine
{
public:
    virtual ~IDataEngine() {}
};

} // namespace DSI
} // namespace Orvel
