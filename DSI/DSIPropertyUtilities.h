#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

class IConnection;

// Groups of connection properties that belong together: catalog, schema and
// stored-procedure support, read-only access and transaction capability.
// The questions never throw: a property that cannot be read answers false
// (and is logged when the connection's log writes errors).
class DSIPropertyUtilities
{
public:
    static void SetCatalogSupport(IConnection* connection);
    static void SetReadOnly(IConnection* connection, bool isReadOnly);
    static void SetSchemaSupport(IConnection* connection, bool isSupported);
    static void SetStoredProcedureSupport(IConnection* connection, bool isSupported);
    static void SetTransactionCapable(IConnection* connection, uint16_t capability);

    static bool HasCatalogSupport(IConnection* connection);
    static bool HasSchemaSupport(IConnection* connection);
    static bool HasStoredProcedureSupport(IConnection* connection);
};

} // namespace DSI
} // namespace Orvel
