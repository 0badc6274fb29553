#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class DSIColumnMetadata;
class IColumns;
} // namespace DSI
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

class AEBooleanExpr;
class AEComparison;
class AEJoin;
class AERelationalExpr;
class AEValueExpr;
class DSIExtCustomBehaviorProvider;
class ETBooleanExpr;
class ETIndexedResult;
class ETNode;
class ETRelationalExpr;
class ETValueExpr;
struct ETIndexRange;

// The bounds of the range a correlated selection seeks on the last column of
// its key: outer expressions (null: no bound) and whether each bound's value
// is in the range.
struct ETCorrelatedRange
{
    AEValueExpr* m_lower = nullptr;
    AEValueExpr* m_upper = nullptr;
    bool m_isLowerInclusive = false;
    bool m_isUpperInclusive = false;

    bool IsEmpty() const noexcept { return (nullptr == m_lower) && (nullptr == m_upper); }
};

// Whether a join can seek its inner side through an index, with which key
// and seek kind; and the temporary tables of the indexed results.
class ETIndexUtils
{
public:
    // Whether the target is the node or one of its descendants.
    static bool IsInTree(ETNode* node, const ETNode* target);

    // Whether the expression reads nothing but columns of the relation,
    // through conversions that pass the value unchanged (and so post no
    // warning that a read ahead would post twice). UNKNOWN while a
    // conversion has not decided.
    enum class Reading
    {
        ONLY,
        OTHER,
        UNKNOWN
    };
    static Reading ReadsOnly(ETNode* node, const ETRelationalExpr* relation);

    // The tables, sub-queries, joins and cross joins of the subtree, in
    // pre-order.
    static void CollectRelations(AERelationalExpr* node, std::vector<AERelationalExpr*>& relations);

    // Takes the keys of a seek from the AND conjuncts of the condition that
    // compare an expression over the probe side's columns with one over the
    // indexed side's (a row value pairs its elements; a pair of another kind
    // leaves its comparison out): every equality, and a single-valued
    // inequality when it is the condition's only other conjunct and, after
    // equalities, seeks upwards from the probe key (greater kinds). Every
    // other conjunct (not-equal, NOT, OR, other predicates, a further or a
    // downward range after equalities) is left to the join's condition,
    // tested on the rows the seek finds. Succeeds when there is a key: then
    // probe and key expressions pair up (equalities first) and the seek kind
    // is given: 3 for equalities alone, else the inequality's (probe > key
    // or probe >= key: 1, probe < key: 4, probe <= key: 5). Failure leaves
    // both lists empty.
    static bool AnalyzeJoinCondition(AERelationalExpr* probeSide, AERelationalExpr* indexedSide,
                                     AEBooleanExpr* condition, std::vector<AEValueExpr*>& probeExprs,
                                     std::vector<AEValueExpr*>& keyExprs, uint32_t& seekKind);

    // For a selection over one table that is read again for every outer row
    // (a correlated sub-query's): the AND conjuncts of the condition that are
    // equalities between a column of the table and an expression of outer
    // references alone (outer columns, literals and parameters under
    // addition, subtraction, multiplication and negation), where each side
    // converts to the comparison's type without a possible failure (see
    // ConvertsWithoutFailure) and isIndexable holds (the index finds what the
    // comparison finds; for <, <=, > and >= it also orders its values as the
    // comparison does). Key and probe expressions pair up. Then the
    // first such <, <=, > or >= on another column, with one bound
    // of the other direction and the same type on that column, gives the
    // range: its column is the last key expression. The other conjuncts are
    // left to the condition. False, with both lists and the range empty, when
    // there is no key.
    static bool AnalyzeCorrelatedCondition(AERelationalExpr* table, AEBooleanExpr* condition,
                                           std::vector<AEValueExpr*>& probeExprs,
                                           std::vector<AEValueExpr*>& keyExprs, ETCorrelatedRange& range,
                                           const std::function<bool(AEComparison*)>& isIndexable);

    // Whether every value of the source type converts to the target type
    // without an error: the same type; a signed integer to a wider one, to a
    // floating type or to a decimal with room for its digits; a floating
    // type to DOUBLE or FLOAT; narrow text to text; wide text to wide text.
    static bool ConvertsWithoutFailure(const Support::SqlTypeMetadata& source,
                                       const Support::SqlTypeMetadata& target);

    // For a join whose condition can be indexed: an ETIndexedResult over the
    // operand (the execution node of indexedSide), made the execution node of
    // indexedSide and the context of the column references that read it;
    // indexed is then set. Otherwise the operand comes back unchanged. The
    // indexed result of an outer join's inner side reads NULL off its rows.
    static Support::AutoPtr<ETRelationalExpr>
    MakeIndexedResult(AEJoin* join, AEBooleanExpr* condition, Support::AutoPtr<ETRelationalExpr> operand,
                      AERelationalExpr* probeSide, AERelationalExpr* indexedSide,
                      DSIExtCustomBehaviorProvider* customBehavior, std::vector<AEValueExpr*>& probeExprs,
                      std::vector<AEValueExpr*>& keyExprs, uint32_t& seekKind, bool& indexed);

    // For each key (or probe) expression of a comparison: the comparison's
    // common type and column metadata, and the value the comparison's
    // execution node reads for it (its conversion of the operand when it
    // converts it, else the expression's execution node). "InvalidOperation"
    // for an expression without an execution node.
    static void GetValueExprsAndMetadata(const std::vector<AEValueExpr*>& exprs,
                                         std::vector<ETValueExpr*>& valueExprs,
                                         std::vector<Support::SqlTypeMetadata*>& types,
                                         std::vector<const DSI::DSIColumnMetadata*>& columnMetadata);

    // The range's bounds as a probe seeks them: the values and types of
    // GetValueExprsAndMetadata.
    static ETIndexRange GetIndexRange(const ETCorrelatedRange& range);

    // The compiled conjuncts of a sought join condition (AnalyzeJoinCondition
    // gave the probe expressions) that a seek does not decide exactly: every
    // conjunct but the sought single-valued equalities whose index key cells
    // compare as the equality does (integers, or short text under the
    // comparison's collation, with the built-in cell comparator, neither side
    // compared in a type of its own), and the comparison of the last probe
    // when isUpwardRange (a seek for greater keys) and it compares integers
    // so. False, the list empty, when no conjunct is dropped or one is not
    // compiled.
    static bool GetResidualConjuncts(AEBooleanExpr* condition, DSIExtCustomBehaviorProvider* customBehavior,
                                     const std::vector<AEValueExpr*>& probeExprs, bool isUpwardRange,
                                     std::vector<ETBooleanExpr*>& residual);

    // GetValueExprsAndMetadata of the key expressions, given to the result.
    static void SetIndexedResultKeys(ETIndexedResult* result, const std::vector<AEValueExpr*>& keyExprs);

    // An indexed temporary table over the columns, filled from the source;
    // long data is read again from the source when reuseSourceForLongData
    // and the source can be repositioned, else kept in a cache of the
    // table's own. The manager is the process's unless one is given.
    static Support::AutoPtr<ETIndexedTemporaryTable>
    MakeIndexedTemporaryTable(DSI::IColumns* columns, ETRelationalExpr* source, bool reuseSourceForLongData,
                              DSI::MemoryManager* manager = nullptr,
                              uint64_t blockSize = ETIndexedTemporaryTable::BLOCK_SIZE);
};

} // namespace SQLEngine
} // namespace Orvel
