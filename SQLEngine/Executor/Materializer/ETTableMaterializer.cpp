/*
 * Chooses how the rows of one table are read and builds the node that reads them. Materialize
 * tries a lookup by key where one is called for, then a cache for null-supplying tables or an
 * index access, and falls back to a cache or a plain scan. For an index access, TableAccessContext
 * turns the container's filters into predicates, the usable indexes are ranked, and the chosen
 * ones become seek generators and bookmark sources. On leaving, the context marks the conjuncts
 * the access decides, so the selection above evaluates only the others.
 */
#include "SQLEngine/Executor/Materializer/ETTableMaterializer.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include "DSI/IColumns.h"
#include "SQLEngine/AEProcessor/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AEIndexUtilities.h"
#include "SQLEngine/AEProcessor/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AERangePredicate.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExt/DSIExtColumnPrefixCondition.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExt/DSIExtSimpleColumnCondition.h"
#include "SQLEngine/DSIExt/IBookmarkComparator.h"
#include "SQLEngine/Executor/ETBookmarkSourceIntersection.h"
#include "SQLEngine/Executor/ETCachedBookmarkSource.h"
#include "SQLEngine/Executor/ETExpressionListeners.h"
#include "SQLEngine/Executor/ETIndexBookmarkSource.h"
#include "SQLEngine/Executor/ETScreeningPredicate.h"
#include "SQLEngine/Executor/ETSeekConditionDataSource.h"
#include "SQLEngine/Executor/ETSeekConditionGenerator.h"
#include "SQLEngine/Executor/ETSortedBookmarkSource.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBinaryBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndex.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedTable.h"
#include "SQLEngine/Executor/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::AutoVector;
using Support::orvel_wstring;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETTableMaterializer.cpp";

// Engine properties read here.
constexpr int32_t CACHE_NULL_SUPPLYING_TABLES = 2;
constexpr int32_t TRY_INDEX_ACCESS = 9;
constexpr int32_t INDEX_ONLY_SCAN = 10;

