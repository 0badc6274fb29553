#pragma once

#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AETable;
class ETOrvelMaterializer;
class IPushDownContainer;

// Turns a base table into the node that reads it: a plain scan of the data
// store's table, or a cached one for the NULL-supplying side of an outer
// join when engine property 2 asks for it. Lives on the stack for one table.
class ETTableMaterializer
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETTableMaterializer(ETOrvelMaterializer* materializer);

    // Links the table to the node built and returns it (owned by the caller).
    Support::AutoPtr<ETRelationalExpr> Materialize(AETable* table, IPushDownContainer* container);

    // Index access: none (the caller scans the table) until the engine has
    // index nodes to read through; no filter is consumed, so the selection
    // above evaluates every conjunct.
    Support::AutoPtr<ETRelationalExpr> MaterializeTable(AETable* table, IPushDownContainer* container);

private:
    ETOrvelMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Orvel
