#pragma once

#include <vector>

#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// A scalar function a data store adds to the engine; shared through SharedPtr.
class DSIExtCustomScalarFn : public Support::SharedObject
{
public:
    ~DSIExtCustomScalarFn() override = default;

    virtual void GetName(Support::orvel_wstring& name) = 0;
    // The argument types the function holds.
    virtual const std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() = 0;
    // The result type, borrowed; may be null.
    virtual Support::SqlTypeMetadata* GetOutputMetadata() = 0;
    // Retypes from the arguments; true when the result type changed.
    virtual bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& arguments,
                                bool isFirstTime) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
