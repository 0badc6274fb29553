#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"

#include "SQLEngine/DSIExt/DSIExtCellComparatorFactory.h"

namespace Orvel {
namespace SQLEngine {

DSIExtCustomBehaviorProvider::~DSIExtCustomBehaviorProvider() {}

void DSIExtCustomBehaviorProvider::InitializeCellComparatorFactory()
{
    SetCellComparatorFactory(Support::AutoPtr<ICellComparatorFactory>(new DSIExtCellComparatorFactory()));
}

} // namespace SQLEngine
} // namespace Orvel
