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

class AEDistinct;
class AESort;
class AEUnion;

// Handlers of operations the engine has no base for; no data store of this
// system makes one.

// A data store's join of two tables: offered the ON condition (or, for an
// inner join, its conjuncts one by one) like a filter, then asked for the
// joined table.
class IJoinHandler : public IBooleanExprHandler
{};

// A data store's UNION of two tables.
class IUnionHandler
{
public:
    virtual ~IUnionHandler() = default;

    // The table of the union's rows; null when the union is not taken.
    virtual Support::SharedPtr<DSIExtResultSet> Passdown(AEUnion* unionNode) = 0;
};

// A data store's DISTINCT over one table.
class IDistinctHandler
{
public:
    virtual ~IDistinctHandler() = default;

    // The table of the distinct rows; null when DISTINCT is not taken.
    virtual Support::SharedPtr<DSIExtResultSet> Passdown(AEDistinct* distinct) = 0;
};

// A data store's ORDER BY over one table.
class ISortHandler
{
public:
    virtual ~ISortHandler() = default;

    // The number of leading sort keys the data store takes; the sort code
    // (preset to -1) is the store's own record of how it sorts, 1 meaning it
    // cannot deliver the order after all.
    virtual uint16_t Passdown(AESort* sort, int32_t& sortCode) = 0;
    // The sorted table; null when the sort is not taken.
    virtual Support::SharedPtr<DSIExtResultSet> CreateResult() = 0;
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
    // The join type is that of AEJoin (0 inner, 1 left, 2 right, 3 full
    // outer): a store that joined an outer join as an inner one would lose
    // rows.
    virtual Support::AutoPtr<IJoinHandler> CreateJoinHandler(Support::SharedPtr<DSIExtResultSet> leftTable,
                                                             Support::SharedPtr<DSIExtResultSet> rightTable,
                                                             int32_t joinType);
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
