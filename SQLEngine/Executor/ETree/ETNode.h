#pragma once

#include "SQLEngine/Executor/ETree/ETNodeType.h"

namespace Orvel {
namespace SQLEngine {

// The root of every execution-tree node. Only what the algebra tree and the
// temporary tables ask of a node stands here.
class ETNode
{
public:
    virtual ~ETNode() = default;

    virtual ETNodeType GetNodeType() const = 0;
    virtual bool IsRelationalExpr() const { return false; }
};

} // namespace SQLEngine
} // namespace Orvel
