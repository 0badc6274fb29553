#pragma once

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

// A condition over the current rows of the relations it reads; owned by its
// one parent.
class ETBooleanExpr : public ETExpr
{
public:
    void Reset() override {}

    // TRUE, FALSE or UNKNOWN, nothing else.
    virtual ETBoolean Evaluate() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
