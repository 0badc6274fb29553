#pragma once

#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AEComparison;
class DSIExtDataEngineContext;

// Removes a NOT that stands directly over a comparison by negating the
// comparison's operator: NOT (a < b) becomes a >= b. Nothing else is
// rewritten.
class AEDeMorgansProcessor
{
public:
    // Puts the negated comparison in the NOT's place (the same side of an
    // enclosing AND or OR) and deletes the NOT; the new comparison belongs to
    // the tree. A NOT over anything but a comparison is "InvalidArgument".
    static AEComparison* Process(DSIExtDataEngineContext* context, AEBooleanExpr* notNode);
    // EQ <-> NE, GT <-> LE, GE <-> LT; other values are "InvalidArgument".
    static SEComparisonType NegateComparisonOp(SEComparisonType comparisonOp);
};

} // namespace SQLEngine
} // namespace Orvel