// Whether the table lies inside a correlated sub-query, which is evaluated
// again for every outer row.
bool IsReadPerOuterRow(const AETable* table)
{
    // The climb does not stop at an uncorrelated sub-query: a correlated one further up still has
    // the table read again for its outer rows.
    for (AENode* node = table->GetParent(); nullptr != node; node = node->GetParent())
    {
        const AENodeType type = node->GetNodeType();
        if (((AE_NT_SUBQUERY == type) && node->GetAsRelationalExpr()->GetAsSubQuery()->IsCorrelated()) ||
            ((AE_NT_VALUE_SUBQUERY == type) && static_cast<AEValueSubQuery*>(node)->IsCorrelated()))
        {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// Lower is preferred when two predicates seek the same key column.
int32_t PredicatePriority(AEIndexablePredicateType kind)
{
    switch (kind)
    {
    case AE_INDEX_EQUALITY:
        return 1;
    case AE_INDEX_IS_NULL:
        return 2;
    case AE_INDEX_IN:
        return 3;
    case AE_INDEX_PREFIX:
        return 4;
    case AE_INDEX_RANGE:
        return 5;
    // AE_INDEX_IS_NOT_NULL ends up here, so any kind listed above wins over it when both are
    // equally covered.
    default:
        return 6;
    }
}

// The condition kinds an index may support on a key column and the
// predicate kinds they enable, in the order they are asked.
const std::pair<DSIExtColumnConditionType, int32_t> CONDITION_KINDS[] = {
    {DSIEXT_COLUMN_RANGE, AE_INDEX_RANGE},
    {DSIEXT_COLUMN_IN_SET, AE_INDEX_IN},
    {DSIEXT_COLUMN_NOT_NULL, AE_INDEX_IS_NOT_NULL},
    {DSIEXT_COLUMN_PREFIX, AE_INDEX_PREFIX},
};

// A predicate whose conjuncts stay with the selection above: one that selects
// more rows than its conjunct, and anything derived from a LIKE, whose
// pattern the seek never fully decides.
bool IsKept(const AEIndexablePredicate* predicate)
{
    if (predicate->IsPartial())
    {
        return true;
    }
    // One LIKE among the sources is enough to keep the whole predicate, even when it was merged
    // from several conjuncts.
    for (AEBooleanExpr* source : predicate->GetSources())
    {
        if (AE_NT_LIKE_PREDICATE == source->GetNodeType())
        {
            return true;
        }
    }
    return false;
}

bool IsExactNumeric(int16_t type)
{
    return (SQL_NUMERIC == type) || (SQL_DECIMAL == type);
}

bool IsIntegerType(int16_t type)
{
    return (SQL_BIT == type) || (SQL_TINYINT == type) || (SQL_SMALLINT == type) || (SQL_INTEGER == type) ||
           (SQL_BIGINT == type);
}

bool IsApproximate(int16_t type)
{
    return (SQL_REAL == type) || (SQL_FLOAT == type) || (SQL_DOUBLE == type);
}

bool IsInterval(int16_t type)
{
    // ODBC numbers the interval types consecutively, from 101 for YEAR to 113 for MINUTE TO
    // SECOND, so one range test finds them.
    return (type >= SQL_INTERVAL_YEAR) && (type <= SQL_INTERVAL_MINUTE_TO_SECOND);
}

int32_t IntegerDigits(const SqlTypeMetadata& type)
{
    // DECIMAL(10,2) has 8 digits before the point. A negative scale adds digits: precision 3 with
    // scale -2 gives 5.
    return static_cast<int32_t>(type.m_precision) - type.m_scale;
}

// Whether a value of type v may lie outside what a column of type c holds; a
// range bound that may does not seek on its own.
bool MayExceed(const SqlTypeMetadata& v, const SqlTypeMetadata& c)
{
    const int16_t vt = v.GetSqlType();
    const int16_t ct = c.GetSqlType();
    if (IsExactNumeric(vt) && IsExactNumeric(ct))
    {
        // For a DECIMAL(10,2) column with 8 integer digits, a DECIMAL(12,2) value with 10 may
        // exceed it, while a DECIMAL(9,2) value with 7 may not. Digits after the point do not
        // count here.
        return (IntegerDigits(v) > IntegerDigits(c)) && ((c.m_scale >= 0) || (v.m_scale <= c.m_scale));
    }
    // Must come before the approximate test below: a DOUBLE value fits a DOUBLE column, whereas
    // against a column of another type, even FLOAT, it is taken as possibly too large.
    if ((vt == ct) && (v.m_isUnsigned == c.m_isUnsigned))
    {
        return false;
    }
    if (IsApproximate(vt))
    {
        return true;
    }
    // A negative value has no place in an unsigned column, whatever the widths of the two types.
    const bool signedIntoUnsigned = IsIntegerType(vt) && !v.m_isUnsigned && c.m_isUnsigned;
    // TINYINT 3 digits, SMALLINT 5, INTEGER 10, BIGINT 19.
    auto integerColumn = [&](int32_t digits, std::initializer_list<int16_t> fitting) {
        if (IsInterval(vt))
        {
            // On a signed SMALLINT column (5 digits), a leading precision of 4 fits, since 9999 is
            // below 32767, but 5 may not. Columns of 10 or more digits hold any interval unless
            // they are unsigned.
            return c.m_isUnsigned || ((digits < 10) && (v.m_lengthOrIntervalPrecision >= digits));
        }
        if (IsExactNumeric(vt))
        {
            // Equal digit counts already fail: 9999999999 has the 10 digits of an INTEGER but
            // exceeds 2147483647, while 9 digits fit.
            return c.m_isUnsigned || (IntegerDigits(v) >= digits);
        }
        if (signedIntoUnsigned)
        {
            return true;
        }
        // Types outside the list count as too large. That includes the column's own type with the
        // other signedness, such as an unsigned INTEGER value for a signed INTEGER column.
        return fitting.end() == std::find(fitting.begin(), fitting.end(), vt);
    };
    switch (ct)
    {
    case SQL_BIT:
        return true;
    case SQL_TINYINT:
        return integerColumn(3, {SQL_BIT});
    case SQL_SMALLINT:
        return integerColumn(5, {SQL_BIT, SQL_TINYINT});
    case SQL_INTEGER:
        return integerColumn(10, {SQL_BIT, SQL_TINYINT, SQL_SMALLINT});
    case SQL_BIGINT:
        return integerColumn(19, {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER});
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    {
        if (c.m_scale < 0)
        {
            // Exact numeric values were settled at the top, so other types reach this point; none
            // is assumed to fit a column with a negative scale.
            return true;
        }
        const int32_t digits = IntegerDigits(c);
        if (IsInterval(vt))
        {
            // Strict, unlike the integer columns above: a decimal column of 5 integer digits holds
            // every 5-digit number, so a precision of 5 still fits.
            return v.m_lengthOrIntervalPrecision > digits;
        }
        // These limits are inclusive: for an INTEGER value a DECIMAL(10,0) column still counts as
        // too small, and DECIMAL(11,0) is the first that fits.
        switch (vt)
        {
        case SQL_BIT:
            return digits <= 1;
        case SQL_TINYINT:
            return digits <= 3;
        case SQL_SMALLINT:
            return digits <= 5;
        case SQL_INTEGER:
            return digits <= 10;
        case SQL_BIGINT:
            return digits <= 20;
        default:
            return true;
        }
    }
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return !IsIntegerType(vt);
    default:
        // For other column types, character ones for example, no limit is checked, so a bound that
        // gets here may seek.
        return false;
    }
}

// The relations other than the table whose columns or proxy columns the
// expression reads; fails when it reads a proxy column of the table itself
// and the caller asks for that.
void CollectOuterReferences(AENode* expression, AETable* table, std::set<AERelationalExpr*>& references,
                            bool* hasOwnProxy)
{
    // The flag is set but not reset, so the caller must start it at false. Plain columns of the
    // table itself are neither recorded nor flagged.
    for (AETreeWalker walker(expression); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        AERelationalExpr* relation = ETMaterializerUtils::GetColumnRelation(node);
        if ((relation == table) && (AE_NT_PROXY_COLUMN == node->GetNodeType()) && (nullptr != hasOwnProxy))
        {
            *hasOwnProxy = true;
        }
        if ((nullptr != relation) && (relation != table))
        {
            references.insert(relation);
        }
    }
}

// One index that can serve the table, with the opened index that answers
// what it supports (handed to the index node when chosen).
struct IndexCandidate
{
    DSIExtIndexMetadata* m_metadata = nullptr;
    // Moved into the ETIndex when the candidate is used, so the candidate must not be asked about
    // its index after that.
    AutoPtr<DSIExtIndex> m_index;
    // The table column of each key column, in key order.
    std::vector<uint16_t> m_keyColumns;
    // How many leading key columns had a predicate when the index was examined alone. It serves
    // the ranking only; the predicates are selected again before use.
    uint16_t m_seekLength = 0;
    // Filters that can be evaluated on an index row, without fetching the table row.
    std::vector<AEBooleanExpr*> m_coveredFilters;
    // Whether the index holds all the table columns whose data is needed, so that it can replace
    // the table.
    bool m_isCovering = false;
};

// What one index access decision knows: the table's filters, the predicates
// made of them, and which of their conjuncts the chosen access decides.
class TableAccessContext
{
public:
    // The container must not be null. Its filters may all be skipped, in which case no predicate
    // comes out and no index can be sought.
    TableAccessContext(AETable* table, IPushDownContainer* container) : m_table(table), m_container(container)
    {
        for (IPushDownFilter* filter : container->GetFilters())
        {
            if (filter->GetFilter()->KeepsRowsItRaisesOn())
            {
                // Neither a seek nor a screening predicate: the selection
                // over the table evaluates it, keeping the rows it raises on.
                continue;
            }
            m_filters.push_back(filter->GetFilter());
            m_filterByExpression[filter->GetFilter()] = filter;
        }
        AEIndexUtilities::ExtractIndexablePredicates(table, m_filters, m_predicates);
        for (AEIndexablePredicate* predicate : m_predicates)
        {
            for (AEBooleanExpr* source : predicate->GetSources())
            {
                m_predicateByConjunct[source] = predicate;
            }
        }
    }

    // Marks the consumed filters passed down and hands their outer
    // references to the container.
    void Complete()
    {
        std::set<AERelationalExpr*> references;
        for (AEBooleanExpr* conjunct : m_consumed)
        {
            // A consumed conjunct must be one of m_filters, because operator[] would insert a null
            // filter for any other and the call would go through it.
            m_filterByExpression[conjunct]->SetPassedDown();
            CollectOuterReferences(conjunct, m_table, references, nullptr);
        }
        for (AERelationalExpr* relation : references)
        {
            m_container->AddOuterReference(relation);
        }
    }

    // Notes that the access decides this conjunct. Once all sources of a predicate are consumed,
    // the predicate is covered too: for a range made of a >= 1 and a <= 9, consuming the first
    // changes nothing yet, and consuming the second stops a later index from being used just for
    // that range.
    void Consume(AEBooleanExpr* conjunct)
    {
        if (!m_consumed.insert(conjunct).second)
        {
            return;
        }
        auto found = m_predicateByConjunct.find(conjunct);
        if (found == m_predicateByConjunct.end())
        {
            return;
        }
        for (AEBooleanExpr* source : found->second->GetSources())
        {
            if (0 == m_consumed.count(source))
            {
                return;
            }
        }
        m_covered.insert(found->second);
    }

    // Called after a seek was built from these predicates. A kept one narrows the rows but its
    // conjuncts are not consumed, so the selection above checks them again; any other is covered
    // and its conjuncts need no further evaluation.
    void Record(const std::vector<AEIndexablePredicate*>& predicates)
    {
        for (AEIndexablePredicate* predicate : predicates)
        {
            if (IsKept(predicate))
            {
                m_kept.insert(predicate);
            }
            else if (m_covered.insert(predicate).second)
            {
                for (AEBooleanExpr* source : predicate->GetSources())
                {
                    Consume(source);
                }
            }
        }
    }

    AEIndexablePredicate* FindBestPredicate(uint16_t column, const std::set<int32_t>& kinds,
                                            const std::set<AEIndexablePredicate*>& covered)
    {
        AEIndexablePredicate* best = nullptr;
        for (AEIndexablePredicate* predicate : m_predicates)
        {
            if ((0 == kinds.count(predicate->GetKind())) || (predicate->GetTable() != m_table) ||
                (predicate->GetColumn() != column))
            {
                continue;
            }
            // A range without a bound known to fit the column type is accepted only if the index
            // also supports the not-null condition on that key column.
            if ((AE_INDEX_RANGE == predicate->GetKind()) && (0 == kinds.count(AE_INDEX_IS_NOT_NULL)) &&
                !HasFittingBound(predicate->GetAsRangePredicate(), column))
            {
                continue;
            }
            if ((nullptr == best) || IsPreferred(predicate, best, covered))
            {
                best = predicate;
            }
        }
        return best;
    }

    // Predicates for the candidate's key columns; false when the index
    // cannot be sought with them.
    bool SelectPredicates(IndexCandidate& candidate, const std::set<AEIndexablePredicate*>& covered,
                          std::vector<AEIndexablePredicate*>& selected)
    {
        // Takes key columns in key order and stops at the first gap or the first predicate that is
        // not a single key value. On success the list matches a leading part of the key, which
        // CreateSeekConditionGenerator relies on.
        selected.clear();
        DSIExtIndex* index = candidate.m_index.Get();
        const uint16_t keyCount = static_cast<uint16_t>(candidate.m_keyColumns.size());
        for (uint16_t i = 0; i < keyCount; ++i)
        {
            // Equality and IS NULL are taken as supported by any index; the other kinds are asked
            // for at each key position.
            std::set<int32_t> kinds = {AE_INDEX_EQUALITY, AE_INDEX_IS_NULL};
            for (const auto& entry : CONDITION_KINDS)
            {
                if (index->IsColumnConditionSupported(entry.first, i))
                {
                    kinds.insert(entry.second);
                }
            }
            AEIndexablePredicate* predicate = FindBestPredicate(candidate.m_keyColumns[i], kinds, covered);
            if (nullptr == predicate)
            {
                // With key (a, b, c) and conditions on a and c alone, the gap at b leaves just a.
                // That is usable if the index can seek on part of its key. A gap at the first
                // column always rules the index out.
                if ((0 == i) || !index->IsPartialKeySeekSupported())
                {
                    selected.clear();
                    return false;
                }
                return true;
            }
            selected.push_back(predicate);
            // After a range, list or prefix, later key columns cannot extend the seek: for a = 1,
            // b > 5 and c = 3 the selection is a and b, a seek length of 2.
            if ((AE_INDEX_EQUALITY != predicate->GetKind()) && (AE_INDEX_IS_NULL != predicate->GetKind()))
            {
                return true;
            }
        }
        // Also reached by an index without key columns: the answer is true although nothing was
        // selected, so callers must check for an empty list.
        return true;
    }

    AETable* m_table;
    IPushDownContainer* m_container;
    std::vector<AEBooleanExpr*> m_filters;
    std::map<AEBooleanExpr*, IPushDownFilter*> m_filterByExpression;
    AutoVector<AEIndexablePredicate> m_predicates;
    std::map<AEBooleanExpr*, AEIndexablePredicate*> m_predicateByConjunct;
    // Conjuncts the chosen access decides completely; Complete marks exactly these as passed down.
    std::set<AEBooleanExpr*> m_consumed;
    // Predicates that need no further seek, either because one was built for them or because
    // screening consumed all their sources.
    std::set<AEIndexablePredicate*> m_covered;
    // Predicates already used in a seek whose conjuncts are still evaluated above.
    std::set<AEIndexablePredicate*> m_kept;

private:
    bool HasFittingBound(AERangePredicate* range, uint16_t column)
    {
        const SqlTypeMetadata* columnType = m_table->GetBaseColumn(column)->GetMetadata();
        // One fitting bound is enough: it limits the seek even if the other may lie outside the
        // column's type.
        for (const AERangeBound* bound : {range->GetLowerBound(), range->GetUpperBound()})
        {
            if ((nullptr != bound) && !MayExceed(*bound->m_value->GetMetadata(), *columnType))
            {
                return true;
            }
        }
        return false;
    }

    // Compares in order: a predicate not yet covered, the better kind, then one whose conjuncts
    // are kept. An uncovered range therefore beats a covered equality, which lets a second index
    // contribute something new.
    static bool IsPreferred(AEIndexablePredicate* a, AEIndexablePredicate* b,
                            const std::set<AEIndexablePredicate*>& covered)
    {
        const bool aCovered = 0 != covered.count(a);
        const bool bCovered = 0 != covered.count(b);
        if (aCovered != bCovered)
        {
            return !aCovered;
        }
        const int32_t aPriority = PredicatePriority(a->GetKind());
        const int32_t bPriority = PredicatePriority(b->GetKind());
        if (aPriority != bPriority)
        {
            return aPriority < bPriority;
        }
        if (IsKept(a) != IsKept(b))
        {
            return IsKept(a);
        }
        // The address breaks the tie. std::less is defined for unrelated pointers, so the winner
        // does not depend on the order of m_predicates, though it may differ between runs.
        return std::less<AEIndexablePredicate*>()(a, b);
    }
};

// Completes the context on every way out; while unwinding, a failure to
// complete gives way to the exception already on its way.
class ContextCompleter
{
public:
    explicit ContextCompleter(TableAccessContext& context)
        : m_context(context), m_exceptions(std::uncaught_exceptions())
    {}
    // Destructors are noexcept by default, so without noexcept(false) a failure in Complete would
    // end the process instead of reaching the caller.
    ~ContextCompleter() noexcept(false)
    {
        // An unchanged count means a normal exit. A higher one means this object is destroyed by
        // unwinding, where a second exception leaving the destructor would terminate the program.
        if (std::uncaught_exceptions() == m_exceptions)
        {
            m_context.Complete();
            return;
        }
        try
        {
            m_context.Complete();
        }
        catch (...)
        {}
    }

private:
    TableAccessContext& m_context;
    int m_exceptions;
};

// One index the table owns, as a list of its own.
class SingleIndexList : public IIndexMetadataList
{
public:
    // The index must not be null and is not owned; the list has to be used while the table keeps
    // the metadata.
    explicit SingleIndexList(DSIExtIndexMetadata* index) : m_index(index) {}

    DSIExtIndexMetadata* FindIndex(const orvel_wstring& name) override
    {
        return (m_index->GetName() == name) ? m_index : nullptr;
    }
    DSIExtIndexMetadata* GetIndex(uint32_t position) override
    {
        if (0 != position)
        {
            ETNode::RaiseInvalidArgument("GetIndex", SOURCE_UNIT, __LINE__);
        }
        return m_index;
    }
    uint32_t GetIndexCount() override { return 1; }

private:
    DSIExtIndexMetadata* m_index;
};

// The candidate ranked first, by: ordered index, longer seek, bookmarks,
// covering, more covered filters.
bool RanksBefore(const std::unique_ptr<IndexCandidate>& a, const std::unique_ptr<IndexCandidate>& b)
{
    // The sort may compare an element with itself, and a strict ordering has to answer false then.
    if (a->m_metadata == b->m_metadata)
    {
        return false;
    }
    const bool aOrdered = a->m_metadata->KeepsBookmarkOrder();
    if (aOrdered != b->m_metadata->KeepsBookmarkOrder())
    {
        return aOrdered;
    }
    if (a->m_seekLength != b->m_seekLength)
    {
        return a->m_seekLength > b->m_seekLength;
    }
    const bool aBookmarks = a->m_index->ProvidesTableBookmarks();
    if (aBookmarks != b->m_index->ProvidesTableBookmarks())
    {
        return aBookmarks;
    }
    if (a->m_isCovering != b->m_isCovering)
    {
        return a->m_isCovering;
    }
    // Equal counts give false both ways, and the stable sort then leaves the two in the order of
    // the table's index list.
    return a->m_coveredFilters.size() > b->m_coveredFilters.size();
}

} // namespace

ETTableMaterializer::ETTableMaterializer(ETOrvelMaterializer* materializer) : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETTableMaterializer", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<ETRelationalExpr> ETTableMaterializer::Materialize(AETable* table, IPushDownContainer* container)
{
    if (nullptr == table)
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    AutoPtr<ETRelationalExpr> result;
    const int32_t dmlUsage = table->GetDmlUsage();
    // Told first: the inner table of a join may be sought by such keys too.
    const bool isKeyGiven = IsKeyGivenByValues(table, container);
    // TakeKeyLookupTable stands first so that short-circuiting cannot skip the call for a table
    // that the later tests would accept anyway.
    if ((nullptr != m_materializer->TakeKeyLookupTable(table)) || (AETable::DML_UPDATE_TARGET == dmlUsage) ||
        (AETable::DML_DELETE_TARGET == dmlUsage) || isKeyGiven)
    {
        // The rows an UPDATE or DELETE writes are also found by key when its
        // condition gives the whole key by values it does not read from the
        // table (a parameter varying between sets, say); so are those of a
        // table whose key the conditions give by values that read no row
        // (IN lists, OR, keys the data store did not take), sought once.
        result = MaterializeKeyLookup(table, container);
        // A null result means no lookup could be built, and the choice goes on below. Otherwise
        // MaterializeKeyLookup has already set the table's execution node, so returning here loses
        // nothing.
        if (!result.IsNull())
        {
            return result;
        }
    }
    // With this property set, a table on the null-supplying side is cached without trying its
    // indexes.
    if (table->IsOuterJoinNullable() && m_materializer->IsEnginePropertySet(CACHE_NULL_SUPPLYING_TABLES))
    {
        result = AutoPtr<ETRelationalExpr>(new ETCachedTable(table->GetTable(), table->IsOuterJoinOperand()));
    }
    else
    {
        if (m_materializer->IsEnginePropertySet(TRY_INDEX_ACCESS))
        {
            result = MaterializeTable(table, container);
        }
        AEStatement* statement = m_materializer->GetExecutorContext()->GetCurrentStatement();
        if (result.IsNull() && (nullptr != statement) && IsReadPerOuterRow(table))
        {
            // Scanned from its start for every outer row: read once from the
            // data store and kept for the execution (a table sought by key
            // keeps its lookups). The cache copies only the columns the
            // statement reads, marked first.
            statement->GetReferencedTables();
            result =
                AutoPtr<ETRelationalExpr>(new ETCachedTable(table->GetTable(), table->IsOuterJoinOperand()));
        }
        if (result.IsNull())
        {
            result = AutoPtr<ETRelationalExpr>(new ETTable(table->GetTable(), table->IsOuterJoinOperand()));
        }
    }
    // Column nodes bind to the table's execution node when they are made, so it must be set before
    // expressions over this table are materialized.
    table->SetExecutionNode(result.Get());
    return result;
}

bool ETTableMaterializer::IsKeyGivenByValues(AETable* table, IPushDownContainer* container)
{
    // Without a container there are no conditions to take key values from, so the table is treated
    // like one without a lookup index.
    DSIExtIndexMetadata* lookup = (nullptr == container) ? nullptr : table->GetTable()->GetKeyLookupIndex();
    if (nullptr == lookup)
    {
        return false;
    }
    std::vector<AEBooleanExpr*> filters;
    for (IPushDownFilter* filter : container->GetFilters())
    {
        // The same filters are left out as in TableAccessContext; counting them here would promise
        // a seek that the access cannot build.
        if (!filter->GetFilter()->KeepsRowsItRaisesOn())
        {
            filters.push_back(filter->GetFilter());
        }
    }
    AutoVector<AEIndexablePredicate> predicates;
    AEIndexUtilities::ExtractIndexablePredicates(table, filters, predicates);
    const auto readsNoColumn = [](AEValueExpr* value) {
        for (AETreeWalker walker(value); walker.HasMore();)
        {
            const AENodeType type = walker.GetNext()->GetNodeType();
            // Literals and parameters pass. One column anywhere in the value is enough to fail,
            // whichever relation it belongs to.
            if ((AE_NT_COLUMN == type) || (AE_NT_PROXY_COLUMN == type))
            {
                return false;
            }
        }
        return true;
    };
    const AutoVector<DSIExtIndexColumn>& keyColumns = lookup->GetColumns();
    std::vector<orvel_wstring> keyNames(keyColumns.size());
    for (size_t position = 0; position < keyColumns.size(); ++position)
    {
        keyColumns[position]->GetName(keyNames[position]);
    }
    // Of each key column, the fewest values it is given by (an equality is
    // one); a key column compared with another relation's rows may be
    // sought by them.
    std::vector<uint64_t> given(keyColumns.size(), 0);
    for (AEIndexablePredicate* predicate : predicates)
    {
        orvel_wstring name;
        table->GetBaseColumn(predicate->GetColumn())->GetName(name);
        const size_t position =
            static_cast<size_t>(std::find(keyNames.begin(), keyNames.end(), name) - keyNames.begin());
        std::vector<AEValueExpr*> values;
        if (AE_INDEX_EQUALITY == predicate->GetKind())
        {
            values.push_back(predicate->GetAsEqualityPredicate()->GetValue());
        }
        else if (AE_INDEX_IN == predicate->GetKind())
        {
            values = predicate->GetAsInPredicate()->GetValues();
        }
        // Ranges and the other kinds leave the values empty. They say nothing about how many keys
        // there are, so they are passed over without ruling the lookup out.
        if ((position == keyNames.size()) || values.empty())
        {
            continue;
        }
        // This gives up on the whole table, not just on this predicate: a key column compared with
        // a column value depends on rows read elsewhere.
        if (!std::all_of(values.begin(), values.end(), readsNoColumn))
        {
            return false;
        }
        // Conditions on one column all have to hold, so the smallest list bounds the keys: lists
        // of 3 and 2 values give 2. Zero stands for a column not given yet.
        given[position] =
            (0 == given[position]) ? values.size() : std::min<uint64_t>(given[position], values.size());
    }
    // Only the last key column may take several values.
    uint64_t keys = 0;
    for (size_t position = 0; position < given.size(); ++position)
    {
        // For key (a, b), a = 1 with b IN (4, 5, 6) gives counts 1 and 3 and passes; a IN (1, 2)
        // with b = 3 fails, as does a missing column.
        if ((0 == given[position]) || ((1 != given[position]) && (position + 1 != given.size())))
        {
            return false;
        }
        // The last count is also the number of whole keys, because the columns before it have
        // exactly one value each.
        keys = given[position];
    }
    // Lookups that all go out together cost less than any read; more keys
    // are left to the table's own read, which may cost far less.
    if (keys > MOST_KEYS_LOOKED_UP)
    {
        return false;
    }
    // One seek per execution: its lookups never turn into a read.
    table->GetTable()->ExpectKeys(keys);
    return true;
}

AutoPtr<ETRelationalExpr> ETTableMaterializer::MaterializeTable(AETable* table, IPushDownContainer* container)
{
    return MaterializeIndexAccess(table, container, table->GetTable()->GetIndexMetadataList(), false);
}

AutoPtr<ETRelationalExpr> ETTableMaterializer::MaterializeKeyLookup(AETable* table,
                                                                    IPushDownContainer* container)
{
    if (nullptr == table)
    {
        ETNode::RaiseInvalidArgument("MaterializeKeyLookup", SOURCE_UNIT, __LINE__);
    }
    DSIExtIndexMetadata* lookup = table->GetTable()->GetKeyLookupIndex();
    if (nullptr == lookup)
    {
        return AutoPtr<ETRelationalExpr>();
    }
    // The list lives on the stack just for the call below. The candidates keep the metadata
    // pointer, not the list.
    SingleIndexList only(lookup);
    // Requiring a seek also lets UPDATE and DELETE targets through, and it rules out reading the
    // whole index.
    AutoPtr<ETRelationalExpr> result = MaterializeIndexAccess(table, container, &only, true);
    if (!result.IsNull())
    {
        table->SetExecutionNode(result.Get());
    }
    return result;
}

AutoPtr<ETRelationalExpr> ETTableMaterializer::MaterializeIndexAccess(AETable* table,
                                                                      IPushDownContainer* container,
                                                                      IIndexMetadataList* indexes,
                                                                      bool isSeekRequired)
{
    // The data store reports no update or delete capabilities of its
    // indexes, so a DML target is scanned, unless sought by its key-lookup
    // index, whose rows are the table's own.
    if ((nullptr == container) || ((0 != table->GetDmlUsage()) && !isSeekRequired))
    {
        return AutoPtr<ETRelationalExpr>();
    }
    DSIExtResultSet* resultSet = table->GetTable().Get();
    // Without an index the filters stay as they are (the context would make
    // an IN list of literals into nodes for nothing).
    if ((nullptr == indexes) || (0 == indexes->GetIndexCount()))
    {
        return AutoPtr<ETRelationalExpr>();
    }
    TableAccessContext context(table, container);
    // Declared after the context, so it is destroyed first and can still use it. It covers the
    // early returns and exceptions below.
    ContextCompleter completer(context);
    std::vector<std::unique_ptr<IndexCandidate>> candidates;
    const uint16_t columnCount = table->GetColumnCount();
    for (uint32_t position = 0; position < indexes->GetIndexCount(); ++position)
    {
        DSIExtIndexMetadata* metadata = indexes->GetIndex(position);
        if (nullptr == metadata)
        {
            continue;
        }
        std::unique_ptr<IndexCandidate> candidate(new IndexCandidate());
        candidate->m_metadata = metadata;
        const std::map<uint16_t, uint16_t>& held = metadata->GetColumnMap();
        candidate->m_isCovering = true;
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            // Columns whose data is not needed do not count, so an index on two columns can cover
            // a table of twenty.
            if (resultSet->IsDataNeeded(column) && (0 == held.count(column)))
            {
                candidate->m_isCovering = false;
                break;
            }
        }
        candidate->m_index = resultSet->OpenIndex(metadata);
        // An index that neither holds all needed columns nor provides table bookmarks has no way
        // to deliver the missing ones.
        if (candidate->m_index.IsNull() ||
            (!candidate->m_isCovering && !candidate->m_index->ProvidesTableBookmarks()))
        {
            continue;
        }
        DSI::IColumns* keys = candidate->m_index->GetKeyColumns();
        const uint16_t keyCount = (nullptr == keys) ? 0 : keys->GetColumnCount();
        for (uint16_t i = 0; i < keyCount; ++i)
        {
            orvel_wstring keyName;
            keys->GetColumn(i)->GetName(keyName);
            uint16_t match = columnCount;
            for (uint16_t column = 0; (column < columnCount) && (match == columnCount); ++column)
            {
                orvel_wstring name;
                table->GetBaseColumn(column)->GetName(name);
                if (name == keyName)
                {
                    match = column;
                }
            }
            // Key columns are matched to the table by name. One without a match raises an error
            // instead of being skipped, because a seek key would have no column to take its type
            // from.
            if (match == columnCount)
            {
                ETNode::RaiseInvalidArgument("MaterializeTable", SOURCE_UNIT, __LINE__);
            }
            candidate->m_keyColumns.push_back(match);
        }
        std::vector<AEIndexablePredicate*> selected;
        // Nothing is covered yet, so each index is judged on its own; the result affects the
        // ranking and whether the index stays a candidate.
        const bool isSought =
            context.SelectPredicates(*candidate, std::set<AEIndexablePredicate*>(), selected);
        // An index that cannot be sought is still worth keeping if it can be read in place of the
        // table, which takes a covering index, the engine property and a caller that does not
        // insist on a seek.
        if (!isSought &&
            (isSeekRequired ||
             !(candidate->m_isCovering && m_materializer->IsEnginePropertySet(INDEX_ONLY_SCAN))))
        {
            continue;
        }
        candidate->m_seekLength = static_cast<uint16_t>(selected.size());
        for (AEBooleanExpr* filter : context.m_filters)
        {
            bool isOwn = false;
            bool isHeld = true;
            for (AETreeWalker walker(filter); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                if ((AE_NT_COLUMN != node->GetNodeType()) && (AE_NT_PROXY_COLUMN != node->GetNodeType()))
                {
                    continue;
                }
                const uint16_t column = AEIndexUtilities::GetColumnIndex(table, node->GetAsValueExpr());
                if (AE_NT_PROXY_COLUMN == node->GetNodeType())
                {
                    // Proxy columns of the table cannot be read on an index row.
                    isHeld = isHeld && (AEIndexUtilities::NO_COLUMN == column);
                }
                else if (AEIndexUtilities::NO_COLUMN != column)
                {
                    isOwn = true;
                    isHeld = isHeld && (0 != held.count(column));
                }
            }
            // The filter must read a column of this table, and the index must hold all such
            // columns. With an index on a and b, a + b > 3 qualifies and a > c does not; columns
            // of other relations do not matter.
            if (isOwn && isHeld)
            {
                candidate->m_coveredFilters.push_back(filter);
            }
        }
        candidates.push_back(std::move(candidate));
    }
    if (candidates.empty())
    {
        return AutoPtr<ETRelationalExpr>();
    }
    std::stable_sort(candidates.begin(), candidates.end(), RanksBefore);

    // One past the last candidate with bookmarks, or 0 if there is none. If just the first of
    // three provides them, the limit is 1, and from position 1 on there is no bookmark index left
    // to wait for.
    size_t bookmarkLimit = 0;
    for (size_t i = candidates.size(); i > 0; --i)
    {
        if (candidates[i - 1]->m_index->ProvidesTableBookmarks())
        {
            bookmarkLimit = i;
            break;
        }
    }
    const std::atomic<bool>* cancelFlag = m_materializer->GetCancelFlag();
    AutoPtr<ETBookmarkSource> bookmarks;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        IndexCandidate& candidate = *candidates[i];
        // Once one index supplies bookmarks, a further index can only narrow them, and it needs
        // bookmarks of its own for that.
        if (!bookmarks.IsNull() && !candidate.m_index->ProvidesTableBookmarks())
        {
            continue;
        }
        std::vector<AEIndexablePredicate*> selected;
        // Selected again because earlier candidates may have covered predicates, and uncovered
        // ones now win. The return value is not needed: a failed selection leaves the list empty.
        context.SelectPredicates(candidate, context.m_covered, selected);
        DSIExtIndex* index = candidate.m_index.Get();
        // Reads the index alone. With nothing to seek, the whole index is read; with a seek, this
        // waits until no candidate from here on provides bookmarks. The other candidates are then
        // not used.
        if (bookmarks.IsNull() && candidate.m_isCovering && (selected.empty() || (i >= bookmarkLimit)))
        {
            AutoPtr<ETSeekConditionGenerator> generator;
            if (!selected.empty())
            {
                generator = CreateSeekConditionGenerator(table, index, selected);
            }
            AutoPtr<ETRelationalExpr> result(new ETIndex(table->GetTable(), std::move(candidate.m_index),
                                                         std::move(generator), table->IsOuterJoinOperand()));
            // Recorded after the node is built: if building throws, the context still completes,
            // but these conjuncts are not marked and stay with the selection above.
            context.Record(selected);
            return result;
        }
        bool isUseful = false;
        for (AEIndexablePredicate* predicate : selected)
        {
            // At least one predicate must be new. If an index on (a, b) was used for a = 1 and b =
            // 2, a second index on a alone would repeat the same test and is skipped, as is an
            // empty selection.
            isUseful = isUseful ||
                       ((0 == context.m_covered.count(predicate)) && (0 == context.m_kept.count(predicate)));
        }
        if (!isUseful || !candidate.m_index->ProvidesTableBookmarks())
        {
            continue;
        }
        AutoPtr<ETSeekConditionGenerator> generator = CreateSeekConditionGenerator(table, index, selected);
        AutoPtr<ETIndex> indexNode(new ETIndex(table->GetTable(), std::move(candidate.m_index),
                                               std::move(generator), table->IsOuterJoinOperand()));
        std::set<AEBooleanExpr*> sources;
        for (AEIndexablePredicate* predicate : selected)
        {
            sources.insert(predicate->GetSources().begin(), predicate->GetSources().end());
        }
        std::vector<AEBooleanExpr*> screening;
        for (AEBooleanExpr* filter : candidate.m_coveredFilters)
        {
            // Conjuncts behind this seek are not screened again on the index row; those of a kept
            // predicate are left to the selection above. A filter consumed through an earlier
            // index may appear here again, and Consume then ignores it.
            if (0 == sources.count(filter))
            {
                screening.push_back(filter);
            }
        }
        AutoPtr<ETBookmarkSource> source =
            CreateIndexBookmarkSource(table, std::move(indexNode), screening, false);
        context.Record(selected);
        for (AEBooleanExpr* filter : screening)
        {
            context.Consume(filter);
        }
        if (bookmarks.IsNull())
        {
            bookmarks = std::move(source);
        }
        else
        {
            // All conditions must hold together, so a row is wanted only if each index used so far
            // delivers its bookmark.
            bookmarks = AutoPtr<ETBookmarkSource>(
                new ETBookmarkSourceIntersection(std::move(source), std::move(bookmarks), cancelFlag));
        }
    }
    if (bookmarks.IsNull())
    {
        // Every candidate was skipped (an index without key columns, say):
        // nothing was consumed, so the plain scan gives the same rows.
        return AutoPtr<ETRelationalExpr>();
    }
    return AutoPtr<ETRelationalExpr>(
        new ETIndexedTable(table->GetTable(), std::move(bookmarks), table->IsOuterJoinOperand()));
}

