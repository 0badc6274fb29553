#pragma once

#include "SQLEngine/DSIExt/DSIExtInputParameterValue.h"

namespace Orvel {
namespace SQLEngine {

// The form of an argument that a procedure node hands to the data store.
class DSIExtParameterValue : public DSIExtInputParameterValue
{
public:
    using DSIExtInputParameterValue::DSIExtInputParameterValue;
};

} // namespace SQLEngine
} // namespace Orvel
