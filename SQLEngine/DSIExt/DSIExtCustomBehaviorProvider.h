#pragma once

#include "SQLEngine/DSIExt/ICellComparatorFactory.h"
#include "SQLEngine/DSIExt/ICoercionHandler.h"
#include "SQLEngine/DSIExt/IColumnFactory.h"
#include "SQLEngine/DSIExt/IFunctorFactory.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// Owns the objects through which a data store changes engine behaviour; the
// data-engine context owns the provider and fills it once. A data store
// overrides the Initialize operations whose defaults it wants to replace.
class DSIExtCustomBehaviorProvider
{
public:
    DSIExtCustomBehaviorProvider() = default;
    // Deletes the column factory, the functor factory, the cell comparator
    // factory, then the coercion handler.
    virtual ~DSIExtCustomBehaviorProvider();

    DSIExtCustomBehaviorProvider(const DSIExtCustomBehaviorProvider&) = delete;
    DSIExtCustomBehaviorProvider& operator=(const DSIExtCustomBehaviorProvider&) = delete;

    // Installs the default factory (DSIExtCellComparatorFactory): the
    // engine's own comparators.
    virtual void InitializeCellComparatorFactory();
    // Installs the default coercion handler (no rule of the data store's own).
    virtual void InitializeCoercionHandler();
    // Installs the engine's CREATE TABLE column factory over the engine.
    virtual void InitializeColumnFactory(DSIExtSqlDataEngine* engine);
    // Installs the default factory (DSIExtFunctorFactory): the engine's own
    // functors.
    virtual void InitializeFunctorFactory();

    // Whether a column takes a value of the type at all, beyond the SQL
    // types' own rule: a data store may hold in a column it presents as text
    // a type of its own (an id, an address) that no number or date makes.
    // True by default.
    virtual bool TakesValueOfType(const Support::SqlTypeMetadata& column, const Support::SqlTypeMetadata& value) const;

    // Null until the Initialize operation has run; owned by the provider.
    ICellComparatorFactory* GetCellComparatorFactory() const noexcept { return m_cellComparatorFactory.Get(); }
    ICoercionHandler* GetCoercionHandler() const noexcept { return m_coercionHandler.Get(); }
    IColumnFactory* GetColumnFactory() const noexcept { return m_columnFactory.Get(); }
    IFunctorFactory* GetFunctorFactory() const noexcept { return m_functorFactory.Get(); }

protected:
    // Each replaces (and deletes) the object held.
    void SetCellComparatorFactory(Support::AutoPtr<ICellComparatorFactory> factory)
    {
        m_cellComparatorFactory = std::move(factory);
    }
    void SetCoercionHandler(Support::AutoPtr<ICoercionHandler> handler) { m_coercionHandler = std::move(handler); }
    void SetColumnFactory(Support::AutoPtr<IColumnFactory> factory) { m_columnFactory = std::move(factory); }
    void SetFunctorFactory(Support::AutoPtr<IFunctorFactory> factory) { m_functorFactory = std::move(factory); }

private:
    Support::AutoPtr<ICoercionHandler> m_coercionHandler;
    Support::AutoPtr<ICellComparatorFactory> m_cellComparatorFactory;
    Support::AutoPtr<IFunctorFactory> m_functorFactory;
    Support::AutoPtr<IColumnFactory> m_columnFactory;
};

} // namespace SQLEngine
} // namespace Orvel
