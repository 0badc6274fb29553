#pragma once

namespace Orvel {
namespace DSI {

class IParameterRegistrar;

// Executes a prepared statement and hands back its results.
class IQueryExecutor
{
public:
    virtual ~IQueryExecutor() {}

    // Describes the prepared statement's parameters through the registrar;
    // it may register fewer than the statement has (none by default).
    virtual void PopulateParameters(IParameterRegistrar*) {}
};

} // namespace DSI
} // namespace Orvel
