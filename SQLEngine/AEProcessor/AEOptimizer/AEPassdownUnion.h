#pragma once

#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEPassdownState;
class AETable;
class AEUnion;

// Offers a UNION of two tables to the data store's union handler.
class AEPassdownUnion
{
public:
    explicit AEPassdownUnion(AEPassdownState* state) : m_state(state) {}
    virtual ~AEPassdownUnion() = default;

    AEPassdownUnion(const AEPassdownUnion&) = delete;
    AEPassdownUnion& operator=(const AEPassdownUnion&) = delete;

    // Both operands must be tables. A table over the store's result, named
    // as the left operand, or null when the union is not taken.
    Support::AutoPtr<AETable> Passdown(AEUnion* node);

private:
    AEPassdownState* m_state;
};

} // namespace SQLEngine
} // namespace Orvel
