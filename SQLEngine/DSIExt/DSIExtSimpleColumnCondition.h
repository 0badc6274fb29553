#pragma once

#include "SQLEngine/DSIExt/DSIExtColumnCondition.h"

namespace Orvel {
namespace SQLEngine {

// A condition with nothing but its kind: the engine builds it for "the key
// column is not NULL" (IS NOT NULL, or a LIKE that any non-NULL value
// matches).
class DSIExtSimpleColumnCondition : public DSIExtColumnCondition
{
public:
    explicit DSIExtSimpleColumnCondition(DSIExtColumnConditionType type) : DSIExtColumnCondition(type) {}

    Support::AutoPtr<DSIExtColumnCondition> Clone() const override
    {
        return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtSimpleColumnCondition(GetConditionType()));
    }
};

} // namespace SQLEngine
} // namespace Orvel