AutoPtr<ETSeekConditionGenerator>
ETTableMaterializer::CreateSeekConditionGenerator(AETable* table, DSIExtIndex* index,
                                                  const std::vector<AEIndexablePredicate*>& predicates)
{
    if (predicates.empty())
    {
        ETNode::RaiseInvalidArgument("CreateSeekConditionGenerator", SOURCE_UNIT, __LINE__);
    }
    ETSeekConditionDataSources keys;
    // Equality and IS NULL add one key each and go on; the other kinds finish the generator and
    // return. They must therefore come last in the list, as SelectPredicates arranges, or the
    // predicates after them would be dropped.
    for (AEIndexablePredicate* predicate : predicates)
    {
        const uint16_t column = predicate->GetColumn();
        switch (predicate->GetKind())
        {
        case AE_INDEX_EQUALITY:
            keys.push_back(CreateSeekConditionDataSource(table, column,
                                                         predicate->GetAsEqualityPredicate()->GetValue()));
            continue;
        case AE_INDEX_IS_NULL:
            // The null entry keeps the key position of a column sought for NULL; there is no value
            // to compute for it.
            keys.push_back(nullptr);
            continue;
        case AE_INDEX_RANGE:
        {
            AERangePredicate* range = predicate->GetAsRangePredicate();
            std::unique_ptr<ETSeekConditionDataSource> lower;
            std::unique_ptr<ETSeekConditionDataSource> upper;
            // A missing bound keeps this type and a null source. For a = 1 with b >= 5 and b < 9,
            // the keys hold the source for 1, the lower bound 5 is inclusive and the upper bound 9
            // exclusive.
            BoundType lowerType = DSIEXT_BOUND_NONE;
            BoundType upperType = DSIEXT_BOUND_NONE;
            if (nullptr != range->GetLowerBound())
            {
                lower = CreateSeekConditionDataSource(table, column, range->GetLowerBound()->m_value);
                lowerType =
                    range->GetLowerBound()->m_isInclusive ? DSIEXT_BOUND_INCLUSIVE : DSIEXT_BOUND_EXCLUSIVE;
            }
            if (nullptr != range->GetUpperBound())
            {
                upper = CreateSeekConditionDataSource(table, column, range->GetUpperBound()->m_value);
                upperType =
                    range->GetUpperBound()->m_isInclusive ? DSIEXT_BOUND_INCLUSIVE : DSIEXT_BOUND_EXCLUSIVE;
            }
            return AutoPtr<ETSeekConditionGenerator>(new ETRangeSCG(
                index, std::move(keys), lowerType, std::move(lower), upperType, std::move(upper)));
        }
        case AE_INDEX_IS_NOT_NULL:
            return AutoPtr<ETSeekConditionGenerator>(new ETSeekConditionGenerator(
                index, std::move(keys),
                AutoPtr<DSIExtColumnCondition>(new DSIExtSimpleColumnCondition(DSIEXT_COLUMN_NOT_NULL))));
        case AE_INDEX_IN:
        {
            ETSeekConditionDataSources values;
            for (AEValueExpr* value : predicate->GetAsInPredicate()->GetValues())
            {
                values.push_back(CreateSeekConditionDataSource(table, column, value));
            }
            // Without a data engine context, the generator gets a null behavior provider.
            DSIExtDataEngineContext* engine = m_materializer->GetDataEngineContext();
            return AutoPtr<ETSeekConditionGenerator>(
                new ETInSCG(index, std::move(keys), std::move(values),
                            (nullptr == engine) ? nullptr : engine->GetCustomBehaviorProvider()));
        }
        case AE_INDEX_PREFIX:
            return AutoPtr<ETSeekConditionGenerator>(
                new ETSeekConditionGenerator(index, std::move(keys),
                                             AutoPtr<DSIExtColumnCondition>(new DSIExtColumnPrefixCondition(
                                                 predicate->GetAsPrefixPredicate()->GetPrefix()))));
        default:
            throw SEInvalidOperationException("CreateSeekConditionGenerator", SOURCE_UNIT, __LINE__);
        }
    }
    // Reached when all predicates were equalities or IS NULL, so no condition on a further key
    // column is passed.
    return AutoPtr<ETSeekConditionGenerator>(
        new ETSeekConditionGenerator(index, std::move(keys), AutoPtr<DSIExtColumnCondition>()));
}

