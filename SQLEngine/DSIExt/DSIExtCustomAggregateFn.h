#pragma once

#include <cstdint>
#include <vector>

#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// An aggregate function a data store adds to the engine; shared through
// SharedPtr.
class DSIExtCustomAggregateFn : public Support::SharedObject
{
public:
    ~DSIExtCustomAggregateFn() override = default;

    virtual void GetName(Support::orvel_wstring& name) = 0;
    // The result type, borrowed; always present.
    virtual Support::SqlTypeMetadata* GetOutputMetadata() = 0;
    // 0 ALL, 1 DISTINCT.
    virtual int32_t GetSetQuantifier() = 0;
    // Retypes from the operand's type; true when the result type changed.
    virtual bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& operand, bool isFirstTime) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
