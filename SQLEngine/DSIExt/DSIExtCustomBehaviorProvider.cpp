#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"

#include "SQLEngine/DSIExt/DSIExtCoercionHandler.h"

namespace Orvel {
namespace SQLEngine {

DSIExtCustomBehaviorProvider::~DSIExtCustomBehaviorProvider() = default;

void DSIExtCustomBehaviorProvider::InitializeCoercionHandler()
{
    SetCoercionHandler(Support::AutoPtr<ICoercionHandler>(new DSIExtCoercionHandler()));
}

} // namespace SQLEngine
} // namespace Orvel
