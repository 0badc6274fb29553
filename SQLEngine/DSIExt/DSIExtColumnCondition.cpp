/*
 * Holds the common part of the column conditions: a checked type tag and accessors that refuse by
 * default. A derived kind passes its tag to the constructor and overrides the GetAs pair that
 * matches it, so asking a condition for a kind it is not throws instead of returning null. A
 * caller that does not know the kind checks GetConditionType first.
 */
#include "SQLEngine/DSIExt/DSIExtColumnCondition.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtColumnCondition.cpp";

} // namespace

DSIExtColumnCondition::DSIExtColumnCondition(DSIExtColumnConditionType type) : m_type(type)
{
    switch (type)
    {
    case DSIEXT_COLUMN_NOT_NULL:
    case DSIEXT_COLUMN_RANGE:
    case DSIEXT_COLUMN_IN_SET:
    case DSIEXT_COLUMN_PREFIX:
        break;
    // DSIEXT_COLUMN_UNSUPPORTED (64) ends here, and so does a combination such as 2 | 4 = 6: the
    // tags are powers of two, but a condition has exactly one kind.
    default:
        throw SEInvalidArgumentException("DSIExtColumnCondition", SOURCE_UNIT, __LINE__);
    }
}

const DSIExtColumnInSetCondition* DSIExtColumnCondition::GetAsColumnInSet() const
{
    throw SEInvalidOperationException("GetAsColumnInSet", SOURCE_UNIT, __LINE__);
}

DSIExtColumnInSetCondition* DSIExtColumnCondition::GetAsColumnInSet()
{
    throw SEInvalidOperationException("GetAsColumnInSet", SOURCE_UNIT, __LINE__);
}

const DSIExtColumnPrefixCondition* DSIExtColumnCondition::GetAsColumnPrefix() const
{
    throw SEInvalidOperationException("GetAsColumnPrefix", SOURCE_UNIT, __LINE__);
}

DSIExtColumnPrefixCondition* DSIExtColumnCondition::GetAsColumnPrefix()
{
    throw SEInvalidOperationException("GetAsColumnPrefix", SOURCE_UNIT, __LINE__);
}

const DSIExtColumnRangeCondition* DSIExtColumnCondition::GetAsColumnRange() const
{
    throw SEInvalidOperationException("GetAsColumnRange", SOURCE_UNIT, __LINE__);
}

DSIExtColumnRangeCondition* DSIExtColumnCondition::GetAsColumnRange()
{
    throw SEInvalidOperationException("GetAsColumnRange", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
