/*
 * Builds the predicate for a LIKE with a literal prefix, leaving the source, table and column
 * checks to the base.
 */
#include "SQLEngine/AEProcessor/Indexes/AEPrefixPredicate.h"

#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/Indexes/AEPrefixPredicate.cpp";
} // namespace

AEPrefixPredicate::AEPrefixPredicate(AELikePredicate* source, AETable* table, uint16_t column,
                                     const Support::orvel_wstring& prefix, bool isExact)
    : AEIndexablePredicate(AE_INDEX_PREFIX, source, table, column), m_prefix(prefix), m_isExact(isExact)
{
    // Runs after the base's checks. An empty prefix starts every string, so a seek on it would
    // narrow nothing.
    if (prefix.IsEmpty())
    {
        throw SEInvalidArgumentException("AEPrefixPredicate", SOURCE_UNIT, __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
