#pragma once

#include <memory>
#include <set>
#include <vector>

#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AEIndexablePredicate;
class AERelationalExpr;
class AETable;
class AEValueExpr;
class DSIExtIndex;
class ETBookmarkSource;
class ETCacheInvalidationListener;
class ETIndex;
class ETOrvelMaterializer;
class ETScreeningPredicate;
class ETSeekConditionDataSource;
class ETSeekConditionGenerator;
class IIndexMetadataList;
class IPushDownContainer;

// Turns a base table into the node that reads it: a plain scan of the data
// store's table, a cached one for the NULL-supplying side of an outer join
// when engine property 2 asks for it, or, with engine property 9, a read
// through one index or through the intersected bookmarks of several, which
// takes over the pushed-down conjuncts the indexes decide. Lives on the
// stack for one table.
class ETTableMaterializer
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETTableMaterializer(ETOrvelMaterializer* materializer);

    // Links the table to the node built and returns it (owned by the caller).
    Support::AutoPtr<ETRelationalExpr> Materialize(AETable* table, IPushDownContainer* container);

    // Index access: none when no index can serve (the caller scans the
    // table). The filters the access decides are marked passed down, also
    // when building fails half way.
    Support::AutoPtr<ETRelationalExpr> MaterializeTable(AETable* table, IPushDownContainer* container);
    // The table's key-lookup index sought with the container's filters (an
    // equality on every key column), linked to the table; none when the
    // table has no such index or the filters do not give its whole key.
    Support::AutoPtr<ETRelationalExpr> MaterializeKeyLookup(AETable* table, IPushDownContainer* container);

    // Whether the table has a key-lookup index whose every key column the
    // container's filters give by equalities or IN lists of values that
    // read no column, at most MOST_KEYS_LOOKED_UP keys (the lookups the
    // data engine sends in flight together); the table then expects one
    // seek.
    bool IsKeyGivenByValues(AETable* table, IPushDownContainer* container);
    static constexpr uint64_t MOST_KEYS_LOOKED_UP = 32;

    // The seek of the chosen predicates (in key order) on the opened index:
    // leading equalities and IS NULL tests give the key prefix, the first
    // other predicate the condition on the next key column. No predicate
    // raises "InvalidArgument".
    Support::AutoPtr<ETSeekConditionGenerator>
    CreateSeekConditionGenerator(AETable* table, DSIExtIndex* index,
                                 const std::vector<AEIndexablePredicate*>& predicates);

    // The key value for a column of the table, converted to the column's type
    // where the value's type differs; it re-reads whenever an outer row or a
    // parameter it reads changes.
    std::unique_ptr<ETSeekConditionDataSource> CreateSeekConditionDataSource(AETable* table, uint16_t column,
                                                                             AEValueExpr* value);

    // The bookmarks of the index, screened by the filters (none when empty);
    // sorted when the index can order them and does not deliver them in
    // order, else read completely first when the statement updates the key.
    Support::AutoPtr<ETBookmarkSource> CreateIndexBookmarkSource(AETable* table,
                                                                 Support::AutoPtr<ETIndex> index,
                                                                 const std::vector<AEBooleanExpr*>& filters,
                                                                 bool isKeyUpdated);

    // The AND of the filters, evaluated on the index row. No filter raises
    // "InvalidArgument"; a proxy column of the table "InvalidOperation".
    Support::AutoPtr<ETScreeningPredicate>
    MaterializeScreeningPredicates(AETable* table, ETIndex* index,
                                   const std::vector<AEBooleanExpr*>& filters);

    // Adds the listener to the node of each relation; a relation not yet
    // materialized raises "InvalidOperation".
    void RegisterCacheInvalidationListener(ETCacheInvalidationListener* listener,
                                           const std::set<AERelationalExpr*>& relations);

private:
    // Index access over the indexes of the list; with isSeekRequired an
    // index that its filters cannot seek is never scanned whole.
    Support::AutoPtr<ETRelationalExpr> MaterializeIndexAccess(AETable* table, IPushDownContainer* container,
                                                              IIndexMetadataList* indexes,
                                                              bool isSeekRequired);

    ETOrvelMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Orvel
