/*
 * Builds a prefix condition, refusing an empty prefix, and clones it by running the same
 * constructor on the stored text.
 */
#include "SQLEngine/DSIExt/DSIExtColumnPrefixCondition.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

DSIExtColumnPrefixCondition::DSIExtColumnPrefixCondition(const Support::orvel_wstring& prefix)
    : DSIExtColumnCondition(DSIEXT_COLUMN_PREFIX), m_prefix(prefix)
{
    // Every string begins with the empty one, so such a condition would not narrow the seek.
    if (m_prefix.IsEmpty())
    {
        throw SEInvalidArgumentException("DSIExtColumnPrefixCondition",
                                         "SQLEngine/DSIExt/DSIExtColumnPrefixCondition.cpp", __LINE__);
    }
}

Support::AutoPtr<DSIExtColumnCondition> DSIExtColumnPrefixCondition::Clone() const
{
    return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtColumnPrefixCondition(m_prefix));
}

} // namespace SQLEngine
} // namespace Orvel