std::unique_ptr<ETSeekConditionDataSource>
ETTableMaterializer::CreateSeekConditionDataSource(AETable* table, uint16_t column, AEValueExpr* value)
{
    SharedPtr<ETValueExpr> node = ETValueExprMaterializer(m_materializer).Materialize(value);
    SqlTypeMetadata* columnType = table->GetBaseColumn(column)->GetMetadata();
    SqlTypeMetadata* valueType = value->GetMetadata();
    const bool treatNullAsEmpty = m_materializer->IsTreatNullAsEmpty();
    std::unique_ptr<ETSeekConditionDataSource> source;
    // Equal types let the value be used as it is; otherwise it is converted to the column's type,
    // and the conversion gets the warning listener.
    if (columnType->IsEqual(*valueType))
    {
        source.reset(new ETConversionlessSeekConditionDataSource(node, valueType, treatNullAsEmpty));
    }
    else
    {
        source.reset(new ETConvertingSeekConditionDataSource(
            node, value, columnType, m_materializer->GetWarningListener(), treatNullAsEmpty));
    }
    // Registered by raw pointer while this function owns the source. Returning the unique_ptr
    // moves ownership but not the object, so its address stays valid.
    RegisterExpressionListener(source.get(), value, table);
    return source;
}

AutoPtr<ETBookmarkSource>
ETTableMaterializer::CreateIndexBookmarkSource(AETable* table, AutoPtr<ETIndex> index,
                                               const std::vector<AEBooleanExpr*>& filters, bool isKeyUpdated)
{
    AutoPtr<ETScreeningPredicate> screening;
    if (!filters.empty())
    {
        screening = MaterializeScreeningPredicates(table, index.Get(), filters);
    }
    // The index properties must be read before the node is moved into the bookmark source below,
    // after which the local index pointer no longer holds it.
    DSIExtIndex* opened = index->GetIndex();
    IBookmarkComparator* comparator = opened->GetBookmarkComparator();
    const bool canOrder = (nullptr != comparator) && comparator->CanOrderBookmarks();
    // The metadata and the opened index must both report that order is kept; if either does not,
    // the bookmarks are sorted where the comparator allows it.
    const bool isInOrder = opened->GetMetadata()->KeepsBookmarkOrder() && opened->KeepsBookmarkOrder();
    AutoPtr<ETBookmarkSource> source(new ETIndexBookmarkSource(std::move(index), std::move(screening)));
    if (canOrder && !isInOrder)
    {
        return AutoPtr<ETBookmarkSource>(
            new ETSortedBookmarkSource(std::move(source), m_materializer->GetCancelFlag()));
    }
    // Reached only by a source that was not sorted; a sorted one has returned already, without
    // this cache.
    if (isKeyUpdated)
    {
        return AutoPtr<ETBookmarkSource>(new ETCachedBookmarkSource(std::move(source)));
    }
    return source;
}

