#pragma once

#include "SQLEngine/DSIExt/IBooleanExprHandler.h"

namespace Orvel {
namespace SQLEngine {

class AEAnd;
class AEComparison;
class AEExistsPredicate;
class AEInPredicate;
class AELikePredicate;
class AENot;
class AENullPredicate;
class AEOr;
class AEQuantifiedComparison;

// The base of a data store's filter handler: Passdown sends the expression's
// top node to the operation of its kind, which the data store implements.
class DSIExtAbstractBooleanExprHandler : public IBooleanExprHandler
{
public:
    // The answer of the operation of the expression's kind; a kind without
    // an operation (TRUE) is "InvalidOperation" ("DefaultVisit").
    bool Passdown(AEBooleanExpr* expression) override;

    virtual bool PassdownAnd(AEAnd* node) = 0;
    virtual bool PassdownComparison(AEComparison* node) = 0;
    virtual bool PassdownExistsPredicate(AEExistsPredicate* node) = 0;
    virtual bool PassdownInPredicate(AEInPredicate* node) = 0;
    virtual bool PassdownLikePredicate(AELikePredicate* node) = 0;
    virtual bool PassdownNot(AENot* node) = 0;
    virtual bool PassdownNullPredicate(AENullPredicate* node) = 0;
    virtual bool PassdownOr(AEOr* node) = 0;
    virtual bool PassdownQuantifiedComparison(AEQuantifiedComparison* node) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
