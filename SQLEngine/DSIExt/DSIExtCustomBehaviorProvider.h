#pragma once

#include "SQLEngine/DSIExt/ICellComparatorFactory.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The objects through which a data store changes engine behaviour. For now it
// holds the cell-comparator factory; null until it is initialised.
class DSIExtCustomBehaviorProvider
{
public:
    DSIExtCustomBehaviorProvider() = default;
    virtual ~DSIExtCustomBehaviorProvider();

    DSIExtCustomBehaviorProvider(const DSIExtCustomBehaviorProvider&) = delete;
    DSIExtCustomBehaviorProvider& operator=(const DSIExtCustomBehaviorProvider&) = delete;

    // Installs the default factory (DSIExtCellComparatorFactory), replacing
    // any held one; a data store overrides it to install its own.
    virtual void InitializeCellComparatorFactory();

    // Borrowed; null before initialisation.
    ICellComparatorFactory* GetCellComparatorFactory() const noexcept { return m_cellComparatorFactory.Get(); }

protected:
    void SetCellComparatorFactory(Support::AutoPtr<ICellComparatorFactory> factory)
    {
        m_cellComparatorFactory = std::move(factory);
    }

private:
    Support::AutoPtr<ICellComparatorFactory> m_cellComparatorFactory;
};

} // namespace SQLEngine
} // namespace Orvel
