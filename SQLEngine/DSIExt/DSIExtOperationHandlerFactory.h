#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/DSIExt/IAggregationHandler.h"
#include "SQLEngine/DSIExt/IBooleanExprHandler.h"
#include "SQLEngine/DSIExt/IProjectionHandler.h"
#include "SQLEngine/DSIExt/ITopHandler.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// Handlers of operations the engine has no base for; no data store of this
// system makes one, so they declare nothing beyond their lifetime.
class IJoinHandler
{
public:
    virtual ~IJoinHandler() = default;
};

class IUnionHandler
{
public:
    virtual ~IUnionHandler() = default;
};

class IDistinctHandler
{
public:
    virtual ~IDistinctHandler() = default;
};

class ISortHandler
{
public:
    virtual ~ISortHandler() = default;
};

// The data store's maker of pass-down handlers, each bound to the table the
// optimizer offers an operation over. This base makes none (no pass-down);
// it keeps the pass-down context, the number of parameter sets that one
// optimization of the statement serves.
class DSIExtOperationHandlerFactory
{
public:
    DSIExtOperationHandlerFactory() = default;
    virtual ~DSIExtOperationHandlerFactory() = default;

    DSIExtOperationHandlerFactory(const DSIExtOperationHandlerFactory&) = delete;
    DSIExtOperationHandlerFactory& operator=(const DSIExtOperationHandlerFactory&) = delete;

    // Called once per statement before its pass-down pass.
    virtual void SetPassdownContext(int64_t passdownContext) { m_passdownContext = passdownContext; }
    virtual Support::AutoPtr<IAggregationHandler>
    CreateAggregationHandler(Support::SharedPtr<DSIExtResultSet> table);
    virtual Support::AutoPtr<IBooleanExprHandler>
    CreateFilterHandler(Support::SharedPtr<DSIExtResultSet> table);
    virtual Support::AutoPtr<IJoinHandler> CreateJoinHandler(Support::SharedPtr<DSIExtResultSet> leftTable,
                                                             Support::SharedPtr<DSIExtResultSet> rightTable);
    virtual Support::AutoPtr<IUnionHandler>
    CreateUnionHandler(Support::SharedPtr<DSIExtResultSet> leftTable,
                       Support::SharedPtr<DSIExtResultSet> rightTable);
    // The table is null for a projection over the engine's dummy table
    // (SELECT without FROM).
    virtual Support::AutoPtr<IProjectionHandler>
    CreateProjectionHandler(Support::SharedPtr<DSIExtResultSet> table);
    virtual Support::AutoPtr<IDistinctHandler>
    CreateDistinctHandler(Support::SharedPtr<DSIExtResultSet> table);
    virtual Support::AutoPtr<ITopHandler> CreateTopHandler(Support::SharedPtr<DSIExtResultSet> table);
    virtual Support::AutoPtr<ISortHandler> CreateSortHandler(Support::SharedPtr<DSIExtResultSet> table);

protected:
    int64_t GetPassdownContext() const noexcept { return m_passdownContext; }

private:
    int64_t m_passdownContext = 1;
};

} // namespace SQLEngine
} // namespace Orvel