AutoPtr<ETScreeningPredicate>
ETTableMaterializer::MaterializeScreeningPredicates(AETable* table, ETIndex* index,
                                                    const std::vector<AEBooleanExpr*>& filters)
{
    if (filters.empty() || (nullptr == index))
    {
        ETNode::RaiseInvalidArgument("MaterializeScreeningPredicates", SOURCE_UNIT, __LINE__);
    }
    std::set<AERelationalExpr*> references;
    for (AEBooleanExpr* filter : filters)
    {
        // Reset for each filter because the walk only ever sets it. MaterializeIndexAccess leaves
        // such filters out of the covered ones beforehand.
        bool hasOwnProxy = false;
        CollectOuterReferences(filter, table, references, &hasOwnProxy);
        if (hasOwnProxy)
        {
            throw SEInvalidOperationException("MaterializeScreeningPredicates", SOURCE_UNIT, __LINE__);
        }
    }
    // The table's columns read the index row while the filters are built:
    // the column nodes bind to the table's node when made.
    ETRelationalExpr* previous = table->GetExecutionNode();
    table->SetExecutionNode(index);
    AutoPtr<ETBooleanExpr> condition;
    // Evaluated left first: those that may raise after the others, each in
    // written order (a guard that may raise itself still precedes those
    // after it). Each filter goes left of those built before it, so the
    // chain is built from the last one evaluated.
    std::vector<AEBooleanExpr*> ordered(filters.begin(), filters.end());
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](AEBooleanExpr* filter) { return !AEUtils::MayRaise(filter); });
    // With A and C able to raise among A, B, C, D, the partition gives B, D, A, C and the reversal
    // C, A, D, B. Prepending each in turn builds B AND (D AND (A AND C)).
    std::reverse(ordered.begin(), ordered.end());
    try
    {
        for (AEBooleanExpr* filter : ordered)
        {
            AutoPtr<ETBooleanExpr> node = ETBooleanExprMaterializer(m_materializer).Materialize(filter);
            if (condition.IsNull())
            {
                condition = std::move(node);
            }
            else
            {
                condition = AutoPtr<ETBooleanExpr>(new ETAnd(std::move(node), std::move(condition), true));
            }
        }
    }
    catch (...)
    {
        // The index node is destroyed while this exception unwinds, so leaving it as the table's
        // execution node would leave a dangling pointer behind.
        table->SetExecutionNode(previous);
        throw;
    }
    table->SetExecutionNode(previous);
    AutoPtr<ETScreeningPredicate> screening(new ETScreeningPredicate(std::move(condition)));
    // The references hold only other relations, so the screening predicate listens to the outer
    // row sources it reads and not to this table.
    RegisterCacheInvalidationListener(screening.Get(), references);
    return screening;
}

void ETTableMaterializer::RegisterCacheInvalidationListener(ETCacheInvalidationListener* listener,
                                                            const std::set<AERelationalExpr*>& relations)
{
    for (AERelationalExpr* relation : relations)
    {
        // The other relation must have its execution node already; without one there is nothing to
        // listen to, and the error comes now rather than as stale values later.
        ETRelationalExpr* node = ETMaterializerUtils::ResolveRowSource(relation);
        if (nullptr == node)
        {
            throw SEInvalidOperationException("RegisterCacheInvalidationListener", SOURCE_UNIT, __LINE__);
        }
        node->AddCacheInvalidationListener(listener);
    }
}

} // namespace SQLEngine
} // namespace Orvel
