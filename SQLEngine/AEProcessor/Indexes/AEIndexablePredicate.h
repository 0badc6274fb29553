#pragma once

#include <cstdint>
#include <vector>

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AEEqualityPredicate;
class AEInIndexablePredicate;
class AEPrefixPredicate;
class AERangePredicate;
class AETable;

// The kind of an indexable predicate, one bit each.
enum AEIndexablePredicateType : int32_t
{
    AE_INDEX_EQUALITY = 1,
    AE_INDEX_RANGE = 2,
    AE_INDEX_IS_NULL = 4,
    AE_INDEX_IS_NOT_NULL = 8,
    AE_INDEX_IN = 16,
    AE_INDEX_PREFIX = 32,
};

// One filter condition on one column of one table in the form an index seek
// can use; IS NULL and IS NOT NULL are this class alone, the other kinds its
// subclasses. The sources are the very conjuncts the condition came from, so
// the materializer can map a chosen predicate back to them.
//
// Predicates point into the statement's AE tree (nothing is owned) and are
// valid as long as it is; they never change it.
class AEIndexablePredicate
{
public:
    // One source. A null source or table, or a column not below the table's
    // column count, is "InvalidArgument".
    AEIndexablePredicate(AEIndexablePredicateType kind, AEBooleanExpr* source, AETable* table,
                         uint16_t column);
    virtual ~AEIndexablePredicate();

    AEIndexablePredicate(const AEIndexablePredicate&) = delete;
    AEIndexablePredicate& operator=(const AEIndexablePredicate&) = delete;

    // Whether the predicate selects more rows than its sources, which must
    // then still be evaluated after the seek.
    virtual bool IsPartial() const { return false; }
    // The predicate as its subclass: "InvalidOperation" for another kind.
    virtual AEEqualityPredicate* GetAsEqualityPredicate();
    virtual AEInIndexablePredicate* GetAsInPredicate();
    virtual AEPrefixPredicate* GetAsPrefixPredicate();
    virtual AERangePredicate* GetAsRangePredicate();

    AEIndexablePredicateType GetKind() const noexcept { return m_kind; }
    const std::vector<AEBooleanExpr*>& GetSources() const noexcept { return m_sources; }
    AETable* GetTable() const noexcept { return m_table; }
    uint16_t GetColumn() const noexcept { return m_column; }

protected:
    // A range over its sources, in order: a null table or source, or a column
    // not below the table's column count, is "InvalidArgument".
    AEIndexablePredicate(const std::vector<AEBooleanExpr*>& sources, AETable* table, uint16_t column);

private:
    AEIndexablePredicateType m_kind;
    std::vector<AEBooleanExpr*> m_sources;
    AETable* m_table;
    uint16_t m_column;
};

} // namespace SQLEngine
} // namespace Orvel
