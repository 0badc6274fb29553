#pragma once

#include "SQLEngine/Executor/ETree/ETNode.h"
#include "Support/UnsafeSharedObject.h"

namespace Orvel {
namespace SQLEngine {

class ETColumnRef;
class ETDataRequest;
class ETParameter;

// A node that produces one value per evaluation. Value expressions may be
// shared by several parents: they are held by SharedPtr over the unlocked
// count here.
class ETValueExpr : public Support::UnsafeSharedObjectT<ETExpr>
{
public:
    void Reset() override {}

    // Writes the current value into the request's holder: the whole value,
    // or for character and binary data the bytes from the request's offset,
    // at most its maximum size (all when -1). True when bytes remain.
    virtual bool RetrieveData(ETDataRequest& request) = 0;
    // Aggregates take the current row into account here.
    virtual void Update() {}
    // The node as a parameter or a column reference; other nodes raise
    // "InvalidOperation".
    virtual ETParameter* GetAsParameter();
    virtual const ETParameter* GetAsParameter() const;
    virtual ETColumnRef* GetAsColumnRef();
    virtual const ETColumnRef* GetAsColumnRef() const;
};

// A value node without operands: nothing to open, close or reset, always
// open; asking it for a child raises "InvalidOperation" ("GetChild").
class ETLeafValueExpr : public ETValueExpr
{
public:
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t index) override;
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
};

} // namespace SQLEngine
} // namespace Orvel
