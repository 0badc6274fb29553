#pragma once

#include <utility>

#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// The two ways a node holds an operand, behind one set of calls for the node
// templates: AutoPtr (the node owns the operand alone) and SharedPtr (the
// node holds one reference; value expressions and set clauses).
namespace AEOperandPtr {

// Hands the operand to the caller and leaves the slot empty.
template <typename T> Support::AutoPtr<T> Take(Support::AutoPtr<T>& slot)
{
    return Support::AutoPtr<T>(slot.Detach());
}

template <typename T> Support::SharedPtr<T> Take(Support::SharedPtr<T>& slot)
{
    Support::SharedPtr<T> operand(slot);
    slot = static_cast<T*>(nullptr);
    return operand;
}

// Puts the operand into an empty slot (an AutoPtr source is emptied).
template <typename T> void Store(Support::AutoPtr<T>& slot, Support::AutoPtr<T>& operand)
{
    slot = std::move(operand);
}

template <typename T> void Store(Support::SharedPtr<T>& slot, Support::SharedPtr<T>& operand)
{
    slot = operand;
}

// A deep copy of the operand in a new holder of the same kind (a shared copy
// starts with this one holder); an empty slot copies as empty.
template <typename T> Support::AutoPtr<T> CloneOf(const Support::AutoPtr<T>& operand)
{
    return Support::AutoPtr<T>(operand.IsNull() ? nullptr : static_cast<T*>(operand->Clone()));
}

template <typename T> Support::SharedPtr<T> CloneOf(const Support::SharedPtr<T>& operand)
{
    return Support::SharedPtr<T>(operand.IsNull() ? nullptr : static_cast<T*>(operand->Clone()));
}

} // namespace AEOperandPtr

} // namespace SQLEngine
} // namespace Orvel
