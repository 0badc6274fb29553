#pragma once

#include <vector>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/DSIExtAbstractBooleanExprHandler.h"
#include "SQLEngine/DSIExt/DSIExtColumnReference.h"
#include "SQLEngine/DSIExt/DSIExtLiteralValue.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;
class AEValueList;

// A filter handler for data stores that take only simple shapes: a column of
// the table compared with a literal (possibly negated) or with another
// column, a column IN a list of literals, and a column IS [NOT] NULL. The
// data store implements the four simple operations; everything else
// (AND, OR, LIKE, EXISTS, quantified comparisons, parameters, expressions)
// is refused unless it overrides the operation of that kind.
class DSIExtSimpleBooleanExprHandler : public DSIExtAbstractBooleanExprHandler
{
public:
    bool PassdownAnd(AEAnd*) override { return false; }
    // One value on each side; the column is put on the left, the operator
    // mirrored to match (GT <-> LT, GE <-> LE).
    bool PassdownComparison(AEComparison* node) override;
    bool PassdownExistsPredicate(AEExistsPredicate*) override { return false; }
    // A column IN a list of (negated) literals; a sub-query is refused.
    bool PassdownInPredicate(AEInPredicate* node) override;
    bool PassdownLikePredicate(AELikePredicate*) override { return false; }
    // Only NOT (column IS NULL).
    bool PassdownNot(AENot* node) override;
    bool PassdownNullPredicate(AENullPredicate* node) override;
    bool PassdownOr(AEOr*) override { return false; }
    bool PassdownQuantifiedComparison(AEQuantifiedComparison*) override { return false; }

    virtual bool PassdownSimpleColumnComparison(const DSIExtColumnReference& left,
                                                const DSIExtColumnReference& right,
                                                SEComparisonType comparisonOp) = 0;
    // The column always stands left of the operator.
    virtual bool PassdownSimpleComparison(const DSIExtColumnReference& column,
                                          const DSIExtLiteralValue& value, SEComparisonType comparisonOp) = 0;
    // The values in list order; an empty list gives an empty vector.
    virtual bool PassdownSimpleInPredicate(const DSIExtColumnReference& column,
                                           const std::vector<DSIExtLiteralValue>& values) = 0;
    // True for IS NULL, false for IS NOT NULL.
    virtual bool PassdownSimpleNullPredicate(const DSIExtColumnReference& column, bool isNull) = 0;

    // The single value of a list, or null when the list holds another count.
    static AEValueExpr* SingleValue(AEValueList* list);
    // The operator with its operands swapped (GT <-> LT, GE <-> LE).
    static SEComparisonType Mirror(SEComparisonType comparisonOp);
};

} // namespace SQLEngine
} // namespace Orvel
