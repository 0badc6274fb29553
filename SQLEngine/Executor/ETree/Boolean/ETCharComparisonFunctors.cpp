/*
 * Settles the NULL and empty cases of a character comparison first and asks the comparator about
 * the rest, so an operator's functor only relates the order to 0.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETCharComparisonFunctors.h"

namespace Orvel {
namespace SQLEngine {

int32_t ETCharFunctor::Order(bool nullEqualsEmpty, ETBoolean bothEmpty, int32_t& order) const
{
    const Support::SqlData* left = m_leftRequest->GetData();
    const Support::SqlData* right = m_rightRequest->GetData();
    if (nullEqualsEmpty)
    {
        if ((0 == left->GetLength()) && (0 == right->GetLength()))
        {
            return bothEmpty;
        }
        // At least one length is above 0 here, so a value without a buffer against 'a' gives FALSE
        // even for <>.
        if ((nullptr == left->GetBuffer()) || (nullptr == right->GetBuffer()))
        {
            return ET_FALSE;
        }
    }
    else if (left->IsNull() || right->IsNull())
    {
        return ET_UNKNOWN;
    }
    order = m_comparator->Compare(left->GetBuffer(), static_cast<int32_t>(left->GetLength()),
                                  right->GetBuffer(), static_cast<int32_t>(right->GetLength()));
    return ET_CHAR_ORDERED;
}

} // namespace SQLEngine
} // namespace Orvel
