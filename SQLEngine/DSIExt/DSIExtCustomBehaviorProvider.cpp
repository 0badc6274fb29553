#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"

#include "SQLEngine/DSIExt/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExt/DSIExtColumnFactory.h"

namespace Orvel {
namespace SQLEngine {

DSIExtCustomBehaviorProvider::~DSIExtCustomBehaviorProvider()
{
    // The column factory goes first, the coercion handler last.
    m_columnFactory.Reset();
    m_coercionHandler.Reset();
}

void DSIExtCustomBehaviorProvider::InitializeCoercionHandler()
{
    SetCoercionHandler(Support::AutoPtr<ICoercionHandler>(new DSIExtCoercionHandler()));
}

void DSIExtCustomBehaviorProvider::InitializeColumnFactory(DSIExtSqlDataEngine* engine)
{
    SetColumnFactory(Support::AutoPtr<IColumnFactory>(new DSIExtColumnFactory(engine)));
}

} // namespace SQLEngine
} // namespace Orvel
