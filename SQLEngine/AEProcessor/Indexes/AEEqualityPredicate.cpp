/*
 * Ties a column to the single value an equality compares it with, leaving the source condition,
 * table and column to the base class and refusing a missing value at construction.
 */
#include "SQLEngine/AEProcessor/Indexes/AEEqualityPredicate.h"

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/Indexes/AEEqualityPredicate.cpp";
} // namespace

AEEqualityPredicate::AEEqualityPredicate(AEComparison* source, AETable* table, uint16_t column,
                                         AEValueExpr* value)
    : AEIndexablePredicate(AE_INDEX_EQUALITY, source, table, column), m_value(value)
{
    // The value is borrowed, so throwing here leaves nothing to release.
    if (nullptr == value)
    {
        throw SEInvalidArgumentException("AEEqualityPredicate", SOURCE_UNIT, __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
