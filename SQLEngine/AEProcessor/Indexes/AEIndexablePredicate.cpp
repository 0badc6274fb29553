/*
 * Holds the checks and default behaviour that index predicate kinds share. Both constructors store
 * their arguments first and validate them in the body, so a bad argument ends in an exception and
 * no object exists afterwards. The four conversions here refuse; a subclass overrides the one that
 * matches it to return itself, which lets a caller go from the base to the concrete kind without a
 * cast.
 */
#include "SQLEngine/AEProcessor/Indexes/AEIndexablePredicate.h"

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/Indexes/AEIndexablePredicate.cpp";

// Takes the caller's line so that the exception points at the constructor that was misused.
// Columns count from 0: with 3 columns, 2 passes and 3 is refused.
void CheckColumn(AETable* table, uint16_t column, int32_t line)
{
    if ((nullptr == table) || (column >= table->GetColumnCount()))
    {
        throw SEInvalidArgumentException("AEIndexablePredicate", SOURCE_UNIT, line);
    }
}

} // namespace

AEIndexablePredicate::AEIndexablePredicate(AEIndexablePredicateType kind, AEBooleanExpr* source,
                                           AETable* table, uint16_t column)
    : m_kind(kind), m_sources(1, source), m_table(table), m_column(column)
{
    if (nullptr == source)
    {
        throw SEInvalidArgumentException("AEIndexablePredicate", SOURCE_UNIT, __LINE__);
    }
    CheckColumn(table, column, __LINE__);
}

AEIndexablePredicate::AEIndexablePredicate(const std::vector<AEBooleanExpr*>& sources, AETable* table,
                                           uint16_t column)
    : m_kind(AE_INDEX_RANGE), m_sources(sources), m_table(table), m_column(column)
{
    CheckColumn(table, column, __LINE__);
    // An empty list passes this loop, so a subclass that needs a source must ensure one itself.
    for (AEBooleanExpr* source : sources)
    {
        if (nullptr == source)
        {
            throw SEInvalidArgumentException("AEIndexablePredicate", SOURCE_UNIT, __LINE__);
        }
    }
}

AEIndexablePredicate::~AEIndexablePredicate() = default;

AEEqualityPredicate* AEIndexablePredicate::GetAsEqualityPredicate()
{
    // Reached when the object's class has no override, whatever its kind value says.
    throw SEInvalidOperationException("GetAsEqualityPredicate", SOURCE_UNIT, __LINE__);
}

AEInIndexablePredicate* AEIndexablePredicate::GetAsInPredicate()
{
    throw SEInvalidOperationException("GetAsInPredicate", SOURCE_UNIT, __LINE__);
}

AEPrefixPredicate* AEIndexablePredicate::GetAsPrefixPredicate()
{
    throw SEInvalidOperationException("GetAsPrefixPredicate", SOURCE_UNIT, __LINE__);
}

AERangePredicate* AEIndexablePredicate::GetAsRangePredicate()
{
    throw SEInvalidOperationException("GetAsRangePredicate", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
