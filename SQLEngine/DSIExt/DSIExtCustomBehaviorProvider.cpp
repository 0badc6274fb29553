/*
 * Installs the default factories and the coercion handler: each Initialize method builds one
 * object and passes it in an AutoPtr to the matching Set method.
 */
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"

#include "SQLEngine/DSIExt/DSIExtCellComparatorFactory.h"
#include "SQLEngine/DSIExt/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExt/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExt/DSIExtFunctorFactory.h"

namespace Orvel {
namespace SQLEngine {

DSIExtCustomBehaviorProvider::~DSIExtCustomBehaviorProvider()
{
    // Explicit resets fix the order of destruction, column factory first and coercion handler
    // last, whatever the order in which the members are declared.
    m_columnFactory.Reset();
    m_functorFactory.Reset();
    m_cellComparatorFactory.Reset();
    m_coercionHandler.Reset();
}

void DSIExtCustomBehaviorProvider::InitializeCellComparatorFactory()
{
    SetCellComparatorFactory(Support::AutoPtr<ICellComparatorFactory>(new DSIExtCellComparatorFactory()));
}

void DSIExtCustomBehaviorProvider::InitializeCoercionHandler()
{
    SetCoercionHandler(Support::AutoPtr<ICoercionHandler>(new DSIExtCoercionHandler()));
}

void DSIExtCustomBehaviorProvider::InitializeColumnFactory(DSIExtSqlDataEngine* engine)
{
    // The factory keeps engine as a plain pointer and uses it in CreateColumn, so the engine must
    // outlive that use.
    SetColumnFactory(Support::AutoPtr<IColumnFactory>(new DSIExtColumnFactory(engine)));
}

bool DSIExtCustomBehaviorProvider::TakesValueOfType(const Support::SqlTypeMetadata&,
                                                    const Support::SqlTypeMetadata&) const
{
    // By default every pairing is accepted; neither type is looked at.
    return true;
}

void DSIExtCustomBehaviorProvider::InitializeFunctorFactory()
{
    SetFunctorFactory(Support::AutoPtr<IFunctorFactory>(new DSIExtFunctorFactory()));
}

} // namespace SQLEngine
} // namespace Orvel
