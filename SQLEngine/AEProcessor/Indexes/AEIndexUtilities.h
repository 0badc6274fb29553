#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "SQLEngine/AEProcessor/Indexes/AEIndexablePredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AERangePredicate.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/AutoVector.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

class AEComparison;
class AEInPredicate;
class AELikePredicate;
class AENullPredicate;
class AEValueExpr;

// Finds, among the conditions pushed down to one table, those an index on the
// table can serve (comparisons of a column with a value, IN lists, LIKE
// patterns with a literal prefix, NULL tests) and makes an indexable
// predicate of each.
class AEIndexUtilities
{
public:
    // A column of the table waiting for its opposite bound.
    typedef std::pair<AETable*, uint16_t> BoundKey;
    // The first bound of a key is kept; later ones on the same side are not
    // taken into a predicate.
    typedef std::map<BoundKey, AERangeBound> PendingBounds;

    // Not a column of the table.
    static constexpr uint16_t NO_COLUMN = 0xFFFF;

    // Appends to the output, in this order: the equality, IN, prefix,
    // NULL-test and two-sided range predicates in the order of the conjuncts
    // that completed them, then the one-sided lower ranges by column, then
    // the one-sided upper ranges by column. A null conjunct is
    // "InvalidArgument"; what was appended before a failure stays.
    static void ExtractIndexablePredicates(AETable* table, const std::vector<AEBooleanExpr*>& conjuncts,
                                           Support::AutoVector<AEIndexablePredicate>& output);

    // One comparison other than <>: only the first element of each side is
    // examined.
    static void ProcessComparison(AETable* table, AEComparison* comparison, PendingBounds& lowerBounds,
                                  PendingBounds& upperBounds,
                                  Support::AutoVector<AEIndexablePredicate>& output);
    // A bound of >, >=, < or <=, paired with a pending opposite bound of the
    // column or left pending.
    static void ProcessInequality(AETable* table, AEComparison* comparison, bool isColumnRight,
                                  uint16_t column, AEValueExpr* value, PendingBounds& lowerBounds,
                                  PendingBounds& upperBounds,
                                  Support::AutoVector<AEIndexablePredicate>& output);
    // An IN over a value list whose every value seeks the column.
    static void ProcessInPredicate(AETable* table, AEInPredicate* in,
                                   Support::AutoVector<AEIndexablePredicate>& output);
    // A disjunction of equalities and IN lists of one column with values
    // that seek it, as one IN predicate.
    static void ProcessDisjunction(AETable* table, AEBooleanExpr* disjunction,
                                   Support::AutoVector<AEIndexablePredicate>& output);
    // "InvalidEscapeChar" for an ESCAPE literal that is not one character
    // other than "%" and "_", when the pattern has a "%".
    static void ProcessLikePredicate(AETable* table, AELikePredicate* like,
                                     Support::AutoVector<AEIndexablePredicate>& output);
    // The IS NULL (or, with isNull false, IS NOT NULL) predicate of a test of
    // one column of the table; null for anything else, a row value among it.
    static AEIndexablePredicate* MakeNullPredicate(AETable* table, AEBooleanExpr* source,
                                                   AENullPredicate* nullPredicate, bool isNull);

    // The text without the escape characters in front of the escaped
    // positions.
    // Whether the value may seek the column for equality.
    static bool SeeksEqual(AEValueExpr* value, const Support::SqlTypeMetadata* columnType);
    static Support::orvel_wstring RemoveEscapeCharacters(const Support::orvel_wstring& text,
                                                         const std::set<int32_t>& escapedPositions);
    // The column's index for a column (or proxy column) of the table, else
    // NO_COLUMN.
    static uint16_t GetColumnIndex(AETable* table, AEValueExpr* expression);
    // The operator with its operands swapped (GT and LT, GE and LE); any
    // other operator is "InvalidArgument".
    static SEComparisonType FlipComparisonOp(SEComparisonType comparisonOp);
    // Whether a value of that type can seek on a column of that type.
    static bool IsSeekCompatible(const Support::SqlTypeMetadata* valueType,
                                 const Support::SqlTypeMetadata* columnType);
    // The same for an equality; besides, a column of a data store's own
    // type (its custom type code) is sought by equality with a value of that
    // very type, whose equality is the type's own.
    static bool IsEqualitySeekCompatible(const Support::SqlTypeMetadata* valueType,
                                         const Support::SqlTypeMetadata* columnType);
};

} // namespace SQLEngine
} // namespace Orvel
